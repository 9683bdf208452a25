// The dashboard on the whole application against the fake backend: it is the first page after
// sign-in with every card's data in the user's saved layout; a card is dragged with the mouse in
// edit mode, "Fertig" saves the layout (the button waits while the save runs) and the next start
// shows it; after a failed load the defaults show and "Fertig" keeps the saved layout.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGraphicsEffect>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTableView>

#include "app/app_road_fixture.h"
#include "core.pb.h"
#include "core/providers/app_localizations_provider.h"
#include "core/providers/super_global_provider.h"
#include "core/providers/theme_provider.h"
#include "core/shell/titlebar/title_bar_right.h"
#include "core/utils/app_time.h"
#include "features/dashboard/presentations/dashboard_page.h"
#include "features/dashboard/presentations/events_upcoming/events_upcoming.h"
#include "features/dashboard/presentations/members_birthday/members_bithday.h"
#include "features/dashboard/presentations/members_movements/members_movements.h"
#include "modules/worktime/presentation/widgets/worktime_dashboard_card.h"
#include "platform/time/clock.h"
#include "shared/controls/super_dashboard/super_dashboard.h"
#include "shared/controls/super_dashboard/widgets/super_dashboard_card.h"
#include "shared/theme/app_theme.h"
#include "support/screenshots.h"

// Card ids in failure messages.
inline void PrintTo(const QStringList& list, std::ostream* os) {
  *os << list.join(QLatin1Char(',')).toStdString();
}

namespace velmora::test {
namespace {

const QString kEvents = QStringLiteral("events_upcoming");
const QString kMovements = QStringLiteral("members_status_overview");
const QString kBirthdays = QStringLiteral("members_birthdays_upcoming");
const QString kWorktime = QStringLiteral("worktime_today");

class DashboardRoad : public AppRoadFixture {
 protected:
  void SetUp() override {
    AppRoadFixture::SetUp();
    storeTokensOf(QStringLiteral("anna.muster"));
  }

  DashboardPage* page() const {
    if (!root_) return nullptr;
    for (auto* candidate : root_->findChildren<DashboardPage*>())
      if (candidate->isVisible()) return candidate;
    return nullptr;
  }
  SuperDashboard* grid() const { return page() ? page()->dashboard() : nullptr; }
  bool showsCards() const { return grid() && grid()->isVisible() && !grid()->columnIds(0).isEmpty(); }
  QStringList column(int index) const { return grid() ? grid()->columnIds(index) : QStringList(); }

  // Opens the application signed in and waits for the dashboard with its cards.
  ::testing::AssertionResult openDashboard() {
    openApp();
    if (!pumpUntil([&] { return showsCards(); }, 20000))
      return ::testing::AssertionFailure() << "the dashboard did not show its cards";
    return ::testing::AssertionSuccess();
  }
  void errorsTo(std::vector<QString>* shown) {
    errors_ = container().listen(
        errorBusProvider, [shown](const std::optional<ErrorEvent>*, const std::optional<ErrorEvent>& next) {
          if (next) shown->push_back(next->message);
        });
  }
  core::ProtoDashboardConfig lastSavedLayout() {
    const auto calls = backend().recorder().callsWithAction(communicator::PROF_COMMAND_DASHBOARD_CONFIG);
    core::ProtoDashboardConfig config;
    if (!calls.empty() && calls.back().command) calls.back().command->data().UnpackTo(&config);
    return config;
  }
  // Drags the card by its header onto the upper half of the target card. The pressed card keeps
  // the pointer until the release (as the window's implicit grab does), so every event goes to it.
  void dragOnto(const QString& id, const QString& target) {
    SuperDashboardCard* card = grid()->card(id);
    SuperDashboardCard* onto = grid()->card(target);
    const QPoint grip(60, 30);
    QTest::mousePress(card->titleLabel(), Qt::LeftButton, {}, card->titleLabel()->mapFrom(card, grip));
    QTest::mouseMove(card, grip + QPoint(0, 25));
    EXPECT_TRUE(card->graphicsEffect()->isEnabled()) << "the card left behind is dimmed";
    const QPoint upperHalf = card->mapFromGlobal(onto->mapToGlobal(QPoint(60, 25)));
    QTest::mouseMove(card, upperHalf);
    EXPECT_EQ(onto->dropMarker(), SuperDashboardCard::DropMarker::before)
        << "the target shows where the card lands";
    QTest::mouseRelease(card, Qt::LeftButton, {}, upperHalf);
  }

