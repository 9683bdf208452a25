#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
// The filter panel of the search box on the whole application against the fake backend, driven as
// a user does: the date field's calendar, the option field's list, adding a field from the menu and
// "Optionen speichern", with what reaches the backend and what a reload of the configuration shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "app/app_road_fixture.h"
#include "core/providers/app_localizations_provider.h"
#include "core/shell/main_shell.h"
#include "core/shell/titlebar/desktop_title_bar.h"
#include "core/store/store_provider.h"
#include "core/utils/app_time.h"
#include "modules/search/presentation/filter_search_panel.h"
#include "modules/search/presentation/search_panel_overlay.h"
#include "modules/search/state/search_input_notifier.h"
#include "platform/state/provider_container.h"
#include "platform/time/clock.h"
#include "support/screenshots.h"
#include "testing/fake_backend/fake_backend.h"
#include "wire/any_packing.h"

namespace velmora::test {
namespace {

// Field ids of the demo parish's person fields.
constexpr int64_t kName = 1;
constexpr int64_t kBirthDate = 3;
constexpr int64_t kGender = 4;

class SearchFilterPanelScreens : public AppRoadFixture {
 protected:
  void SetUp() override {
    AppRoadFixture::SetUp();
    storeTokensOf(QStringLiteral("anna.muster"));
  }
  void TearDown() override {
    AppRoadFixture::TearDown();
    AppTime::setClock(nullptr);
  }

  // Signed in on the members tab (the box searches persons), the filter panel opened by its button.
  void openFilterPanel() {
    ASSERT_TRUE(openAppOnTab(AppTabId::members));
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    ASSERT_TRUE(pumpUntil(
        [&] { return box() && box()->isEnabled() && box()->inputKey() && box()->isReady(); }, 30000));
    AppTime::setClock(&clock_);
    // A click into the box selects the tab's category (persons); then the filter button.
    QTest::mouseClick(box()->input(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil(
        [&] { return box()->panel() && searchState().selectedCategory == SearchCategory::persons; }));
    QTest::mouseClick(box()->filterButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return panel() && panel()->isVisible(); }, 10000));
  }
  SearchPanelOverlay* box() const {
    return shell() ? shell()->titleBar()->findChild<SearchPanelOverlay*>() : nullptr;
  }
  FilterSearchPanel* panel() const { return box() ? box()->filterPanel() : nullptr; }
  const SearchInputState& searchState() {
    return *container().notifier(inputSearchProvider(*box()->inputKey())).current();
  }
  const SearchFilterValue* stateValueOf(int64_t fieldId) {
    const auto& entries = searchState().filterEntriesByCategory;
    const auto it = entries.find(SearchCategory::persons);
    if (it == entries.end()) return nullptr;
    for (const SearchFilterEntry& entry : it->second)
      if (entry.field.id == fieldId) return entry.value ? &*entry.value : nullptr;
    return nullptr;
  }
  bool hasStateEntry(int64_t fieldId) {
    const auto& entries = searchState().filterEntriesByCategory;
    const auto it = entries.find(SearchCategory::persons);
    return it != entries.end() &&
           std::any_of(it->second.begin(), it->second.end(),
                       [&](const SearchFilterEntry& e) { return e.field.id == fieldId; });
  }
  // Picks the entry of the menu the add button opens, as a user does with the keys.
  void chooseFromAddMenu(const QString& text) {
    bool chosen = false;
    QTimer::singleShot(0, panel(), [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      for (QAction* action : menu->actions()) {
        if (action->text() != text) continue;
        menu->setActiveAction(action);
        QTest::keyClick(menu, Qt::Key_Return);
        chosen = true;
        return;
      }
      QTest::keyClick(menu, Qt::Key_Escape);
    });
    QTest::mouseClick(panel()->addButton(), Qt::LeftButton);
    ASSERT_TRUE(chosen) << text.toStdString();
  }
  // Opens the panel again from the box and its filter button.
  void reopenFilterPanel() {
    QTest::mouseClick(box()->input(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return box()->panel() != nullptr; }));
    QTest::mouseClick(box()->filterButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return panel() && panel()->isVisible(); }, 10000));
  }
  std::vector<communicator::ProtoCommand> fieldConfCommands() {
    std::vector<communicator::ProtoCommand> commands;
    for (const auto& call : backend().recorder().callsWithAction(communicator::PROF_COMMAND_FIELDCONFSEARCH))
      if (call.command) commands.push_back(*call.command);
    return commands;
  }

  platform::FakeClock clock_{QDateTime::fromString(QStringLiteral("2026-12-14T10:00:00Z"), Qt::ISODate)};
};

