#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
// The documents module's state against the fake backend: the per-tenant start loads the folders,
// the stores load and fail as they should, and folder and folder-right commands pushed on the
// live stream with a tenant in the meta reach that tenant's folder list only.
#include <gtest/gtest.h>

#include "core/auth/providers/auth_provider.h"
#include "core/modules/module_core.h"
#include "core/providers/boot_providers.h"
#include "core/services/grpc/providers/gateway_live_providers.h"
#include "document.pb.h"
#include "documents_test_fixture.h"
#include "modules/documents/services/document_app.h"
#include "modules/documents/services/document_folder_access.h"
#include "modules/documents/state/documents_by_folder_provider.h"
#include "modules/documents/state/folders_by_tenant_provider.h"
#include "modules/documents/state/root_folders_by_document_provider.h"
#include "support/run_task.h"
#include "testing/fake_backend/fake_backend.h"

namespace velmora::test {
namespace {

class DocumentStateTest : public DocumentsFixture {
 protected:
  void SetUp() override {
    DocumentsFixture::SetUp();
    installModuleCores({documentsModuleCore()});
  }
  void TearDown() override {
    subscriptions.clear();
    container_.reset();
    // The scope's end closes the live stream: let its call finish while the channels still
    // live (a channel destroyed right after a call's end aborts inside gRPC).
    if (liveStreamOpened) pumpUntil([&] { return backend().openLiveStreams() == 0; });
    uninstallModuleCores();
    DocumentsFixture::TearDown();
  }

  // Keeps the tenant's folder list alive and waits for its first result.
  platform::AsyncValue<std::vector<DocumentFolder>> watchFolders(int64_t tenantId) {
    subscriptions.push_back(scope().listen(foldersByTenantProvider(tenantId), [](const auto*, const auto&) {}));
    pumpUntil([&] { return !scope().read(foldersByTenantProvider(tenantId)).isLoading(); });
    return scope().read(foldersByTenantProvider(tenantId));
  }
  std::vector<int64_t> folderIdsOf(int64_t tenantId) {
    std::vector<int64_t> ids;
    const auto value = scope().read(foldersByTenantProvider(tenantId));
    if (const auto* folders = value.valueOrNull())
      for (const auto& f : *folders) ids.push_back(f.id);
    return ids;
  }
  void connectLiveStream() {
    pumpUntil([&] { return std::holds_alternative<AuthAuthenticated>(scope().read(authNotifierProvider)); });
    run(scope().notifier(gatewayConnectionProvider).connect());
    liveStreamOpened = true;
    ASSERT_TRUE(pumpUntil([&] { return backend().openLiveStreams() > 0; }, 10000));
  }
  static document::ProtoDocumentFolder pushedFolder(int id) {
    document::ProtoDocumentFolder folder;
    folder.set_id(id);
    return folder;
  }