  // Picks the parish in the account menu ("Konto anzeigen" on its row), as the user does.
  void showParish(int64_t tenant) {
    auto* right = shell()->titleBar()->findChild<TitleBarRight*>();
    ASSERT_NE(right, nullptr);
    QTest::mouseClick(right->accountChip(), Qt::LeftButton);
    QPushButton* show = nullptr;
    ASSERT_TRUE(pumpUntil(
        [&] {
          if (!right->menu() || !right->menu()->isVisible()) return false;
          for (QWidget* row : right->menu()->findChildren<QWidget*>(QStringLiteral("tenantRow")))
            if (row->property("tenantId").toLongLong() == tenant)
              show = row->findChild<QPushButton*>(QStringLiteral("tenantShowButton"));
          return show != nullptr;
        },
        20000));
    QTest::mouseClick(show, Qt::LeftButton);
    ASSERT_TRUE(
        pumpUntil([&] { return shell()->activeTenantId() == tenant && !right->isMenuOpen(); }, 20000));
  }
  // What a card shows: its texts, buttons and the cells of its tables, with the clock-driven work-time
  // figures left out. Empty while the card is still loading.
  QString shownContent(const QString& id) const {
    SuperDashboardCard* card = grid() ? grid()->card(id) : nullptr;
    if (!card || !card->isVisible()) return {};
    for (QProgressBar* busy : card->findChildren<QProgressBar*>())
      if (busy->isVisible()) return {};
    QStringList parts;
    QSet<QLabel*> ticking;
    if (auto* worktime = card->findChild<WorktimeDashboardCard*>())
      ticking = {worktime->totalLabel(), worktime->timerLabel(), worktime->breakLabel()};
    for (QLabel* label : card->content()->findChildren<QLabel*>())
      if (label->isVisible() && !ticking.contains(label) && !label->text().isEmpty()) parts << label->text();
    for (QAbstractButton* button : card->content()->findChildren<QAbstractButton*>())
      if (button->isVisible() && !button->text().isEmpty()) parts << button->text();
    for (QAbstractItemView* view : card->content()->findChildren<QAbstractItemView*>()) {
      if (!view->isVisible() || !view->model()) continue;
      const QAbstractItemModel* model = view->model();
      for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c) parts << model->index(r, c).data().toString();
    }
    if (auto* events = card->findChild<EventsUpcoming*>())
      for (const UpcomingEventRow& row : events->rows())
        parts << row.title + QLatin1Char(' ') + row.dateTimeText;
    return parts.join(QLatin1Char('|'));
  }
  // The arrangement and every card's content, once each card has loaded.
  struct Shown {
    QStringList left;
    QStringList right;
    std::map<QString, QString> contents;
    bool operator==(const Shown&) const = default;
  };
  Shown shownDashboard() const {
    Shown now{column(0), column(1), {}};
    for (const QString& id : now.left + now.right) now.contents[id] = shownContent(id);
    return now;
  }
  static std::string describe(const Shown& shown) {
    QStringList lines{shown.left.join(',') + QStringLiteral(" / ") + shown.right.join(',')};
    for (const auto& [id, content] : shown.contents) lines << id + QStringLiteral(": ") + content;
    return lines.join('\n').toStdString();
  }
  // Waits until every card has loaded and shows the same for two looks in a row.
  Shown settledDashboard() {
    Shown last;
    pumpUntil(
        [&] {
          Shown now = shownDashboard();
          bool loaded = showsCards();
          for (const auto& entry : now.contents) loaded = loaded && !entry.second.isEmpty();
          const bool same = loaded && now == last;
          last = std::move(now);
          return same;
        },
        20000);
    return last;
  }

