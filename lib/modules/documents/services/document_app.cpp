/*
 * Provides the documents module's start and push handling. bootstrap listens to the tenant's
 * folder provider and awaits its first load. documentsModuleCore bundles that bootstrap with a
 * dispatch callback that forwards pushed commands to the event dispatcher read from the same
 * container.
 */
#include "modules/documents/services/document_app.h"

#include "core/logging/app_logger.h"
#include "modules/documents/services/document_event_dispatcher.h"
#include "modules/documents/state/document_infra_providers.h"
#include "modules/documents/state/folders_by_tenant_provider.h"
#include "platform/state/provider_container.h"
#include "platform/state/scope_handle.h"

namespace velmora {

QCoro::Task<void> DocumentApp::bootstrap(platform::Ref& ref, int64_t tenantId) {
  const QString source = QStringLiteral("DocumentApp");
  AppLogger::info(QStringLiteral("DocumentApp.bootstrap"),
                  {.data = {{QStringLiteral("tenantId"), QVariant::fromValue<qlonglong>(tenantId)}}, .source = source});
  // Listening keeps the tenant's folder store alive for as long as this start's provider lives.
  ref.listen(foldersByTenantProvider(tenantId), [](const auto*, const auto&) {});
  // Taken before the await so that, after a failure, it can tell whether the container's scope
  // ended meanwhile.
  const platform::ScopeHandle scope(ref.container());
  try {
    (void)co_await ref.container().future(foldersByTenantProvider(tenantId));
  } catch (const std::exception& error) {
    // A sign-out meanwhile ends the scope and the store with it: no failure to load.
    if (!scope) co_return;
    // Any other failure is only logged with the tenant id and the error text; bootstrap does not
    // rethrow, so its task completes normally.
    AppLogger::warning(QStringLiteral("DocumentApp.bootstrap: Ordner konnten nicht geladen werden"),
                       {.data = {{QStringLiteral("tenantId"), QVariant::fromValue<qlonglong>(tenantId)},
                                 {QStringLiteral("error"), QString::fromUtf8(error.what())}},
                        .source = source});
  }
}

ModuleCore documentsModuleCore() {
  ModuleCore core;
  core.key = QStringLiteral("dokumentverwaltung");
  core.bootModule = BootModule::documents;
  core.bootstrap = [](platform::Ref& ref, int64_t tenantId) { return DocumentApp::bootstrap(ref, tenantId); };
  core.pushModule = PushModule::documents;
  // On each pushed command, the dispatcher is read from the provider container at call time and
  // receives action and command unchanged.
  core.dispatch = [](platform::Ref& ref, communicator::ProtoAction action, const communicator::ProtoCommand& command) {
    ref.read(documentEventDispatcherProvider)->handle(action, command);
  };
  return core;
}

}  // namespace velmora
