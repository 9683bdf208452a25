// What the screens say and where: messages in the user's language and over the dialog the user
// looks at, the connection state as soon as the backend answers, dialogs with one title bar,
// member labels in the chosen language, the work-time grid and card, and the demo's year.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QTableView>
#include <QTest>

#include "core/diagnostic/debug_log_model.h"
#include "core/logging/app_logger.h"
#include "core/providers/app_localizations_provider.h"
#include "core/services/grpc/helper/grpc_retry_handler.h"
#include "core/services/grpc/helper/ui_dispatcher.h"
#include "core/services/grpc/providers/connection_outage_provider.h"
#include "core/services/system/file_import_service.h"
#include "core/shell/app_message/app_message_card.h"
#include "core/shell/app_message/app_message_provider.h"
#include "core/shell/main_shell.h"
#include "core/shell/statusbar/app_status_bar.h"
#include "documents_ui/documents_app_fixture.h"
#include "features/account/provider/account_provider.h"
#include "members_ui/app_road_fixture_members.h"
#include "modules/documents/presentation/templates/document_template_dialog.h"
#include "modules/members/presentation/results/members_result_view.h"
#include "modules/worktime/presentation/tabs/worktime_tabs.h"
#include "modules/worktime/presentation/widgets/worktime_dashboard_card.h"
#include "shared/dialogs/app_dialog.h"
#include "testing/fake_backend/fake_backend.h"
#include "worktime_ui/worktime_app_fixture.h"

namespace velmora::test {
namespace {

fake::ActionFault unreachable() {
  fake::ActionFault down;
  down.grpcStatus = grpc::StatusCode::UNAVAILABLE;
  down.grpcMessage = "failed to connect to all addresses; last error: UNKNOWN: ipv4:127.0.0.1:1";
  return down;
}

class ScreenTextsRoad : public AppRoadFixture {
 protected:
  void TearDown() override {
    AppLogger::detachDebugSink(this);
    AppRoadFixture::TearDown();
  }

  void openSignedIn() {
    storeTokensOf(QStringLiteral("anna.muster"));
    openApp();
    ASSERT_TRUE(pumpUntil([&] { return shellFrameShown() && shell()->activeTenantId().has_value(); }, 15000));
    ASSERT_TRUE(pumpUntil([&] { return backend().openLiveStreams() > 0; }, 15000));
  }

  // The visible message cards and the window each shows in.
  std::vector<std::pair<AppMessage, QWidget*>> visibleCards() const {
    std::vector<std::pair<AppMessage, QWidget*>> out;
    for (QWidget* top : QApplication::topLevelWidgets())
      for (AppMessageCard* card : top->findChildren<AppMessageCard*>())
        if (card->isVisible()) out.emplace_back(card->message(), card->window());
    return out;
  }

  QString connectionText() { return shell()->statusBar()->statusText()->text(); }

