// The documents tab as a user drives it on the whole application against the fake backend's demo
// parish: the folder tree drives the document list and its query, the command bars follow the
// selections, folders are created, renamed, moved and deleted, and documents renamed, copied,
// moved and deleted, each round trip checked on the fake backend and on screen.
#include <gtest/gtest.h>

#include <QCursor>
#include <QScopeGuard>

#include "documents_app_fixture.h"
#include "modules/documents/presentation/document_actions.h"
#include "shared/components/elided_label.h"
#include "shared/controls/super_commandbar/widgets/super_commandbar_item.h"
#include "support/screenshots.h"

namespace velmora::test {
namespace {

class DocumentsRoad : public DocumentsAppFixture {
 protected:
  // Chooses an entry of a folder's context menu.
  void chooseFromMenu(const QString& row, const QString& entry) {
    expandTo(row);
    const QRect rect = tree()->visualRect(treeRow(row));
    QContextMenuEvent event(QContextMenuEvent::Mouse, rect.center(),
                            tree()->viewport()->mapToGlobal(rect.center()));
    QApplication::sendEvent(tree()->viewport(), &event);
    ASSERT_TRUE(pumpUntil([] { return ContextMenuPresenter::openMenu() != nullptr; }));
    QMenu* menu = ContextMenuPresenter::openMenu();
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions())
      if (action->text() == entry) chosen = action;
    ASSERT_NE(chosen, nullptr) << entry.toStdString();
    chosen->trigger();
    menu->hide();
  }
};

TEST_F(DocumentsRoad, AClickOnAFolderShowsItsDocumentsAndSendsItsQuery) {
  openDocuments();
  // The first root folder of the parish is selected at the start.
  ASSERT_TRUE(pumpUntil([&] { return documentsQueried(1); }, 10000));
  EXPECT_FALSE(documentsQueried(2));

  clickTreeRow(QStringLiteral("Protokolle"));
  ASSERT_TRUE(
      pumpUntil([&] { return listTitles() == QStringList{QStringLiteral("Protokoll Januar")}; }, 10000))
      << listTitles().join('|').toStdString();
  EXPECT_TRUE(documentsQueried(2));

  clickTreeRow(QStringLiteral("2024"));
  ASSERT_TRUE(pumpUntil([&] { return listTitles().size() == 2; }, 10000))
      << listTitles().join('|').toStdString();
  EXPECT_TRUE(documentsQueried(3));
}

TEST_F(DocumentsRoad, TheKeyboardMovesThroughTreeAndList) {
  openDocuments();
  expandTo(QStringLiteral("2024"));
  expandNode(treeRow(QStringLiteral("Protokolle")));
  clickTreeRow(QStringLiteral("Protokolle"));
  ASSERT_TRUE(pumpUntil([&] { return listTitles().size() == 1; }, 10000));
  // Down in the tree selects the next folder, and the list follows.
  QTest::keyClick(tree(), Qt::Key_Down);
  ASSERT_TRUE(pumpUntil([&] { return listTitles().size() == 2; }, 10000))
      << listTitles().join('|').toStdString();
  // In the list, the arrows select a document; its detail opens; Escape leads back.
  list()->listView()->setFocus();
  QTest::keyClick(list()->listView(), Qt::Key_Down);
  ASSERT_TRUE(pumpUntil([&] { return location().startsWith(QStringLiteral("/documents/")); }))
      << location().toStdString();
  auto* page = shown<DocumentsDetailRoutePage>(QStringLiteral("documentsDetailRoute"));
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->showsShell());
  QTest::keyClick(page, Qt::Key_Escape);
  ASSERT_TRUE(pumpUntil([&] { return location() == QStringLiteral("/documents"); }))
      << location().toStdString();
}

