// A record the client cannot represent (dates at the ends of what the wire carries, numbers that
// are none or infinite, the ends of the integers, empty texts) among the others of a list, on the
// whole application against the fake backend: the client goes on, each module's list shows the
// others, no load failure, and a record left out is logged once.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <algorithm>
#include <limits>
#include <set>

#include "app/app_road_fixture.h"
#include "core/diagnostic/debug_log_model.h"
#include "core/logging/app_logger.h"
#include "core/providers/boot_providers.h"
#include "core/shell/main_shell.h"
#include "core/utils/active_data_view_mode.h"
#include "core/utils/app_date.h"
#include "features/dashboard/presentations/dashboard_page.h"
#include "features/dashboard/presentations/events_upcoming/events_upcoming.h"
#include "modules/documents/presentation/drawer/document_drawer.h"
#include "modules/documents/presentation/results/document_result_view.h"
#include "modules/events/presentation/calendar/event_calendar_widget.h"
#include "modules/events/state/events_calendar_controller.h"
#include "modules/events/state/events_main_provider.h"
#include "modules/key_management/presentation/drawer/key_management_drawer.h"
#include "modules/key_management/presentation/form/form_widgets/distribution_keys_overview_section.h"
#include "modules/key_management/presentation/form/form_widgets/key_data_grid.h"
#include "modules/key_management/presentation/form/form_widgets/key_detail_summary.h"
#include "modules/key_management/presentation/form/key_management_form.h"
#include "modules/key_management/state/key_management_drawer_notifier.h"
#include "modules/members/presentation/drawer/members_drawer.h"
#include "modules/members/presentation/results/members_result_view.h"
#include "modules/worktime/presentation/tabs/worktime_tab_parts.h"
#include "modules/worktime/presentation/tabs/worktime_tabs.h"
#include "modules/worktime/presentation/worktime_drawer.h"
#include "modules/worktime/state/worktime_derived_providers.h"
#include "platform/time/clock.h"
#include "shared/controls/super_dashboard/super_dashboard.h"
#include "shared/controls/super_dashboard/widgets/super_dashboard_card.h"
#include "shared/controls/super_treeview/super_tree_model.h"
#include "shared/controls/super_treeview/super_treeview.h"
#include "testing/fake_backend/call_recorder.h"

namespace velmora::test {
namespace {

// The demo parish's tenant; every planted record is stored under it, and the tests check that the
// app opens on it.
constexpr int64_t kTenant = 101;
// kEarliest and kLargest are sent as decimal strings; kLargest is the largest qint64.
const QString kEarliest = QStringLiteral("-8640000000000000");
const QString kLargest = QString::number(std::numeric_limits<qint64>::max());

// One list per case: the record planted, the tab and node where the user finds the list, and how
// many records the list then shows.
struct UnrepresentableCase {
  const char* name;
  AppTabId tab;
  // The collection in the fake backend's store to which the record is appended.
  QString collection;
  // The record planted; its name parts contain "Ausserhalb", which no shown title may contain.
  QJsonObject record;
  // Title of the tree node the test clicks to load the list.
  QString node;
  qsizetype shownCount;  // the list's other records
  // The protocol action for loading the list; the number of recorded calls to it bounds how many
  // skip log entries are allowed.
  communicator::ProtoAction listQuery;
};

// The whole application of the demo parish with records added to the server's lists, and the
// ways to the lists of members and documents.
class ListsRoad : public AppRoadFixture {
 protected:
  // Each test runs signed in as anna.muster, with tokens stored before the app opens.
  void SetUp() override {
    AppRoadFixture::SetUp();
    storeTokensOf(QStringLiteral("anna.muster"));
  }
  void TearDown() override {
    // Detached before the base teardown, so log entries written while the application shuts down
    // do not reach the sink; the sink's lambda refers to a local of the test body that has already
    // ended.
    AppLogger::detachDebugSink(this);
    AppRoadFixture::TearDown();
    // Unsets the clock the worktime cases install, so the next test does not inherit a fixed time.
    AppTime::setClock(nullptr);
  }

  // Reads the whole collection, appends the record and writes the array back. The store is
  // replaced as a whole, so the new record ends up last.
  void append(const QString& collection, const QJsonObject& record) {
    QJsonArray records = backend().store().records(kTenant, collection);
    records.append(record);
    backend().store().put(kTenant, collection, records);
  }
  // The person joins the demo parish's church choir.
  void joinChoir(int64_t bwId) {
    // Adds bwId to every membership entry whose groupHeaderId is 100. A person that belongs to no
    // group would otherwise not appear in the group's list.
    QJsonArray groups = backend().store().records(kTenant, QStringLiteral("memberGroupMembers"));
    for (auto&& entry : groups) {
      QJsonObject group = entry.toObject();
      if (group.value(QStringLiteral("groupHeaderId")).toInt() != 100) continue;
      QJsonArray ids = group.value(QStringLiteral("bwIds")).toArray();
      ids.append(static_cast<qint64>(bwId));
      group.insert(QStringLiteral("bwIds"), ids);
      // toObject() returned a copy, so the changed group must be written back through the array
      // reference before the array is stored again.
      entry = group;
    }
    backend().store().put(kTenant, QStringLiteral("memberGroupMembers"), groups);
  }