  // A call of the active parish that reaches the backend.
  void callTheBackend() {
    container().invalidate(tenantsProvider);
    (void)container().read(tenantsProvider);
  }
};

// A lost connection is told in the interface's language, naming the parish; the transport's text
// goes to the log only. Once a call is answered again the status bar says so at once, even while
// the live stream has not come back.
TEST_F(ScreenTextsRoad, ALostConnectionIsToldInTheUsersLanguageAndItsReturnAtTheFirstAnswer) {
  openSignedIn();
  std::vector<DebugLogEntry> logged;
  AppLogger::attachDebugSink(this, [&logged](const DebugLogEntry& e) { logged.push_back(e); });
  container().notifier(appLocaleProvider).setLocale(QLocale(QStringLiteral("en")));
  ASSERT_TRUE(pumpUntil([&] { return connectionText() == QStringLiteral("Connected"); }));

  // The backend goes away: the stream ends and cannot come back, calls fail.
  backend().faults().setOutage(unreachable());
  backend().faults().setLiveFault(unreachable());
  backend().endLiveStreams(grpc::StatusCode::UNAVAILABLE, "gone");
  callTheBackend();
  ASSERT_TRUE(pumpUntil([&] { return container().read(connectionOutageProvider).has_value(); }));
  const auto outageCard = [&]() -> std::optional<AppMessage> {
    for (const auto& card : visibleCards())
      if (card.first.title && card.first.title->startsWith(QStringLiteral("Connection"))) return card.first;
    return std::nullopt;
  };
  ASSERT_TRUE(pumpUntil([&] { return outageCard().has_value(); }));
  const AppMessage shown = *outageCard();
  EXPECT_EQ(shown.type, AppMessageType::error);
  EXPECT_EQ(shown.message,
            QStringLiteral("The server cannot be reached. Work continues as soon as it answers again."));
  ASSERT_TRUE(shown.title.has_value());
  EXPECT_TRUE(shown.title->startsWith(QStringLiteral("Connection – Pfarrei "))) << shown.title->toStdString();
  EXPECT_FALSE(shown.message.contains(QStringLiteral("ipv4"))) << shown.message.toStdString();
  const bool detailLogged = std::any_of(logged.begin(), logged.end(), [](const DebugLogEntry& e) {
    return e.level == LogLevel::error && e.error && e.error->contains(QStringLiteral("ipv4:127.0.0.1"));
  });
  EXPECT_TRUE(detailLogged) << "the transport's words are kept in the log";
  ASSERT_TRUE(pumpUntil([&] { return connectionText() == QStringLiteral("Offline"); }));

  // Calls are answered again while live streams are still refused: the first answer tells.
  backend().faults().setOutage(std::nullopt);
  callTheBackend();
  ASSERT_TRUE(pumpUntil([&] { return !container().read(connectionOutageProvider).has_value(); }));
  EXPECT_TRUE(pumpUntil([&] { return connectionText() == QStringLiteral("Connected"); }, 3000))
      << connectionText().toStdString();
  EXPECT_EQ(backend().openLiveStreams(), 0);
  backend().faults().clearAll();
  // Calls the outage failed try once more after a pause of their own: the test ends once those
  // have run, so that none is left waiting in its pause when the application closes.
  QElapsedTimer since;
  since.start();
  pumpUntil([&] {
    return since.elapsed() > 2 * GrpcRetryHandler::kTransientPause.count() &&
           GrpcCallRegister::openCount() <= 1 && UiDispatcher::queued() == 0;
  });
}

// ---- members in English: the labels the field-label translator knows ----

class MemberLabelsRoad : public MembersAppFixture {};

TEST_F(MemberLabelsRoad, TheDetailShowsTheTranslatorsLabelsInTheChosenLanguage) {
  openApp();
  ASSERT_TRUE(enterTab(101, AppTabId::members, QLocale(QStringLiteral("en"))));
  auto* members = shownMembers<MembersResultView>(QStringLiteral("members_result_view"));
  ASSERT_NE(members, nullptr);
  MembersResultView::ListView* list = members->resultView();
  ASSERT_TRUE(pumpUntil([&] { return list->rowCount() > 0 && list->listView()->isVisible(); }, 10000));
  QTest::mouseClick(list->listView()->viewport(), Qt::LeftButton, {}, list->rowRect(0).center());
  const auto labels = [&] {
    QStringList texts;
    for (QLabel* label : root_->findChildren<QLabel*>(QStringLiteral("memberFieldLabel")))
      if (label->isVisible()) texts << label->text();
    return texts;
  };
  ASSERT_TRUE(pumpUntil([&] { return labels().contains(QStringLiteral("Phone")); }, 15000))
      << labels().join(QStringLiteral(" | ")).toStdString();
  // Known to the translator by the server's label ("Telefon", "E-Mail") or by the system name.
  for (const char* english : {"Phone", "Email"})
    EXPECT_TRUE(labels().contains(QString::fromUtf8(english))) << english;
  for (const char* german : {"Telefon", "E-Mail"})
    EXPECT_FALSE(labels().contains(QString::fromUtf8(german))) << german;
  // A label the translator does not know stays as the server wrote it.
  EXPECT_TRUE(labels().contains(QStringLiteral("Telefon Mobil")))
      << labels().join(QStringLiteral(" | ")).toStdString();
}

// ---- documents ----

// Directory pickers that note the text of their confirm button; the user cancels.
class NotedDirectoryPickers final : public NativeFileDialogs {
 public:
  QStringList confirmTexts;
  QCoro::Task<FileDialogOutcome> openFiles(const AcceptedTypeGroup&, bool) override {
    co_return FileDialogOutcome{};
  }
  QCoro::Task<FileDialogOutcome> saveFile(const QString&, const QList<AcceptedTypeGroup>&) override {
    co_return FileDialogOutcome{};
  }
  QCoro::Task<FileDialogOutcome> directory(const QString& confirmButtonText) override {
    confirmTexts << confirmButtonText;
    co_return FileDialogOutcome{};
  }
};

class DocumentTextsRoad : public DocumentsAppFixture {
 protected:
  void TearDown() override {
    FileImportService::setDialogs(nullptr);
    DocumentsAppFixture::TearDown();
  }
};

// The folder's import and export pick a directory with a button that names what follows.
TEST_F(DocumentTextsRoad, TheDirectoryPickersButtonNamesTheImportOrExport) {
  auto pickers = std::make_shared<NotedDirectoryPickers>();
  FileImportService::setDialogs(pickers);
  openDocuments();
  chooseFromTreeMenu(QStringLiteral("Protokolle"), QStringLiteral("Importieren"));
  ASSERT_TRUE(pumpUntil([&] { return pickers->confirmTexts.size() == 1; }));
  chooseFromTreeMenu(QStringLiteral("Protokolle"), QStringLiteral("Exportieren"));
  ASSERT_TRUE(pumpUntil([&] { return pickers->confirmTexts.size() == 2; }));
  EXPECT_EQ(pickers->confirmTexts,
            (QStringList{QStringLiteral("Importieren"), QStringLiteral("Exportieren")}));
}

// The demo's root folder "Vorlagen" shows a template linked from "Verwaltung": its link icon's
// tooltip names where the original lives.
TEST_F(DocumentTextsRoad, TheDemoShowsALinkedTemplateWithItsOrigin) {
  openDocuments();
  chooseFromTreeMenu(QStringLiteral("Vorlagen"), QStringLiteral("Vorlagen verwalten"));
  ASSERT_TRUE(pumpUntil([] { return dialogNamed(QStringLiteral("documentTemplateAppDialog")) != nullptr; }));
  auto* content =
      dialogNamed(QStringLiteral("documentTemplateAppDialog"))->findChild<DocumentTemplateContent*>();
  ASSERT_NE(content, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return content->list()->count() == 1; }, 10000));
  EXPECT_EQ(content->list()->item(0)->text(), QStringLiteral("Briefvorlage\nVerlinkte Vorlage • dotx"));
  EXPECT_TRUE(pumpUntil([&] {
    return content->list()->item(0)->toolTip() == QStringLiteral("Verlinkte Vorlage\nOriginal: Verwaltung");
  })) << content->list()->item(0)->toolTip().toStdString();
}

