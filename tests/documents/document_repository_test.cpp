/*
 * Each test signs in through DocumentsFixture and calls the fixture's DocumentRepository against
 * fake data for tenants 101 and 102. It checks both the mapped result and what reached the
 * backend, either by unpacking the recorded call's Any payload or by counting calls per action.
 * Failures are injected per action through the backend's fault table and cleared again within the
 * test, so later calls get normal answers. RepoLogSink and the two id helpers only gather data for
 * the assertions.
 */
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
// DocumentRepository against the fake backend over loopback gRPC: what each operation sends,
// what it maps, and how server errors, error items and transport failures come back.
#include <gtest/gtest.h>

#include "core/logging/app_logger.h"
#include "document.pb.h"
#include "documents_test_fixture.h"
#include "support/run_task.h"
#include "testing/fake_backend/fake_backend.h"
#include "wire/any_packing.h"

namespace velmora::test {
namespace {

using RepoTest = DocumentsFixture;

// Collects the log records while it lives.
struct RepoLogSink {
  // Uses this object as the key of the debug sink, so the destructor detaches exactly this sink.
  // The lambda captures this, which is why the type can be neither copied nor assigned.
  RepoLogSink() {
    AppLogger::attachDebugSink(this, [this](const DebugLogEntry& e) { entries.push_back(e); });
  }
  ~RepoLogSink() { AppLogger::detachDebugSink(this); }
  RepoLogSink(const RepoLogSink&) = delete;
  RepoLogSink& operator=(const RepoLogSink&) = delete;
  std::vector<DebugLogEntry> entries;
};

// Keeps list order, so comparisons check order as well as content; the same holds for
// repoDocumentIds.
std::vector<int64_t> repoFolderIds(const std::vector<DocumentFolder>& folders) {
  std::vector<int64_t> ids;
  for (const auto& f : folders) ids.push_back(f.id);
  return ids;
}

std::vector<int64_t> repoDocumentIds(const std::vector<DocumentModel>& documents) {
  std::vector<int64_t> ids;
  for (const auto& d : documents) ids.push_back(d.id);
  return ids;
}

TEST_F(RepoTest, FoldersAndDocumentsOfATenant) {
  signIn();
  auto repo = repository();

  const auto folders = run(repo.queryStreamDocumentFoldersByTenantAsync(101));
  ASSERT_TRUE(folders.isSuccess()) << folders.message().value_or(QString()).toStdString();
  // All seven folders of tenant 101 come back unfiltered, including the fifth one with right -1.
  EXPECT_EQ(repoFolderIds(*folders.data()), (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(folders.data()->at(0).tenantName, QStringLiteral("Pfarrei St. Martin"));
  EXPECT_TRUE(folders.data()->at(0).isRoot());
  EXPECT_EQ(folders.data()->at(0).releaseWebIntern, true);
  EXPECT_EQ(folders.data()->at(4).right, -1);
  // The other tenant's own folders, then the root folder St. Martin shares with it (not the one
  // whose share is switched off), under its owner.
  const auto other = run(repo.queryStreamDocumentFoldersByTenantAsync(102));
  ASSERT_TRUE(other.isSuccess());
  // For tenant 102 the shared root folder 4 comes last and keeps its owner's tenant id, 101, and
  // the owner's name, not those of the asking tenant.
  EXPECT_EQ(repoFolderIds(*other.data()), (std::vector<int64_t>{20, 21, 4}));
  EXPECT_EQ(other.data()->at(2).tenantId, 101);
  EXPECT_EQ(other.data()->at(2).tenantName, QStringLiteral("Pfarrei St. Martin"));
  EXPECT_EQ(callsOf(communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT, 102), 1u) << "the tenant travels in the meta";

  // Folder contents ask for documents, a root folder's templates for templates.
  const auto documents = run(repo.queryDocumentsByFolder(101, 3));
  ASSERT_TRUE(documents.isSuccess());
  EXPECT_EQ(repoDocumentIds(*documents.data()), (std::vector<int64_t>{101, 102}));
  const auto templates = run(repo.queryTemplatesByRootFolder(101, 1));
  ASSERT_TRUE(templates.isSuccess());
  EXPECT_EQ(repoDocumentIds(*templates.data()), (std::vector<int64_t>{150}));
  // The folder query and the template query both use the by-folder action. Unpacking each recorded
  // payload shows the filter type, DOCUMENT first and then TEMPLATE, in call order.
  std::vector<document::ProtoDocumentFilterType> filters;
  for (const auto& call : backend().calls()) {
    if (call.action() != communicator::DOC_QUERY_STREAM_DOCUMENTS_BY_FOLDER) continue;
    document::ProtoDocumentsByFolderRequest sent;
    ASSERT_TRUE(proto::tryUnpackInto(call.query->data(), &sent));
    filters.push_back(sent.filtertype());
  }
  EXPECT_EQ(filters, (std::vector<document::ProtoDocumentFilterType>{document::DOCUMENT, document::TEMPLATE}));

  // One document: the change instant as UTC text with milliseconds.
  const auto protocol = run(repo.queryDocumentById(101, 100));
  ASSERT_TRUE(protocol.isSuccess());
  EXPECT_EQ(protocol.data()->name, QStringLiteral("Protokoll Januar"));
  EXPECT_EQ(protocol.data()->updatedAt, QStringLiteral("2024-02-01T09:40:00.123Z"));
  EXPECT_EQ(protocol.data()->lastEditorUserName(), QStringLiteral("Beat Keller"));
  // displayName appends the file ending to the name.
  EXPECT_EQ(protocol.data()->displayName(), QStringLiteral("Protokoll Januar.docx"));
  // waitForCall finds the recorded by-id query, so the id actually sent can be compared with the
  // one requested.
  const auto byId = backend().waitForCall(
      [](const fake::RecordedCall& c) { return c.action() == communicator::DOC_QUERY_DOCUMENT_BY_ID; });
  ASSERT_TRUE(byId && byId->query);
  EXPECT_EQ(byId->query->getid(), 100);

  // A server error comes back unchanged.
  const auto missing = run(repo.queryDocumentById(101, 999));
  ASSERT_TRUE(missing.isFailure());
  EXPECT_EQ(missing.error()->code(), communicator::DATA_NOT_FOUND);
  EXPECT_EQ(missing.message(), QStringLiteral("Dokument nicht gefunden."));

  const auto root = run(repo.queryRootFolderByDocumentId(101, 101));
  ASSERT_TRUE(root.isSuccess());
  EXPECT_EQ(root.data()->id, 1);
}

TEST_F(RepoTest, DocumentsByIdsAsksOnlyForValidDistinctIds) {
  signIn();
  auto repo = repository();
  // Ids of zero or below are dropped before sending. With none left, the repository answers with
  // an empty success and makes no call.
  const auto none = run(repo.queryDocumentsByIds(101, {0, -3}));
  ASSERT_TRUE(none.isSuccess());
  EXPECT_TRUE(none.data()->empty());
  EXPECT_EQ(callsOf(communicator::DOC_QUERY_DOCUMENTS_BY_IDS), 0u) << "nothing left: no backend call";

  // Duplicates and zero are removed while first occurrences keep their order, so {101, 101, 0,
  // 100} is sent as {101, 100}. The result lists 100 then 101, as the server returns them.
  const auto found = run(repo.queryDocumentsByIds(101, {101, 101, 0, 100}));
  ASSERT_TRUE(found.isSuccess());
  EXPECT_EQ(repoDocumentIds(*found.data()), (std::vector<int64_t>{100, 101})) << "in the server's order";
  const auto call = backend().waitForCall(
      [](const fake::RecordedCall& c) { return c.action() == communicator::DOC_QUERY_DOCUMENTS_BY_IDS; });
  ASSERT_TRUE(call && call->query);
  document::ProtoDocumentsByIdsRequest sent;
  ASSERT_TRUE(proto::tryUnpackInto(call->query->data(), &sent));
  EXPECT_EQ(std::vector<int>(sent.documentids().begin(), sent.documentids().end()), (std::vector<int>{101, 100}));
}

TEST_F(RepoTest, ErrorItemsServerErrorsAndTransportFailures) {
  signIn();
  auto repo = repository();
  RepoLogSink sink;
  // logs refers into the sink, so clearing it for each case limits each check to that operation's
  // records.
  std::vector<DebugLogEntry>& logs = sink.entries;

  // The third item carries an error: that error, not the two folders before it.
  fake::ActionFault errorItem;
  errorItem.errorItems = {fake::ErrorItem{.position = 2, .code = communicator::AUTH_FORBIDDEN, .message = "gesperrt"}};
  errorItem.times = 1;
  backend().faults().setActionFault(communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT, errorItem);
  const auto stopped = run(repo.queryStreamDocumentFoldersByTenantAsync(101));
  // The failure carries no partial list: data() is empty even though two folders streamed before
  // the error.
  ASSERT_TRUE(stopped.isFailure());
  EXPECT_FALSE(stopped.data());
  EXPECT_EQ(stopped.error()->code(), communicator::AUTH_FORBIDDEN);
  EXPECT_EQ(stopped.message(), QStringLiteral("gesperrt"));

  // Transport failures become each operation's sentence and are logged with its name.
  fake::ActionFault broken;
  // A transport-level INTERNAL status. Each case below expects it to become SYSTEM_INTERNAL_ERROR
  // with that operation's own sentence.
  broken.grpcStatus = grpc::StatusCode::INTERNAL;
  struct Case {
    int action;
    std::function<RepoResult<bool>()> call;
    const char* text;
    const char* source;
  };
  // Reduces each operation's differently typed result to RepoResult<bool> and keeps the error, so
  // one table can hold all the cases.
  const auto failed = [](auto result) {
    return result.isFailure() ? RepoResult<bool>::failure(*result.error()) : RepoResult<bool>::success(true);
  };
  const std::vector<Case> cases = {
      {communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT,
       [&] { return failed(run(repo.queryStreamDocumentFoldersByTenantAsync(101))); },
       "Dokumentordner konnten nicht geladen werden.", "DocumentRepository/queryStreamDocumentFoldersByTenantAsync"},
      {communicator::DOC_QUERY_STREAM_DOCUMENTS_BY_FOLDER, [&] { return failed(run(repo.queryDocumentsByFolder(101, 2))); },
       "Dokumente konnten nicht geladen werden.", "DocumentRepository/queryStreamDocumentsByDocumentFolderId"},
      {communicator::DOC_QUERY_DOCUMENT_BY_ID, [&] { return failed(run(repo.queryDocumentById(101, 100))); },
       "Das Dokument konnte nicht geladen werden.", "DocumentRepository/queryDocumentById"},
      {communicator::DOC_QUERY_ROOT_FOLDER_BY_DOCUMENT_ID,
       [&] { return failed(run(repo.queryRootFolderByDocumentId(101, 100))); },
       "Root-Ordner konnte nicht geladen werden.", "DocumentRepository/queryRootFolderByDocumentId"},
      {communicator::DOC_QUERY_STREAM_FOLDER_ROLE_RIGHTS, [&] { return failed(run(repo.queryStreamFolderRoleRights(101, 1))); },
       "Fehler beim Laden der Rollen-Berechtigungen.", "DocumentRepository/queryStreamFolderRoleRights"},
      {communicator::DOC_COMMAND_DOCUMENT_FOLDER,
       [&] { return failed(run(repo.addFolder(101, DocumentFolder{.name = QStringLiteral("x"), .tenantId = 101}))); },
       "Ordner konnte nicht gespeichert werden.", "DocumentRepository/addFolder"},
      {communicator::DOC_COMMAND_CREATE_DOCUMENT_FROM_TEMPLATE,
       [&] { return failed(run(repo.commandCreateDocumentFromTemplate(101, 150, 3, QStringLiteral("x")))); },
       "Dokument konnte nicht aus Vorlage erstellt werden.", "DocumentRepository/createDocumentFromTemplate"},
  };
  for (const auto& c : cases) {
    // The fault is set for this one call and cleared before the checks, so a failed assertion
    // never leaves it active for the next case.
    backend().faults().setActionFault(c.action, broken);
    logs.clear();
    const auto result = c.call();
    backend().faults().clearActionFault(c.action);
    ASSERT_TRUE(result.isFailure()) << c.source;
    EXPECT_EQ(result.error()->code(), communicator::SYSTEM_INTERNAL_ERROR) << c.source;
    EXPECT_EQ(result.message(), QString::fromUtf8(c.text)) << c.source;
    // One record meeting all the conditions is enough; other records logged during the call are
    // ignored.
    const bool logged = std::any_of(logs.begin(), logs.end(), [&](const DebugLogEntry& e) {
      return e.level == LogLevel::error && e.source == QString::fromUtf8(c.source) && e.message.endsWith(" failed") &&
             e.data && e.data->value(QStringLiteral("tenantId")).toLongLong() == 101;
    });
    EXPECT_TRUE(logged) << c.source;
  }
}

TEST_F(RepoTest, FolderRightsSharingAndTemplateCommands) {
  signIn();
  auto repo = repository();

  DocumentFolder fresh;
  fresh.name = QStringLiteral("Neu");
  fresh.parentId = 1;
  fresh.tenantId = 101;
  const auto added = run(repo.addFolder(101, fresh));
  ASSERT_TRUE(added.isSuccess()) << added.message().value_or(QString()).toStdString();
  // The fake assigns ids after its seven seeded folders, so a new folder's id is above 7.
  EXPECT_GT(added.data()->id, 7);
  EXPECT_EQ(added.data()->parentId, 1);
  const auto renamed = run(repo.updateFolder(101, added.data()->withName(QStringLiteral("Umbenannt"))));
  ASSERT_TRUE(renamed.isSuccess());
  EXPECT_EQ(renamed.data()->name, QStringLiteral("Umbenannt"));
  // Unpacks the recorded CRUD_UPDATE payload to check what was sent to the server, not what came
  // back.
  const auto sentFolder = backend().waitForCall([](const fake::RecordedCall& c) {
    return c.action() == communicator::DOC_COMMAND_DOCUMENT_FOLDER && c.command->operation() == communicator::CRUD_UPDATE;
  });
  ASSERT_TRUE(sentFolder);
  document::ProtoDocumentFolder sent;
  ASSERT_TRUE(proto::tryUnpackInto(sentFolder->command->data(), &sent));
  EXPECT_TRUE(sent.tenantname().empty());

  // Rights: read back with their levels; a new entry; passing them on to the subfolders.
  const auto users = run(repo.queryStreamFolderUserRights(101, 1));
  ASSERT_TRUE(users.isSuccess());
  // Every user of the parish, those without an entry on the folder with none.
  ASSERT_EQ(users.data()->size(), 4u);
  EXPECT_TRUE(users.data()->at(0).folderRightsAdmin);
  EXPECT_TRUE(users.data()->at(1).folderRightsRead);
  EXPECT_FALSE(users.data()->at(1).folderRightsWrite);
  EXPECT_EQ(users.data()->at(2).ordnerRightId, 0);
  EXPECT_FALSE(users.data()->at(2).folderRightsRead);
  // The entry starts with id 0 and is stored with CRUD_ADD. The answer carries a server-assigned
  // nonzero id, with write set and admin not.
  DocumentFolderUserRights beat{0, 3, 1, QStringLiteral("Beat Keller"), true, true, false, QStringLiteral("x")};
  const auto stored = run(repo.commandFolderUserRight(101, beat, communicator::CRUD_ADD));
  ASSERT_TRUE(stored.isSuccess());
  EXPECT_NE(stored.data()->ordnerRightId, 0);
  EXPECT_TRUE(stored.data()->folderRightsWrite);
  EXPECT_FALSE(stored.data()->folderRightsAdmin);
  const auto roles = run(repo.queryStreamFolderRoleRights(101, 1));
  ASSERT_TRUE(roles.isSuccess());
  ASSERT_EQ(roles.data()->size(), 3u);
  EXPECT_TRUE(roles.data()->at(0).folderRightsWrite);
  EXPECT_EQ(roles.data()->at(1).ordnerRightId, 0);
  // The six affected children include the folder added at the start of this test, so moving this
  // block before addFolder would change that count to 5.
  const auto passedOn = run(repo.commandPropagateRights(101, 1, {3}, {}, false));
  ASSERT_TRUE(passedOn.isSuccess());
  EXPECT_EQ(passedOn.data()->affectedChildren, 6) << "2, 3, 5, 6, 7 and the new folder";
  EXPECT_EQ(passedOn.data()->updatedUserEntries, 6);
  EXPECT_EQ(passedOn.data()->updatedRoleEntries, 0);

  // Tenant 102 is listed as a share option for root 1 but is not yet shared. The command turns the
  // share on and returns the updated option.
  const auto shares = run(repo.queryStreamSharedRootTenantOptionsStream(101, 1));
  ASSERT_TRUE(shares.isSuccess());
  ASSERT_EQ(shares.data()->size(), 1u);
  EXPECT_FALSE(shares.data()->at(0).shared);
  const auto shared = run(repo.commandSharedRootTenantOption(101, 102, 1, true));
  ASSERT_TRUE(shared.isSuccess());
  EXPECT_TRUE(shared.data()->shared);
  EXPECT_EQ(shared.data()->tenantId, 102);

  // Links template 150 to root folders 1 and 4, and both then read back as linked.
  ASSERT_TRUE(run(repo.commandSetTemplateRootFolderLinks(101, 150, {1, 4})).isSuccess());
  const auto links = run(repo.queryStreamTemplateRootFolderLinks(101, 150));
  ASSERT_TRUE(links.isSuccess());
  ASSERT_EQ(links.data()->size(), 2u);
  EXPECT_TRUE(links.data()->at(0).linked && links.data()->at(1).linked);
  // Creating from template 150 into folder 3 yields a document with the given name, that folder,
  // and origId pointing back at the template.
  const auto fromTemplate = run(repo.commandCreateDocumentFromTemplate(101, 150, 3, QStringLiteral("Brief Meier")));
  ASSERT_TRUE(fromTemplate.isSuccess());
  EXPECT_EQ(fromTemplate.data()->name, QStringLiteral("Brief Meier"));
  EXPECT_EQ(fromTemplate.data()->folderId, 3);
  EXPECT_EQ(fromTemplate.data()->origId, 150);

  // Documents: a move is an update with another folder; copy and delete.
  const auto moved = run(repo.updateDocument(101, fromTemplate.data()->withFolderId(2)));
  ASSERT_TRUE(moved.isSuccess());
  EXPECT_EQ(moved.data()->folderId, 2);
  EXPECT_TRUE(moved.data()->updatedAt);
  const auto copied = run(repo.copyDocument(101, *moved.data()));
  ASSERT_TRUE(copied.isSuccess());
  EXPECT_NE(copied.data()->id, moved.data()->id);
  // After the deletion, looking the copy up again fails with data-not-found.
  ASSERT_TRUE(run(repo.deleteDocument(101, *copied.data())).isSuccess());
  EXPECT_EQ(run(repo.queryDocumentById(101, copied.data()->id)).error()->code(), communicator::DATA_NOT_FOUND);
}

}  // namespace
}  // namespace velmora::test
