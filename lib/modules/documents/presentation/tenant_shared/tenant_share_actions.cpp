// Sharing a root folder with another tenant of the user (action 155), with the change shown at
// once and rolled back when the server refuses it.
#include <set>
#include <tuple>

#include "core/logging/app_logger.h"
#include "core/providers/app_localizations_provider.h"
#include "core/shell/app_message/tenant_messages.h"
#include "core/utils/localized_text.h"
#include "core/utils/server_text.h"
#include "modules/documents/data/document_repository.h"
#include "modules/documents/presentation/document_actions.h"
#include "modules/documents/state/document_infra_providers.h"
#include "modules/documents/state/tenant_shares_by_root_folder_provider.h"
#include "platform/state/provider_container.h"
#include "platform/state/scope_handle.h"

namespace velmora {

namespace {

// The share changes being saved: (container, owning tenant, root folder, target tenant).
using PendingShare = std::tuple<const void*, int64_t, int64_t, int64_t>;
std::set<PendingShare>& pendingShares() {
  static std::set<PendingShare> pending;
  return pending;
}

TenantSharesByRootFolder* sharesOf(platform::ProviderContainer* container, const DocumentStoreKey& key) {
  try {
    return &container->notifier(tenantSharesByRootFolderProvider(key));
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

QCoro::Task<bool> FolderActions::setTenantShare(platform::ProviderContainer* container, int64_t tenantId,
                                                int64_t rootFolderId, bool shared, int64_t targetTenantId) {
  const PendingShare pair{container, tenantId, rootFolderId, targetTenantId};
  if (!pendingShares().insert(pair).second) co_return false;
  struct Release {
    PendingShare pair;
    ~Release() { pendingShares().erase(pair); }
  } release{pair};

  const DocumentStoreKey key{tenantId, rootFolderId};
  std::optional<DocumentFolderRootTenantOptions> before;
  try {
    const auto value = container->read(tenantSharesByRootFolderProvider(key));
    if (const auto* list = value.valueOrNull())
      for (const auto& entry : *list)
        if (entry.tenantId == targetTenantId) before = entry;
  } catch (...) {
  }
  if (!before) co_return false;
  // The list follows at once; it is kept alive until the answer is in.
  auto keep = container->listen(tenantSharesByRootFolderProvider(key), [](const auto*, const auto&) {});
  if (auto* shares = sharesOf(container, key)) shares->replaceOption(before->withShared(shared));

  const auto log = [&](const QString& error, std::optional<QString> stack) {
    AppLogger::error(QStringLiteral("setTenantShare failed"),
                     {.data = {{QStringLiteral("tenantId"), QVariant::fromValue(tenantId)},
                               {QStringLiteral("rootFolderId"), QVariant::fromValue(rootFolderId)},
                               {QStringLiteral("targetTenantId"), QVariant::fromValue(targetTenantId)},
                               {QStringLiteral("shared"), shared}},
                      .source = QStringLiteral("FolderActions/setTenantShare"),
                      .error = error,
                      .stackTrace = std::move(stack)});
  };
  const auto couldNot = [container] {
    return localizedText(*container->read(appLocalizationsProvider),
                         "Freigabe konnte nicht gespeichert werden.", "The share could not be saved.",
                         "Le partage n’a pas pu être enregistré.",
                         "Non è stato possibile salvare la condivisione.");
  };
  const auto rollBack = [&] {
    if (auto* shares = sharesOf(container, key)) shares->replaceOption(*before);
  };
  // A reset of the application may end the container while the change is under way; a switch
  // of the parish leaves it, but what the answer says belongs to the parish it was given in.
  const platform::ScopeHandle alive(container);
  const TenantMessages messages(container, tenantId);
  try {
    auto repository = co_await container->future(documentRepositoryProvider);
    if (!alive) co_return false;
    const auto result =
        co_await repository->commandSharedRootTenantOption(tenantId, targetTenantId, rootFolderId, shared);
    if (!alive) co_return false;
    if (result.isSuccess() && result.data()) {
      if (auto* shares = sharesOf(container, key)) shares->replaceOption(*result.data());
      co_return true;
    }
    rollBack();
    // The server's own message; an answer without data carries none (only the repository's
    // German note), so the user reads the could-not text of their language.
    const std::optional<QString> message = result.message();
    const bool fromServer = message && !message->trimmed().isEmpty() &&
                            *message != DocumentRepository::emptyShareAnswerText();
    const QString text =
        fromServer ? shownServerText(*message, QStringLiteral("setTenantShare")) : couldNot();
    messages.error(text);
    log(text, std::nullopt);
    co_return false;
  } catch (const std::exception& error) {
    if (!alive) co_return false;
    rollBack();
    messages.error(couldNot());
    log(QString::fromUtf8(error.what()), QStringLiteral("FolderActions/setTenantShare"));
    co_return false;
  }
}

}  // namespace velmora