TEST_F(DocumentsRoad, TheCommandBarsFollowTheSelections) {
  openDocuments();
  const QStringList documentActions = {QStringLiteral("Öffnen"), QStringLiteral("Kopieren"),
                                       QStringLiteral("Umbenennen"), QStringLiteral("Löschen")};
  ASSERT_TRUE(pumpUntil([&] { return mainButton(QStringLiteral("Leeres Dokument")) != nullptr; }, 10000));
  // A folder is selected: folders and documents can be added; no document is selected yet.
  ASSERT_TRUE(pumpUntil([&] {
    auto* add = barButton(QStringLiteral("documentDrawerCommandBar"), QStringLiteral("Neuer Ordner"));
    return add && add->isEnabled();
  }));
  // The page is built afresh when the location follows the selection: its bar's buttons are
  // waited for rather than taken from the page before.
  EXPECT_TRUE(pumpUntil([&] { return mainEnabled(QStringLiteral("Leeres Dokument")); }));
  EXPECT_TRUE(pumpUntil([&] { return mainEnabled(QStringLiteral("In Arbeit")); }));
  for (const QString& caption : documentActions) {
    ASSERT_NE(mainButton(caption), nullptr) << caption.toStdString();
    EXPECT_FALSE(mainButton(caption)->isEnabled()) << caption.toStdString();
  }
  // Selecting a document enables its actions together ...
  clickTreeRow(QStringLiteral("Protokolle"));
  clickListRow(QStringLiteral("Protokoll Januar"));
  for (const QString& caption : documentActions)
    ASSERT_TRUE(pumpUntil([&] { return mainButton(caption) && mainButton(caption)->isEnabled(); }))
        << caption.toStdString();
  // ... and another folder clears the selection, which disables them together.
  clickTreeRow(QStringLiteral("2024"));
  for (const QString& caption : documentActions)
    ASSERT_TRUE(pumpUntil([&] { return mainButton(caption) && !mainButton(caption)->isEnabled(); }))
        << caption.toStdString();
  // The tenant node: folders can be added (a root folder), documents not.
  clickTreeRow(QStringLiteral("Pfarrei St. Martin"));
  ASSERT_TRUE(pumpUntil([&] {
    auto* add = mainButton(QStringLiteral("Leeres Dokument"));
    return add && !add->isEnabled();
  }));
  auto* addFolder = barButton(QStringLiteral("documentDrawerCommandBar"), QStringLiteral("Neuer Ordner"));
  ASSERT_NE(addFolder, nullptr);
  EXPECT_TRUE(addFolder->isEnabled());
}

// Where the button shows its drop-down arrow: the middle of the last run of columns, counted
// from the button's end, that hold ink of the label (pixels far from the fill at the end).
QPoint dropDownArrowOf(QAbstractButton* button) {
  const QImage image = button->grab().toImage();
  const int middle = image.height() / 2;
  const QColor fill = image.pixelColor(image.width() - 4, middle);
  const auto inked = [&](int x) {
    for (int y = middle - 6; y <= middle + 6; ++y) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - fill.red()) + std::abs(c.green() - fill.green()) +
              std::abs(c.blue() - fill.blue()) >
          150)
        return true;
    }
    return false;
  };
  int right = image.width() - 5;
  while (right > 0 && !inked(right)) --right;
  int left = right;
  while (left > 0 && inked(left - 1)) --left;
  const double ratio = image.devicePixelRatio();
  return QPoint(static_cast<int>((left + right) / 2 / ratio), static_cast<int>(middle / ratio));
}