  // Returns the first visible widget of type W under root_ with the given object name; an empty
  // name matches any name.
  template <typename W>
  W* shown(const QString& name = {}) const {
    for (W* widget : root_->findChildren<W*>(name))
      if (widget->isVisible()) return widget;
    return nullptr;
  }
  // Documents and worktime have their own drawers, and every other tab is served by the members
  // drawer. The result is null while the drawer is not shown, so callers that poll get null until
  // it is.
  SuperTreeView* tree(AppTabId tab) const {
    if (tab == AppTabId::documents) {
      auto* drawer = shown<DocumentDrawer>(QStringLiteral("document_drawer_view"));
      return drawer ? drawer->treeView() : nullptr;
    }
    if (tab == AppTabId::worktime) {
      auto* drawer = shown<WorkTimeDrawer>(QStringLiteral("worktime_drawer_view"));
      return drawer ? drawer->treeView() : nullptr;
    }
    auto* drawer = shown<MembersDrawer>(QStringLiteral("member_drawer_view"));
    return drawer ? drawer->treeView() : nullptr;
  }
  // The titles the tab's list shows, empty while it shows none.
  QStringList shownTitles(AppTabId tab) const {
    // Documents read the document result view and any other tab reads the members view. Items are
    // taken only while the inner result view is visible, so an empty list means either not shown
    // yet or no items.
    QStringList titles;
    if (tab == AppTabId::documents) {
      auto* view = shown<DocumentResultView>(QStringLiteral("document_result_view"));
      if (view && view->resultView()->isVisible())
        for (const ResultDocumentModel& item : view->resultView()->shownItems()) titles << item.title;
    } else {
      auto* view = shown<MembersResultView>(QStringLiteral("members_result_view"));
      if (view && view->resultView()->isVisible())
        for (const auto& item : view->resultView()->shownItems()) titles << item.title;
    }
    return titles;
  }