  platform::ProviderSubscription errors_;
};

TEST_F(DashboardRoad, FirstPageAfterSignInShowsEveryCardWithDataInTheSavedLayout) {
  ASSERT_TRUE(openDashboard());
  // The saved layout puts events above birthdays on the left, movements above work time on the right.
  EXPECT_EQ(column(0), (QStringList{kEvents, kBirthdays}));
  EXPECT_EQ(column(1), (QStringList{kMovements, kWorktime}));
  EXPECT_EQ(grid()->card(kEvents)->titleLabel()->text(), QStringLiteral("Nächste Ereignisse"));
  EXPECT_EQ(page()->editButton()->text(), QStringLiteral("Dashboard bearbeiten"));
  EXPECT_FALSE(grid()->card(kEvents)->visibilitySwitch()->isVisible()) << "switches only in edit mode";

  auto* birthdays = grid()->card(kBirthdays)->findChild<MembersBithday*>();
  auto* movements = grid()->card(kMovements)->findChild<MembersMovements*>();
  auto* events = grid()->card(kEvents)->findChild<EventsUpcoming*>();
  auto* worktime = grid()->card(kWorktime)->findChild<WorktimeDashboardCard*>();
  ASSERT_TRUE(birthdays && movements && events && worktime);
  ASSERT_TRUE(pumpUntil(
      [&] {
        return birthdays->table()->isVisible() && movements->table()->isVisible() &&
               !events->rows().empty() && worktime->totalLabel()->isVisible();
      },
      20000));
  EXPECT_EQ(birthdays->table()->model()->rowCount(), 10);
  EXPECT_EQ(birthdays->table()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Wird"));
  EXPECT_EQ(movements->rangeBox()->currentText(), QStringLiteral("Dieses Jahr"));
  EXPECT_TRUE(movements->totalLabel()->text().endsWith(QStringLiteral(" gesamt")));
  EXPECT_GT(movements->table()->model()->rowCount(), 0);
  EXPECT_EQ(backend().recorder().callsWithAction(communicator::PROF_QUERY_DASHBOARD_CONFIG).size(), 1u);

  // In the default window every card gets the height its content needs (the grid scrolls).
  QCoreApplication::processEvents();
  for (const QString& id : {kEvents, kBirthdays, kMovements, kWorktime}) {
    QWidget* content = grid()->card(id)->content();
    EXPECT_GE(content->height(), content->minimumSizeHint().height()) << id.toStdString();
  }
}

TEST_F(DashboardRoad, DraggedCardIsSavedWithFertigAndShownAfterTheNextStart) {
  ASSERT_TRUE(openDashboard());
  QTest::mouseClick(page()->editButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return page()->isEditing(); }));
  EXPECT_EQ(page()->editButton()->text(), QStringLiteral("Fertig"));
  EXPECT_TRUE(grid()->card(kWorktime)->visibilitySwitch()->isVisible());
  EXPECT_TRUE(grid()->card(kWorktime)->dragHandle()->isVisible());

  dragOnto(kWorktime, kEvents);
  ASSERT_TRUE(pumpUntil([&] { return column(0).value(0) == kWorktime; }));
  EXPECT_EQ(column(0), (QStringList{kWorktime, kEvents, kBirthdays}));
  EXPECT_EQ(column(1), (QStringList{kMovements}));
  EXPECT_TRUE(backend().recorder().callsWithAction(communicator::PROF_COMMAND_DASHBOARD_CONFIG).empty())
      << "moving does not save";

