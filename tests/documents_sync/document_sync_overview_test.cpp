// The "In Arbeit" overview on the fake backend: order, counts, the buttons each state offers, a
// sync from the overview that keeps its row selected, and a screenshot.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTableView>
#include <QTest>

#include "core/widgets/load_failure_panel.h"
#include "modules/documents/presentation/sync/document_sync_overview.h"
#include "shared/dialogs/app_dialog.h"
#include "shared/theme/app_theme.h"
#include "support/screenshots.h"
#include "sync_scenario_fixture.h"

namespace velmora::test {
namespace {

// The throw comes before the co_return, so no status is ever produced and awaiting the task fails.
// The co_return is there only to make the function a coroutine.
QCoro::Task<DocumentSyncStatus> unreadableList() {
  throw std::runtime_error("no list");
  co_return DocumentSyncStatus{};
}

// Builds overviews over the scenario's manager, repository, actions and choices, always with
// German texts. The tests then read its model and its widgets by object name.
class DocumentSyncOverviewTest : public SyncScenarioFixture {
 protected:
  // Three copies: 100 changed on both sides, 101 changed locally, 150 (a template) untouched.
  void prepareCopies() {
    // Edited both locally and on the server, the protocol copy is in conflict.
    localEdit(openWorkingCopy(kProtocol), "mine");
    serverEdit(kProtocol, "theirs");
    // Only the local side changes here, so this copy lists as locally changed.
    localEdit(openWorkingCopy(101), "annotated");
    // Opened but never edited, the template stays synchronised.
    openWorkingCopy(150);
  }
  std::unique_ptr<DocumentSyncOverview> makeOverview() {
    // The load callback builds the status afresh on every reload. A reload therefore sees edits
    // made after an earlier one.
    auto overview = std::make_unique<DocumentSyncOverview>(DocumentSyncOverview::Dependencies{
        .tenantId = kTenant,
        .load = [this]() { return DocumentSyncStatusBuilder::build(manager_, repository_, kTenant); },
        .actions = actions_,
        .choices = choices_,
        .texts = []() -> const AppLocalizations& {
          return lookupAppLocalizations(QLocale(QStringLiteral("de")));
        }});
    // Warning mode reports model inconsistencies as warnings instead of failing at once. Each new
    // overview replaces the previous tester.
    tester_ = std::make_unique<QAbstractItemModelTester>(
        overview->model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    return overview;
  }
  QString cell(DocumentSyncOverview& overview, int row, int column) {
    // Reads the display text of a cell.
    return overview.model()->index(row, column).data().toString();
  }
  std::unique_ptr<QAbstractItemModelTester> tester_;
};

// Rows come by urgency: conflict, then local change, then synchronised.
TEST_F(DocumentSyncOverviewTest, ListsCopiesByUrgencyWithTheirActions) {
  prepareCopies();
  auto overview = makeOverview();
  run(overview->reload());

  ASSERT_EQ(overview->model()->rowCount(), 3);
  EXPECT_EQ(cell(*overview, 0, 0), QStringLiteral("Protokoll Januar.docx"));
  EXPECT_EQ(cell(*overview, 0, 1), QStringLiteral("Konflikt"));
  EXPECT_EQ(cell(*overview, 1, 1), QStringLiteral("Lokal geändert"));
  EXPECT_EQ(cell(*overview, 2, 1), QStringLiteral("Synchron"));
  // The conflicting row shows a value in column 2, not the "-" placeholder.
  EXPECT_NE(cell(*overview, 0, 2), QStringLiteral("-"));
  // The pills are numbered by state: pill 3 counts conflicts and pill 0 counts synchronised
  // copies.
  EXPECT_EQ(overview->findChild<QLabel*>(QStringLiteral("syncPill3"))->text(),
            QStringLiteral("Konflikte: 1"));
  EXPECT_EQ(overview->findChild<QLabel*>(QStringLiteral("syncPill0"))->text(), QStringLiteral("Synchron: 1"));

  overview->selectDocument(150);
  // isVisibleTo is used because this overview is never shown, so isVisible would be false for
  // every child.
  EXPECT_TRUE(overview->findChild<QLabel*>(QStringLiteral("syncUpToDate"))->isVisibleTo(overview.get()));
  EXPECT_FALSE(overview->actionButton(QStringLiteral("syncUploadLocal"))->isVisibleTo(overview.get()));
  overview->selectDocument(kProtocol);
  // A conflict offers both ways out: uploading the local copy or taking the server's.
  EXPECT_TRUE(overview->actionButton(QStringLiteral("syncUploadLocal"))->isEnabled());
  EXPECT_TRUE(overview->actionButton(QStringLiteral("syncUseServer"))->isEnabled());
}

TEST_F(DocumentSyncOverviewTest, UploadingFromTheOverviewAsksThenKeepsTheRowSelected) {
  prepareCopies();
  auto overview = makeOverview();
  run(overview->reload());
  overview->selectDocument(kProtocol);

  // Declining the confirmation must leave the server's bytes untouched.
  choices_->confirmAnswer = false;
  run(overview->syncSelected(DocumentConflictChoice::uploadLocal));
  EXPECT_EQ(serverBytes(kProtocol), QByteArray("theirs"));

  choices_->confirmAnswer = true;
  run(overview->syncSelected(DocumentConflictChoice::uploadLocal));
  EXPECT_EQ(serverBytes(kProtocol), QByteArray("mine"));
  // Each attempt asks once, whether it was declined or confirmed.
  EXPECT_EQ(choices_->asked, (QStringList{QStringLiteral("confirm"), QStringLiteral("confirm")}));
  // After the upload and the reload, the same document is still selected and now reads
  // synchronised.
  ASSERT_TRUE(overview->selectedItem());
  EXPECT_EQ(overview->selectedItem()->documentId, kProtocol);
  EXPECT_EQ(overview->selectedItem()->state, DocumentSyncState::synced);
}

TEST_F(DocumentSyncOverviewTest, FinishingAChangedCopyAsksFirst) {
  prepareCopies();
  auto overview = makeOverview();
  run(overview->reload());
  overview->selectDocument(101);
  // A declined finish keeps the copy and its row.
  choices_->confirmAnswer = false;
  run(overview->finishSelected());
  EXPECT_EQ(overview->model()->rowCount(), 3);
  choices_->confirmAnswer = true;
  run(overview->finishSelected());
  // A confirmed finish drops the row, so rowOf finds nothing for 101.
  EXPECT_EQ(overview->model()->rowCount(), 2);
  EXPECT_FALSE(overview->model()->rowOf(101));
}

TEST_F(DocumentSyncOverviewTest, EmptyListSaysSo) {
  // Without prepareCopies there are no copies, so the stacked widget shows its empty page.
  auto overview = makeOverview();
  run(overview->reload());
  EXPECT_EQ(overview->findChild<QStackedWidget*>()->currentWidget()->objectName(),
            QStringLiteral("syncOverviewEmpty"));
  EXPECT_EQ(overview->findChild<QLabel*>(QStringLiteral("syncOverviewEmpty"))->text(),
            QStringLiteral("Keine Dokumente in Arbeit."));
}

// The list could not be read (the session ended meanwhile, say): the overview says so, and its
// button reads it again.
TEST_F(DocumentSyncOverviewTest, AListThatCouldNotBeReadIsReadAgainOnRequest) {
  prepareCopies();
  // Counts load calls. The first one fails and every later one builds the real list.
  int loads = 0;
  DocumentSyncOverview overview(DocumentSyncOverview::Dependencies{
      .tenantId = kTenant,
      .load =
          [this, &loads]() {
            return ++loads == 1 ? unreadableList()
                                : DocumentSyncStatusBuilder::build(manager_, repository_, kTenant);
          },
      .actions = actions_,
      .choices = choices_,
      .texts = []() -> const AppLocalizations& {
        return lookupAppLocalizations(QLocale(QStringLiteral("de")));
      }});
  // The widget is shown so that isVisible reflects the failure panel's state.
  overview.show();
  run(overview.reload());
  auto* failure = overview.findChild<LoadFailurePanel*>(QStringLiteral("syncOverviewError"));
  ASSERT_NE(failure, nullptr);
  ASSERT_TRUE(failure->isVisible());
  EXPECT_EQ(failure->message(), QStringLiteral("Dokumente in Arbeit konnten nicht geladen werden."));
  EXPECT_EQ(failure->retryButton()->text(), QStringLiteral("Erneut versuchen"));

  // The click starts a reload that the test does not await. pumpUntil waits for its rows instead.
  QTest::mouseClick(failure->retryButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return overview.model()->rowCount() == 3; }));
  // Exactly two loads happen: the failed one and the retry.
  EXPECT_EQ(loads, 2);
  EXPECT_FALSE(failure->isVisible());
}

// "Arbeit beenden" decides from the copy as it is when the button is pressed, not as the list
// was loaded: a copy listed as synchronised, edited since and its upload put off, is asked about.
TEST_F(DocumentSyncOverviewTest, FinishingAsksAboutAnEditMadeAfterTheListWasLoaded) {
  // Opened but unedited, the copy lists as synchronised when the overview loads.
  const QString file = openWorkingCopy(kProtocol);
  auto overview = makeOverview();
  overview->show();
  run(overview->reload());
  overview->selectDocument(kProtocol);
  ASSERT_EQ(overview->selectedItem()->state, DocumentSyncState::synced);

  localEdit(file, "edited after the list was loaded");
  // The queued answer puts the upload off, so the local edit stays unsent.
  choices_->answers.push_back(DocumentConflictChoice::keepDraft);  // "Später"
  // The save path asks once ("save") and records it before the finish is tried.
  run(actions_->saveEditedDocument(serverDocument(kProtocol), file, false));
  ASSERT_EQ(choices_->asked, QStringList{QStringLiteral("save")});

  choices_->confirmAnswer = false;
  QTest::mouseClick(overview->actionButton(QStringLiteral("syncFinish")), Qt::LeftButton);
  // Finish must ask even though the loaded row says synchronised.
  ASSERT_TRUE(pumpUntil([&] { return choices_->asked.contains(QStringLiteral("finish")); }));
  // Declining the finish leaves the edited file as it was.
  EXPECT_EQ(readFile(file), QByteArray("edited after the list was loaded"));

  choices_->confirmAnswer = true;
  QTest::mouseClick(overview->actionButton(QStringLiteral("syncFinish")), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return overview->model()->rowCount() == 0; }));
  EXPECT_EQ(choices_->asked.count(QStringLiteral("finish")), 2);
  // A confirmed finish removes the row and deletes the working file.
  EXPECT_FALSE(QFileInfo::exists(file));
}