  // Depth-first search below parent for the first node with the given title, in pre-order. The
  // result is an invalid index when the tree is not shown or no node matches.
  QModelIndex row(AppTabId tab, const QString& title, const QModelIndex& parent = {}) const {
    SuperTreeModel* model = tree(tab) ? tree(tab)->treeModel() : nullptr;
    if (!model) return {};
    for (int r = 0; r < model->rowCount(parent); ++r) {
      const QModelIndex index = model->index(r, 0, parent);
      if (const SuperTreeNode* node = model->nodeAt(index); node && node->title == title) return index;
      if (const QModelIndex below = row(tab, title, index); below.isValid()) return below;
    }
    return {};
  }
  // Opens the nodes above the row and clicks it, as the user selects a node.
  void clickRow(AppTabId tab, const QString& title) {
    // The tree fills asynchronously, so the test waits until the row exists before it reads its
    // ancestors.
    ASSERT_TRUE(pumpUntil([&] { return row(tab, title).isValid(); }, 15000)) << title.toStdString();
    // Node keys of the ancestors, nearest first. Keys are kept instead of model indexes, so each
    // node is looked up afresh after the toggles before it.
    std::vector<SuperNodeKey> above;
    for (QModelIndex up = row(tab, title).parent(); up.isValid(); up = up.parent())
      above.push_back(tree(tab)->treeModel()->nodeAt(up)->key());
    // Walking the keys in reverse expands from the outermost ancestor down to the row's parent.
    for (auto it = above.rbegin(); it != above.rend(); ++it) {
      const SuperTreeNode* node = tree(tab)->treeController()->nodePtr(*it);
      // Only closed nodes are toggled, because toggling an open one would collapse it.
      if (node && !node->isExpanded) tree(tab)->treeController()->toggleExpanded(*it);
    }
    // The click needs the row laid out in the viewport, which a non-empty visual rect shows.
    ASSERT_TRUE(pumpUntil([&] { return !tree(tab)->visualRect(row(tab, title)).isEmpty(); }));
    // Clicks the centre of the row on the viewport, as the user selects a node, so the selection
    // takes the same path as a real click.
    QTest::mouseClick(tree(tab)->viewport(), Qt::LeftButton, {},
                      tree(tab)->visualRect(row(tab, title)).center());
  }
};

// Runs the skip test once for each UnrepresentableCase below.
class UnrepresentableRecordsRoad : public ListsRoad,
                                   public ::testing::WithParamInterface<UnrepresentableCase> {};

TEST_P(UnrepresentableRecordsRoad, TheListShowsItsOtherRecordsAndLogsTheOneLeftOut) {
  const UnrepresentableCase& c = GetParam();
  // Planted before the app opens, so the first load of the list already carries the record.
  append(c.collection, c.record);
  // The planted member's bwId is 9100, so the person is added to the group that the members case
  // clicks.
  if (c.tab == AppTabId::members) joinChoir(9100);
  ASSERT_TRUE(openAppOnTab(c.tab));
  // The planted records live under kTenant, so the app must be showing that tenant.
  ASSERT_EQ(shell()->activeTenantId(), std::optional<int64_t>(kTenant));
  QStringList skipped;
  // Collects the source of each entry whose message contains "übersprungen". It is attached only
  // after the app has opened, so only entries logged from here on are counted.
  AppLogger::attachDebugSink(this, [&](const DebugLogEntry& entry) {
    if (entry.message.contains(QStringLiteral("übersprungen"))) skipped << entry.source;
  });
  clickRow(c.tab, c.node);
  // Waits for exactly shownCount titles: 1 in "Protokolle" and 8 in the choir, i.e. the list
  // without the planted record.
  ASSERT_TRUE(pumpUntil([&] { return shownTitles(c.tab).size() == c.shownCount; }, 15000))
      << shownTitles(c.tab).join('|').toStdString();
  // The planted record's name contains "Ausserhalb", so no shown title may contain it.
  for (const QString& title : shownTitles(c.tab)) EXPECT_FALSE(title.contains(QStringLiteral("Ausserhalb")));
  // Logged once for each answer that carried it.
  EXPECT_FALSE(skipped.isEmpty());
  // The count is cast to std::size_t so it compares with the recorder's count without a
  // signed/unsigned mismatch.
  EXPECT_LE(static_cast<std::size_t>(skipped.size()),
            backend().recorder().callsWithAction(c.listQuery).size())
      << skipped.join('|').toStdString();
}

// The document goes into folder 2 with createdDate at kEarliest and changedDate at kLargest; the
// member gets birthDateTs at kLargest. The case name becomes the test's name suffix.
INSTANTIATE_TEST_SUITE_P(
    Lists, UnrepresentableRecordsRoad,
    ::testing::Values(UnrepresentableCase{"DocumentsOfAFolder", AppTabId::documents,
                                          QStringLiteral("documents"),
                                          QJsonObject{{"id", 9100},
                                                      {"name", "Ausserhalb der Zeit"},
                                                      {"ending", "pdf"},
                                                      {"folderId", 2},
                                                      {"documentTenantId", 101},
                                                      {"type", "application/pdf"},
                                                      {"createdDate", kEarliest},
                                                      {"createdUserId", 1},
                                                      {"createdUserName", "Anna Muster"},
                                                      {"pdf", true},
                                                      {"changedDate", kLargest},
                                                      {"changedUserId", 1}},
                                          QStringLiteral("Protokolle"), 1,
                                          communicator::DOC_QUERY_STREAM_DOCUMENTS_BY_FOLDER},
                      UnrepresentableCase{"MembersOfAGroup", AppTabId::members,
                                          QStringLiteral("memberPersons"),
                                          QJsonObject{{"bwId", 9100},
                                                      {"firstName", "Ausserhalb"},
                                                      {"lastName", "der Zeit"},
                                                      {"keyIdHh", 5001},
                                                      {"gender", 1},
                                                      {"birthDateTs", kLargest}},
                                          QStringLiteral("Kirchenchor St. Martin"), 8,
                                          communicator::MEM_QUERY_STREAM_MEMBER_DATA_BY_GROUP_HEADER}),
    [](const ::testing::TestParamInfo<UnrepresentableCase>& info) { return std::string(info.param.name); });

// How a field travels in the bundled backend's records (the protocol's JSON form).
enum class Wire { real, int32, int64, instant, span, text };

// Values a server may send that no person would enter: no number, the infinities, the ends of the
// numbers the field carries, the first and last instants and the longest spans the wire carries,
// and no text at all.
QJsonArray extremesOf(Wire wire) {
  // Each Wire yields a fixed set of values: real 5, int32 2, int64 4, instant 2, span 2, text 1. A
  // spoiled field gets one copy per value.
  constexpr double kHuge = std::numeric_limits<double>::max();
  constexpr qint32 kInt32Max = std::numeric_limits<qint32>::max();
  constexpr qint32 kInt32Min = std::numeric_limits<qint32>::min();
  switch (wire) {
    case Wire::real:
      // NaN and the infinities are sent as strings because JSON has no literal for them; the
      // largest doubles are sent as numbers.
      return {QStringLiteral("NaN"), QStringLiteral("Infinity"), QStringLiteral("-Infinity"), kHuge, -kHuge};
    case Wire::int32:
      return {kInt32Max, kInt32Min};
    case Wire::int64:
      // The 64-bit limits are sent as decimal strings, followed by the 32-bit limits as plain
      // numbers.
      return {QString::number(std::numeric_limits<qint64>::max()),
              QString::number(std::numeric_limits<qint64>::min()), kInt32Max, kInt32Min};
    case Wire::instant:
      // The earliest and latest instants are written as RFC 3339 text.
      return {QStringLiteral("0001-01-01T00:00:00Z"), QStringLiteral("9999-12-31T23:59:59.999999999Z")};
    case Wire::span:
      return {QStringLiteral("315576000000s"), QStringLiteral("-315576000000s")};
    case Wire::text:
      // A single value with an empty text.
      return {QString()};
  }
  // Reached only for a value outside the enum; it keeps every path of a function that is not void
  // returning a value.
  return {};
}

struct Spoiled {
  // Name of the JSON key that gets the extreme values.
  const char* field;
  // Chooses which values extremesOf supplies for the field.
  Wire wire;
};

// One list of the server: the demo record whose copies carry the values (found by one of its
// fields), the field of a record's id, the field of its name (the copies are named apart from
// the demo record where a list is found by name), and the fields spoiled: one copy per field
// and value.
struct SpoiledList {
  // Collection in the fake backend's store that the copies are added to.
  QString collection;
  // Key whose value must equal matchValue for a record to be taken as the demo record.
  QString matchField;
  QJsonValue matchValue;
  // Receives a fresh id for each copy. When it is empty, the copies keep the demo record's own id.
  QString idField;
  // Receives "Unbrauchbar <id>" for each copy. When it is empty, the copies keep the demo record's
  // name.
  QString nameField;
  // One copy is planted per entry here and per value of its wire, so the number of copies is the
  // sum of those value counts.
  std::vector<Spoiled> fields;
};

// Where the user meets the lists.
enum class ListView { worktime, calendar, choir, protocols, keys };

// One test case: which view shows the lists, and the lists whose demo records are copied with
// spoiled values.
struct UnusableValuesCase {
  const char* name;
  ListView view;
  std::vector<SpoiledList> lists;
};

class UnusableValuesRoad : public ListsRoad, public ::testing::WithParamInterface<UnusableValuesCase> {
 protected:
  // Adds the list's spoiled copies of its demo record; the ids they got.
  std::vector<int64_t> plant(const SpoiledList& list) {
    // Stays empty until a record matches; the test then expects a demo record to have been found.
    QJsonObject demo;
    // The first of the signed-in user's records (a list of work time holds other users' too).
    for (const QJsonValue& record : backend().store().records(kTenant, list.collection)) {
      const QJsonObject object = record.toObject();
      const QJsonValue user = object.value(QStringLiteral("userId"));
      // A record counts as another user's when it has a userId other than 4711. For appointments
      // and rooms the userId is ignored, so their records are never skipped on that ground.
      const bool anotherUsers = object.contains(QStringLiteral("userId")) && user.toInteger() != 4711 &&
                                list.collection != QStringLiteral("appointments") &&
                                list.collection != QStringLiteral("rooms");
      // demo.isEmpty() keeps the first record that matches, even when later records match too.
      if (demo.isEmpty() && !anotherUsers && object.value(list.matchField) == list.matchValue) demo = object;
    }
    // A failed EXPECT does not stop the test, so without a demo record the copies are built from
    // an empty object and the run goes on.
    EXPECT_FALSE(demo.isEmpty()) << list.collection.toStdString();
    std::vector<int64_t> ids;
    for (const Spoiled& spoiled : list.fields) {
      for (const QJsonValue& value : extremesOf(spoiled.wire)) {
        QJsonObject copy = demo;
        // A running counter over every list of the test gives unique ids. For the hours list alone
        // that is 6 int32 fields × 2 + date 2 + workHours 5 + 3 spans × 2 + 3 texts = 28 copies,
        // ids 9100..9127.
        const int64_t id = 9100 + static_cast<int64_t>(planted_++);
        if (!list.idField.isEmpty()) copy.insert(list.idField, static_cast<qint64>(id));
        // The copy is named apart from the demo record, so a list found by name still finds the
        // demo record's entry.
        if (!list.nameField.isEmpty()) copy.insert(list.nameField, QStringLiteral("Unbrauchbar %1").arg(id));
        // The spoiled field is inserted last, so when it is the id or name field, the extreme
        // value replaces the id or name set just before it. The id returned for that copy is still
        // the counter value.
        copy.insert(QString::fromLatin1(spoiled.field), value);
        // append rewrites the whole collection for each copy, so the copies are stored in the
        // order they were made.
        append(list.collection, copy);
        ids.push_back(id);
      }
    }
    return ids;
  }