// The add button's arrow opens its menu (no type question); Escape closes the menu and leaves
// the keyboard on the button; the caption keeps asking for the type of a blank document. The bar
// may be built afresh meanwhile: its button is looked up each time.
TEST_F(DocumentsRoad, TheAddButtonsArrowOpensItsMenuAndEscapeClosesIt) {
  openDocuments();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  const QString blank = QStringLiteral("Leeres Dokument");
  ASSERT_TRUE(pumpUntil([&] { return mainEnabled(blank); }, 15000));
  QStringList asked;
  AppDialog::setResponder([&asked](AppDialog* dialog) {
    asked << dialog->windowTitle();
    dialog->button(QStringLiteral("Abbrechen"))->click();
  });
  const auto openMenu = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };
  QAbstractButton* add = mainButton(blank);
  const QPoint arrow = dropDownArrowOf(add);
  ASSERT_GT(arrow.x(), add->width() / 2) << "the arrow follows the caption";

  const QPoint pointerWas = QCursor::pos();  // later cases find it where it was
  const auto putBack = qScopeGuard([pointerWas] { QCursor::setPos(pointerWas); });
  // The pointer comes to rest on the arrow and clicks there.
  QCursor::setPos(add->mapToGlobal(arrow));
  QTest::mouseClick(add, Qt::LeftButton, {}, arrow);
  ASSERT_TRUE(pumpUntil([&] { return openMenu() && openMenu()->isVisible(); }, 15000))
      << asked.join('|').toStdString();
  QStringList entries;
  for (QAction* action : openMenu()->actions()) entries << action->text();
  EXPECT_EQ(entries, (QStringList{blank, QStringLiteral("Dokument importieren"),
                                  QStringLiteral("Aus Vorlage erstellen")}));
  EXPECT_TRUE(asked.isEmpty()) << asked.join('|').toStdString();

  QTest::keyClick(openMenu(), Qt::Key_Escape);
  ASSERT_TRUE(pumpUntil([&] { return openMenu() == nullptr; }, 15000));
  EXPECT_TRUE(pumpUntil([&] { return mainButton(blank) && mainButton(blank)->hasFocus(); }, 15000));
  // The pointer still rests on the button: the menu stays closed.
  auto* item = qobject_cast<SuperCommandbarItem*>(mainButton(blank)->parentWidget());
  ASSERT_NE(item, nullptr);
  EXPECT_FALSE(item->hoverOpenPending());

  // The caption: the type question, once (the arrow asked nothing before it).
  ASSERT_TRUE(pumpUntil([&] { return mainEnabled(blank); }, 15000));
  add = mainButton(blank);
  QTest::mouseClick(add, Qt::LeftButton, {}, QPoint(add->width() / 4, add->height() / 2));
  ASSERT_TRUE(pumpUntil([&] { return !asked.isEmpty() && noDialogShown(); }, 15000));
  EXPECT_EQ(asked, QStringList{QStringLiteral("Dokumenttyp auswählen")});
  EXPECT_EQ(openMenu(), nullptr);
}

TEST_F(DocumentsRoad, FoldersAreCreatedRenamedMovedAndDeleted) {
  openDocuments();
  // New folder below the selected one.
  clickTreeRow(QStringLiteral("Protokolle"));
  answerDialogs(QStringLiteral("  Sitzungen  "), {});
  ASSERT_TRUE(pumpUntil([&] {
    auto* add = barButton(QStringLiteral("documentDrawerCommandBar"), QStringLiteral("Neuer Ordner"));
    return add && add->isEnabled();
  }));
  barButton(QStringLiteral("documentDrawerCommandBar"), QStringLiteral("Neuer Ordner"))->click();
  ASSERT_TRUE(pumpUntil([&] { return treeRow(QStringLiteral("Sitzungen")).isValid(); }, 10000)) << dumpTree();
  ASSERT_EQ(folderCommands(communicator::CRUD_ADD).size(), 1u);
  EXPECT_EQ(folderCommands(communicator::CRUD_ADD)[0].parentid(), 2);
  EXPECT_EQ(treeRow(QStringLiteral("Sitzungen")).parent(), treeRow(QStringLiteral("Protokolle")));
  EXPECT_TRUE(pumpUntil([&] { return noDialogShown(); }));

  // Rename and delete through the tree's context menu.
  answerDialogs(QStringLiteral("Sitzungen 2025"), {});
  chooseFromMenu(QStringLiteral("Sitzungen"), QStringLiteral("Umbenennen"));
  ASSERT_TRUE(pumpUntil([&] { return treeRow(QStringLiteral("Sitzungen 2025")).isValid(); }, 10000))
      << dumpTree();
  ASSERT_EQ(folderCommands(communicator::CRUD_UPDATE).size(), 1u);
  EXPECT_EQ(folderCommands(communicator::CRUD_UPDATE)[0].name(), "Sitzungen 2025");

  // A cancelled deletion sends nothing.
  answerDialogs({}, QStringLiteral("Abbrechen"));
  const int answeredBefore = answered_;
  chooseFromMenu(QStringLiteral("Sitzungen 2025"), QStringLiteral("Löschen"));
  ASSERT_TRUE(pumpUntil([&] { return answered_ == answeredBefore + 1 && noDialogShown(); }));
  EXPECT_TRUE(folderCommands(communicator::CRUD_DELETE).empty());
  EXPECT_TRUE(treeRow(QStringLiteral("Sitzungen 2025")).isValid());
  answerDialogs({}, QStringLiteral("Löschen"));
  chooseFromMenu(QStringLiteral("Sitzungen 2025"), QStringLiteral("Löschen"));
  ASSERT_TRUE(pumpUntil([&] { return !treeRow(QStringLiteral("Sitzungen 2025")).isValid(); }, 10000))
      << dumpTree();
  ASSERT_EQ(folderCommands(communicator::CRUD_DELETE).size(), 1u);
  EXPECT_TRUE(pumpUntil([&] { return noDialogShown(); }));
}