  std::vector<platform::ProviderSubscription> subscriptions;
  bool liveStreamOpened = false;
};

TEST_F(DocumentStateTest, TheTenantStartLoadsItsFoldersAndKeepsThem) {
  signIn();
  EXPECT_TRUE(run(scope().future(documentBootstrapProvider(101))));
  scope().flush();
  ASSERT_TRUE(scope().exists(foldersByTenantProvider(101))) << "kept after the start without another reader";
  const auto folders = scope().read(foldersByTenantProvider(101));
  ASSERT_TRUE(folders.hasValue()) << folders.errorText().toStdString();
  EXPECT_EQ(folders.valueOrNull()->size(), 7u);
  // What the user can reach of it: not the folder without right (5) nor below it (6), not the
  // deleted one (7).
  EXPECT_EQ(reachableDocumentFolders(*folders.valueOrNull()).ids(), (std::vector<int64_t>{1, 4, 2, 3}));
  EXPECT_EQ(callsOf(communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT, 101), 1u);
}

TEST_F(DocumentStateTest, StoresRaiseTheFailuresMessageOrTheirOwnText) {
  signIn();
  const auto folders = watchFolders(101);
  ASSERT_TRUE(folders.hasValue());

  subscriptions.push_back(scope().listen(documentsByFolderProvider({101, 3}), [](const auto*, const auto&) {}));
  ASSERT_TRUE(pumpUntil([&] { return !scope().read(documentsByFolderProvider({101, 3})).isLoading(); }));
  ASSERT_EQ((*scope().read(documentsByFolderProvider({101, 3})).valueOrNull())->size(), 2u);

  subscriptions.push_back(scope().listen(rootFoldersByDocumentProvider({101, 101}), [](const auto*, const auto&) {}));
  ASSERT_TRUE(pumpUntil([&] { return !scope().read(rootFoldersByDocumentProvider({101, 101})).isLoading(); }));
  EXPECT_EQ(scope().read(rootFoldersByDocumentProvider({101, 101})).valueOrNull()->id, 1);

  // A server error keeps its message; a reload keeps the list while loading and after failing.
  fake::ActionFault errorItem;
  errorItem.errorItems = {fake::ErrorItem{.position = 0, .code = communicator::DATA_CONFLICT, .message = "belegt"}};
  errorItem.times = 1;
  backend().faults().setActionFault(communicator::DOC_QUERY_STREAM_DOCUMENTS_BY_FOLDER, errorItem);
  auto reload = scope().notifier(documentsByFolderProvider({101, 3})).reload();
  EXPECT_TRUE(scope().read(documentsByFolderProvider({101, 3})).isRefreshing());
  run(std::move(reload));
  const auto failed = scope().read(documentsByFolderProvider({101, 3}));
  EXPECT_TRUE(failed.hasError());
  EXPECT_EQ(failed.errorText(), QStringLiteral("belegt"));
  EXPECT_EQ((*failed.valueOrNull())->size(), 2u) << "the previous list stays";

  // A server error without a message: the store's own text.
  fake::ActionFault silent;
  silent.errorItems = {fake::ErrorItem{.position = 0, .code = communicator::DATA_CONFLICT, .message = ""}};
  silent.times = 1;
  backend().faults().setActionFault(communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT, silent);
  run(scope().notifier(foldersByTenantProvider(101)).reload());
  EXPECT_EQ(scope().read(foldersByTenantProvider(101)).errorText(), QStringLiteral("Ordner konnten nicht geladen werden."));
}

TEST_F(DocumentStateTest, PushedFolderCommandsReachOnlyTheirTenantsList) {
  signIn();
  ASSERT_TRUE(watchFolders(101).hasValue());
  ASSERT_TRUE(watchFolders(102).hasValue());
  connectLiveStream();
  const auto loads = [&](int64_t tenant) { return callsOf(communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT, tenant); };
  ASSERT_EQ(loads(101), 1u);
  ASSERT_EQ(loads(102), 1u);

  // A deleted folder leaves the list with its child and grandchild, without a reload.
  ASSERT_EQ(backend().pushToTenant(101, communicator::DOC_COMMAND_DOCUMENT_FOLDER, communicator::CRUD_DELETE,
                                   pushedFolder(2)),
            1);
  ASSERT_TRUE(pumpUntil([&] { return folderIdsOf(101) == std::vector<int64_t>{1, 4, 5, 6, 7}; }))
      << ::testing::PrintToString(folderIdsOf(101));
  // The same deletion again, then an update without a tenant, then one for tenant 102: once
  // 102 has loaded afresh, the two before it were handled and changed nothing.
  backend().pushToTenant(101, communicator::DOC_COMMAND_DOCUMENT_FOLDER, communicator::CRUD_DELETE, pushedFolder(2));
  backend().pushToTenant(0, communicator::DOC_COMMAND_DOCUMENT_FOLDER, communicator::CRUD_UPDATE, pushedFolder(1));
  backend().pushToTenant(102, communicator::DOC_COMMAND_DOCUMENT_FOLDER, communicator::CRUD_UPDATE, pushedFolder(21));
  ASSERT_TRUE(pumpUntil([&] {
    return loads(102) == 2u && !scope().read(foldersByTenantProvider(102)).isLoading();
  }));
  EXPECT_EQ(loads(101), 1u) << "neither the repeated deletion nor the tenant-less update reloaded 101";
  EXPECT_EQ(folderIdsOf(101), (std::vector<int64_t>{1, 4, 5, 6, 7}));
  // Its own folders and the root folder 101 shares with it.
  EXPECT_EQ(folderIdsOf(102), (std::vector<int64_t>{20, 21, 4}));

  // A right change reloads the tenant's folders; the pushed deletion stays removed only until
  // then (the store was dropped and with it what it removed).
  backend().pushToTenant(101, communicator::DOC_COMMAND_FOLDER_USER_RIGHT, communicator::CRUD_UPDATE,
                         document::ProtoFolderUserRight());
  ASSERT_TRUE(pumpUntil([&] { return loads(101) == 2u && !scope().read(foldersByTenantProvider(101)).isLoading(); }));
  EXPECT_EQ(folderIdsOf(101), (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 7}));
  for (auto action : {communicator::DOC_COMMAND_FOLDER_ROLE_RIGHT, communicator::DOC_COMMAND_PROPAGATE_FOLDER_RIGHT}) {
    const size_t before = loads(101);
    backend().pushToTenant(101, action, communicator::CRUD_UPDATE, document::ProtoPropagateRightsResult());
    ASSERT_TRUE(pumpUntil([&] { return loads(101) == before + 1; })) << action;
  }
  ASSERT_TRUE(pumpUntil([&] { return !scope().read(foldersByTenantProvider(101)).isLoading(); }));

  // The backend's own push after a folder deletion by the repository: the tenant is in the meta.
  auto repository = run(scope().future(documentRepositoryProvider));
  const auto deleted = run(repository->deleteFolder(101, DocumentFolder{.id = 5, .name = QStringLiteral("Personal"),
                                                                        .tenantId = 101, .parentId = 1}));
  ASSERT_TRUE(deleted.isSuccess()) << deleted.message().value_or(QString()).toStdString();
  ASSERT_TRUE(pumpUntil([&] { return folderIdsOf(101) == std::vector<int64_t>{1, 2, 3, 4, 7}; }))
      << ::testing::PrintToString(folderIdsOf(101));
}

}  // namespace
}  // namespace velmora::test