  // The save hangs at the backend: meanwhile the button cannot be pressed again.
  fake::ActionFault hold;
  hold.hang = true;
  hold.times = 1;
  backend().faults().setActionFault(communicator::PROF_COMMAND_DASHBOARD_CONFIG, hold);
  QTest::mouseClick(page()->editButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] {
    return !backend().recorder().callsWithAction(communicator::PROF_COMMAND_DASHBOARD_CONFIG).empty();
  }));
  EXPECT_FALSE(page()->editButton()->isEnabled());
  QTest::mouseClick(page()->editButton(), Qt::LeftButton);
  backend().faults().releaseHangs();
  ASSERT_TRUE(pumpUntil([&] { return !page()->isEditing() && page()->editButton()->isEnabled(); }));
  EXPECT_EQ(page()->editButton()->text(), QStringLiteral("Dashboard bearbeiten"));
  EXPECT_EQ(backend().recorder().callsWithAction(communicator::PROF_COMMAND_DASHBOARD_CONFIG).size(), 1u);
  const auto saved = lastSavedLayout();
  ASSERT_EQ(saved.cards_size(), 4);
  EXPECT_EQ(saved.cards(0).cardkey(), kWorktime.toStdString());
  EXPECT_EQ(saved.cards(0).columnindex(), 0);
  EXPECT_EQ(saved.cards(0).rowindex(), 0);

  // A new start of the client reads the layout back.
  window_.reset();
  root_ = nullptr;
  ASSERT_TRUE(openDashboard());
  EXPECT_EQ(column(0), (QStringList{kWorktime, kEvents, kBirthdays}));
  EXPECT_EQ(column(1), (QStringList{kMovements}));
}

// A card moved while the layout is being saved stays where the user put it when the answer
// arrives, and that newer layout is what the server keeps.
TEST_F(DashboardRoad, ACardMovedWhileTheLayoutIsSavedStaysAndIsSavedToo) {
  ASSERT_TRUE(openDashboard());
  // Under a loaded machine the grid and the answers take their time: every wait gets the same.
  constexpr int kWait = 15000;
  QTest::mouseClick(page()->editButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return page()->isEditing(); }, kWait));
  dragOnto(kWorktime, kEvents);
  ASSERT_TRUE(pumpUntil([&] { return column(0).value(0) == kWorktime; }, kWait));

  fake::ActionFault hold;
  hold.hang = true;
  hold.times = 1;
  backend().faults().setActionFault(communicator::PROF_COMMAND_DASHBOARD_CONFIG, hold);
  QTest::mouseClick(page()->editButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return backend().faults().hungCount() == 1; }, kWait));
  // Still in edit mode while the save runs: the user moves another card, once the grid has laid
  // the first move out.
  ASSERT_TRUE(page()->isEditing());
  ASSERT_TRUE(pumpUntil([&] { return grid()->card(kWorktime)->y() < grid()->card(kEvents)->y(); }, kWait));
  dragOnto(kMovements, kWorktime);
  ASSERT_TRUE(pumpUntil([&] { return column(0).value(0) == kMovements; }, kWait));
  backend().faults().releaseHangs();
  ASSERT_TRUE(pumpUntil([&] {
    return page()->editButton()->isEnabled() &&
           backend().recorder().callsWithAction(communicator::PROF_COMMAND_DASHBOARD_CONFIG).size() == 2u;
  }, kWait)) << column(0).join(',').toStdString();
  EXPECT_EQ(column(0).value(0), kMovements) << column(0).join(',').toStdString();
  const auto saved = lastSavedLayout();
  ASSERT_EQ(saved.cards_size(), 4);
  bool movementsFirst = false;
  for (const auto& card : saved.cards())
    if (card.cardkey() == kMovements.toStdString())
      movementsFirst = card.columnindex() == 0 && card.rowindex() == 0;
  EXPECT_TRUE(movementsFirst);
}