// The overview shown in its dialog at the dialog's largest width: every column, state text and
// button lies inside the dialog and no state or date text is cut short.
TEST_F(DocumentSyncOverviewTest, FitsItsDialogWithEveryTextWhole) {
  prepareCopies();
  // The light theme is applied so that the layout and the screenshot use a known theme.
  AppThemeManager::instance().apply(buildLightTheme());
  QMainWindow window;
  // The window is larger than the dialog may grow, so the dialog's width is bounded by its own
  // maximum.
  window.resize(1400, 900);
  window.show();
  auto showing = showDocumentSyncOverviewDialog(
      &window, {.tenantId = kTenant,
                .load = [this]() { return DocumentSyncStatusBuilder::build(manager_, repository_, kTenant); },
                .actions = actions_,
                .choices = choices_,
                .texts = []() -> const AppLocalizations& {
                  return lookupAppLocalizations(QLocale(QStringLiteral("de")));
                }});
  AppDialog* dialog = nullptr;
  DocumentSyncOverview* overview = nullptr;
  ASSERT_TRUE(pumpUntil([&] {
    dialog = window.findChild<AppDialog*>();
    overview = dialog ? dialog->findChild<DocumentSyncOverview*>() : nullptr;
    return overview && dialog->isVisible() && overview->model()->rowCount() == 3;
  }));
  // Widening to maximumWidth tests the layout at its largest width.
  dialog->resize(dialog->maximumWidth(), dialog->height());
  QApplication::processEvents();
  EXPECT_EQ(dialog->width(), 700);

  auto insideDialog = [&](const QWidget* widget) {
    // Maps the widget's origin into dialog coordinates. The rect must lie wholly inside the
    // dialog.
    const QRect rect(widget->mapTo(dialog, QPoint(0, 0)), widget->size());
    return dialog->rect().contains(rect);
  };
  QTableView* table = overview->table();
  const QHeaderView* header = table->horizontalHeader();
  for (int column = 0; column < overview->model()->columnCount(); ++column) {
    const QString title = overview->model()->headerData(column, Qt::Horizontal).toString();
    // Each section's right edge must be within the viewport, and no section may be narrower than
    // its hint.
    const int right = header->sectionViewportPosition(column) + header->sectionSize(column);
    EXPECT_LE(right, table->viewport()->width()) << title.toStdString();
    EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column)) << title.toStdString();
  }
  // The view elides a text wider than its cell less the style's text margin on either side.
  const QFontMetrics metrics(table->font());
  // The horizontal margin the view keeps on each side of a cell's text: the focus frame margin
  // plus one pixel.
  const int margin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
  for (int row = 0; row < overview->model()->rowCount(); ++row) {
    // The loop starts at column 1, so column 0, the file name, is left out of the elision check.
    for (int column = 1; column < overview->model()->columnCount(); ++column) {
      const QString text = overview->model()->index(row, column).data().toString();
      // elidedText returns the text unchanged only when it fits the given width.
      EXPECT_EQ(metrics.elidedText(text, Qt::ElideRight, table->columnWidth(column) - 2 * margin), text);
    }
  }
  EXPECT_TRUE(insideDialog(table));
  overview->selectDocument(kProtocol);
  QApplication::processEvents();
  // With the conflict row selected, all five action buttons must be visible and inside the dialog.
  for (const char* name : {"syncOpen", "syncFinish", "syncReveal", "syncUseServer", "syncUploadLocal"}) {
    QPushButton* button = overview->actionButton(QString::fromLatin1(name));
    EXPECT_TRUE(button->isVisible()) << name;
    EXPECT_TRUE(insideDialog(button)) << name;
  }
  // There are four pills, syncPill0 to syncPill3.
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(insideDialog(overview->findChild<QLabel*>(QStringLiteral("syncPill%1").arg(i)))) << i;
  }

  overview->selectDocument(150);
  QLabel* upToDate = overview->findChild<QLabel*>(QStringLiteral("syncUpToDate"));
  // The up-to-date label may appear only after the selection's events are processed, hence the
  // wait.
  ASSERT_TRUE(pumpUntil([&] { return upToDate->isVisible(); }));
  QApplication::processEvents();
  EXPECT_TRUE(insideDialog(upToDate));

  // The conflict row is selected again, so the screenshot shows the action buttons.
  overview->selectDocument(kProtocol);
  QApplication::processEvents();
  saveScreenshot(dialog, QStringLiteral("documents-overview"), ScreenshotSettle::none,
                 ScreenshotFolder::besideTheBuilds);

  // Escape closes the dialog, and awaiting showing lets the dialog call finish. The QPointer
  // becomes null if the dialog deleted itself, and deleting null does nothing.
  QPointer<AppDialog> guard(dialog);
  QTest::keyClick(dialog, Qt::Key_Escape);
  run(std::move(showing));
  delete guard.data();
}

}  // namespace
}  // namespace velmora::test
