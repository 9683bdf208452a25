#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
// The key-management state against the fake backend's demo parish: the drawer of a tenant with its
// selection rules, the room assignments, the receipt template and the code tables.
#include <gtest/gtest.h>

#include "core/session_scope_fixture.h"
#include "core/utils/app_time.h"
#include "modules/key_management/state/key_management_drawer_notifier.h"
#include "modules/key_management/state/key_management_providers.h"
#include "platform/time/clock.h"
#include "testing/fake_backend/fake_backend.h"
#include "testing/fake_backend/fault_injector.h"

namespace velmora::test {
namespace {

constexpr int64_t kStateTenant = 101;

// Runs the task to its end; whether it ended without an exception.
bool completes(QCoro::Task<void> task) {
  auto wrapped = [](QCoro::Task<void> t) -> QCoro::Task<bool> {
    try {
      co_await std::move(t);
    } catch (...) {
      co_return false;
    }
    co_return true;
  };
  return QCoro::waitFor(wrapped(std::move(task)));
}

class KeyManagementStateTest : public SessionScopeFixture {
 protected:
  // The base SetUp runs first, so the scope and the backend exist before AppTime is set and signIn
  // runs.
  void SetUp() override {
    SessionScopeFixture::SetUp();
    AppTime::initialize();
    signIn();
  }
  // The clock is cleared before the base teardown, because a test's FakeClock lives on that test's
  // stack.
  void TearDown() override {
    AppTime::setClock(nullptr);
    SessionScopeFixture::TearDown();
  }
  KeyManagementDrawerNotifier& drawer() {
    return scope().notifier(keyManagementDrawerProvider(kStateTenant));
  }
  // Copies the current value into last_ and returns a reference to that copy. The next call
  // overwrites last_, so a caller that needs two states must copy one of them.
  const KeyManagementDrawerState& drawerState() {
    const auto value = scope().read(keyManagementDrawerProvider(kStateTenant));
    EXPECT_TRUE(value.valueOrNull());
    last_ = *value.valueOrNull();
    return last_;
  }
  // The first read starts the load. pumpUntil then runs events, bounded by 10000, until the
  // provider holds a value.
  void loadDrawer() {
    (void)scope().read(keyManagementDrawerProvider(kStateTenant));
    ASSERT_TRUE(
        pumpUntil([&] { return scope().read(keyManagementDrawerProvider(kStateTenant)).hasValue(); }, 10000));
  }
  // Looks the id up in a fresh state and returns a copy held in keyCopy_. An unknown id records a
  // failure and returns whatever keyCopy_ last held.
  const KeyModel& key(int64_t id) {
    for (const KeyModel& k : drawerState().keys)
      if (k.schluesselId == id) return keyCopy_ = k;
    ADD_FAILURE() << "no key set " << id;
    return keyCopy_;
  }
  // Tests compare this count before and after a change to tell whether a command went out.
  size_t callsOf(int action) { return backend().recorder().callsWithAction(action).size(); }