// The web releases of the tree's menu turn the folder's release the other way round from what it
// has (none counts as off), each on its own, and the tree keeps what the server answered.
TEST_F(DocumentsRoad, TheWebReleasesTurnTheFoldersReleaseOverAndBack) {
  openDocuments();
  const auto lastUpdate = [&] {
    const auto sent = folderCommands(communicator::CRUD_UPDATE);
    return sent.empty() ? document::ProtoDocumentFolder() : sent.back();
  };
  struct Step {
    QString folder;
    QString entry;
    bool intern;  // the flag sent; the other one must be as the folder had it
    bool on;
    bool otherOn;
  };
  const Step steps[] = {
      {QStringLiteral("2024"), QStringLiteral("Intern freigeben"), true, true, false},
      {QStringLiteral("2024"), QStringLiteral("Öffentlich freigeben"), false, true, true},
      {QStringLiteral("2024"), QStringLiteral("Intern freigeben"), true, false, true},
      {QStringLiteral("Verwaltung"), QStringLiteral("Intern freigeben"), true, false, false},
  };
  size_t sent = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE((step.folder + QLatin1Char(' ') + step.entry).toStdString());
    chooseFromMenu(step.folder, step.entry);
    ASSERT_TRUE(
        pumpUntil([&] { return folderCommands(communicator::CRUD_UPDATE).size() == sent + 1; }, 10000));
    ++sent;
    const document::ProtoDocumentFolder folder = lastUpdate();
    EXPECT_EQ(QString::fromStdString(folder.name()), step.folder);
    EXPECT_EQ(step.intern ? folder.releasewebintern() : folder.releasewebpublic(), step.on);
    EXPECT_EQ(step.intern ? folder.releasewebpublic() : folder.releasewebintern(), step.otherOn);
    // The next step reads the flags the answer put into the tree.
    ASSERT_TRUE(pumpUntil(
        [&] {
          const SuperTreeNode* node = tree()->treeModel()->nodeAt(treeRow(step.folder));
          const DocumentFolder* shown = node ? DocumentTreeviewMapper::folderOf(*node) : nullptr;
          return shown &&
                 (step.intern ? shown->releaseWebIntern : shown->releaseWebPublic).value_or(false) == step.on;
        },
        10000));
  }
}

// The question before a folder's deletion shows its paragraphs: the question, an empty line, the
// warning, each starting a line of its own.
TEST_F(DocumentsRoad, TheDeleteQuestionShowsItsParagraphs) {
  openDocuments();
  QStringList lines;
  AppDialog::setResponder([&lines](AppDialog* dialog) {
    auto* message = dialog->findChild<ElidedLabel*>(QStringLiteral("dialogMessage"));
    ASSERT_NE(message, nullptr);
    lines = message->visibleLines();
    saveScreenshot(dialog, QStringLiteral("documents_delete_folder_question"));
    dialog->button(QStringLiteral("Abbrechen"))->click();
  });
  chooseFromMenu(QStringLiteral("2024"), QStringLiteral("Löschen"));
  ASSERT_TRUE(pumpUntil([&] { return !lines.isEmpty() && noDialogShown(); }, 10000));
  const QString shown = lines.join(QLatin1Char('|'));
  EXPECT_TRUE(shown.contains(QStringLiteral("löschen?||Diese Aktion"))) << shown.toStdString();
  EXPECT_TRUE(lines.join(QLatin1Char(' ')).simplified().endsWith(QStringLiteral("rückgängig gemacht werden.")))
      << shown.toStdString();
  EXPECT_TRUE(folderCommands(communicator::CRUD_DELETE).empty());
}