// The birth-date field's calendar opens 30 years back; a date taken with the keys fills the field
// and closes the calendar; "Suchen" sends the date as the filter of the complete search.
TEST_F(SearchFilterPanelScreens, TheCalendarOfADateFieldFillsItAndTheSearchSendsIt) {
  openFilterPanel();
  auto* date = qobject_cast<SearchFilterInlineDateField*>(panel()->inputFor(kBirthDate));
  ASSERT_NE(date, nullptr);
  QTest::mouseClick(date->calendarButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return date->calendar() != nullptr; }));
  QCalendarWidget* calendar = date->calendar();
  EXPECT_EQ(calendar->selectedDate(), QDate(1996, 12, 14));
  auto* days = calendar->findChild<QTableView*>();
  ASSERT_NE(days, nullptr);
  days->setFocus();
  QTest::keyClick(days, Qt::Key_Right);  // the next day
  QTest::keyClick(days, Qt::Key_Return);
  ASSERT_TRUE(pumpUntil([&] { return date->calendar() == nullptr; }));
  EXPECT_EQ(date->edit()->text(), QStringLiteral("15.12.1996"));
  // Nothing reaches the state before the user searches.
  const SearchFilterValue* before = stateValueOf(kBirthDate);
  EXPECT_TRUE(!before || !before->date());

  // A typed date that does not fit the pattern keeps the picked one.
  date->edit()->setFocus();
  date->edit()->selectAll();
  QTest::keyClicks(date->edit(), QStringLiteral("31.02.1990"));
  QTest::keyClick(date->edit(), Qt::Key_Tab);
  EXPECT_EQ(date->edit()->text(), QStringLiteral("15.12.1996"));

  const size_t before_calls =
      backend().recorder().callsWithAction(communicator::MEM_QUERY_STREAM_SEARCH_RESULTS).size();
  QTest::mouseClick(panel()->searchButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return !box()->panel(); }, 10000));
  ASSERT_TRUE(pumpUntil(
      [&] {
        return backend().recorder().callsWithAction(communicator::MEM_QUERY_STREAM_SEARCH_RESULTS).size() >
               before_calls;
      },
      10000));
  const auto complete =
      backend().recorder().callsWithAction(communicator::MEM_QUERY_STREAM_SEARCH_RESULTS).back();
  ASSERT_EQ(complete.query->filters_size(), 1);
  EXPECT_EQ(complete.query->filters(0).fieldid(), kBirthDate);
  ASSERT_NE(stateValueOf(kBirthDate), nullptr);
  EXPECT_EQ(stateValueOf(kBirthDate)->date(), QDate(1996, 12, 15));
}

// A field added from the menu is an option field: typing ranks its entries, Down and Enter take
// one; "Optionen speichern" stores the added field for the user, and the configuration read again
// from the backend shows it with its value.
TEST_F(SearchFilterPanelScreens, AnAddedOptionFieldIsSavedAndComesBackOnReload) {
  openFilterPanel();
  EXPECT_EQ(panel()->inputFor(kGender), nullptr);
  chooseFromAddMenu(QStringLiteral("Geschlecht"));
  auto* gender = qobject_cast<SearchFilterInlineComboField*>(panel()->inputFor(kGender));
  ASSERT_NE(gender, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return gender->message().isEmpty(); }, 10000));
  gender->edit()->setFocus(Qt::MouseFocusReason);
  QTest::keyClicks(gender->edit(), QStringLiteral("lich"));
  ASSERT_TRUE(pumpUntil([&] { return gender->list()->isVisible(); }));
  ASSERT_EQ(gender->list()->count(), 2);
  EXPECT_EQ(gender->list()->item(0)->text(), QStringLiteral("Männlich"));
  QTest::keyClick(gender->edit(), Qt::Key_Down);
  QTest::keyClick(gender->edit(), Qt::Key_Down);
  QTest::keyClick(gender->edit(), Qt::Key_Return);
  EXPECT_EQ(gender->edit()->text(), QStringLiteral("Weiblich"));
  EXPECT_FALSE(gender->list()->isVisible());
  ASSERT_TRUE(gender->value().has_value());
  EXPECT_EQ(gender->value()->optionId(), QStringLiteral("2"));

  const size_t readsBefore =
      backend().recorder().callsWithAction(communicator::PROF_QUERY_STREAM_FIELDCONFSEARCH).size();
  QTest::mouseClick(panel()->saveButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return !fieldConfCommands().empty() && !searchState().isLoading; }, 10000));
  const auto commands = fieldConfCommands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].operation(), communicator::CRUD_ADD);
  const auto sent = proto::unpack<core::ProtoFieldConfSearch>(commands[0].data());
  EXPECT_EQ(sent.fieldid(), kGender);
  EXPECT_EQ(sent.id(), 0);
  EXPECT_GT(backend().recorder().callsWithAction(communicator::PROF_QUERY_STREAM_FIELDCONFSEARCH).size(),
            readsBefore);
  EXPECT_FALSE(searchState().errorMessage.has_value());
  // The state's entries come from the stored configuration, their values emptied.
  ASSERT_TRUE(pumpUntil([&] { return hasStateEntry(kGender); }));
  EXPECT_EQ(stateValueOf(kGender), nullptr);

  // Escape closes the panel; opened again it shows the saved row.
  QTest::keyClick(box()->input(), Qt::Key_Escape);
  ASSERT_TRUE(pumpUntil([&] { return !box()->panel(); }));
  QTest::mouseClick(box()->input(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return box()->panel() != nullptr; }));
  QTest::mouseClick(box()->filterButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return panel() && panel()->inputFor(kGender); }, 10000));
  auto* again = qobject_cast<SearchFilterInlineComboField*>(panel()->inputFor(kGender));
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->edit()->text().isEmpty());
}

