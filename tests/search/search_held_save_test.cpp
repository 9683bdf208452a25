// "Optionen speichern" of the search box's filter panel while the user signs out or switches to the
// other parish: the late answer, good or bad, says nothing and adds nothing in the other parish.
#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonArray>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "app/held_action_rounds.h"
#include "core/shell/main_shell.h"
#include "core/shell/titlebar/desktop_title_bar.h"
#include "core/utils/app_time.h"
#include "modules/search/presentation/filter_search_panel.h"
#include "modules/search/presentation/search_panel_overlay.h"
#include "modules/search/state/search_input_notifier.h"
#include "platform/time/clock.h"
#include "testing/fake_backend/data_store.h"

namespace velmora::test {
namespace {

// The demo parish's gender field, not among the saved search options.
constexpr int64_t kGenderField = 4;

class SearchHeldSave : public HeldActionRounds<AppRoadFixture> {
 protected:
  void SetUp() override {
    HeldActionRounds<AppRoadFixture>::SetUp();
    storeTokensOf(QStringLiteral("anna.muster"));
  }
  void TearDown() override {
    HeldActionRounds<AppRoadFixture>::TearDown();
    AppTime::setClock(nullptr);
  }
  SearchPanelOverlay* box() const {
    return shell() ? shell()->titleBar()->findChild<SearchPanelOverlay*>() : nullptr;
  }
  FilterSearchPanel* panel() const { return box() ? box()->filterPanel() : nullptr; }
  // Signed in on the members tab, the filter panel opened by its button.
  void openFilterPanel() {
    AppTime::setClock(nullptr);
    ASSERT_TRUE(openAppOnTab(AppTabId::members));
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    ASSERT_TRUE(pumpUntil(
        [&] { return box() && box()->isEnabled() && box()->inputKey() && box()->isReady(); }, 30000));
    AppTime::setClock(&clock_);
    QTest::mouseClick(box()->input(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] {
      return box()->panel() &&
             container().notifier(inputSearchProvider(*box()->inputKey())).current()->selectedCategory ==
                 SearchCategory::persons;
    }));
    QTest::mouseClick(box()->filterButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return panel() && panel()->isVisible(); }, 10000));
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
  // What the second parish's search shows of the field added in the first.
  QStringList leftovers() {
    QStringList left;
    if (panel() && panel()->isVisible() && panel()->inputFor(kGenderField)) left << QStringLiteral("panel field");
    if (box() && box()->inputKey()) {
      const auto* state = container().notifier(inputSearchProvider(*box()->inputKey())).current();
      for (const auto& [category, entries] : state->filterEntriesByCategory)
        for (const SearchFilterEntry& entry : entries)
          if (entry.field.id == kGenderField) left << QStringLiteral("search state entry");
      if (state->errorMessage) left << *state->errorMessage;
    }
    return left;
  }

  platform::FakeClock clock_{QDateTime::fromString(QStringLiteral("2026-12-14T10:00:00Z"), Qt::ISODate)};
};

TEST_F(SearchHeldSave, SearchOptionsSavedWhenTheUserSignsOutOrSwitchesTheParishShowNothingThere) {
  const QJsonArray saved101 = backend().store().records(101, QStringLiteral("fieldConfSearch"));
  const QJsonArray saved102 = backend().store().records(102, QStringLiteral("fieldConfSearch"));
  const std::vector<HeldActionRow> rows = {
      {"search options saved", communicator::PROF_COMMAND_FIELDCONFSEARCH,
       [this] {
         chooseFromAddMenu(QStringLiteral("Geschlecht"));
         ASSERT_NE(panel()->inputFor(kGenderField), nullptr);
         QTest::mouseClick(panel()->saveButton(), Qt::LeftButton);
       }},
  };
  runHeldActionRounds(rows, HeldActionScreens{[this] { openFilterPanel(); }, [this] { return leftovers(); },
                                              [this, saved101, saved102] {
                                                backend().store().put(101, QStringLiteral("fieldConfSearch"),
                                                                      saved101);
                                                backend().store().put(102, QStringLiteral("fieldConfSearch"),
                                                                      saved102);
                                              }});
}

}  // namespace
}  // namespace velmora::test
