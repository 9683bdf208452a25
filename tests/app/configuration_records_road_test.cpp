// A parish's configuration records (what places, sizes, orders or counts something on a screen:
// the view fields of the member detail and their documents, the code tables' sort orders, the
// saved dashboard layout, the work-time limits and minute grid) with values no administrator would
// enter, on the whole application against the fake backend: the screen opens, the client lives,
// its thread comes to rest, and the screen's other parts show.
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <cctype>
#include <functional>
#include <limits>
#include <optional>

#include "app/app_road_fixture.h"
#include "features/dashboard/presentations/dashboard_page.h"
#include "features/dashboard/providers/dashboard_providers.h"
#include "modules/members/presentation/main/members_main_page.h"
#include "modules/worktime/presentation/widgets/worktime_project_selector.h"
#include "modules/worktime/presentation/work_input/worktime_input_content.h"
#include "modules/worktime/state/worktime_derived_providers.h"
#include "shared/controls/super_dashboard/super_dashboard.h"
#include "shared/controls/super_dashboard/widgets/super_dashboard_card.h"

namespace velmora::test::configuration_records {
namespace {

constexpr int kTenant = 101;
constexpr int64_t kPerson = 1001;  // Hans Müller, whose household the demo parish holds

// The values: the ends of the integers, a billion, 0 and -1, a field left out (none); for a
// number on the wire as text also no number and the infinities; for a document empty, broken and
// numbers where words belong.
enum class Wire { int32, real, document, key };

std::vector<QJsonValue> valuesOf(Wire wire) {
  constexpr qint32 kMax = std::numeric_limits<qint32>::max();
  constexpr qint32 kMin = std::numeric_limits<qint32>::min();
  switch (wire) {
    case Wire::int32:
      return {0, -1, kMin, kMax, 1000000000, QJsonValue(QJsonValue::Undefined)};
    case Wire::real:
      return {0,
              -1,
              QStringLiteral("NaN"),
              QStringLiteral("Infinity"),
              QStringLiteral("-Infinity"),
              std::numeric_limits<double>::max(),
              1e9,
              QJsonValue(QJsonValue::Undefined)};
    case Wire::document:
      return {QString(),
              QStringLiteral("<FeldNichtSichtbar>true"),
              QStringLiteral("<a><b></a>"),
              QStringLiteral("<FeldNichtSichtbar>NaN</FeldNichtSichtbar>"),
              QStringLiteral("<FeldNichtSichtbar>Infinity</FeldNichtSichtbar>"),
              QStringLiteral("<!DOCTYPE a [<!ENTITY x \"xx\">]><a>&x;</a>"),
              QString(100000, QLatin1Char('<'))};
    case Wire::key:
      return {QString(), QStringLiteral("<b>events_upcoming</b>"), QString(100000, QLatin1Char('x'))};
  }
  return {};
}

QString shownValue(const QJsonValue& value) {
  if (value.isUndefined()) return QStringLiteral("(none)");
  if (value.isString()) return value.toString().left(40);
  return QString::number(value.toDouble(), 'g', 17);
}

QJsonObject with(QJsonObject record, const QString& field, const QJsonValue& value) {
  if (value.isUndefined())
    record.remove(field);
  else
    record.insert(field, value);
  return record;
}

enum class Screen { memberDetail, dashboard, hourEntry };

// One run: the screen, and what the parish's records are in place of the demo's.
struct ConfigCase {
  std::string name;
  Screen screen;
  std::function<void(fake::DataStore&)> plant;
  // For a dashboard case: the column where "events_upcoming" then shows, and its row where the
  // case fixes it (the top of the right column, its default place, when the saved layout drops it).
  int eventsColumn = 1;
  std::optional<int> eventsRow;
  // For a member detail case: the field of the planted records also shows (6, "Konfession"), or
  // their entries show in the gender selection.
  bool plantedShows = false;
};

QJsonArray demoRecords(fake::DataStore& store, const QString& collection) {
  return store.records(kTenant, collection);
}

// The view fields: the demo's, and a copy placing "Konfession" (field 6) per value of the field.
ConfigCase viewFieldCase(const char* field, Wire wire) {
  return {std::string("ViewField_") + field,
          Screen::memberDetail,
          [field, wire](fake::DataStore& store) {
            QJsonArray records = demoRecords(store, QStringLiteral("viewFields"));
            qint64 id = 9100;
            for (const QJsonValue& value : valuesOf(wire)) {
              const QJsonObject copy{{"id", id++},      {"fieldId", 6},        {"viewConfId", 1},
                                     {"row", 3},        {"rowSpan", 1},        {"column", 0},
                                     {"columnSpan", 1}, {"viewfieldConf", ""}, {"isHh", false}};
              records.append(with(copy, QString::fromLatin1(field), value));
            }
            store.override(kTenant, QStringLiteral("viewFields"), records);
          },
          1,
          std::nullopt,
          QLatin1String(field) != QLatin1String("fieldId")};
}

// The gender and status code tables with an entry per sort order.
ConfigCase txtSortCase() {
  return {"CodeTable_txtSort",
          Screen::memberDetail,
          [](fake::DataStore& store) {
            QJsonArray records = demoRecords(store, QStringLiteral("txts"));
            qint64 id = 9100;
            for (const char* art : {"bw_geschlecht", "hhbw_status"}) {
              for (const QJsonValue& value : valuesOf(Wire::int32)) {
                const QJsonObject entry{{"id", id},
                                        {"langId", 1},
                                        {"ident", id},
                                        {"txtName", QStringLiteral("Sortiert %1").arg(id)},
                                        {"txtSys", QStringLiteral("s%1").arg(id)},
                                        {"txtArt", art}};
                records.append(with(entry, QStringLiteral("txtSort"), value));
                ++id;
              }
            }
            store.override(kTenant, QStringLiteral("txts"), records);
          },
          1,
          std::nullopt,
          true};
}

// The signed-in user's saved layout: "events_upcoming" with the value in the field, "worktime_today"
// in its row too.
ConfigCase dashboardCase(const char* field, const QJsonValue& value) {
  const bool column = QLatin1String(field) == QLatin1String("columnIndex");
  const bool left = column && (value.isUndefined() || value.toInt(-9) == 0);
  const bool dropped = column && !left && value.toInt(-9) != 1;
  return {
      std::string("Dashboard_") + field + "_" + shownValue(value).toStdString(),
      Screen::dashboard,
      [field, value](fake::DataStore& store) {
        QJsonArray cards{
            with(
                QJsonObject{
                    {"cardKey", "events_upcoming"}, {"columnIndex", 1}, {"rowIndex", 0}, {"isVisible", true}},
                QString::fromLatin1(field), value),
            with(
                QJsonObject{
                    {"cardKey", "worktime_today"}, {"columnIndex", 1}, {"rowIndex", 1}, {"isVisible", true}},
                QStringLiteral("rowIndex"), QLatin1String(field) == QLatin1String("rowIndex") ? value : 1)};
        store.override(kTenant, QStringLiteral("dashboardConfigs"),
                       QJsonArray{QJsonObject{{"userId", 4711}, {"cards", cards}}});
      },
      left ? 0 : 1,
      dropped ? std::optional<int>(0) : std::nullopt,
      false};
}

ConfigCase dashboardKeyCase() {
  return {"Dashboard_cardKey",
          Screen::dashboard,
          [](fake::DataStore& store) {
            QJsonArray cards;
            for (const QJsonValue& key : valuesOf(Wire::key))
              cards.append(
                  QJsonObject{{"cardKey", key}, {"columnIndex", 0}, {"rowIndex", 0}, {"isVisible", false}});
            store.override(kTenant, QStringLiteral("dashboardConfigs"),
                           QJsonArray{QJsonObject{{"userId", 4711}, {"cards", cards}}});
          },
          1,
          0,
          false};
}

// The parish's work-time configuration with the value in every field that takes it.
ConfigCase worktimeCase(const QJsonValue& value, bool realOnly) {
  return {
      std::string("Worktime_") + (realOnly ? "maxHoursDayLimit_" : "all_") + shownValue(value).toStdString(),
      Screen::hourEntry,
      [value, realOnly](fake::DataStore& store) {
        QJsonObject config = demoRecords(store, QStringLiteral("zembraCfg")).first().toObject();
        config = with(config, QStringLiteral("maxHoursDayLimit"), value);
        if (!realOnly)
          for (const char* field : {"timeMinuteIntervalInput", "returnBookingDuration", "maxHoursWeekLimit"})
            config = with(config, QString::fromLatin1(field), value);
        store.override(kTenant, QStringLiteral("zembraCfg"), QJsonArray{config});
      },
      1,
      std::nullopt,
      false};
}

std::vector<ConfigCase> configCases() {
  std::vector<ConfigCase> cases;
  for (const char* field : {"row", "rowSpan", "column", "columnSpan", "fieldId"})
    cases.push_back(viewFieldCase(field, Wire::int32));
  cases.push_back(viewFieldCase("viewfieldConf", Wire::document));
  cases.push_back(txtSortCase());
  for (const char* field : {"columnIndex", "rowIndex"})
    for (const QJsonValue& value : valuesOf(Wire::int32)) cases.push_back(dashboardCase(field, value));
  // The column the dashboard names: a card there is dropped and shows at its default place.
  cases.push_back(dashboardCase("columnIndex", 2));
  cases.push_back(dashboardKeyCase());
  for (const QJsonValue& value : valuesOf(Wire::int32)) cases.push_back(worktimeCase(value, false));
  for (const QJsonValue& value : valuesOf(Wire::real))
    if (value.isString() || value.toDouble() > 1e9) cases.push_back(worktimeCase(value, true));
  return cases;
}

class ConfigurationRecordsRoad : public AppRoadFixture, public ::testing::WithParamInterface<ConfigCase> {
 protected:
  void SetUp() override {
    AppRoadFixture::SetUp();
    storeTokensOf(QStringLiteral("anna.muster"));
  }