TEST_F(DashboardRoad, KeyboardMovesTheFocusedCardAndSpaceHidesIt) {
  ASSERT_TRUE(openDashboard());
  QTest::mouseClick(page()->editButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return page()->isEditing(); }));
  window_->activateWindow();
  ASSERT_TRUE(pumpUntil([&] { return window_->isActiveWindow(); }));
  SuperDashboardCard* events = grid()->card(kEvents);
  events->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(pumpUntil([&] { return events->hasFocus(); }));

  struct Step {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QStringList left;
    QStringList right;
  };
  const std::vector<Step> steps = {
      {Qt::Key_Down, Qt::ControlModifier, {kBirthdays, kEvents}, {kMovements, kWorktime}},
      {Qt::Key_Down, Qt::ControlModifier, {kBirthdays, kEvents}, {kMovements, kWorktime}},  // already last
      {Qt::Key_Right, Qt::ControlModifier, {kBirthdays}, {kMovements, kEvents, kWorktime}},
      {Qt::Key_Up, Qt::ControlModifier, {kBirthdays}, {kEvents, kMovements, kWorktime}},
      {Qt::Key_Left, Qt::NoModifier, {kBirthdays}, {kEvents, kMovements, kWorktime}},  // focus only
  };
  for (const auto& step : steps) {
    QTest::keyClick(QApplication::focusWidget(), step.key, step.modifiers);
    ASSERT_TRUE(pumpUntil([&] { return column(0) == step.left && column(1) == step.right; }))
        << column(0).join(',').toStdString() << " | " << column(1).join(',').toStdString();
  }
  EXPECT_TRUE(grid()->card(kBirthdays)->hasFocus()) << "Left moved the focus to the other column";

  QTest::keyClick(grid()->card(kBirthdays), Qt::Key_Space);
  ASSERT_TRUE(pumpUntil([&] { return !grid()->card(kBirthdays)->visibilitySwitch()->isChecked(); }));
  EXPECT_TRUE(grid()->card(kBirthdays)->isVisible()) << "hidden cards stay in edit mode";
  QTest::mouseClick(page()->editButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return !page()->isEditing() && page()->editButton()->isEnabled(); }));
  // The hidden card goes; every visible card was on the right, so the left column takes them.
  EXPECT_TRUE(pumpUntil([&] { return !grid()->card(kBirthdays)->isVisible(); }));
  EXPECT_TRUE(pumpUntil([&] {
    return column(0) == QStringList{kEvents, kMovements, kWorktime};
  })) << column(0).join(',').toStdString();
  const auto saved = lastSavedLayout();
  ASSERT_EQ(saved.cards_size(), 4);
  EXPECT_EQ(saved.cards(0).cardkey(), kBirthdays.toStdString());
  EXPECT_FALSE(saved.cards(0).isvisible());
}

TEST_F(DashboardRoad, FailedLoadShowsTheDefaultsOnceAndFertigKeepsTheSavedLayout) {
  fake::ActionFault broken;
  broken.errorCode = communicator::SYSTEM_INTERNAL_ERROR;
  broken.errorMessage = "Konfiguration nicht lesbar";
  broken.times = 1;
  backend().faults().setActionFault(communicator::PROF_QUERY_DASHBOARD_CONFIG, broken);
  openApp();
  std::vector<QString> shown;
  errorsTo(&shown);
  ASSERT_TRUE(pumpUntil([&] { return showsCards(); }, 20000));
  // The defaults: movements above birthdays on the left, events above work time on the right.
  EXPECT_EQ(column(0), (QStringList{kMovements, kBirthdays}));
  EXPECT_EQ(column(1), (QStringList{kEvents, kWorktime}));
  ASSERT_TRUE(pumpUntil([&] { return !shown.empty(); }));
  EXPECT_EQ(shown, (std::vector<QString>{QStringLiteral("Konfiguration nicht lesbar")}));

  QTest::mouseClick(page()->editButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return page()->isEditing(); }));
  dragOnto(kWorktime, kMovements);
  ASSERT_TRUE(pumpUntil([&] { return column(0).value(0) == kWorktime; }));
  QTest::mouseClick(page()->editButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return !page()->isEditing(); }));
  EXPECT_TRUE(backend().recorder().callsWithAction(communicator::PROF_COMMAND_DASHBOARD_CONFIG).empty());
  EXPECT_EQ(column(0).value(0), kWorktime) << "the edited layout stays on screen";
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1], QStringLiteral("Dashboard-Konfiguration konnte nicht gespeichert werden."));

  window_.reset();
  root_ = nullptr;
  ASSERT_TRUE(openDashboard());
  EXPECT_EQ(column(0), (QStringList{kEvents, kBirthdays}))
      << "the saved layout is still the one on the server";
}

