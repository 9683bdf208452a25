/*
 * Tests assorted shared components: filtering and sorting by an active flag, chip selection, list
 * tile rows, password and time fields, mode and compact switches, an elided label and a flow
 * layout. Each test builds the component straight from its options, drives it with clicks, setters
 * or sent events, and checks the resulting state. Components that need geometry are resized and
 * shown first.
 */
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include "shared/components/chip_selector.h"
#include "shared/components/compact_switch.h"
#include "shared/components/elided_label.h"
#include "shared/components/flow_layout.h"
#include "shared/components/list_tile_row.h"
#include "shared/components/mode_switch.h"
#include "shared/components/app_switch.h"
#include "shared/components/password_field.h"
#include "shared/components/time_field_trigger.h"
#include "shared/utils/active_data_view_mode.h"

using namespace velmora;

namespace {

// A minimal item with a name to check order by and an active flag for the filters.
struct Record {
  QString name;
  bool active;
};

TEST(ActiveDataViewModeTest, VisibleItemsByMode) {
  const QList<Record> items{{"a", true}, {"b", false}, {"c", true}};
  const auto isActive = [](const Record& r) { return r.active; };
  const auto names = [](const QList<Record>& rs) {
    QStringList out;
    for (const auto& r : rs) out << r.name;
    return out;
  };
  // allData keeps every item in input order; activeOnly keeps just the active ones, still in input
  // order.
  EXPECT_EQ(names(visibleForActiveDataViewMode(items, ActiveDataViewMode::allData, isActive)),
            (QStringList{"a", "b", "c"}));
  EXPECT_EQ(names(visibleForActiveDataViewMode(items, ActiveDataViewMode::activeOnly, isActive)),
            (QStringList{"a", "c"}));
  const QList<Record> inactive{{"x", false}};
  // A list with no active item gives an empty result, not the full list.
  EXPECT_TRUE(visibleForActiveDataViewMode(inactive, ActiveDataViewMode::activeOnly, isActive).isEmpty());
}

TEST(ActiveDataViewModeTest, ActiveItemsComeFirstWhateverTheComparatorSays) {
  // Input d, a, c, b: the active c and b come first, sorted by name to b, c, then the inactive d
  // and a sorted to a, d.
  const QList<Record> items{{"d", false}, {"a", false}, {"c", true}, {"b", true}};
  // A comparator that prefers inactive items must not win over the active-first rule.
  const auto sorted = sortedWithActiveDataFirst(
      items, [](const Record& r) { return r.active; }, [](const Record& x, const Record& y) { return x.name < y.name; });
  QStringList names;
  for (const auto& r : sorted) names << r.name;
  EXPECT_EQ(names, (QStringList{"b", "c", "a", "d"}));
}

TEST(ChipSelectorTest, TappingSelectsExactlyOneAndTheSelectedChipStays) {
  QList<std::optional<QSet<int>>> reports;
  // Chips 0, 1 and 2 with chip 0 selected at the start; the callback receives the selection as an
  // optional set.
  ChipSelector chips({{0, "Alle"}, {1, "Personen"}, {2, "Events"}}, {0},
                     [&](std::optional<QSet<int>> s) { reports << s; });
  chips.resize(400, 60);
  chips.show();
  chips.chips().at(2)->click();
  EXPECT_EQ(chips.selected(), QSet<int>{2});
  chips.chips().at(2)->click();  // already selected: kept, reported again
  EXPECT_EQ(chips.selected(), QSet<int>{2});
  // Two reports, one per click; the initial selection is not reported.
  ASSERT_EQ(reports.size(), 2);
  EXPECT_EQ(reports.at(0), QSet<int>{2});
  EXPECT_EQ(reports.at(1), QSet<int>{2});
  EXPECT_TRUE(chips.chips().at(2)->isChecked());
  EXPECT_FALSE(chips.chips().at(0)->isChecked());
}

// Only the icon kind with an icon present gives a leading widget; an icon given to other kinds is
// ignored.
TEST(ListTileRowTest, LeadingElementByKind) {
  struct Case {
    AppLeadingKind kind;
    std::optional<std::uint32_t> icon;
    bool leading;
  } cases[] = {
      {AppLeadingKind::icon, 0xE491u, true},
      {AppLeadingKind::icon, std::nullopt, false},
      {AppLeadingKind::custom, std::nullopt, false},
      {AppLeadingKind::none, 0xE491u, false},
      {AppLeadingKind::reserved1, 0xE491u, false},
  };
  for (const auto& c : cases) {
    ListTileRow row({.leadingKind = c.kind, .icon = c.icon, .title = "Titel"});
    // The kind is streamed as an int so a failing case can be identified.
    EXPECT_EQ(row.leadingWidget() != nullptr, c.leading) << int(c.kind);
  }
  int taps = 0;
  ListTileRow tappable({.title = "T", .subtitle = QStringLiteral("S"), .onTap = [&] { ++taps; }, .dense = true,
                        .region = UIRegion::treeView});
  tappable.resize(200, 40);
  tappable.show();
  ASSERT_NE(tappable.subtitleLabel(), nullptr);
  EXPECT_EQ(tappable.titleLabel()->textStyle().fontSize, 12);  // title in the tree view: titleXs
  // Only a release is sent, no press, and it alone must fire onTap once.
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(&tappable, &release);
  EXPECT_EQ(taps, 1);
}

TEST(PasswordFieldTest, ToggleShowsAndHidesTheText) {
  PasswordField field;
  // The default label and both tooltips are German texts.
  EXPECT_EQ(field.label(), "Passwort");
  EXPECT_EQ(field.lineEdit()->echoMode(), QLineEdit::Password);
  EXPECT_EQ(field.suffixButton()->toolTip(), "Passwort anzeigen");
  // Each click toggles the echo mode and swaps the tooltip to match.
  field.suffixButton()->click();
  EXPECT_EQ(field.lineEdit()->echoMode(), QLineEdit::Normal);
  EXPECT_EQ(field.suffixButton()->toolTip(), "Passwort verstecken");
}

TEST(TimeFieldTriggerTest, FormatsAndFollowsANewValue) {
  // Hours and minutes are zero-padded to two digits each.
  EXPECT_EQ(TimeFieldTrigger::format(TimeOfDay{7, 5}), "07:05");
  EXPECT_EQ(TimeFieldTrigger::format(TimeOfDay{23, 59}), "23:59");
  TimeFieldTrigger field(QStringLiteral("Tatsächliche Endzeit"), TimeOfDay{17, 30}, nullptr);
  EXPECT_EQ(field.text(), "17:30");
  // The text box is read-only, so the value changes only through setValue.
  EXPECT_TRUE(field.lineEdit()->isReadOnly());
  EXPECT_EQ(field.suffixButton()->toolTip(), "Uhrzeit wählen");
  field.setValue(TimeOfDay{8, 0});
  EXPECT_EQ(field.text(), "08:00");
}

TEST(ModeSwitchTest, ReportsTheOtherValueAndShowsTheMatchingLabel) {
  std::optional<ActiveDataViewMode> changed;
  // Starting at activeOnly shows the off label with the switch unchecked; a click reports the
  // other mode, allData.
  ActiveDataViewModeSwitch sw({.value = ActiveDataViewMode::activeOnly,
                               .onChanged = [&](ActiveDataViewMode m) { changed = m; },
                               .offLabel = "Nur aktive",
                               .onLabel = "Alle"});
  EXPECT_EQ(sw.labelText(), "Nur aktive");
  EXPECT_FALSE(sw.switchButton()->isChecked());
  sw.switchButton()->click();
  EXPECT_EQ(changed, ActiveDataViewMode::allData);
  // setValue takes the mode as an int.
  sw.setValue(static_cast<int>(ActiveDataViewMode::allData));
  EXPECT_EQ(sw.labelText(), "Alle");

  // Without an onChanged callback the switch is disabled.
  ModeSwitch disabled({.value = 0, .offLabel = "aus", .onLabel = "an"});
  EXPECT_FALSE(disabled.switchButton()->isEnabled());
}

TEST(CompactSwitchTest, CallbackAndDisabledWithoutOne) {
  bool value = false;
  CompactSwitch sw({.value = false, .onChanged = [&](bool v) { value = v; }, .tooltip = QStringLiteral("Filter")});
  sw.click();
  EXPECT_TRUE(value);
  EXPECT_EQ(sw.toolTip(), "Filter");
  // CompactSwitch follows the same rule: no callback means disabled.
  CompactSwitch off({.value = true});
  EXPECT_FALSE(off.isEnabled());
}

TEST(ElidedLabelTest, AtMostTheGivenLinesTheLastOneElided) {
  ElidedLabel label(QStringLiteral("Ein ziemlich langer Text, der in diesem schmalen Feld niemals in zwei Zeilen "
                                   "passen wird, ganz egal wie man es dreht."),
                    2);
  // At 120 wide the text needs more than two lines, so it is cut to two and the second ends with
  // the ellipsis U+2026.
  const QStringList lines = label.visibleLines(120);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines.last().endsWith(QChar(0x2026)));
  // A text that fits stays a single line with no ellipsis.
  EXPECT_EQ(ElidedLabel(QStringLiteral("kurz"), 2).visibleLines(300), QStringList{"kurz"});
}

TEST(FlowLayoutTest, WrapsIntoRunsWithSpacing) {
  QWidget box;
  // From the checks below: 8 is the horizontal gap (108 = 100 + 8) and 4 the vertical gap (24 = 20
  // + 4), with no outer margin.
  auto* flow = new FlowLayout(&box, 8, 4);
  QList<QWidget*> items;
  for (int i = 0; i < 3; ++i) {
    auto* w = new QWidget(&box);
    w->setFixedSize(100, 20);
    flow->addWidget(w);
    items << w;
  }
  // At 400 all three fit in one run, 3 x 100 + 2 x 8 = 316, so the height is one row, 20.
  EXPECT_EQ(flow->heightForWidth(400), 20);
  // At 250 the third would need 316, so it wraps: 20 + 4 + 20 = 44.
  EXPECT_EQ(flow->heightForWidth(250), 44);  // two in the first run, one in the second
  box.resize(250, 44);
  flow->setGeometry(QRect(0, 0, 250, 44));
  EXPECT_EQ(items.at(1)->geometry().topLeft(), QPoint(108, 0));
  EXPECT_EQ(items.at(2)->geometry().topLeft(), QPoint(0, 24));
}

}  // namespace
