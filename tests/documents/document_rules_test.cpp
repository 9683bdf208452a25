// The documents module's rules without a backend: model texts, the mapping of the service's
// messages, file names and paths built from server data, transfer addresses, the reachable
// folders and the removal of pushed deletions. Tables of cases.
#include <gtest/gtest.h>

#include <limits>

#include <QDir>
#include <QFileInfo>
#include <QUrlQuery>
#include <QTemporaryDir>

#include "core/utils/app_time.h"
#include "modules/documents/data/document_path_helper.h"
#include "modules/documents/data/document_repository.h"
#include "modules/documents/mappers/document_mapper.h"
#include "modules/documents/models/document_instant.h"
#include "modules/documents/services/document_download_helper.h"
#include "modules/documents/services/document_folder_access.h"
#include "modules/documents/state/folders_by_tenant_provider.h"

namespace velmora::test {
namespace {

// Maps a null C string to std::nullopt so a table row can mark an absent optional field with
// nullptr, kept apart from an empty or blank text, which becomes a present QString.
std::optional<QString> rulesText(const char* text) {
  if (!text) return std::nullopt;
  return QString::fromUtf8(text);
}

TEST(DocumentModelRules, DisplayNameEditorAndSuggestedFileName) {
  struct Case {
    int64_t id;
    const char* name;
    const char* ending;
    const char* displayName;
    const char* downloadName;
  };
  // Rows cover the absent or blank name, which falls back to "Dokument <id>" in the display name
  // and to "Dokument" in the file name, and trimming of name and ending (" Budget " and " xlsx "
  // give "Budget.xlsx"). An ending given as ".pdf" is appended after a dot by displayName, giving
  // "Offerte.PDF..pdf". The download name stays "Offerte.PDF" because the name already ends with
  // that ending, compared without regard to case. An absent or blank ending adds nothing.
  const Case cases[] = {
      {1, "Bericht.pdf", "pdf", "Bericht.pdf", "Bericht.pdf"},
      {42, nullptr, "docx", "Dokument 42.docx", "Dokument.docx"},
      {42, "   ", "docx", "Dokument 42.docx", "Dokument.docx"},
      {3, "Offerte.PDF", ".pdf", "Offerte.PDF..pdf", "Offerte.PDF"},
      {3, "Offerte.PDF", "pdf", "Offerte.PDF", "Offerte.PDF"},
      {4, " Budget ", " xlsx ", "Budget.xlsx", "Budget.xlsx"},
      {5, "Notiz", nullptr, "Notiz", "Notiz"},
      {6, "Notiz", "  ", "Notiz", "Notiz"},
      {7, nullptr, "xlsx", "Dokument 7.xlsx", "Dokument.xlsx"},
  };
  for (const auto& c : cases) {
    DocumentModel document;
    document.id = c.id;
    document.name = rulesText(c.name);
    document.ending = rulesText(c.ending);
    // Id and name go into the failure message because ids repeat across rows (42 twice, 3 twice),
    // so the id alone would not show which row failed.
    EXPECT_EQ(document.displayName(), QString::fromUtf8(c.displayName)) << c.id << " " << (c.name ? c.name : "-");
    EXPECT_EQ(DocumentDownloadHelper::buildFileName(document), QString::fromUtf8(c.downloadName))
        << c.id << " " << (c.name ? c.name : "-");
  }

  // lastEditorUserName prefers a non-blank changedUserName and otherwise falls back to the trimmed
  // createdUserName. With neither set it is empty. A blank changed name ("  ") counts as none, so
  // the creator is still reported.
  DocumentModel edited;
  EXPECT_FALSE(edited.lastEditorUserName());
  edited.createdUserName = QStringLiteral(" Anna ");
  EXPECT_EQ(edited.lastEditorUserName(), QStringLiteral("Anna"));
  edited.changedUserName = QStringLiteral("  ");
  EXPECT_EQ(edited.lastEditorUserName(), QStringLiteral("Anna"));
  edited.changedUserName = QStringLiteral("Beat");
  EXPECT_EQ(edited.lastEditorUserName(), QStringLiteral("Beat"));
}

// The mapping from message to model turns empty texts into absent optionals and leaves unset
// message fields absent. The mapping back sends texts only when present and non-empty, and never
// sends dates or content. Instants are kept as UTC text with three fraction digits and a trailing
// Z.
TEST(DocumentModelRules, MessagesMapBothWays) {
  document::ProtoDocument message;
  message.set_id(100);
  message.set_name("Protokoll");
  message.set_description("");
  message.set_ending("docx");
  message.set_folderid(2);
  message.set_documenttenantid(101);
  message.set_createddate(1706780400123);  // 2024-02-01 09:40:00.123 Zurich
  message.set_createdusername("Anna Muster");
  message.set_deleted(true);
  message.set_lockusername("someone");
  DocumentModel model = DocumentMapper::mapDocument(message);
  EXPECT_EQ(model.id, 100);
  EXPECT_EQ(model.name, QStringLiteral("Protokoll"));
  EXPECT_FALSE(model.description) << "an empty text is none";
  EXPECT_FALSE(model.type);
  EXPECT_FALSE(model.pdf) << "absent stays none";
  EXPECT_FALSE(model.content);
  EXPECT_FALSE(model.changedUserId);
  // The instant is held as text, and createdAtUtc parses it back; the millisecond count
  // 1706780400123 survives that round trip exactly, as checked two lines below.
  EXPECT_EQ(model.createdAt, QStringLiteral("2024-02-01T09:40:00.123Z"));
  EXPECT_FALSE(model.updatedAt);
  ASSERT_TRUE(model.createdAtUtc());
  EXPECT_EQ(model.createdAtUtc()->millisecondsSinceEpoch(), 1706780400123);
  EXPECT_EQ(model.creatorName, QStringLiteral("Anna Muster"));
  EXPECT_EQ(model.createdUserName, QStringLiteral("Anna Muster"));

  // An instant on a whole second keeps its milliseconds in the text: one format everywhere.
  EXPECT_EQ(documentInstantText(AppTime::fromMillisecondsSinceEpoch(1700000000000)),
            QStringLiteral("2023-11-14T22:13:20.000Z"));
  // Text that cannot be parsed and an absent value both give no instant, never a default time.
  EXPECT_FALSE(parseDocumentInstant(QStringLiteral("gestern")));
  EXPECT_FALSE(parseDocumentInstant(std::nullopt));

  // Back to the wire: texts only when not empty, dates never.
  model.description = QString();
  model.pdf = true;
  const auto back = DocumentMapper::mapDocumentToProto(model);
  EXPECT_EQ(back.id(), 100);
  EXPECT_EQ(back.folderid(), 2);
  EXPECT_EQ(back.documenttenantid(), 101);
  EXPECT_TRUE(back.pdf());
  EXPECT_EQ(back.name(), "Protokoll");
  EXPECT_TRUE(back.description().empty());
  EXPECT_FALSE(back.has_createddate());
  EXPECT_FALSE(back.has_changeddate());
  EXPECT_FALSE(back.has_content());
  // withId returns a copy with the id replaced. An id of 2^40 makes mapDocumentToProto throw
  // std::out_of_range, so it is refused instead of being sent as some other number.
  EXPECT_THROW(DocumentMapper::mapDocumentToProto(model.withId(int64_t{1} << 40)), std::out_of_range);

  document::ProtoDocumentFolder folderMessage;
  folderMessage.set_id(3);
  folderMessage.set_name("2024");
  folderMessage.set_parentid(2);
  folderMessage.set_tenantid(101);
  folderMessage.set_createddateonly(19723);  // 2024-01-01
  folderMessage.set_right(-1);
  folderMessage.set_tenantname("Pfarrei St. Martin");
  const DocumentFolder folder = DocumentMapper::mapDocumentFolder(folderMessage);
  // The right value -1 comes across unchanged, and the unset releaseWebIntern and timestamp fields
  // stay absent rather than turning into false or zero.
  EXPECT_EQ(folder.parentId, 3 - 1);
  EXPECT_EQ(folder.right, -1);
  ASSERT_TRUE(folder.createdDate);
  EXPECT_EQ(folder.createdDate->date(), QDate(2024, 1, 1));
  EXPECT_FALSE(folder.releaseWebIntern);
  EXPECT_FALSE(folder.timestamp);
  // withName returns a renamed copy. Mapping it back keeps the raw day number 19723 and the set
  // parent. The absent flag stays unset, and the tenant name is left out.
  const auto folderBack = DocumentMapper::mapProtoDocumentFolder(folder.withName(QStringLiteral("2025")));
  EXPECT_EQ(folderBack.name(), "2025");
  EXPECT_EQ(folderBack.createddateonly(), 19723);
  EXPECT_TRUE(folderBack.has_parentid());
  EXPECT_FALSE(folderBack.has_releasewebintern()) << "absent values stay unset";
  EXPECT_TRUE(folderBack.tenantname().empty()) << "the tenant name is never sent";
  // Clearing the parent with withParentId(std::nullopt) leaves parentid unset in the message,
  // which is distinct from a parent id of 0.
  EXPECT_FALSE(DocumentMapper::mapProtoDocumentFolder(folder.withParentId(std::nullopt)).has_parentid());

  // Day numbers out of range show no date, and a renamed folder carries them back as they came.
  for (const int64_t days : {int64_t{200'000}, int64_t{-200'000}, std::numeric_limits<int64_t>::max(),
                             std::numeric_limits<int64_t>::min()}) {
    // The values ±200000 and the int64 extremes lie outside the dates the mapping will show, so
    // both dates come out absent. Yet the renamed copy sends the original numbers back unchanged,
    // so the raw day counts travel with the folder even when no date is shown.
    SCOPED_TRACE(days);
    document::ProtoDocumentFolder odd = folderMessage;
    odd.set_createddateonly(days);
    odd.set_deleteddateonly(days);
    const DocumentFolder shown = DocumentMapper::mapDocumentFolder(odd);
    EXPECT_FALSE(shown.createdDate);
    EXPECT_FALSE(shown.deletedDate);
    const auto renamed = DocumentMapper::mapProtoDocumentFolder(shown.withName(QStringLiteral("2025")));
    EXPECT_EQ(renamed.createddateonly(), days);
    EXPECT_EQ(renamed.deleteddateonly(), days);
  }
}

TEST(DocumentModelRules, FolderRightsLevelsOnTheWire) {
  struct Case {
    int ordnerRightId;
    int right;
    bool read, write, admin;
    int userBack, roleBack;
  };
  // ordnerRightId 0 means no entry and gives no rights for any value. Otherwise right -1 gives
  // none, 0 gives read, 1 gives read and write, and 2 adds admin. Back on the wire a user right
  // returns as 0, 1 or 2 (-1 returns as 0). A role right carries only read and write, so level 2
  // returns as 1.
  const Case cases[] = {
      {0, 2, false, false, false, 0, 0},  // no entry: no rights whatever the value
      {5, -1, false, false, false, 0, 0}, {5, 0, true, false, false, 0, 0},
      {5, 1, true, true, false, 1, 1},    {5, 2, true, true, true, 2, 1},
  };
  for (const auto& c : cases) {
    document::ProtoFolderUserRight user;
    user.set_ordnerrightid(c.ordnerRightId);
    user.set_right(c.right);
    const auto u = DocumentMapper::mapDocumentFolderUserRights(user);
    EXPECT_EQ(std::tuple(u.folderRightsRead, u.folderRightsWrite, u.folderRightsAdmin),
              std::tuple(c.read, c.write, c.admin))
        << c.ordnerRightId << "/" << c.right;
    // The level sent back is derived from the mapped flags rather than copied from the incoming
    // right, which is why -1 comes back as 0.
    EXPECT_EQ(DocumentMapper::mapDocumentFolderUserRightsToProto(u).right(), c.userBack);
    document::ProtoFolderRoleRight role;
    role.set_ordnerrightid(c.ordnerRightId);
    role.set_right(c.right);
    const auto r = DocumentMapper::mapDocumentFolderRoleRights(role);
    EXPECT_EQ(r.folderRightsRead, c.read);
    EXPECT_EQ(r.folderRightsWrite, c.write);
    EXPECT_EQ(DocumentMapper::mapProtoFolderRoleRight(r).right(), c.roleBack);
  }
}

TEST(DocumentPathRules, SplitAndLastSegment) {
  struct Case {
    const char* fileName;
    const char* name;
    const char* ending;
  };
  // splitFileName cuts at the last dot, so "report.final.docx" gives "report.final" and "docx". A
  // name whose only dot leads it (".profile") keeps that dot and has no ending. A trailing dot
  // ("archive.") is dropped and leaves an empty ending.
  const Case cases[] = {{"report.final.docx", "report.final", "docx"},
                        {".profile", ".profile", ""},
                        {"README", "README", ""},
                        {"archive.", "archive", ""},
                        {"a.b", "a", "b"}};
  for (const auto& c : cases) {
    const auto [name, ending] = DocumentPathHelper::splitFileName(QString::fromUtf8(c.fileName));
    EXPECT_EQ(name, QString::fromUtf8(c.name)) << c.fileName;
    EXPECT_EQ(ending, QString::fromUtf8(c.ending)) << c.fileName;
  }
  // fileNameFromPath skips trailing slashes, so "folder//" gives "folder", while the root alone
  // gives an empty text.
  EXPECT_EQ(DocumentPathHelper::fileNameFromPath(QStringLiteral("/home/anna/Bericht.pdf")), "Bericht.pdf");
  EXPECT_EQ(DocumentPathHelper::fileNameFromPath(QStringLiteral("/home/anna/folder//")), "folder");
  EXPECT_EQ(DocumentPathHelper::fileNameFromPath(QStringLiteral("/")), "");
}

TEST(DocumentPathRules, FileNamesFromServerDataStayInsideTheirFolder) {
  struct Case {
    const char* name;  // nullptr: none
    const char* ending;
    const char* expected;
  };
  // Rows trace buildLocalFileName on server data. An absent or blank name becomes "document".
  // Slashes, backslashes and the characters : * ? " < > | become "_", as do control characters
  // such as \x01, \x1b and \x7f. A newline counts as whitespace: runs of it collapse to one space
  // and are trimmed. A name or ending made only of dots becomes "_" per dot, so ".." gives "__",
  // and an ending ".." or "/" ends as "_". Dots mixed with other characters stay
  // ("../../etc/passwd" gives ".._.._etc_passwd"), and non-ASCII letters pass unchanged.
  const Case cases[] = {
      {"Protokoll Januar", "docx", "Protokoll Januar.docx"},
      {nullptr, "pdf", "document.pdf"},
      {"   ", nullptr, "document"},
      {"Bericht.PDF", ".pdf", "Bericht.PDF"},
      {"a/b\\c:d*e?f\"g<h>i|j", "txt", "a_b_c_d_e_f_g_h_i_j.txt"},
      {"  viel   \t Platz  ", "  odt ", "viel Platz.odt"},
      {"..", nullptr, "__"},
      {".", "", "_"},
      {"..", "pdf", "__.pdf"},
      {"../../etc/passwd", nullptr, ".._.._etc_passwd"},
      {"Bericht", "../../x", "Bericht.._.._x"},
      {"Bericht", "..", "Bericht._"},
      {"Bericht", "/", "Bericht._"},
      {"Zeile\nzwei\x01", "t\x7fxt", "Zeile zwei_.t_xt"},
      {"\x1b", nullptr, "_"},
      {"Grüezi Zürich", "docx", "Grüezi Zürich.docx"},
  };
  // A real temporary folder lets childPath and QFileInfo resolve the joined path. Each built name
  // must land directly inside doc_1, so the absolute parent of the result must equal the folder
  // itself.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString folder = QDir(dir.path()).filePath(QStringLiteral("doc_1"));
  for (const auto& c : cases) {
    const QString fileName = DocumentPathHelper::buildLocalFileName(rulesText(c.name), rulesText(c.ending));
    EXPECT_EQ(fileName, QString::fromUtf8(c.expected)) << (c.name ? c.name : "-");
    const auto path = DocumentPathHelper::childPath(folder, fileName);
    // ASSERT stops at a refused name, since the next line dereferences the path.
    ASSERT_TRUE(path) << fileName.toStdString();
    EXPECT_EQ(QFileInfo(*path).absolutePath(), QFileInfo(folder).absoluteFilePath()) << fileName.toStdString();
  }
  // Names that would leave the folder or name it are refused by the path check itself.
  for (const char* bad : {"", ".", "..", "a/b", "..\\x", "a\nb", "/etc/passwd"}) {
    // childPath refuses these on its own: empty, "." or "..", a separator of either kind, a
    // control character, or an absolute path. The folder check therefore holds even for names that
    // buildLocalFileName did not produce.
    EXPECT_FALSE(DocumentPathHelper::childPath(folder, QString::fromUtf8(bad))) << bad;
  }
}

TEST(DocumentTransferRules, TicketEndpointsMustBePathsOnTheFileService) {
  const QString base = QStringLiteral("http://127.0.0.1:5002");
  struct Case {
    const char* endpoint;
    const char* address;  // nullptr: refused
  };
  // Only an endpoint that starts with a single slash and holds a plain path, optionally with a
  // query, is joined to the base. A relative or empty text, a network-path reference (//host), a
  // full address, user info (@host), a port (:8080), backslashes, a space or CR/LF each give no
  // URL.
  const Case cases[] = {
      {"/files/abc", "http://127.0.0.1:5002/files/abc"},
      {"/api/files/0f3?x=1", "http://127.0.0.1:5002/api/files/0f3?x=1"},
      {"files/abc", nullptr},
      {"", nullptr},
      {"//evil.example/files/abc", nullptr},
      {"http://evil.example/files/abc", nullptr},
      {"@evil.example/files/abc", nullptr},
      {":8080/files/abc", nullptr},
      {"/files\\..\\abc", nullptr},
      {"/files/a b", nullptr},
      {"/files/a\r\nX-Evil: 1", nullptr},
  };
  for (const auto& c : cases) {
    const auto url = DocumentRepository::transferUrl(base, QString::fromUtf8(c.endpoint));
    if (c.address) {
      ASSERT_TRUE(url) << c.endpoint;
      EXPECT_EQ(url->toString(), QString::fromUtf8(c.address)) << c.endpoint;
    } else {
      // On an unexpected URL the message shows what was built, to help locate the row.
      EXPECT_FALSE(url) << c.endpoint << " -> " << (url ? url->toString().toStdString() : "");
    }
  }
  // A base address with a path keeps it: the endpoint is appended as it stands.
  EXPECT_EQ(DocumentRepository::transferUrl(QStringLiteral("https://files.example.ch/rest"), QStringLiteral("/f/1"))
                ->toString(),
            QStringLiteral("https://files.example.ch/rest/f/1"));

  // The routing query replaces the build's keys and keeps the others.
  const QUrl routed = DocumentRepository::withRoutingQuery(
      QUrl(QStringLiteral("http://127.0.0.1:5002/files/abc?track=stable&x=1&releaseId=7")), QStringLiteral("dev"));
  // withRoutingQuery sets track to the given value and releaseId to the expected release id "102",
  // replacing "stable" and "7", and keeps other keys such as x=1. allQueryItemValues shows that
  // only one value of each routing key remains.
  const QUrlQuery query(routed);
  EXPECT_EQ(query.allQueryItemValues(QStringLiteral("track")), QStringList{QStringLiteral("dev")});
  EXPECT_EQ(query.allQueryItemValues(QStringLiteral("releaseId")), QStringList{QStringLiteral("102")});
  EXPECT_EQ(query.queryItemValue(QStringLiteral("x")), QStringLiteral("1"));
}

// Builds a folder whose defaults are tenant 101, right 0 and not deleted. The name "F<id>" lets a
// lookup confirm which entry it found.
DocumentFolder rulesFolder(int64_t id, std::optional<int64_t> parent, int64_t tenant = 101, int64_t right = 0,
                           bool deleted = false) {
  DocumentFolder folder;
  folder.id = id;
  folder.name = QStringLiteral("F%1").arg(id);
  folder.parentId = parent;
  folder.tenantId = tenant;
  folder.right = right;
  folder.deleted = deleted;
  return folder;
}

TEST(DocumentFolderRules, ReachableFoldersWalkDownFromTheRoots) {
  struct Case {
    const char* what;
    std::vector<DocumentFolder> folders;
    std::vector<int64_t> reached;
  };
  // reachableDocumentFolders takes as roots the folders whose parent is absent or 0, in list
  // order, and then walks down to their children, so a child listed before its parent is still
  // found. A child counts only if it has its parent's tenant, a right other than -1, is not
  // deleted and has an id above 0. Missing parents, cycles with no root and repeated ids are
  // neither entered twice nor looped over: in the last row the second 2 and the 1 under 2 are
  // ignored.
  const std::vector<Case> cases = {
      {"a child listed before its parent is still reached",
       {rulesFolder(3, 2), rulesFolder(2, 1), rulesFolder(1, std::nullopt)},
       {1, 2, 3}},
      {"parent 0 is a root as well; roots in list order",
       {rulesFolder(5, 0), rulesFolder(1, std::nullopt), rulesFolder(6, 5)},
       {5, 1, 6}},
      {"a child of another tenant and its subtree are not reachable",
       {rulesFolder(1, std::nullopt), rulesFolder(2, 1, 102), rulesFolder(3, 2, 102), rulesFolder(4, 1)},
       {1, 4}},
      {"no right (-1) cuts off the subtree",
       {rulesFolder(1, std::nullopt), rulesFolder(2, 1, 101, -1), rulesFolder(3, 2)},
       {1}},
      {"deleted folders and ids of 0 or less are skipped",
       {rulesFolder(1, std::nullopt), rulesFolder(2, 1, 101, 0, true), rulesFolder(3, 2), rulesFolder(0, 1),
        rulesFolder(-4, std::nullopt)},
       {1}},
      {"a folder whose parent is missing is not reachable",
       {rulesFolder(1, std::nullopt), rulesFolder(9, 77)},
       {1}},
      {"a cycle without a root is never reached and ends",
       {rulesFolder(1, std::nullopt), rulesFolder(10, 11), rulesFolder(11, 10), rulesFolder(12, 12)},
       {1}},
      {"a repeated id below a root is entered once",
       {rulesFolder(1, std::nullopt), rulesFolder(2, 1), rulesFolder(2, 1), rulesFolder(1, 2)},
       {1, 2}},
  };
  for (const auto& c : cases) {
    // ids() lists the folders in the order they were reached, roots first, which the expected
    // vectors encode (5, 1, then 6).
    const DocumentFolderMap reached = reachableDocumentFolders(c.folders);
    EXPECT_EQ(reached.ids(), c.reached) << c.what;
  }
  // find returns a pointer to the stored folder, or nullptr for an id that was not reached.
  const auto map = reachableDocumentFolders({rulesFolder(1, std::nullopt), rulesFolder(2, 1)});
  ASSERT_NE(map.find(2), nullptr);
  EXPECT_EQ(map.find(2)->name, QStringLiteral("F2"));
  EXPECT_EQ(map.find(3), nullptr);
}

TEST(DocumentFolderRules, RemovedFoldersTakeTheirDescendantsAlong) {
  // The list holds one tree under 1 (10, 11 and 12 nested, 13 beside them) and a two-folder cycle,
  // 20 and 21, with no root.
  const std::vector<DocumentFolder> folders = {rulesFolder(1, std::nullopt), rulesFolder(10, 1), rulesFolder(11, 10),
                                               rulesFolder(12, 11),          rulesFolder(13, 1), rulesFolder(20, 21),
                                               rulesFolder(21, 20)};
  const auto ids = [](const std::vector<DocumentFolder>& list) {
    std::vector<int64_t> out;
    for (const auto& f : list) out.push_back(f.id);
    return out;
  };
  // withoutDeletedFolders drops each given id and every folder below it by following parent links.
  // An empty set removes nothing, and an unknown id such as 99 is ignored. Survivors keep their
  // input order, so removing 10 takes 11 and 12 with it but leaves 13.
  EXPECT_EQ(ids(FoldersByTenant::withoutDeletedFolders(folders, {})), (std::vector<int64_t>{1, 10, 11, 12, 13, 20, 21}));
  EXPECT_EQ(ids(FoldersByTenant::withoutDeletedFolders(folders, {10})), (std::vector<int64_t>{1, 13, 20, 21}));
  EXPECT_EQ(ids(FoldersByTenant::withoutDeletedFolders(folders, {12, 99})), (std::vector<int64_t>{1, 10, 11, 13, 20, 21}));
  // Parent links that form a cycle end the walk.
  EXPECT_EQ(ids(FoldersByTenant::withoutDeletedFolders(folders, {20})), (std::vector<int64_t>{1, 10, 11, 12, 13}));
}

}  // namespace
}  // namespace velmora::test