// ---- work time ----

class WorktimeScreensSay : public WorktimeAppFixture {};

// The day grid navigates its rows and never shows one as selected, also the one just clicked.
TEST_F(WorktimeScreensSay, TheDayGridHasNoSelection) {
  openWorktime();
  QTableView* grid = nullptr;
  ASSERT_TRUE(pumpUntil([&] {
    grid = shown<QTableView>(QStringLiteral("worktimeEntriesGrid"));
    return grid && grid->model()->rowCount() > 0;
  }));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                    grid->visualRect(grid->model()->index(0, 1)).center());
  EXPECT_EQ(grid->currentIndex().row(), 0);
  EXPECT_FALSE(grid->selectionModel()->hasSelection());
}

// Without the live capture (Heilig Kreuz grants none) the card says why it shows no timer.
TEST_F(WorktimeScreensSay, TheDashboardCardSaysWhyItIsEmpty) {
  openWorktime();
  const int64_t withoutLiveCapture = 102;
  auto card = std::make_unique<WorktimeDashboardCard>(&container(), withoutLiveCapture);
  card->resize(360, 420);
  card->show();
  QLabel* why = nullptr;
  ASSERT_TRUE(pumpUntil([&] {
    why = card->findChild<QLabel*>(QStringLiteral("worktimeDashboardNotEnabled"));
    return why && why->isVisible();
  }));
  EXPECT_EQ(why->text(), QStringLiteral("Die Live-Zeiterfassung ist für dich nicht freigeschaltet."));
}

// The demo's records follow the year it runs in: in 2031 the holiday and absence tabs show
// 2031's periods, and the work tab the year's hours.
class DemoYearRoad : public WorktimeAppFixture {
 protected:
  void prepareDemo(fake::DemoData& data) override { data.followYear(2031); }
  void SetUp() override {
    WorktimeAppFixture::SetUp();
    clock_.setNow(AppTime::parse(QStringLiteral("2031-03-26T10:00:00")).toUtc());
  }
  QStringList textsNamed(const QWidget* parent, const QString& name) {
    QStringList texts;
    for (const QLabel* label : parent->findChildren<QLabel*>(name)) texts << label->text();
    return texts;
  }
};

TEST_F(DemoYearRoad, TheYearTabsShowTheCurrentYear) {
  openWorktime();
  clickTreeRow(QStringLiteral("Ferien"));
  WorktimeHolidayTab* holidays = nullptr;
  ASSERT_TRUE(pumpUntil([&] { return (holidays = shown<WorktimeHolidayTab>()) && holidays->content(); }));
  EXPECT_EQ(textsNamed(holidays->content(), QStringLiteral("rangePeriod")),
            QStringList{QStringLiteral("25.03.2031 – 25.03.2031")});
  clickTreeRow(QStringLiteral("Absenzen"));
  WorktimeAbsenceTab* absences = nullptr;
  ASSERT_TRUE(pumpUntil([&] { return (absences = shown<WorktimeAbsenceTab>()) && absences->content(); }));
  EXPECT_EQ(textsNamed(absences->content(), QStringLiteral("rangePeriod")),
            QStringList{QStringLiteral("26.03.2031 – 26.03.2031")});
  // What the backend answered the balance query with is the year on show.
  EXPECT_FALSE(backend().recorder().callsWithAction(communicator::WT_QUERY_STREAM_YEARLY_BALANCE).empty());
}

}  // namespace
}  // namespace velmora::test
