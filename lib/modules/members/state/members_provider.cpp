/*
 * Provides the members repository and loads a tenant's group tree. loadMemberGroupTree reads the
 * group headers, then the folders, and returns an empty tree whenever the provider is no longer
 * mounted after a suspension. Reachable failures are shown through the tenant's scope, and both
 * results are recorded as the members module's load failures. The holders receive the lists, or
 * empty lists on failure, and the tree is built from the holders' state, logging orphans.
 */
#include "modules/members/state/members_provider.h"

#include "core/data/repository_helpers.h"
#include "core/logging/app_logger.h"
#include "core/providers/app_localizations_provider.h"
#include "core/providers/module_load_failure.h"
#include "core/providers/super_global_provider.h"
#include "core/services/grpc/providers/grpc_client_provider.h"
#include "core/session/providers/tenant_scope.h"
#include "core/utils/localized_text.h"
#include "modules/members/state/group_folder_notifier.h"
#include "modules/members/state/group_header_notifier.h"

namespace velmora {

const platform::FutureProvider<std::shared_ptr<MembersRepository>> membersRepositoryProvider(
    [](platform::Ref& ref) -> QCoro::Task<std::shared_ptr<MembersRepository>> {
      // The repository wraps the gRPC gateway read at creation.
      co_return std::make_shared<MembersRepository>(ref.read(grpcGatewayProvider));
    },
    platform::ProviderOptions{.name = "membersRepositoryProvider"});

QCoro::Task<MemberGroupTree> loadMemberGroupTree(platform::Ref& ref, int64_t tenantId) {
  const AppLocalizations* l10n = ref.watch(appLocalizationsProvider);
  // The shared handle keeps the ref alive across the suspensions, so `mounted()` can be asked
  // after each one.
  auto refHandle = ref.shared_from_this();
  // A failure is told only while the parish is the one shown.
  const TenantScope messages(&ref.container(), tenantId);
  const auto repository = co_await ref.future(membersRepositoryProvider);
  // Unmounted: an empty tree, with no message shown and no holder touched.
  if (!refHandle->mounted()) co_return MemberGroupTree();

  auto headers = co_await repository->queryStreamGroupHeaders(tenantId);
  if (!refHandle->mounted()) co_return MemberGroupTree();
  // An unreachable server is not shown here, yet it still counts as a failure for the flags below.
  if (headers.isFailure() && !repo::isUnreachable(headers)) {
    messages.showError(localizedText(*l10n, QStringLiteral("Die Gruppen-Header konnten nicht geladen werden."),
                                     QStringLiteral("The group headers could not be loaded."),
                                     QStringLiteral("Les en-têtes de groupe n’ont pas pu être chargés."),
                                     QStringLiteral("Non è stato possibile caricare le intestazioni dei gruppi.")));
  }
  auto folders = co_await repository->queryStreamGroupFolders(tenantId);
  if (!refHandle->mounted()) co_return MemberGroupTree();
  if (folders.isFailure() && !repo::isUnreachable(folders)) {
    messages.showError(localizedText(*l10n, QStringLiteral("Die Gruppenordner konnten nicht geladen werden."),
                                     QStringLiteral("The group folders could not be loaded."),
                                     QStringLiteral("Les dossiers de groupe n’ont pas pu être chargés."),
                                     QStringLiteral("Non è stato possibile caricare le cartelle dei gruppi.")));
  }
  // A tree without its groups or folders would look like a parish without groups: the views show
  // the failure, with a way to load again, instead.
  auto& failure = refHandle->notifier(moduleLoadFailureProvider(BootModule::members)(tenantId));
  // A success passes false, so a later load that works clears a failure flagged before.
  failure.setFailed(QStringLiteral("groupHeaders"), headers.isFailure());
  failure.setFailed(QStringLiteral("groupFolders"), folders.isFailure());
  auto& headerHolder = refHandle->notifier(groupHeaderNotifierProvider);
  auto& folderHolder = refHandle->notifier(groupFolderNotifierProvider);
  // A failure, or a success without data, stores an empty list.
  headerHolder.replaceAll(headers.isSuccess() && headers.data() ? *headers.data() : std::vector<GroupHeaderModel>{});
  folderHolder.replaceAll(folders.isSuccess() && folders.data() ? *folders.data() : std::vector<GroupFolderModel>{});

  // Built from the lists as they now stand in the holders.
  MemberGroupTree tree = MemberGroupTree::build(headerHolder.state(), folderHolder.state(), *l10n);
  // Orphans come from the tree build and are only logged; the tree is returned as it is.
  if (!tree.orphans().empty()) {
    QStringList keys;
    for (const auto& key : tree.orphans()) keys << key.toString();
    AppLogger::warning(QStringLiteral("Orphan nodes: ") + keys.join(QStringLiteral(", ")),
                       {.data = {{QStringLiteral("tenantId"), QVariant::fromValue<qlonglong>(tenantId)}},
                        .source = QStringLiteral("MembersDrawerNotifier")});
  }
  co_return tree;
}

// One tree per tenant id, kept alive.
const platform::FutureProviderFamily<MemberGroupTree, int64_t> memberGroupTreeProvider(
    [](platform::Ref& ref, const int64_t& tenantId) { return loadMemberGroupTree(ref, tenantId); },
    platform::ProviderOptions{.name = "memberGroupTreeProvider", .keepAlive = true});

}  // namespace velmora