  template <typename W>
  W* shown(const QString& name = {}) const {
    for (QWidget* top : QApplication::topLevelWidgets())
      for (W* widget : top->findChildren<W*>(name))
        if (widget->isVisible()) return widget;
    return nullptr;
  }
  QAbstractButton* shownButton(const QString& text) const {
    for (QAbstractButton* b : window_->findChildren<QAbstractButton*>())
      if (b->isVisible() && b->isEnabled() && b->text().remove(QLatin1Char('&')) == text) return b;
    return nullptr;
  }

  // The person fields the detail shows (by field id), the household's counted apart.
  QList<int64_t> shownPersonFields() const {
    QList<int64_t> ids;
    auto* detail = shown<MembersMain>(QStringLiteral("membersMain"));
    if (!detail) return ids;
    for (QWidget* field : detail->findChildren<QWidget*>())
      if (field->objectName().startsWith(QStringLiteral("memberField_")) && field->isVisible())
        ids << field->objectName().mid(12).toLongLong();
    return ids;
  }
  bool detailShowsTheDemoFields() const {
    const QList<int64_t> ids = shownPersonFields();
    for (const int64_t id : {1, 2, 3, 4})
      if (!ids.contains(id)) return false;
    return true;
  }

  // The dashboard's cards as the grid holds them, and whether each shows.
  bool dashboardShowsItsCards(const ConfigCase& c) const {
    auto* page = shown<DashboardPage>();
    if (!page) return false;
    const auto controller = root_->container().read(dashboardControllerProvider(kTenant));
    bool events = false;
    for (const auto& card : controller->cards()) {
      if (card.id == QStringLiteral("events_upcoming"))
        events =
            card.isVisible && card.column == c.eventsColumn && (!c.eventsRow || card.row == *c.eventsRow);
      if (card.isVisible && !page->dashboard()->card(card.id)) return false;
    }
    return events;
  }

