/*
 * Defines the shared CoreRepository provider and four future providers that load tenant-scoped
 * lists: texts by kind, stream fields, view fields and field-conf search entries. Each loader
 * reads the repository, waits for the session from sessionManagerProvider, queries with the active
 * tenant id, and passes the RepoResult through valueOrThrow. A failed result therefore becomes an
 * exception thrown from the provider's task instead of a value. A successful result with no data
 * becomes an empty list.
 */
#include "core/store/store_provider.h"

#include <stdexcept>

#include "core/services/grpc/providers/grpc_client_provider.h"
#include "core/session/providers/session_manager_provider.h"
#include "platform/state/provider_container.h"

namespace velmora {

namespace {

// A failure's own message is used when it is present and non-empty; otherwise the caller's
// fallback text is thrown.
template <typename T>
std::vector<T> valueOrThrow(const RepoResult<std::vector<T>>& result, const char* fallback) {
  if (result.isFailure()) {
    const auto message = result.message();
    throw std::runtime_error(message && !message->isEmpty() ? message->toStdString() : std::string(fallback));
  }
  // A success without data counts as an empty list, not as an error.
  return result.data().value_or(std::vector<T>{});
}

}  // namespace

// The repository is built on the gateway read from grpcGatewayProvider, and the four loaders below
// share it.
const platform::Provider<std::shared_ptr<CoreRepository>> coreRepositoryProvider(
    [](platform::Ref& ref) { return std::make_shared<CoreRepository>(ref.read(grpcGatewayProvider)); },
    platform::ProviderOptions{.name = "coreRepositoryProvider", .keepAlive = true});

// A family keyed by kind, so each kind string has its own loaded list.
const platform::FutureProviderFamily<std::vector<TxtModel>, QString> txtsProvider(
    [](platform::Ref& ref, const QString& kindArg) -> QCoro::Task<std::vector<TxtModel>> {
      const QString kind = kindArg;  // copied before the first suspension
      auto repository = ref.read(coreRepositoryProvider);
      // The tenant is the one active in the session at the time it resolves, so the query runs
      // only after a session exists.
      const SessionModel session = co_await ref.container().future(sessionManagerProvider);
      const auto result = co_await repository->queryTxt(session.activeTenantId, kind);
      co_return valueOrThrow(result, "Texte konnten nicht geladen werden");
    },
    platform::ProviderOptions{.name = "txtsProvider", .keepAlive = true});

const platform::FutureProvider<std::vector<FieldModel>> fieldsProvider(
    [](platform::Ref& ref) -> QCoro::Task<std::vector<FieldModel>> {
      auto repository = ref.read(coreRepositoryProvider);
      // The same three steps as the texts loader: repository, then session, then a query for the
      // active tenant.
      const SessionModel session = co_await ref.container().future(sessionManagerProvider);
      const auto result = co_await repository->queryStreamFields(session.activeTenantId);
      co_return valueOrThrow(result, "Felder konnten nicht geladen werden");
    },
    platform::ProviderOptions{.name = "fieldsProvider", .keepAlive = true});

const platform::FutureProvider<std::vector<ViewFieldModel>> viewFieldsProvider(
    [](platform::Ref& ref) -> QCoro::Task<std::vector<ViewFieldModel>> {
      auto repository = ref.read(coreRepositoryProvider);
      const SessionModel session = co_await ref.container().future(sessionManagerProvider);
      const auto result = co_await repository->queryStreamViewFields(session.activeTenantId);
      co_return valueOrThrow(result, "ViewFields konnten nicht geladen werden");
    },
    platform::ProviderOptions{.name = "viewFieldsProvider", .keepAlive = true});

const platform::FutureProvider<std::vector<FieldConfSearchModel>> fieldConfSearchProvider(
    [](platform::Ref& ref) -> QCoro::Task<std::vector<FieldConfSearchModel>> {
      auto repository = ref.read(coreRepositoryProvider);
      const SessionModel session = co_await ref.container().future(sessionManagerProvider);
      const auto result = co_await repository->queryStreamFieldConfSearch(session.activeTenantId);
      co_return valueOrThrow(result, "FieldConfSearch konnte nicht geladen werden");
    },
    platform::ProviderOptions{.name = "fieldConfSearchProvider", .keepAlive = true});

}  // namespace velmora