  KeyManagementDrawerState last_;
  KeyModel keyCopy_;
};

TEST_F(KeyManagementStateTest, TheDrawerLoadsBothListsWithoutSelection) {
  loadDrawer();
  const auto& s = drawerState();
  EXPECT_EQ(s.keys.size(), 4u);
  EXPECT_EQ(s.distributions.size(), 4u);
  EXPECT_FALSE(s.selectedKey || s.selectedDistribution || s.isDraftNewDistribution);
  EXPECT_EQ(s.activeDataViewMode, ActiveDataViewMode::activeOnly);
  // With no key set selected, no distribution can be created; selecting key set 2 enables it.
  EXPECT_FALSE(scope().read(canCreateDistributionProvider(kStateTenant)));
  drawer().selectKey(key(2));
  EXPECT_TRUE(scope().read(canCreateDistributionProvider(kStateTenant)));
}

// Deactivating a key set with open distributions is refused without a call; other toggles go out.
TEST_F(KeyManagementStateTest, AKeySetWithOpenDistributionsStaysActive) {
  loadDrawer();
  const struct {
    int64_t id;
    bool sent;
    int activAfter;
  } cases[] = {
      {1, false, 1},  // one open distribution
      {4, true, 1},   // inactive: activated
      {4, true, 0},   // and deactivated again (nothing open)
  };
  // Each row looks the key up afresh, so a row acts on the state the previous row left: key set 4
  // is first activated, then deactivated.
  for (const auto& c : cases) {
    const size_t before = callsOf(communicator::KEY_COMMAND_SCHLUESSEL);
    // The refusal for key set 1 still completes without an exception. Only the unchanged call
    // count and flag show that it was refused.
    ASSERT_TRUE(completes(drawer().toggleKeyActive(key(c.id))));
    EXPECT_EQ(callsOf(communicator::KEY_COMMAND_SCHLUESSEL) > before, c.sent) << c.id;
    EXPECT_EQ(key(c.id).schluesselActiv, c.activAfter) << c.id;
  }
}

TEST_F(KeyManagementStateTest, RemovingTheSelectedKeySetClearsTheSelection) {
  loadDrawer();
  KeyModel spare;
  spare.schluesselNummer = QStringLiteral("X-1");
  // Both adds use the same model. Each gets its own backend record, so the count goes from four to
  // six and the two can be removed separately.
  auto addTask = drawer().addKey(spare);
  const KeyModel first = QCoro::waitFor(std::move(addTask));
  auto addTask2 = drawer().addKey(spare);
  const KeyModel second = QCoro::waitFor(std::move(addTask2));
  EXPECT_EQ(drawerState().keys.size(), 6u);

  drawer().selectKey(first);
  drawer().selectDistribution(drawerState().distributions.at(0));
  ASSERT_TRUE(completes(drawer().removeKey(second)));
  EXPECT_EQ(drawerState().selectedKey, first);  // another key set: both selections stay
  EXPECT_TRUE(drawerState().selectedDistribution.has_value());
  // Removing the selected key set clears both the key selection and the distribution selection.
  ASSERT_TRUE(completes(drawer().removeKey(first)));
  EXPECT_FALSE(drawerState().selectedKey || drawerState().selectedDistribution);
  EXPECT_EQ(drawerState().keys.size(), 4u);
}

// A draft is issued (sent with id 0), becomes the selection and is returned at the clock's
// instant; the list then shows all data so the returned distribution stays visible.
TEST_F(KeyManagementStateTest, ADraftIsIssuedAndReturnedAtTheClocksInstant) {
  // A fixed clock makes the draft's values predictable. TearDown removes it before the clock goes
  // out of scope.
  platform::FakeClock clock(QDateTime(QDate(2026, 12, 14), QTime(9, 30), Qt::UTC));
  AppTime::setClock(&clock);
  loadDrawer();
  drawer().selectKey(key(2));
  KeyDistribution draft = KeyManagementDrawerNotifier::newDraftFor(key(2));
  // newDraftFor uses the current instant in milliseconds both as a temporary id and as the issue
  // instant. The check below 1000 later tells the backend's id apart from this one.
  EXPECT_EQ(draft.schluesselausgabeId, clock.now().toMSecsSinceEpoch());
  EXPECT_EQ(draft.schluesselausgabeAusgabe, clock.now().toMSecsSinceEpoch());
  drawer().startNewDistributionDraft(draft);
  EXPECT_TRUE(drawerState().isDraftNewDistribution);
  draft.schluesselausgabeNachname = QStringLiteral("Weber");
  ASSERT_TRUE(completes(drawer().addDistribution(draft)));
  const KeyDistribution issued = *drawerState().selectedDistribution;
  EXPECT_FALSE(drawerState().isDraftNewDistribution);
  EXPECT_GT(issued.schluesselausgabeId, 0);
  EXPECT_LT(issued.schluesselausgabeId, 1000);  // the backend's id, not the draft's
  EXPECT_EQ(drawerState().distributions.size(), 5u);

  // A state taken before keeps its lists: every copy shares them, and a change makes new ones.
  const KeyManagementDrawerState beforeReturn = drawerState();
  // The clock moves one hour forward, in milliseconds, so the return instant differs from the
  // issue instant.
  clock.advance(3600 * 1000);
  ASSERT_TRUE(completes(drawer().returnDistribution(issued)));
  EXPECT_EQ(beforeReturn.distributions.back().schluesselausgabeZurueck, 0);
  EXPECT_EQ(beforeReturn.distributions.size(), 5u);
  const auto& s = drawerState();
  ASSERT_TRUE(s.selectedDistribution);
  EXPECT_EQ(s.selectedDistribution->schluesselausgabeZurueck, clock.now().toMSecsSinceEpoch());
  EXPECT_EQ(s.activeDataViewMode, ActiveDataViewMode::allData);
  EXPECT_EQ(s.distributions.back(), *s.selectedDistribution);

  // The mode switch clears the distribution, not the key set.
  drawer().setActiveDataViewMode(ActiveDataViewMode::activeOnly);
  EXPECT_FALSE(drawerState().selectedDistribution);
  EXPECT_EQ(drawerState().selectedKey->schluesselId, 2);
}

// A refused change reaches the caller and leaves the state as it was.
TEST_F(KeyManagementStateTest, ARefusedChangeLeavesTheState) {
  loadDrawer();
  const KeyManagementDrawerState before = drawerState();
  KeyDistribution withoutName = KeyManagementDrawerNotifier::newDraftFor(key(1));
  // A draft without a surname is refused, so the task throws. The state must then compare equal to
  // the copy taken before the call.
  EXPECT_FALSE(completes(drawer().addDistribution(withoutName)));
  EXPECT_EQ(drawerState(), before);
}

TEST_F(KeyManagementStateTest, RoomAssignmentsOfAnUnsavedKeySetAreEmptyWithoutACall) {
  // Key set id 0 is unsaved. Its provider yields an empty list without querying the backend, which
  // the call count of 0 confirms.
  const auto provider = keyRoomAssignmentsProvider(KeyRoomAssignmentsKey{0, kStateTenant});
  (void)scope().read(provider);
  ASSERT_TRUE(pumpUntil([&] { return scope().read(provider).hasValue(); }));
  EXPECT_TRUE(scope().read(provider).valueOrNull()->empty());
  EXPECT_EQ(callsOf(communicator::KEY_QUERY_STREAM_RAUMSCHLUESSEL_BY_SCHLUESSEL), 0u);

  const auto saved = keyRoomAssignmentsProvider(KeyRoomAssignmentsKey{2, kStateTenant});
  (void)scope().read(saved);
  ASSERT_TRUE(pumpUntil([&] { return scope().read(saved).hasValue(); }, 10000));
  EXPECT_EQ(scope().read(saved).valueOrNull()->size(), 1u);
  // The new assignment carries the placeholder id -5. The added entry must come back with the
  // backend's positive id instead.
  ASSERT_TRUE(
      completes(scope().notifier(saved).addAssignment(RoomKeyModel{-5, 11, 2, QString(), std::nullopt, 0})));
  ASSERT_EQ(scope().read(saved).valueOrNull()->size(), 2u);
  const RoomKeyModel added = scope().read(saved).valueOrNull()->back();
  EXPECT_GT(added.raumschluesselId, 0);
  ASSERT_TRUE(completes(scope().notifier(saved).removeAssignment(added)));
  EXPECT_EQ(scope().read(saved).valueOrNull()->size(), 1u);
}

TEST_F(KeyManagementStateTest, AFailedTemplateSaveIsTheStateUntilTheNextSave) {
  const auto provider = keyReceiptTemplateProvider(kStateTenant);
  (void)scope().read(provider);
  ASSERT_TRUE(pumpUntil([&] { return scope().read(provider).hasValue(); }, 10000));
  const KeyReceiptTemplateModel stored = *scope().read(provider).valueOrNull();
  // times = 1 limits the fault to one call, so the second save goes through.
  backend().faults().setActionFault(
      communicator::KEY_COMMAND_RECEIPT_TEMPLATE,
      fake::ActionFault{.errorCode = communicator::VALIDATION_FAILED, .times = 1});
  // The failed save does not throw. The provider holds the error as its state until the next
  // successful save replaces it with the stored value.
  ASSERT_TRUE(completes(scope().notifier(provider).upsert(stored)));  // not thrown
  EXPECT_TRUE(scope().read(provider).hasError());
  ASSERT_TRUE(completes(scope().notifier(provider).upsert(stored)));
  EXPECT_FALSE(scope().read(provider).hasError());
  EXPECT_EQ(*scope().read(provider).valueOrNull(), stored);
}

TEST(KeyTxtOptionsSort, BySortNumberThenByName) {
  // Builds a code-table row with only an id, a sort number and a name.
  const auto txt = [](int64_t id, std::optional<int64_t> sort, const char* name) {
    TxtModel t;
    t.id = id;
    t.txtSort = sort;
    t.txtName = QString::fromUtf8(name);
    return t;
  };
  // Rows with a sort number come first, in ascending order, and rows without one follow. Names
  // break ties regardless of case: "dauerhaft" comes before "Zeitweise", and "Depot" stays before
  // "depot".
  const struct {
    std::vector<TxtModel> in;
    std::vector<int64_t> order;
  } cases[] = {
      {{txt(1, 2, "b"), txt(2, std::nullopt, "a"), txt(3, 1, "c")}, {3, 1, 2}},
      {{txt(1, std::nullopt, "Depot"), txt(2, std::nullopt, "depot"), txt(3, std::nullopt, "Ausleihe")},
       {3, 1, 2}},
      {{txt(1, 1, "Zeitweise"), txt(2, 1, "dauerhaft")}, {2, 1}},
  };
  for (const auto& c : cases) {
    std::vector<int64_t> order;
    for (const TxtModel& t : sortKeyTxtOptions(c.in)) order.push_back(t.id);
    EXPECT_EQ(order, c.order);
  }
}

}  // namespace
}  // namespace velmora::test
