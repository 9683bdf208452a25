// The documents tab's rules that need no backend: the detail location's arguments, the selection
// kept across a rebuilt folder tree, and the tree's context menu per node.
#include <gtest/gtest.h>

#include "core/generated/app_localizations.h"
#include "modules/documents/helper/empty_office_document_helper.h"
#include "modules/documents/helper/file_name_validator_helper.h"
#include "modules/documents/presentation/documents_shell.h"
#include "modules/documents/presentation/drawer/document_drawer.h"
#include "modules/documents/presentation/drawer/document_tree_ui_provider.h"

namespace velmora::test {
namespace {

// The table shows that the ending is matched without regard to case, since "PDF" and "JPEG" give
// the same types as lower case. A leading dot is not stripped, so ".pdf" falls to the
// application/octet-stream default, as do the empty ending, "tiff" and office endings such as
// "docx".
TEST(DocumentDetailRoute, ContentTypeFollowsTheEnding) {
  const struct {
    const char* ending;
    const char* type;
  } cases[] = {
      {"pdf", "application/pdf"},
      {"PDF", "application/pdf"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"JPEG", "image/jpeg"},
      {"gif", "image/gif"},
      {"webp", "image/webp"},
      {"bmp", "image/bmp"},
      {"tiff", "application/octet-stream"},
      {"", "application/octet-stream"},
      {".pdf", "application/octet-stream"},
      {"docx", "application/octet-stream"},
  };
  // The ending is streamed after each expectation, so a failing row can be told apart from the
  // others in the output.
  for (const auto& c : cases)
    EXPECT_EQ(documentContentTypeForEnding(QString::fromLatin1(c.ending)), QString::fromLatin1(c.type))
        << c.ending;
}

// DocumentDetailArgs::fromRoute reads the "id" and "ext" path parameters and the optional "ct"
// query parameter.
TEST(DocumentDetailRoute, ArgumentsComeFromTheLocation) {
  const struct {
    const char* id;
    const char* ext;
    const char* ct;  // the "ct" parameter; empty: none
    // The expected id is 0 whenever the whole "id" text is not a number, and that includes a
    // number followed by a letter, as in "12x".
    int64_t documentId;
    const char* contentType;
  } cases[] = {
      {"12", "pdf", "", 12, "application/pdf"},
      {"abc", "png", "", 0, "image/png"},  // not a number: document 0
      {"12x", "pdf", "", 0, "application/pdf"},
      {"7", "bin", "text/plain", 7, "text/plain"},  // a given content type wins
  };
  // A fresh RouteState is built for each row, so no parameter of the previous row reaches the next
  // one.
  for (const auto& c : cases) {
    platform::RouteState state;
    state.pathParameters = {{QStringLiteral("id"), QString::fromLatin1(c.id)},
                            {QStringLiteral("ext"), QString::fromLatin1(c.ext)}};
    // *c.ct tests only the first character, so an empty literal leaves the "ct" parameter out
    // entirely. The content type must then come from "ext": "pdf" gives application/pdf, while
    // "bin" with "ct" set gives text/plain.
    if (*c.ct) state.queryParameters.insert(QStringLiteral("ct"), QString::fromLatin1(c.ct));
    const DocumentDetailArgs args = DocumentDetailArgs::fromRoute(state);
    EXPECT_EQ(args.documentId, c.documentId) << c.id;
    EXPECT_EQ(args.contentType, QString::fromLatin1(c.contentType)) << c.id;
    // When the route carries no extra, no document is attached.
    EXPECT_FALSE(args.document.has_value());
  }
  // A document carried by the navigation is handed on; anything else is not.
  platform::RouteState state;
  state.pathParameters = {{QStringLiteral("id"), QStringLiteral("5")},
                          {QStringLiteral("ext"), QStringLiteral("pdf")}};
  // A DocumentModel with only its id set is enough here; the comparison below uses DocumentModel's
  // equality operator.
  DocumentModel document;
  document.id = 5;
  // The document travels inside a QVariant in state.extra, and fromRoute has to recognise that
  // stored type.
  state.extra = QVariant::fromValue(document);
  EXPECT_EQ(DocumentDetailArgs::fromRoute(state).document, document);
  // A QVariant holding some other type in extra must give an empty optional, not a default-built
  // document.
  state.extra = QVariant(QStringLiteral("not a document"));
  EXPECT_FALSE(DocumentDetailArgs::fromRoute(state).document.has_value());
}

// Builds a test folder named "F<id>", in tenant 101 unless another is given, with right 2. A
// parent of nullopt makes it a root. The context-menu test lowers right to 1 for its narrower
// case.
DocumentFolder folder(int64_t id, std::optional<int64_t> parent, int64_t tenant = 101) {
  DocumentFolder f;
  f.id = id;
  f.name = QStringLiteral("F%1").arg(id);
  f.tenantId = tenant;
  f.parentId = parent;
  f.right = 2;
  return f;
}

// Maps the folders for active tenant 101 and puts the nodes into a new controller. It returns a
// shared pointer so that the previous and the rebuilt tree can be held at the same time.
std::shared_ptr<SuperTreeviewController> controllerOf(const std::vector<DocumentFolder>& folders) {
  auto controller = std::make_shared<SuperTreeviewController>();
  controller->initializeNodes(DocumentTreeviewMapper::buildNodes(folders, 101));
  return controller;
}

// keptSelection carries a selection from the old tree into the rebuilt one. If the node is gone,
// the nearest surviving ancestor takes its place.
TEST(DocumentTreeSelection, ARebuildKeepsTheNearestSurvivingNode) {
  // Tenant 101: 1 > 2 > 3, and 4 as a second root.
  const std::vector<DocumentFolder> before = {folder(1, std::nullopt), folder(2, 1), folder(3, 2),
                                              folder(4, std::nullopt)};
  // The previous tree is built once; each case builds its own next tree from its own folder list.
  const auto previous = controllerOf(before);
  // Node keys pair an id with the node type converted to int, so folder and tenant keys are built
  // with these two values.
  const int folderType = static_cast<int>(DocumentTreeNodeType::folder);
  const int tenantType = static_cast<int>(DocumentTreeNodeType::tenant);
  // Each case holds the key selected in the previous tree and the key expected afterwards, or
  // nullopt when nothing should stay selected.
  const struct {
    const char* name;
    std::vector<DocumentFolder> after;
    SuperNodeKey selected;
    std::optional<SuperNodeKey> expected;
  } cases[] = {
      {"still there", before, {3, folderType}, SuperNodeKey{3, folderType}},
      {"parent of the gone node",
       {folder(1, std::nullopt), folder(2, 1)},
       {3, folderType},
       SuperNodeKey{2, folderType}},
      {"node and parent gone", {folder(1, std::nullopt)}, {3, folderType}, SuperNodeKey{1, folderType}},
      {"root gone: its tenant has no parent", {folder(4, std::nullopt)}, {1, folderType}, std::nullopt},
      {"tenant node kept", before, {101, tenantType}, SuperNodeKey{101, tenantType}},
  };
  // Worked case "node and parent gone": folder 3 is missing and so is its parent 2, so the
  // selection lands on folder 1. In "root gone", folder 1 has vanished and nothing is kept, even
  // though tenant 101 still exists through folder 4.
  for (const auto& c : cases) {
    const auto next = controllerOf(c.after);
    // The previous controller is passed as a raw pointer and the next one by reference.
    EXPECT_EQ(DocumentTreeUi::keptSelection(previous.get(), c.selected, *next), c.expected) << c.name;
  }
}

// The folder nodes are read from the list handed over, which the tree keeps alive; each node
// refers to its folder there. The tenant nodes come first.
TEST(DocumentTreeNodes, FolderNodesShareTheHandedOverList) {
  // 1029 folders: the first is root 1000 and every other folder is a direct child of it. The tree
  // therefore holds one tenant node plus 1029 folder nodes.
  const qsizetype count = 1029;
  auto list = std::make_shared<std::vector<DocumentFolder>>();
  for (qsizetype i = 0; i < count; ++i)
    list->push_back(folder(1000 + i, i == 0 ? std::nullopt : std::optional<int64_t>(1000)));
  // The addresses are taken before the list is handed over. Only ownership passes to the shared
  // pointer and the vector object itself stays where it is, so these pointers identify the very
  // elements the nodes must refer to.
  const DocumentFolder* firstFolder = &list->front();
  const DocumentFolder* lastFolder = &list->back();
  std::unique_ptr<SuperTreeNodeSource> nodes = DocumentTreeviewMapper::buildNodes(
      std::shared_ptr<const std::vector<DocumentFolder>>(std::move(list)), 101);
  // count + 1 is the single tenant node at index 0 plus one node per folder.
  ASSERT_EQ(nodes->size(), count + 1);
  EXPECT_EQ(nodes->key(0), SuperNodeKey(101, DocumentTreeNodeType::tenant));
  EXPECT_EQ(nodes->parentKey(0), std::nullopt);
  // Node 1 is root folder 1000 under the tenant; node 2, folder 1001, hangs under folder 1000.
  EXPECT_EQ(nodes->parentKey(1), SuperNodeKey(101, DocumentTreeNodeType::tenant));
  EXPECT_EQ(nodes->parentKey(2), SuperNodeKey(1000, DocumentTreeNodeType::folder));
  // The last index, count, holds the last folder: 1000 + 1029 - 1 = 2028, titled "F2028".
  EXPECT_EQ(nodes->title(count), QStringLiteral("F%1").arg(1000 + count - 1));
  // The tenant node carries no folder.
  EXPECT_EQ(DocumentTreeviewMapper::folderOf(nodes->node(0)), nullptr);
  EXPECT_EQ(DocumentTreeviewMapper::folderOf(nodes->node(1)), firstFolder);
  EXPECT_EQ(DocumentTreeviewMapper::folderOf(nodes->node(count)), lastFolder);

  // After initializeNodes takes the node source, a node fetched from the controller must still
  // point at a live folder with the right id and name.
  SuperTreeviewController controller;
  controller.initializeNodes(std::move(nodes));
  const std::optional<SuperTreeNode> last = controller.getNode({1000 + count - 1, DocumentTreeNodeType::folder});
  ASSERT_TRUE(last.has_value());
  const DocumentFolder* kept = DocumentTreeviewMapper::folderOf(*last);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->id, 1000 + count - 1);
  EXPECT_EQ(kept->name, QStringLiteral("F%1").arg(1000 + count - 1));
  // Every folder except the root is a child of 1000, which gives 1028 children.
  EXPECT_EQ(controller.childrenOf({1000, DocumentTreeNodeType::folder}).size(), count - 1);
  // A single folder's node holds a folder of its own.
  const DocumentFolder alone = folder(7, std::nullopt);
  // A folder mapped on its own, without a shared list, must still give a node whose folder
  // compares equal to the original.
  const SuperTreeNode single = DocumentTreeviewMapper::mapDocumentFolderToTreeNode(alone);
  ASSERT_NE(DocumentTreeviewMapper::folderOf(single), nullptr);
  EXPECT_EQ(*DocumentTreeviewMapper::folderOf(single), alone);
}

// Tenant 102 appears in two folders but yields one entry. Active tenant 101 comes first even
// though its folder is listed second, and 102 and 103 follow in that order.
TEST(DocumentTreeSelection, TenantsComeActiveFirst) {
  const std::vector<DocumentFolder> folders = {folder(20, std::nullopt, 102), folder(1, std::nullopt, 101),
                                               folder(30, std::nullopt, 103), folder(21, 20, 102)};
  const std::vector<TenantInfo> tenants = DocumentTreeviewMapper::uniqueTenants(folders, 101);
  ASSERT_EQ(tenants.size(), 3u);
  EXPECT_EQ(tenants[0].tenantId, 101);
  EXPECT_TRUE(tenants[0].isActive);
  EXPECT_EQ(tenants[1].tenantId, 102);
  EXPECT_EQ(tenants[2].tenantId, 103);
  // A tenant without folders still gets its node.
  const std::vector<TenantInfo> alone = DocumentTreeviewMapper::uniqueTenants({}, 101);
  ASSERT_EQ(alone.size(), 1u);
  EXPECT_EQ(alone[0].tenantId, 101);
}

// documentTreeContextActions takes the localizations, the node, a flag for the desktop layout and
// the active tenant id. The test compares the action ids in order.
TEST(DocumentTreeContextMenu, EntriesFollowTheNode) {
  using A = DocumentTreeContextMenuAction;
  // German localizations are used so that labels can be compared with fixed German strings.
  const AppLocalizations& german = lookupAppLocalizations(QLocale(QStringLiteral("de")));
  const auto nodeOf = [](const DocumentFolder& f) {
    return DocumentTreeviewMapper::mapDocumentFolderToTreeNode(f);
  };
  // ids reduces the actions to their ids, so whole menus can be compared as QList<A>.
  const auto ids = [](const QList<SuperContextMenuAction<A>>& actions) {
    QList<A> out;
    for (const auto& a : actions) out << a.id;
    return out;
  };
  // find returns the first action with that id, or an empty optional; each call site asserts on it
  // before dereferencing.
  const auto find = [](const QList<SuperContextMenuAction<A>>& actions, A id) {
    for (const auto& a : actions)
      if (a.id == id) return std::optional<SuperContextMenuAction<A>>(a);
    return std::optional<SuperContextMenuAction<A>>();
  };

  const SuperTreeNode tenant =
      DocumentTreeviewMapper::mapTenantToTreeNode({101, QStringLiteral("St. Martin"), true});
  // A tenant node offers only newFolder.
  EXPECT_EQ(ids(documentTreeContextActions(german, tenant, true, 101)), QList<A>{A::newFolder});

  // A root folder of active tenant 101 with right 2 on the desktop layout gives these ten entries,
  // in this order.
  const auto root = documentTreeContextActions(german, nodeOf(folder(1, std::nullopt)), true, 101);
  EXPECT_EQ(ids(root), (QList<A>{A::newFolder, A::renameFolder, A::importFolder, A::exportFolder,
                                 A::deleteFolder, A::shareWithTenants, A::permissions, A::manageTemplates,
                                 A::toggleWebInternal, A::toggleWebPublic}));
  EXPECT_EQ(root.front().label, QStringLiteral("Neuer Ordner"));

  // A shared root of another tenant: "Freigaben" shown but disabled.
  const auto shared = documentTreeContextActions(german, nodeOf(folder(20, std::nullopt, 102)), true, 101);
  // The optional converts to bool inside ASSERT_TRUE, so the dereference on the next line is
  // guarded.
  ASSERT_TRUE(find(shared, A::shareWithTenants));
  EXPECT_FALSE(find(shared, A::shareWithTenants)->enabled);

  // A sub-folder without full rights, marked deleted, off the desktop layout.
  DocumentFolder limited = folder(3, 2);
  limited.right = 1;
  limited.deleted = true;
  // Compared with the root case, shareWithTenants, permissions and manageTemplates are gone, and
  // the remaining entries keep their order.
  const auto narrow = documentTreeContextActions(german, nodeOf(limited), false, 101);
  EXPECT_EQ(ids(narrow), (QList<A>{A::newFolder, A::renameFolder, A::importFolder, A::exportFolder,
                                   A::deleteFolder, A::toggleWebInternal, A::toggleWebPublic}));
  // deleteFolder is still listed, but disabled.
  EXPECT_FALSE(find(narrow, A::deleteFolder)->enabled);
}

// moveFolderMessage names the target in the confirmation. A tenant node stands for the top level,
// a blank title falls back to a generic target phrase, and any other title is quoted as it is.
TEST(DocumentTreeDialogs, MoveTargetIsNamed) {
  const AppLocalizations& german = lookupAppLocalizations(QLocale(QStringLiteral("de")));
  SuperTreeNode tenant =
      DocumentTreeviewMapper::mapTenantToTreeNode({101, QStringLiteral("St. Martin"), true});
  SuperTreeNode target = DocumentTreeviewMapper::mapDocumentFolderToTreeNode(folder(4, std::nullopt));
  target.title = QStringLiteral("Archiv");
  SuperTreeNode untitled = target;
  // Spaces only count as no title, so the title is trimmed before it is checked.
  untitled.title = QStringLiteral("  ");
  EXPECT_EQ(
      DocumentDrawerCoordinator::moveFolderMessage(german, QStringLiteral("2024"), tenant),
      QStringLiteral("Möchten Sie den Ordner \"2024\" wirklich nach \"die oberste Ebene\" verschieben?"));
  EXPECT_EQ(DocumentDrawerCoordinator::moveFolderMessage(german, QStringLiteral("2024"), target),
            QStringLiteral("Möchten Sie den Ordner \"2024\" wirklich nach \"Archiv\" verschieben?"));
  EXPECT_EQ(DocumentDrawerCoordinator::moveFolderMessage(german, QStringLiteral("2024"), untitled),
            QStringLiteral("Möchten Sie den Ordner \"2024\" wirklich nach \"den Zielordner\" verschieben?"));
}

// validate trims the name and reports the error of the first rule that fails. The ".a:b" case
// shows that forbidden characters are checked before dots. A name of 255 characters passes and one
// of 256 is tooLong.
TEST(FileNameValidator, TheFirstFailingRuleWins) {
  using E = FileNameValidationError;
  const struct {
    QString name;
    std::optional<E> error;
    QString accepted;  // the trimmed name when valid
  } cases[] = {
      {QStringLiteral("  report..pdf "), std::nullopt,
       QStringLiteral("report..pdf")},  // dots inside are fine
      {QStringLiteral("   "), E::empty, {}},
      {QStringLiteral("a\tb"), E::controlCharacters, {}},
      {QStringLiteral("a\u001Fb"), E::controlCharacters, {}},
      {QStringLiteral(".profile"), E::invalidDots, {}},
      {QStringLiteral("brief."), E::invalidDots, {}},
      {QStringLiteral("a/b"), E::forbiddenCharacters, {}},
      {QStringLiteral("a|b"), E::forbiddenCharacters, {}},
      {QStringLiteral("a\"b"), E::forbiddenCharacters, {}},
      {QStringLiteral(".a:b"), E::forbiddenCharacters, {}},  // forbidden characters come before dots
      {QString(255, QLatin1Char('x')), std::nullopt, QString(255, QLatin1Char('x'))},
      {QString(256, QLatin1Char('x')), E::tooLong, {}},
  };
  // The accepted name is compared only for valid cases; the name is not checked when an error is
  // reported.
  for (const auto& c : cases) {
    const FileNameValidationResult result = FileNameValidatorHelper::validate(c.name);
    EXPECT_EQ(result.error, c.error) << c.name.toStdString();
    if (!c.error) {
      EXPECT_EQ(result.name, c.accepted);
    }
  }
  // message turns a result into localized text; for "a*b" it lists the forbidden characters.
  const AppLocalizations& german = lookupAppLocalizations(QLocale(QStringLiteral("de")));
  EXPECT_EQ(
      FileNameValidatorHelper::message(german, FileNameValidatorHelper::validate(QStringLiteral("a*b"))),
      QStringLiteral("Der Dateiname enthält verbotene Zeichen: \\ / : * ? \" < > |"));
}

// loadBytes returns the bundled blank document for each office type. The test requires more than
// 100 bytes, the zip signature and an entry named "[Content_Types].xml".
TEST(BlankOfficeDocuments, ShippedAsPackagesTheApplicationsOpen) {
  for (const OfficeDocumentType type :
       {OfficeDocumentType::word, OfficeDocumentType::excel, OfficeDocumentType::powerpoint}) {
    const QByteArray bytes = EmptyOfficeDocumentHelper::loadBytes(type);
    // The enum is cast to int so that it can be streamed into the failure message.
    ASSERT_GT(bytes.size(), 100) << static_cast<int>(type);
    EXPECT_TRUE(bytes.startsWith("PK\x03\x04")) << static_cast<int>(type);  // a zip package
    EXPECT_TRUE(bytes.contains("[Content_Types].xml")) << static_cast<int>(type);
  }
  // The ending includes its leading dot.
  EXPECT_EQ(EmptyOfficeDocumentHelper::ending(OfficeDocumentType::word), QStringLiteral(".docx"));
  EXPECT_EQ(EmptyOfficeDocumentHelper::ending(OfficeDocumentType::excel), QStringLiteral(".xlsx"));
  EXPECT_EQ(EmptyOfficeDocumentHelper::ending(OfficeDocumentType::powerpoint), QStringLiteral(".pptx"));
}

}  // namespace
}  // namespace velmora::test