// Each parish's dashboard shows its own cards' contents, in its own arrangement, however often the
// user switches between the two parishes through the account menu.
// The round of switches takes minutes on a busy machine: on the real clock an appointment of today
// could end between two visits and leave the list. "Now" stands still at ten this morning.
class DashboardParishRoad : public DashboardRoad {
 protected:
  void SetUp() override {
    const QDate today = AppTime::now().date();
    clock_.setNow(AppTime::parse(today.toString(Qt::ISODate) + QStringLiteral("T10:00:00")).toUtc());
    AppTime::setClock(&clock_);
    DashboardRoad::SetUp();
  }
  void TearDown() override {
    DashboardRoad::TearDown();
    AppTime::setClock(nullptr);
  }
  platform::FakeClock clock_;
};

TEST_F(DashboardParishRoad, EachParishShowsItsOwnCardsAfterEverySwitch) {
  ASSERT_TRUE(openDashboard());
  const int64_t first = *shell()->activeTenantId();
  const int64_t second = first == 101 ? 102 : 101;
  const Shown firstShown = settledDashboard();
  ASSERT_EQ(firstShown.contents.size(), 4u) << describe(firstShown);
  showParish(second);
  if (HasFatalFailure()) return;
  const Shown secondShown = settledDashboard();
  ASSERT_EQ(secondShown.contents.size(), 4u) << describe(secondShown);
  // The two parishes differ on every card, so a card showing the other's data is seen.
  for (const auto& [id, content] : firstShown.contents)
    ASSERT_NE(content, secondShown.contents.at(id)) << id.toStdString();

  struct Step {
    int64_t tenant;
    const Shown* expected;
  };
  for (const Step& step : {Step{first, &firstShown}, Step{second, &secondShown}, Step{first, &firstShown},
                           Step{second, &secondShown}}) {
    SCOPED_TRACE(step.tenant);
    showParish(step.tenant);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(pumpUntil([&] { return shownDashboard() == *step.expected; }, 20000))
        << "shown:\n"
        << describe(shownDashboard()) << "\nexpected:\n"
        << describe(*step.expected);
  }
  // A tab switch and back keeps them.
  ASSERT_TRUE(selectTab(AppTabId::events));
  ASSERT_TRUE(selectTab(AppTabId::dashboard));
  EXPECT_TRUE(pumpUntil([&] { return shownDashboard() == secondShown; }, 20000))
      << describe(shownDashboard());
}