  WorktimeInputContent* hourEntry() const {
    auto* content = shown<WorktimeInputContent>();
    return content && content->isLoaded() && content->workForm()->isVisible() ? content : nullptr;
  }
};

// Whether the window's thread comes to rest: within a bounded number of passes of the event loop,
// one finds nothing to do (a screen that hands itself work again and again never does).
bool comesToRest() {
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  for (int pass = 0; pass < 2000; ++pass)
    if (!dispatcher->processEvents(QEventLoop::AllEvents)) return true;
  return false;
}

TEST_P(ConfigurationRecordsRoad, TheScreenOpensComesToRestAndShowsItsOtherParts) {
  const ConfigCase& c = GetParam();
  c.plant(backend().store());
  openApp();
  switch (c.screen) {
    case Screen::memberDetail: {
      ASSERT_TRUE(enterTab(kTenant, AppTabId::members, QLocale(QStringLiteral("de_CH"))));
      root_->app()->router()->go(QStringLiteral("/members/%1?tenantId=%2").arg(kPerson).arg(kTenant));
      ASSERT_TRUE(pumpUntil([&] { return detailShowsTheDemoFields(); }, 30000))
          << shownPersonFields().size() << " fields shown";
      EXPECT_TRUE(comesToRest());
      EXPECT_TRUE(detailShowsTheDemoFields());
      if (c.plantedShows && c.name == "CodeTable_txtSort") {
        auto* gender = shown<QWidget>(QStringLiteral("memberField_4"));
        auto* combo = gender ? gender->findChild<QComboBox*>(QStringLiteral("memberFieldCombo")) : nullptr;
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->count(), 3 + 6);
      } else if (c.plantedShows) {
        EXPECT_TRUE(shownPersonFields().contains(6));
      }
      break;
    }
    case Screen::dashboard: {
      ASSERT_TRUE(pumpUntil([&] { return dashboardShowsItsCards(c); }, 30000));
      EXPECT_TRUE(comesToRest());
      EXPECT_TRUE(dashboardShowsItsCards(c));
      break;
    }
    case Screen::hourEntry: {
      ASSERT_TRUE(enterTab(kTenant, AppTabId::worktime, QLocale(QStringLiteral("de_CH"))));
      ASSERT_TRUE(
          pumpUntil([&] { return container().read(worktimeBootstrapProvider(kTenant)).hasValue(); }, 30000));
      QAbstractButton* add = nullptr;
      ASSERT_TRUE(
          pumpUntil([&] { return (add = shownButton(QStringLiteral("Stundeneintrag hinzufügen"))); }, 15000));
      QTest::mouseClick(add, Qt::LeftButton);
      ASSERT_TRUE(pumpUntil([&] { return hourEntry() != nullptr; }, 30000));
      EXPECT_TRUE(comesToRest());
      ASSERT_NE(hourEntry(), nullptr);
      // (Whether the entry may be saved follows the booking window: a negative one allows no day.)
      EXPECT_TRUE(hourEntry()->projectSelector()->isVisible());
      for (int which = 0; which < 4; ++which)
        EXPECT_FALSE(hourEntry()->timeButton(which)->text().isEmpty()) << which;
      break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Records, ConfigurationRecordsRoad, ::testing::ValuesIn(configCases()),
                         [](const ::testing::TestParamInfo<ConfigCase>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

}  // namespace
}  // namespace velmora::test::configuration_records