  // The days of the demo parish's hours and appointments.
  void showWorktime() {
    // Opens the worktime tab of kTenant with a de_CH locale.
    ASSERT_TRUE(enterTab(kTenant, AppTabId::worktime, QLocale(QStringLiteral("de_CH"))));
    // The tab's data arrives through the bootstrap provider; nothing below can show before it has
    // a value.
    ASSERT_TRUE(
        pumpUntil([&] { return container().read(worktimeBootstrapProvider(kTenant)).hasValue(); }, 15000));
    ASSERT_TRUE(pumpUntil([&] { return shown<WorktimeEntriesTab>() != nullptr; }, 15000));
    // Tuesday's holiday entry shows among the entries of its day.
    container()
        .notifier(selectedWorktimeEntryDateProvider(kTenant))
        .set(AppTime::parse(QStringLiteral("2025-03-25T00:00:00")));
    // Entry 502 is the demo record of the hours case. Seeing it in the list shows the day's other
    // entries still load despite the spoiled copies.
    ASSERT_TRUE(pumpUntil(
        [&] {
          auto* tab = shown<WorktimeEntriesTab>();
          if (!tab || !tab->entries()->isVisible()) return false;
          for (int r = 0; r < tab->entriesModel()->rowCount(); ++r)
            if (const HourModel* hour = tab->entriesModel()->hourAt(r); hour && hour->id == 502) return true;
          return false;
        },
        15000));
    // Week mode is chosen next, so the week strip and day cards are built from the same spoiled
    // data.
    container().notifier(worktimeEntryViewModeProvider(kTenant)).set(WorktimeEntryViewModeType::week);
    ASSERT_TRUE(pumpUntil([&] {
      auto* tab = shown<WorktimeEntriesTab>();
      return tab && tab->weekStrip()->isVisible() && !tab->dayCards().isEmpty();
    }));
    // Each node is clicked in turn, and the test waits until its content holds a doughnut chart,
    // so each chart is built from the spoiled data.
    for (const char* node : {"Arbeit", "Ferien", "Absenzen"}) {
      clickRow(AppTabId::worktime, QString::fromUtf8(node));
      ASSERT_TRUE(pumpUntil([&] {
        auto* content = shown<QWidget>(QStringLiteral("worktimeTabContent"));
        return content && !content->findChildren<WorktimeDoughnut*>().isEmpty();
      })) << node;
    }
  }
  void showCalendar() {
    // Id of the demo appointment the events case copies; its tile on the chosen day must still be
    // drawn.
    constexpr int64_t kAssembly = 1001;
    const QDate day(2026, 1, 15);
    ASSERT_TRUE(enterTab(kTenant, AppTabId::events, QLocale(QStringLiteral("de_CH"))));
    ASSERT_TRUE(pumpUntil([&] { return shown<EventCalendarWidget>() != nullptr; }, 15000));
    ASSERT_TRUE(pumpUntil(
        [&] {
          // Waits until the events state holds appointments, so pickDate works on loaded data.
          const auto state = container().read(eventsMainProvider(kTenant));
          return state.valueOrNull() && !state.valueOrNull()->appointments.empty();
        },
        15000));
    // Picks the day in the calendar controller directly instead of clicking through the calendar.
    container().read(calendarControllerProvider(kTenant))->pickDate(day);
    ASSERT_TRUE(pumpUntil(
        [&] { return !shown<EventCalendarWidget>()->timeGridView()->tileRect(kAssembly, day).isEmpty(); }, 15000))
        << "the assembly is not shown";
  }
  void showChoir() {
    ASSERT_TRUE(enterTab(kTenant, AppTabId::members, QLocale(QStringLiteral("de_CH"))));
    clickRow(AppTabId::members, QStringLiteral("Kirchenchor St. Martin"));
    // The bwIds the choir list shows, empty while the result view is hidden.
    const auto shownIds = [&] {
      std::set<int64_t> ids;
      if (auto* view = shown<MembersResultView>(QStringLiteral("members_result_view")); view && view->resultView()->isVisible())
        for (const auto& item : view->resultView()->shownItems()) ids.insert(item.bwId());
      return ids;
    };
    // The choir's demo members. std::includes needs sorted ranges, which std::set gives, and it
    // only requires these ids to be present, so planted copies that do show are allowed.
    const std::set<int64_t> choir{1001, 1002, 1009, 1010, 1017, 1020, 1033, 1037};
    ASSERT_TRUE(pumpUntil(
        [&] {
          const std::set<int64_t> ids = shownIds();
          return std::includes(ids.begin(), ids.end(), choir.begin(), choir.end());
        },
        15000))
        << shownTitles(AppTabId::members).join('|').toStdString();
  }
  void showProtocols() {
    ASSERT_TRUE(enterTab(kTenant, AppTabId::documents, QLocale(QStringLiteral("de_CH"))));
    clickRow(AppTabId::documents, QStringLiteral("Protokolle"));
    // "Protokoll Januar" is one of the folder's demo documents, and it must still be listed beside
    // the spoiled copies.
    ASSERT_TRUE(pumpUntil([&] { return shownTitles(AppTabId::documents).contains(QStringLiteral("Protokoll Januar")); },
                          15000))
        << shownTitles(AppTabId::documents).join('|').toStdString();
  }
  void showKeys() {
    ASSERT_TRUE(enterTab(kTenant, AppTabId::keyManagement, QLocale(QStringLiteral("de_CH"))));
    // The key numbers of the drawer's tiles, in row order.
    const auto numbers = [&] {
      QStringList out;
      if (auto* drawer = shown<KeyManagementDrawer>())
        for (int r = 0; r < drawer->tileModel()->rowCount(); ++r) out << drawer->tileModel()->rowAt(r)->key.schluesselNummer;
      return out;
    };
    // Waits until three demo keys are listed; up to 30 s are allowed here.
    ASSERT_TRUE(pumpUntil(
        [&] {
          const QStringList shownNumbers = numbers();
          return shownNumbers.contains(QStringLiteral("HS-01")) && shownNumbers.contains(QStringLiteral("SZ-12")) &&
                 shownNumbers.contains(QStringLiteral("KR-21"));
        },
        30000))
        << numbers().join('|').toStdString();
    // Every distribution, returned ones too.
    container().notifier(keyManagementDrawerProvider(kTenant)).setActiveDataViewMode(ActiveDataViewMode::allData);
    // The key set's distributions show under its summary.
    auto* drawer = shown<KeyManagementDrawer>();
    // Left at -1 only if SZ-12 is gone after the wait above; when several rows match, the last one
    // wins.
    int row = -1;
    for (int r = 0; r < drawer->tileModel()->rowCount(); ++r)
      if (drawer->tileModel()->rowAt(r)->key.schluesselNummer == QStringLiteral("SZ-12")) row = r;
    const QModelIndex tile = drawer->tileModel()->index(row);
    // The tile is clicked only once it is laid out in the list.
    ASSERT_TRUE(pumpUntil([&] { return !drawer->tileList()->visualRect(tile).isEmpty(); }));
    QTest::mouseClick(drawer->tileList()->viewport(), Qt::LeftButton, {}, drawer->tileList()->visualRect(tile).center());
    // Reads column 2 of the distribution history grid, and nothing while the summary is hidden.
    const auto names = [&] {
      QStringList out;
      auto* page = shown<KeyManagementPage>();
      KeyDetailSummary* summary = page ? page->keySummary() : nullptr;
      if (!summary || !summary->isVisible()) return out;
      const QAbstractItemModel* grid = summary->history()->grid()->model();
      for (int r = 0; r < grid->rowCount(); ++r) out << grid->index(r, 2).data().toString();
      return out;
    };
    ASSERT_TRUE(pumpUntil(
        [&] {
          const QStringList shownNames = names();
          // Two demo distributions must appear in the history, including returned ones, since all
          // data is shown.
          return shownNames.contains(QStringLiteral("Verena Meier")) && shownNames.contains(QStringLiteral("Thomas Schmid"));
        },
        15000))
        << names().join('|').toStdString();
  }