// A field the application knows, by its system name or by the server's label, is labelled in the
// user's language, in the menu and on its row (a date with the language's own placeholder); other
// fields keep the server's label.
TEST_F(SearchFilterPanelScreens, FieldLabelsFollowTheLanguage) {
  const auto addField = [&](int64_t id, const char* sys, const char* label) {
    backend().store().upsert(0, QStringLiteral("fields"),
                             QJsonObject{{"id", static_cast<qint64>(id)},
                                         {"fieldSys", sys},
                                         {"fieldLabel", label},
                                         {"fieldTypeName", "text"},
                                         {"fieldSearchkeyLabel", sys},
                                         {"fieldSearchable", true},
                                         {"fieldModulSysname", "personendaten"}});
  };
  addField(131, "Beruf", "Beruf (Server)");
  addField(132, "bw_pfarrblatt", "Pfarrblatt-Abo");
  openFilterPanel();
  QTest::keyClick(box()->input(), Qt::Key_Escape);
  ASSERT_TRUE(pumpUntil([&] { return !box()->panel(); }));
  container().notifier(appLocaleProvider).setLocale(QLocale(QStringLiteral("en_GB")));
  QTest::mouseClick(box()->input(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return box()->panel() != nullptr; }));
  QTest::mouseClick(box()->filterButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return panel() && panel()->isVisible(); }, 10000));
  chooseFromAddMenu(QStringLiteral("Profession"));
  ASSERT_NE(panel()->inputFor(131), nullptr);
  EXPECT_EQ(panel()->labelFor(131), QStringLiteral("Profession"));
  chooseFromAddMenu(QStringLiteral("Pfarrblatt-Abo"));
  ASSERT_NE(panel()->inputFor(132), nullptr);
  EXPECT_EQ(panel()->labelFor(132), QStringLiteral("Pfarrblatt-Abo"));
  EXPECT_EQ(panel()->labelFor(kBirthDate), QStringLiteral("Date of birth"));
  auto* date = qobject_cast<SearchFilterInlineDateField*>(panel()->inputFor(kBirthDate));
  ASSERT_NE(date, nullptr);
  EXPECT_EQ(date->edit()->placeholderText(), QStringLiteral("DD.MM.YYYY"));
  container().notifier(appLocaleProvider).setLocale(QLocale(QStringLiteral("de_CH")));
}

// The inputs of the field rows and those of the contained and excluded texts start and end at the
// same place; Escape closes the panel from whichever of its fields has the focus, as from the box.
TEST_F(SearchFilterPanelScreens, TheInputsLineUpAndEscapeInAnyFieldClosesThePanel) {
  openFilterPanel();
  saveScreenshot(window_.get(), QStringLiteral("search_filter_panel"));
  const auto edges = [&](QWidget* input) {
    const int left = input->mapTo(panel(), QPoint(0, 0)).x();
    return std::pair(left, left + input->width());
  };
  const auto expected = edges(panel()->containsEdit());
  EXPECT_EQ(edges(panel()->notContainsEdit()), expected);
  ASSERT_NE(panel()->inputFor(kName), nullptr);
  EXPECT_EQ(edges(panel()->inputFor(kName)), expected);
  ASSERT_NE(panel()->inputFor(kBirthDate), nullptr);
  EXPECT_EQ(edges(panel()->inputFor(kBirthDate)), expected);

  struct Case {
    const char* name;
    std::function<QWidget*()> field;
  };
  const Case cases[] = {
      {"Name", [&]() -> QWidget* { return panel()->inputFor(kName); }},
      {"Geburtsdatum",
       [&]() -> QWidget* { return qobject_cast<SearchFilterInlineDateField*>(panel()->inputFor(kBirthDate))->edit(); }},
      {"Enthält", [&]() -> QWidget* { return panel()->containsEdit(); }},
      {"Enthält nicht", [&]() -> QWidget* { return panel()->notContainsEdit(); }},
  };
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!first) reopenFilterPanel();
    first = false;
    QWidget* field = c.field();
    field->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(pumpUntil([&] { return QApplication::focusWidget() == field; }));
    QTest::keyClick(field, Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return !box()->panel(); }));
    EXPECT_FALSE(searchState().isOverlayOpen);
    EXPECT_FALSE(box()->input()->hasFocus());
  }
}

}  // namespace
}  // namespace velmora::test