// A reload of the folders (a new folder here) keeps the branches the user opened and the folder
// selected; the list's title follows a rename of the folder it shows.
TEST_F(DocumentsRoad, AReloadKeepsOpenBranchesAndTheListTitleFollowsARename) {
  openDocuments();
  expandTo(QStringLiteral("Lohnblätter"));
  expandTo(QStringLiteral("2024"));
  expandNode(treeRow(QStringLiteral("Papierkorb")));
  clickTreeRow(QStringLiteral("Vorlagen"));
  ASSERT_TRUE(pumpUntil([&] { return documentsQueried(4); }, 10000));
  const QStringList open = {QStringLiteral("Verwaltung"), QStringLiteral("Protokolle"), QStringLiteral("Personal")};
  const auto expanded = [&](const QString& title) {
    const QModelIndex index = treeRow(title);
    return index.isValid() && tree()->isExpanded(index);
  };
  for (const QString& title : open) ASSERT_TRUE(expanded(title)) << title.toStdString();
  const size_t reloadsBefore =
      backend().recorder().callsWithAction(communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT).size();
  const SuperTreeviewController* before = tree()->treeController();

  answerDialogs(QStringLiteral("Entwürfe"), {});
  ASSERT_TRUE(pumpUntil([&] {
    auto* add = barButton(QStringLiteral("documentDrawerCommandBar"), QStringLiteral("Neuer Ordner"));
    return add && add->isEnabled();
  }));
  barButton(QStringLiteral("documentDrawerCommandBar"), QStringLiteral("Neuer Ordner"))->click();
  ASSERT_TRUE(pumpUntil([&] { return treeRow(QStringLiteral("Entwürfe")).isValid(); }, 10000)) << dumpTree();
  ASSERT_TRUE(pumpUntil([&] {
    return backend().recorder().callsWithAction(communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT).size() >
           reloadsBefore;
  }, 10000));
  // The reloaded tree is built and shown.
  ASSERT_TRUE(pumpUntil([&] {
    return tree()->treeController() != before && treeRow(QStringLiteral("Entwürfe")).isValid();
  }, 10000));
  for (const QString& title : open) EXPECT_TRUE(expanded(title)) << title.toStdString() << dumpTree();
  ASSERT_TRUE(tree()->treeController()->selectedNode().has_value());
  EXPECT_EQ(tree()->treeController()->selectedNode()->title, QStringLiteral("Vorlagen"));

  // Renamed through the tree's menu: the list above the documents is titled with the new name.
  ASSERT_TRUE(pumpUntil([&] { return list() && list()->header()->text() == QStringLiteral("Vorlagen"); }, 10000));
  answerDialogs(QStringLiteral("Muster"), {});
  chooseFromMenu(QStringLiteral("Vorlagen"), QStringLiteral("Umbenennen"));
  ASSERT_TRUE(pumpUntil([&] { return treeRow(QStringLiteral("Muster")).isValid(); }, 10000)) << dumpTree();
  EXPECT_TRUE(pumpUntil([&] { return list() && list()->header()->text() == QStringLiteral("Muster"); }, 10000))
      << (list() ? list()->header()->text().toStdString() : std::string("<no list>"));
  for (const QString& title : open) EXPECT_TRUE(expanded(title)) << title.toStdString();
}