  // Counter behind the planted ids; it starts at 0 for each test.
  std::size_t planted_ = 0;
  // Installed as the app's clock only in worktime cases; TearDown unsets it.
  platform::FakeClock clock_;
};

// Records whose numbers, instants or texts no person would enter, one value in one field each, in
// every list the client shows: the client goes on, the dashboard shows its cards, and the list
// shows its other records.
TEST_P(UnusableValuesRoad, TheClientGoesOnAndTheListShowsItsOtherRecords) {
  const UnusableValuesCase& c = GetParam();
  // Every list is planted before the app opens, so the first load already carries the spoiled
  // copies.
  for (const SpoiledList& list : c.lists) {
    const std::vector<int64_t> ids = plant(list);
    // Planted persons are added to the choir, so showChoir's list receives them.
    if (list.collection == QStringLiteral("memberPersons"))
      for (const int64_t id : ids) joinChoir(id);
  }
  if (c.view == ListView::worktime) {
    // The week of the demo parish's hours.
    clock_.setNow(AppTime::parse(QStringLiteral("2025-03-26T10:00:00")).toUtc());
    AppTime::setClock(&clock_);
  }
  openApp();
  // The upcoming-events card must appear on the dashboard, which shows the client keeps running
  // with the spoiled records loaded.
  ASSERT_TRUE(pumpUntil(
      [&] {
        auto* page = shown<DashboardPage>();
        SuperDashboardCard* card = page ? page->dashboard()->card(QStringLiteral("events_upcoming")) : nullptr;
        return card && card->findChild<EventsUpcoming*>() != nullptr;
      },
      20000))
      << "the dashboard shows no card";
  // Each view then opens its tab and waits for the demo records that sit beside the spoiled
  // copies.
  switch (c.view) {
    case ListView::worktime:
      showWorktime();
      break;
    case ListView::calendar:
      showCalendar();
      break;
    case ListView::choir:
      showChoir();
      break;
    case ListView::protocols:
      showProtocols();
      break;
    case ListView::keys:
      showKeys();
      break;
  }
}

// Match value of the demo required-hours record. Records are compared as JSON values, so this text
// must equal the stored date exactly.
const QJsonValue kTuesday(QStringLiteral("2025-03-24T23:00:00Z"));

// Seven cases. requiredHours and memberMovements have no idField, so their copies keep the demo
// record's id; lists without a nameField keep the demo record's name.
INSTANTIATE_TEST_SUITE_P(
    Lists, UnusableValuesRoad,
    ::testing::Values(
        UnusableValuesCase{"WorktimeHours",
                           ListView::worktime,
                           {{QStringLiteral("hours"),
                             QStringLiteral("id"),
                             502,
                             QStringLiteral("id"),
                             {},
                             {{"id", Wire::int32},
                              {"date", Wire::instant},
                              {"projectStructureId", Wire::int32},
                              {"projectSegmentId", Wire::int32},
                              {"projectArticleId", Wire::int32},
                              {"workHours", Wire::real},
                              {"km", Wire::int32},
                              {"absenceApproval", Wire::int32},
                              {"startTime", Wire::span},
                              {"endTime", Wire::span},
                              {"break", Wire::span},
                              {"comment", Wire::text},
                              {"status", Wire::text},
                              {"projectArticleName", Wire::text}}}}},
        UnusableValuesCase{"WorktimeRequiredHoursAndBalances",
                           ListView::worktime,
                           {{QStringLiteral("requiredHours"),
                             QStringLiteral("date"),
                             kTuesday,
                             {},
                             {},
                             {{"workTimeInPercent", Wire::real}, {"date", Wire::instant}, {"requiredHours", Wire::real}}},
                            {QStringLiteral("yearBalances"),
                             QStringLiteral("perYearId"),
                             1,
                             QStringLiteral("perYearId"),
                             {},
                             {{"requiredHolidayHours", Wire::real},
                              {"balanceHolidayHours", Wire::real},
                              {"flexTime", Wire::real},
                              {"balanceOvertimeHours", Wire::real},
                              {"perYearDate", Wire::instant}}}}},
        UnusableValuesCase{"WorktimeBookingChoices",
                           ListView::worktime,
                           {{QStringLiteral("projects"), QStringLiteral("id"), 1, QStringLiteral("id"),
                             QStringLiteral("name"), {{"id", Wire::int32}, {"name", Wire::text}}},
                            {QStringLiteral("projectStructures"), QStringLiteral("id"), 11, QStringLiteral("id"),
                             QStringLiteral("name"), {{"id", Wire::int32}, {"projectId", Wire::int32}}},
                            {QStringLiteral("projectSegments"), QStringLiteral("id"), 111, QStringLiteral("id"),
                             QStringLiteral("name"), {{"id", Wire::int32}, {"projectStructureId", Wire::int32}}},
                            {QStringLiteral("projectArticles"), QStringLiteral("id"), 1001, QStringLiteral("id"),
                             QStringLiteral("name"),
                             {{"id", Wire::int32},
                              {"projectStructureId", Wire::int32},
                              {"projectSegmentId", Wire::int32},
                              {"txtSysProductiv", Wire::text},
                              {"txtSysWorktype", Wire::text}}}}},
        UnusableValuesCase{"EventsAppointmentsAndRooms",
                           ListView::calendar,
                           {{QStringLiteral("appointments"),
                             QStringLiteral("id"),
                             1001,
                             QStringLiteral("id"),
                             QStringLiteral("name"),
                             {{"id", Wire::int32},
                              {"roomId", Wire::int32},
                              {"txtIdAppointmentTyp", Wire::int32},
                              {"startTime", Wire::int64},
                              {"endTime", Wire::int64},
                              {"userId", Wire::int32},
                              {"recurrenceId", Wire::int32},
                              {"preparationTime", Wire::real},
                              {"followUpTime", Wire::real},
                              {"keyId", Wire::int32},
                              {"name", Wire::text},
                              {"colorHex", Wire::text},
                              {"recrrencePattern", Wire::text},
                              {"exception", Wire::text}}},
                            {QStringLiteral("rooms"),
                             QStringLiteral("id"),
                             11,
                             QStringLiteral("id"),
                             QStringLiteral("name"),
                             {{"id", Wire::int32},
                              {"txtIdRoomtype", Wire::int32},
                              {"adrId", Wire::int32},
                              {"leaseRentalChargesIntern", Wire::real},
                              {"leaseRentalChargesExtern", Wire::real},
                              {"requestColor", Wire::text},
                              {"reservationColor", Wire::text}}},
                            {QStringLiteral("addresses"),
                             QStringLiteral("id"),
                             1,
                             QStringLiteral("id"),
                             QStringLiteral("name"),
                             {{"id", Wire::int32}, {"readWriteAdmin", Wire::int32}, {"name", Wire::text}}}}},
        UnusableValuesCase{"MembersPersonsAndMovements",
                           ListView::choir,
                           {{QStringLiteral("memberPersons"),
                             QStringLiteral("bwId"),
                             1001,
                             QStringLiteral("bwId"),
                             {},
                             {{"birthDateTs", Wire::int64},
                              {"keyIdHh", Wire::int64},
                              {"gender", Wire::int32},
                              {"firstName", Wire::text},
                              {"lastName", Wire::text}}},
                            {QStringLiteral("memberMovements"),
                             QStringLiteral("bwKeyId"),
                             1007,
                             {},
                             {},
                             {{"date", Wire::int64}, {"bwKeyId", Wire::int64}, {"displayName", Wire::text}}}}},
        UnusableValuesCase{"DocumentsAndFolders",
                           ListView::protocols,
                           {{QStringLiteral("documents"),
                             QStringLiteral("id"),
                             100,
                             QStringLiteral("id"),
                             QStringLiteral("name"),
                             {{"id", Wire::int32},
                              {"createdDate", Wire::int64},
                              {"changedDate", Wire::int64},
                              {"deletedDate", Wire::int64},
                              {"createdUserId", Wire::int32},
                              {"changedUserId", Wire::int32},
                              {"userIdLock", Wire::int32},
                              {"name", Wire::text},
                              {"ending", Wire::text},
                              {"type", Wire::text}}},
                            {QStringLiteral("documentFolders"),
                             QStringLiteral("id"),
                             3,
                             QStringLiteral("id"),
                             QStringLiteral("name"),
                             {{"createdDateonly", Wire::int64},
                              {"deletedDateonly", Wire::int64},
                              {"right", Wire::int32},
                              {"createdUserId", Wire::int32}}}}},
        UnusableValuesCase{"KeysAndDistributions",
                           ListView::keys,
                           {{QStringLiteral("keys"),
                             QStringLiteral("schluesselId"),
                             2,
                             QStringLiteral("schluesselId"),
                             QStringLiteral("schluesselNummer"),
                             {{"schluesselHaken", Wire::int32},
                              {"txtIdTyp", Wire::int32},
                              {"schluesselActiv", Wire::int32},
                              {"schluesselAnzahl", Wire::int32},
                              {"schluesselDelete", Wire::int32},
                              {"schluesselBeschreibung", Wire::text}}},
                            {QStringLiteral("roomKeys"),
                             QStringLiteral("raumschluesselId"),
                             1,
                             QStringLiteral("raumschluesselId"),
                             {},
                             {{"raumId", Wire::int32}, {"schluesselId", Wire::int32}}},
                            {QStringLiteral("keyDistributions"),
                             QStringLiteral("schluesselausgabeId"),
                             3,
                             QStringLiteral("schluesselausgabeId"),
                             {},
                             {{"schluesselausgabeLaufnummer", Wire::int32},
                              {"txtIdBenutzungsart", Wire::int32},
                              {"schluesselausgabeDepot", Wire::real},
                              {"schluesselausgabeAusgabe", Wire::int64},
                              {"schluesselausgabeZurueck", Wire::int64},
                              {"schluesselausgabeDelete", Wire::int32},
                              {"schluesselausgabeVorname", Wire::text},
                              {"schluesselausgabeNachname", Wire::text}}}}}),
    [](const ::testing::TestParamInfo<UnusableValuesCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::test
