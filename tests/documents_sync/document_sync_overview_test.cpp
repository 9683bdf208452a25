// The "In Arbeit" overview on the fake backend: order, counts, the buttons each state offers, a
// sync from the overview that keeps its row selected, and a screenshot.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>

#include "modules/documents/presentation/sync/document_sync_overview.h"
#include "shared/theme/app_theme.h"
#include "sync_scenario_fixture.h"

namespace velmora::test {
namespace {

class DocumentSyncOverviewTest : public SyncScenarioFixture {
 protected:
  // Three copies: 100 changed on both sides, 101 changed locally, 150 (a template) untouched.
  void prepareCopies() {
    localEdit(openWorkingCopy(kProtocol), "mine");
    serverEdit(kProtocol, "theirs");
    localEdit(openWorkingCopy(101), "annotated");
    openWorkingCopy(150);
  }
  std::unique_ptr<DocumentSyncOverview> makeOverview() {
    auto overview = std::make_unique<DocumentSyncOverview>(DocumentSyncOverview::Dependencies{
        .tenantId = kTenant,
        .load = [this]() { return DocumentSyncStatusBuilder::build(manager_, repository_, kTenant); },
        .actions = actions_,
        .choices = choices_,
        .texts = []() -> const AppLocalizations& { return lookupAppLocalizations(QLocale(QStringLiteral("de"))); }});
    tester_ = std::make_unique<QAbstractItemModelTester>(overview->model(),
                                                         QAbstractItemModelTester::FailureReportingMode::Warning);
    return overview;
  }
  QString cell(DocumentSyncOverview& overview, int row, int column) {
    return overview.model()->index(row, column).data().toString();
  }
  std::unique_ptr<QAbstractItemModelTester> tester_;
};

TEST_F(DocumentSyncOverviewTest, ListsCopiesByUrgencyWithTheirActions) {
  prepareCopies();
  auto overview = makeOverview();
  run(overview->reload());

  ASSERT_EQ(overview->model()->rowCount(), 3);
  EXPECT_EQ(cell(*overview, 0, 0), QStringLiteral("Protokoll Januar.docx"));
  EXPECT_EQ(cell(*overview, 0, 1), QStringLiteral("Konflikt"));
  EXPECT_EQ(cell(*overview, 1, 1), QStringLiteral("Lokal geändert"));
  EXPECT_EQ(cell(*overview, 2, 1), QStringLiteral("Synchron"));
  EXPECT_NE(cell(*overview, 0, 2), QStringLiteral("-"));
  EXPECT_EQ(overview->findChild<QLabel*>(QStringLiteral("syncPill3"))->text(), QStringLiteral("Konflikte: 1"));
  EXPECT_EQ(overview->findChild<QLabel*>(QStringLiteral("syncPill0"))->text(), QStringLiteral("Synchron: 1"));

  overview->selectDocument(150);
  EXPECT_TRUE(overview->findChild<QLabel*>(QStringLiteral("syncUpToDate"))->isVisibleTo(overview.get()));
  EXPECT_FALSE(overview->actionButton(QStringLiteral("syncUploadLocal"))->isVisibleTo(overview.get()));
  overview->selectDocument(kProtocol);
  EXPECT_TRUE(overview->actionButton(QStringLiteral("syncUploadLocal"))->isEnabled());
  EXPECT_TRUE(overview->actionButton(QStringLiteral("syncUseServer"))->isEnabled());
}

TEST_F(DocumentSyncOverviewTest, UploadingFromTheOverviewAsksThenKeepsTheRowSelected) {
  prepareCopies();
  auto overview = makeOverview();
  run(overview->reload());
  overview->selectDocument(kProtocol);

  choices_->confirmAnswer = false;
  run(overview->syncSelected(DocumentConflictChoice::uploadLocal));
  EXPECT_EQ(serverBytes(kProtocol), QByteArray("theirs"));

  choices_->confirmAnswer = true;
  run(overview->syncSelected(DocumentConflictChoice::uploadLocal));
  EXPECT_EQ(serverBytes(kProtocol), QByteArray("mine"));
  EXPECT_EQ(choices_->asked, (QStringList{QStringLiteral("confirm"), QStringLiteral("confirm")}));
  ASSERT_TRUE(overview->selectedItem());
  EXPECT_EQ(overview->selectedItem()->documentId, kProtocol);
  EXPECT_EQ(overview->selectedItem()->state, DocumentSyncState::synced);
}

TEST_F(DocumentSyncOverviewTest, FinishingAChangedCopyAsksFirst) {
  prepareCopies();
  auto overview = makeOverview();
  run(overview->reload());
  overview->selectDocument(101);
  choices_->confirmAnswer = false;
  run(overview->finishSelected());
  EXPECT_EQ(overview->model()->rowCount(), 3);
  choices_->confirmAnswer = true;
  run(overview->finishSelected());
  EXPECT_EQ(overview->model()->rowCount(), 2);
  EXPECT_FALSE(overview->model()->rowOf(101));
}

TEST_F(DocumentSyncOverviewTest, EmptyListSaysSo) {
  auto overview = makeOverview();
  run(overview->reload());
  EXPECT_EQ(overview->findChild<QStackedWidget*>()->currentWidget()->objectName(), QStringLiteral("syncOverviewEmpty"));
  EXPECT_EQ(overview->findChild<QLabel*>(QStringLiteral("syncOverviewEmpty"))->text(),
            QStringLiteral("Keine Dokumente in Arbeit."));
}

TEST_F(DocumentSyncOverviewTest, Screenshot) {
  prepareCopies();
  AppThemeManager::instance().apply(buildLightTheme());
  auto overview = makeOverview();
  overview->setAutoFillBackground(true);
  overview->resize(900, 420);
  overview->show();
  run(overview->reload());
  overview->selectDocument(kProtocol);
  QApplication::processEvents();
  const QImage image = overview->grab().toImage();
  ASSERT_FALSE(image.isNull());
  // <build>/test/tests/test_documents_sync -> <build>/screenshots
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../../screenshots");
  ASSERT_TRUE(QDir().mkpath(dir));
  EXPECT_TRUE(image.save(dir + QStringLiteral("/documents-overview.png")));
}

}  // namespace
}  // namespace velmora::test