// After a document's preview, a click on another folder leaves the keyboard in the tree: Down
// selects the next folder.
TEST_F(DocumentsRoad, AfterAPreviewAClickedFolderKeepsTheKeyboard) {
  openDocuments();
  expandTo(QStringLiteral("2024"));
  clickTreeRow(QStringLiteral("Protokolle"));
  clickListRow(QStringLiteral("Protokoll Januar"));
  ASSERT_TRUE(pumpUntil([&] { return location().startsWith(QStringLiteral("/documents/")); }))
      << location().toStdString();
  saveScreenshot(window_.get(), QStringLiteral("documents_preview"));
  ASSERT_TRUE(pumpUntil([&] { return tree() && treeRow(QStringLiteral("2024")).isValid(); }, 10000));
  clickTreeRow(QStringLiteral("2024"));
  ASSERT_TRUE(pumpUntil([&] { return listTitles().size() == 2 && location() == QStringLiteral("/documents"); },
                        10000))
      << location().toStdString();
  const auto focused = [] {
    QWidget* widget = QApplication::focusWidget();
    return widget ? QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char('/') +
                        widget->objectName()
                  : QStringLiteral("<none>");
  };
  ASSERT_TRUE(pumpUntil([&] { return tree() && tree()->hasFocus(); })) << focused().toStdString();
  const std::optional<SuperTreeNode> before = tree()->treeController()->selectedNode();
  ASSERT_TRUE(before);
  EXPECT_EQ(before->title, QStringLiteral("2024"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  ASSERT_TRUE(pumpUntil([&] {
    const auto now = tree() ? tree()->treeController()->selectedNode() : std::nullopt;
    return now && now->title != QStringLiteral("2024");
  })) << focused().toStdString();
}

TEST_F(DocumentsRoad, DeletingTheSelectedFolderSelectsItsParent) {
  openDocuments();
  clickTreeRow(QStringLiteral("2024"));
  ASSERT_TRUE(pumpUntil([&] { return listTitles().size() == 2; }, 10000));
  auto* drawer = shown<DocumentDrawer>(QStringLiteral("document_drawer_view"));
  const std::optional<SuperTreeNode> selected = tree()->treeController()->selectedNode();
  ASSERT_TRUE(selected);
  answerDialogs({}, QStringLiteral("Löschen"));
  auto task = DocumentDrawerCoordinator::deleteFolder(drawer, &container(), selected);
  ASSERT_TRUE(pumpUntil([&] { return !treeRow(QStringLiteral("2024")).isValid(); }, 10000)) << dumpTree();
  ASSERT_TRUE(pumpUntil([&] {
    const auto key = container().read(documentSelectedGroupKeyProvider(tenant_));
    return key && key->nodeId == 2;
  }));
  ASSERT_TRUE(
      pumpUntil([&] { return listTitles() == QStringList{QStringLiteral("Protokoll Januar")}; }, 10000));
}

TEST_F(DocumentsRoad, AFailedFolderCommandIsAnErrorAndChangesNothing) {
  openDocuments();
  clickTreeRow(QStringLiteral("Protokolle"));
  fake::ActionFault fault;
  fault.errorCode = communicator::VALIDATION_FAILED;
  fault.errorMessage = "Name schon vergeben.";
  fault.times = 1;
  backend().faults().setActionFault(communicator::DOC_COMMAND_DOCUMENT_FOLDER, fault);
  answerDialogs(QStringLiteral("Doppelt"), {});
  auto* drawer = shown<DocumentDrawer>(QStringLiteral("document_drawer_view"));
  auto task = DocumentDrawerCoordinator::addFolder(drawer, &container(), tenant_,
                                                   tree()->treeController()->selectedNode());
  ASSERT_TRUE(pumpUntil(
      [&] {
        for (const AppMessage& message : container().read(appMessageBusProvider))
          if (message.type == AppMessageType::error &&
              message.message == QStringLiteral("Name schon vergeben."))
            return true;
        return false;
      },
      10000));
  EXPECT_FALSE(treeRow(QStringLiteral("Doppelt")).isValid());
}

// A sign-out or restart ends the application's state while a folder command waits for the server;
// the late answer must touch nothing of the ended state.
TEST_F(DocumentsRoad, AFolderCommandAnsweredAfterTheApplicationEndedTouchesNothingOfIt) {
  openDocuments();
  fake::ActionFault fault;
  fault.hang = true;
  backend().faults().setActionFault(communicator::DOC_COMMAND_DOCUMENT_FOLDER, fault);
  auto task = FolderActions::addFolder(&container(), QStringLiteral("Spät"), tenant_, 2);
  ASSERT_TRUE(pumpUntil([&] { return backend().faults().hungCount() == 1; }, 10000));
  window_.reset();
  root_ = nullptr;
  backend().faults().releaseHangs();
  ASSERT_TRUE(pumpUntil([&] { return task.isReady(); }, 10000));
  EXPECT_FALSE(run(std::move(task)));
}

TEST_F(DocumentsRoad, DocumentsAreRenamedCopiedMovedAndDeleted) {
  openDocuments();
  clickTreeRow(QStringLiteral("2024"));
  clickListRow(QStringLiteral("Budget"));
  answerDialogs(QStringLiteral("Budget 2025"), {});
  clickMain(QStringLiteral("Umbenennen"));
  ASSERT_TRUE(pumpUntil([&] { return documentCommands(communicator::CRUD_UPDATE).size() == 1u; }, 10000));
  ASSERT_TRUE(pumpUntil([&] { return listTitles().contains(QStringLiteral("Budget 2025")); }, 10000))
      << listTitles().join('|').toStdString();
  ASSERT_EQ(documentCommands(communicator::CRUD_UPDATE).size(), 1u);
  EXPECT_EQ(documentCommands(communicator::CRUD_UPDATE)[0].name(), "Budget 2025");

  clickListRow(QStringLiteral("Budget 2025"));
  clickMain(QStringLiteral("Kopieren"));
  ASSERT_TRUE(pumpUntil([&] { return documentCommands(communicator::CRUD_COPY).size() == 1u; }, 10000));
  ASSERT_TRUE(pumpUntil([&] { return listTitles().size() == 3; }, 10000))
      << listTitles().join('|').toStdString();

  // A document dropped on a folder of the tree moves there after the question.
  clickListRow(QStringLiteral("Bericht.pdf"));
  ASSERT_TRUE(
      pumpUntil([&] { return container().read(documentResultListSelectionProvider(tenant_)).has_value(); }));
  const ResultDocumentModel moving = *container().read(documentResultListSelectionProvider(tenant_));
  answerDialogs({}, QStringLiteral("Verschieben"));
  ResultDragMimeData mime(moving.id, std::any(moving));
  expandTo(QStringLiteral("Vorlagen"));
  ASSERT_TRUE(pumpUntil([&] { return !tree()->visualRect(treeRow(QStringLiteral("Vorlagen"))).isEmpty(); }));
  const QPoint onto = tree()->visualRect(treeRow(QStringLiteral("Vorlagen"))).center();
  // The drag enters the tree, moves over the folder and drops there.
  QDragEnterEvent enter(onto, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(tree()->viewport(), &enter);
  QDragMoveEvent move(onto, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(tree()->viewport(), &move);
  EXPECT_TRUE(move.isAccepted());  // the folder under the pointer takes the document
  QDropEvent drop(onto, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
  const int answeredBefore = answered_;
  QApplication::sendEvent(tree()->viewport(), &drop);
  ASSERT_TRUE(pumpUntil([&] { return answered_ == answeredBefore + 1; }));  // "Dokument verschieben?"
  ASSERT_TRUE(pumpUntil([&] { return documentCommands(communicator::CRUD_UPDATE).size() == 2u; }, 10000));
  ASSERT_TRUE(
      pumpUntil([&] { return listTitles().size() == 2 && !listTitles().contains(moving.title); }, 10000))
      << listTitles().join('|').toStdString();
  EXPECT_EQ(documentCommands(communicator::CRUD_UPDATE)[1].folderid(), 4);

  clickListRow(QStringLiteral("Budget 2025"));
  answerDialogs({}, QStringLiteral("Löschen"));
  clickMain(QStringLiteral("Löschen"));
  ASSERT_TRUE(pumpUntil([&] { return documentCommands(communicator::CRUD_DELETE).size() == 1u; }, 10000));
  // The copy stays, and becomes the selection as the first remaining document.
  ASSERT_TRUE(pumpUntil([&] { return listTitles().size() == 1; }, 10000))
      << listTitles().join('|').toStdString();
  EXPECT_TRUE(pumpUntil([&] { return noDialogShown(); }));
  EXPECT_TRUE(pumpUntil([&] {
    const auto selected = container().read(documentResultListSelectionProvider(tenant_));
    return selected && selected->title == listTitles().value(0);
  })) << listTitles().join('|').toStdString();
}

TEST_F(DocumentsRoad, BelowNineHundredTheDetailFillsTheWindow) {
  openDocuments();
  platform::Router* router = root_->app()->router();
  // The window's own lower limit, as the host sets one.
  window_->setMinimumSize(600, 400);
  window_->resize(899, 700);
  ASSERT_TRUE(pumpUntil([&] { return window_->width() == 899; })) << window_->width();
  router->go(QStringLiteral("/documents/12/pdf"));
  ASSERT_TRUE(
      pumpUntil([&] { return shown<DocumentsDetailRoutePage>(QStringLiteral("documentsDetailRoute")); }));
  auto* page = shown<DocumentsDetailRoutePage>(QStringLiteral("documentsDetailRoute"));
  EXPECT_FALSE(page->showsShell());
  EXPECT_EQ(shown<DocumentDrawer>(QStringLiteral("document_drawer_view")), nullptr);
  window_->resize(900, 700);
  ASSERT_TRUE(pumpUntil([&] { return page->showsShell(); }));
  EXPECT_TRUE(
      pumpUntil([&] { return shown<DocumentDrawer>(QStringLiteral("document_drawer_view")) != nullptr; }));
}

}  // namespace
}  // namespace velmora::test