// The colour bar of the upcoming events card: an appointment's own colour when it is one, the
// theme's colour for a colour text that is none ("0x00FF00" is a number, not a colour).
TEST_F(DashboardRoad, AnAppointmentWhoseColourIsNoColourIsDrawnInTheThemeColour) {
  const auto appointment = [](int id, const char* name, int hoursAhead, const char* colour) {
    const qint64 start = QDateTime::currentMSecsSinceEpoch() + qint64(hoursAhead) * 3600 * 1000;
    return QJsonObject{{"id", id},
                       {"roomId", 11},
                       {"name", QString::fromLatin1(name)},
                       {"fullDay", false},
                       {"txtIdAppointmentTyp", 1},
                       {"startTime", QString::number(start)},
                       {"endTime", QString::number(start + 3600 * 1000)},
                       {"colorHex", QString::fromLatin1(colour)}};
  };
  for (const int tenant : {101, 102}) {
    QJsonArray appointments;
    for (QJsonObject a : {appointment(9001, "Gruen", 1, "#00FF00"), appointment(9002, "Zahl", 2, "0x00FF00")}) {
      a.insert(QStringLiteral("tenantId"), tenant);
      appointments.append(a);
    }
    backend().store().put(tenant, QStringLiteral("appointments"), appointments);
  }
  ASSERT_TRUE(openDashboard());
  auto* events = grid()->card(kEvents)->findChild<EventsUpcoming*>();
  ASSERT_NE(events, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return events->rows().size() == 2; }, 20000));
  QCoreApplication::processEvents();
  const auto barColour = [&](const QString& title) -> QColor {
    for (QWidget* row : events->findChildren<QWidget*>(QStringLiteral("upcomingEventRow"))) {
      auto* label = row->findChild<QLabel*>(QStringLiteral("upcomingEventTitle"));
      if (!label || label->text() != title) continue;
      for (QFrame* bar : row->findChildren<QFrame*>())
        if (bar->size() == QSize(5, 58)) return bar->grab().toImage().pixelColor(2, 29);
    }
    return QColor();
  };
  EXPECT_EQ(barColour(QStringLiteral("Gruen")), QColor(0x00, 0xFF, 0x00));
  const AppTheme& theme = currentTheme();
  EXPECT_EQ(barColour(QStringLiteral("Zahl")), theme.isDark() ? QColor(0x0D, 0xA8, 0xFF) : theme.colorScheme.primary)
      << barColour(QStringLiteral("Zahl")).name(QColor::HexArgb).toStdString();
}

void dashboardScreenshot(QWidget* widget, const QString& name) {
  saveScreenshot(widget, QStringLiteral("dashboard-") + name);
}

// Screenshots for looking at: the demo parish's dashboard in both themes, the four languages and
// edit mode. The checks are what a screenshot must show to be worth looking at.
TEST_F(DashboardRoad, ScreenshotsInBothThemesTheFourLanguagesAndEditMode) {
  ASSERT_TRUE(openDashboard());
  auto* birthdays = grid()->card(kBirthdays)->findChild<MembersBithday*>();
  auto* movements = grid()->card(kMovements)->findChild<MembersMovements*>();
  auto* events = grid()->card(kEvents)->findChild<EventsUpcoming*>();
  ASSERT_TRUE(pumpUntil(
      [&] {
        return birthdays->table()->isVisible() && movements->table()->isVisible() && !events->rows().empty();
      },
      20000));
  for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
    container().notifier(themeControllerProvider).setMode(mode);
    container().flush();
    QCoreApplication::processEvents();
    dashboardScreenshot(window_.get(),
                        mode == ThemeMode::dark ? QStringLiteral("dark") : QStringLiteral("light"));
  }
  container().notifier(themeControllerProvider).setMode(ThemeMode::light);
  container().flush();
  for (const auto& [language, title] :
       {std::pair{"en", "Upcoming events"}, std::pair{"fr", "Prochains événements"},
        std::pair{"it", "Prossimi eventi"}}) {
    container().notifier(appLocaleProvider).setLocale(QLocale(QString::fromLatin1(language)));
    ASSERT_TRUE(
        pumpUntil([&] { return grid()->card(kEvents)->titleLabel()->text() == QString::fromUtf8(title); }));
    dashboardScreenshot(window_.get(), QString::fromLatin1(language));
  }
  container().notifier(appLocaleProvider).setLocale(QLocale(QStringLiteral("de_CH")));
  ASSERT_TRUE(
      pumpUntil([&] { return page()->editButton()->text() == QStringLiteral("Dashboard bearbeiten"); }));
  QTest::mouseClick(page()->editButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return page()->isEditing(); }));
  dashboardScreenshot(window_.get(), QStringLiteral("edit"));
}

}  // namespace
}  // namespace velmora::test
