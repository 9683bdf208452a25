/*
 * Tests of the worktime module's logic without widgets: how an hour entry writes itself as JSON
 * and formats its times, how required hours scale, how WorktimeMapper converts entries and live
 * timers between wire messages and models, how the per-tenant stores keep their state, and how
 * WorktimeDataDispatcher applies pushed commands. Every test builds its own values and
 * ProviderContainer, so no state passes between tests. Entries come from modelsHour, which fixes
 * the date, so each test sets only the fields it checks.
 */
#include "modules/worktime/models/hours_model.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <limits>

#include "core/utils/app_time.h"
#include "modules/worktime/mappers/worktime_mapper.h"
#include "modules/worktime/state/worktime_data_dispatcher.h"
#include "modules/worktime/state/worktime_stores.h"
#include "platform/state/provider_container.h"
#include "wire/any_packing.h"

namespace velmora::test {
namespace {

using std::chrono::hours;
using std::chrono::minutes;

// Sets only id, date (24 March 2025), hours and comment, so every other field keeps its default.
HourModel modelsHour(int64_t id, double workHours, const QString& comment = {}) {
  HourModel hour;
  hour.id = id;
  hour.date = AppTime::dateTime(2025, 3, 24);
  hour.workHours = workHours;
  hour.comment = comment;
  return hour;
}

TEST(WorktimeModelsTest, HourEntryJsonHasTheTwentyKeysInFieldOrder) {
  // The comment holds quotes, so the JSON must escape them. The escaped quotes cannot be mistaken
  // for a key pattern such as "comment": in the search below.
  HourModel hour = modelsHour(501, 4.25, QStringLiteral("Predigt \"Ostern\""));
  hour.startTime = hours(8) + minutes(5);
  hour.endTime = hours(12) + minutes(20);
  hour.projectArticleName = QStringLiteral("Gottesdienst");
  const QByteArray json = hour.toJson();

  const QStringList expectedKeys{"id",
                                 "date",
                                 "projectStructureId",
                                 "projectSegmentId",
                                 "projectArticleId",
                                 "workHours",
                                 "lunch",
                                 "km",
                                 "comment",
                                 "approval",
                                 "rejected",
                                 "status",
                                 "absenceApproval",
                                 "startTime",
                                 "endTime",
                                 "breakTime",
                                 "projectName",
                                 "projectStructureName",
                                 "projectSegmentName",
                                 "projectArticleName"};
  // The keys appear in the text in exactly this order.
  qsizetype position = 0;
  // Each search starts where the previous key was found. A key that is missing, or that only
  // occurs before that point, gives -1, and ASSERT_GE then fails for that key.
  for (const QString& key : expectedKeys) {
    const qsizetype found = json.indexOf(("\"" + key + "\":").toUtf8(), position);
    ASSERT_GE(found, position) << key.toStdString() << " in " << json.toStdString();
    position = found;
  }
  QJsonParseError error;
  const QJsonObject object = QJsonDocument::fromJson(json, &error).object();
  ASSERT_EQ(error.error, QJsonParseError::NoError) << json.toStdString();
  EXPECT_EQ(object.size(), 20);
  EXPECT_EQ(object.value("comment").toString(), "Predigt \"Ostern\"");
  EXPECT_EQ(object.value("workHours").toDouble(), 4.25);
  // An unset time is written as null rather than left out, which is why the object still has all
  // 20 keys.
  EXPECT_TRUE(object.value("breakTime").isNull());
  // 08:05 is 8 × 3600 + 5 × 60 = 29,100 s, which is 29,100,000,000 µs on the wire.
  EXPECT_EQ(object.value("startTime").toInteger(), (8 * 3600 + 5 * 60) * 1'000'000LL);  // microseconds
  EXPECT_EQ(AppTime::parse(object.value("date").toString()), hour.date);
}

TEST(WorktimeModelsTest, TimesOfDayFormatModuloADay) {
  struct Case {
    std::optional<Duration> duration;
    std::optional<QString> text;
  };
  // The cases show that 25 h wraps to 01:00 and that 23:59:59 shows 23:59, so seconds are dropped
  // rather than rounded. No duration gives no text.
  const std::vector<Case> cases{
      {hours(8) + minutes(5), QStringLiteral("08:05")},
      {hours(25), QStringLiteral("01:00")},
      {hours(23) + minutes(59) + std::chrono::seconds(59), QStringLiteral("23:59")},
      {Duration(0), QStringLiteral("00:00")},
      {std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(HourModel::formatTimeOfDay(c.duration), c.text);
  HourModel hour;
  hour.breakTime = minutes(45);
  EXPECT_EQ(hour.breakTimeFormatted(), QStringLiteral("00:45"));
  EXPECT_FALSE(hour.startTimeFormatted());
}

// The copy resets lunch, km, comment and approval, and keeps id, the project article and, as the
// test expects, the rejected flag.
TEST(WorktimeModelsTest, NewEntryTemplateStartsLunchKmCommentAndApprovalAfresh) {
  HourModel hour = modelsHour(7, 3.5, QStringLiteral("alt"));
  hour.lunch = true;
  hour.km = 40;
  hour.approval = true;
  hour.rejected = true;
  hour.projectArticleId = 1001;
  const HourModel copy = hour.asNewEntryTemplate();
  EXPECT_FALSE(copy.lunch);
  EXPECT_EQ(copy.km, 0);
  EXPECT_TRUE(copy.comment.isEmpty());
  EXPECT_FALSE(copy.approval);
  EXPECT_TRUE(copy.rejected);
  EXPECT_EQ(copy.id, 7);
  EXPECT_EQ(copy.projectArticleId, 1001);
}

TEST(WorktimeModelsTest, RequiredHoursAreScaledByTheEmploymentLevel) {
  // At 50 %, 8.4 h gives 4.2 h, and 4.2 − 1.2 leaves 3.0. Worked hours of 5.0 are more than 4.2,
  // so the result is clamped to 0. The total is 4.2 plus 100 % of 8.0, which makes 12.2.
  const RequiredHoursModel half{50.0, AppTime::dateTime(2025, 3, 24), 8.4};
  EXPECT_DOUBLE_EQ(half.effectiveRequiredHours(), 4.2);
  EXPECT_DOUBLE_EQ(half.remainingRequiredHours(1.2), 3.0);
  EXPECT_DOUBLE_EQ(half.remainingRequiredHours(5.0), 0.0);  // never below 0
  EXPECT_DOUBLE_EQ(totalEffectiveRequiredHours({half, {100.0, AppTime::dateTime(2025, 3, 25), 8.0}}), 12.2);
  EXPECT_DOUBLE_EQ(totalEffectiveRequiredHours({}), 0.0);
}

TEST(WorktimeModelsTest, MapperRefusesTimesBeyondTheSupportedRange) {
  // Seconds whose microseconds do not fit 64 bits, and ones that fit but lie beyond the range.
  for (const int64_t wire :
       {int64_t{1} << 62, std::numeric_limits<int64_t>::min(), int64_t{9'000'000'000'000}}) {
    SCOPED_TRACE(wire);
    worktime::ProtoHourData date;
    date.mutable_date()->set_seconds(wire);
    EXPECT_ANY_THROW(WorktimeMapper::hoursToModel(date));
    worktime::ProtoHourData start;
    start.mutable_starttime()->set_seconds(wire);
    EXPECT_ANY_THROW(WorktimeMapper::hoursToModel(start));
  }
}

TEST(WorktimeModelsTest, MapperKeepsUnsetTimesUnsetBothWays) {
  worktime::ProtoHourData message;
  message.set_id(77);
  message.set_workhours(1.5);
  message.mutable_starttime()->set_seconds(8 * 3600 + 300);
  HourModel hour = WorktimeMapper::hoursToModel(message);
  // hoursToProto writes a date even when it equals the epoch, so has_date holds on the way back.
  // The round trip still compares equal.
  EXPECT_EQ(hour.date, ZoneTime());  // unset date: the epoch
  EXPECT_EQ(hour.startTime, hours(8) + minutes(5));
  EXPECT_FALSE(hour.endTime);
  EXPECT_FALSE(hour.breakTime);

  const worktime::ProtoHourData back = WorktimeMapper::hoursToProto(hour);
  EXPECT_TRUE(back.has_starttime());
  EXPECT_FALSE(back.has_endtime());
  EXPECT_FALSE(back.has_break_());
  EXPECT_TRUE(back.has_date());  // always written
  EXPECT_EQ(WorktimeMapper::hoursToModel(back), hour);

  LiveTimerModel timer;
  timer.id = 3;
  timer.startTime = AppTime::dateTime(2025, 10, 26, 2, 30);
  timer.breakDuration = minutes(12);
  // An unset break start is not written, but the break duration always is. A timer message with
  // nothing set reads back with a zero duration.
  const worktime::ProtoLiveTimer wire = WorktimeMapper::liveTimerToProto(timer);
  EXPECT_FALSE(wire.has_breakstarttimeutc());
  EXPECT_TRUE(wire.has_breakduration());
  EXPECT_EQ(WorktimeMapper::liveTimerToModel(wire), timer);
  timer.breakStartTime = AppTime::dateTime(2025, 10, 26, 2, 45);
  EXPECT_EQ(WorktimeMapper::liveTimerToModel(WorktimeMapper::liveTimerToProto(timer)), timer);
  EXPECT_EQ(WorktimeMapper::liveTimerToModel(worktime::ProtoLiveTimer()).breakDuration, Duration(0));

  HourModel tooLarge = hour;
  // hoursToProto throws std::out_of_range for an article id of 2^40.
  tooLarge.projectArticleId = int64_t{1} << 40;
  EXPECT_THROW(WorktimeMapper::hoursToProto(tooLarge), std::out_of_range);
}

TEST(WorktimeStoresTest, HoursAddReplacesAPresentIdUpdateAndDeleteActOnEveryCopy) {
  platform::ProviderContainer container;
  Hours& hours = container.notifier(hoursProvider(101));
  // The backend may send the same id twice, here id 1 at positions 0 and 2.
  hours.set({modelsHour(1, 1.0), modelsHour(2, 2.0), modelsHour(1, 1.5)});  // a duplicate from the backend

  // All copies of id 1 are replaced by one entry at the first copy's place, so the list becomes [1
  // (4.0 h), 2].
  hours.add(modelsHour(1, 4.0));  // replaces both copies, in the first place
  auto state = container.read(hoursProvider(101));
  ASSERT_EQ(state.size(), 2u);
  EXPECT_EQ(state[0].id, 1);
  EXPECT_DOUBLE_EQ(state[0].workHours, 4.0);
  EXPECT_EQ(state[1].id, 2);

  hours.add(modelsHour(3, 3.0));
  // An id of 0 never matches an existing entry, so both adds append, and 2 + 1 + 2 = 5 entries.
  hours.add(modelsHour(0, 0.5));  // not stored yet: never matched
  hours.add(modelsHour(0, 0.25));
  EXPECT_EQ(container.read(hoursProvider(101)).size(), 5u);

  hours.update(modelsHour(2, 2.5));
  hours.update(modelsHour(99, 9.0));  // unknown id: nothing added
  state = container.read(hoursProvider(101));
  ASSERT_EQ(state.size(), 5u);
  EXPECT_DOUBLE_EQ(state[1].workHours, 2.5);

  // Removing id 3 leaves [1, 2, 0, 0]; removing the unknown id 42 changes nothing.
  hours.remove(3);
  hours.remove(42);
  state = container.read(hoursProvider(101));
  ASSERT_EQ(state.size(), 4u);
  EXPECT_EQ(state[2].id, 0);
  // Another tenant's store is separate.
  EXPECT_TRUE(container.read(hoursProvider(102)).empty());
}

TEST(WorktimeStoresTest, RequiredHoursByDayAndWeek) {
  platform::ProviderContainer container;
  RequiredHours& store = container.notifier(requiredHoursProvider(101));
  const auto at = [](int month, int day, int hour = 0) { return AppTime::dateTime(2025, month, day, hour); };
  store.set({{100, at(3, 31), 8.4},
             {100, at(3, 30), 0},
             {100, at(3, 24), 8.4},
             {50, at(3, 24, 12), 8.4},
             {100, at(3, 23, 23), 1},
             {100, at(3, 26), 8.0}});
  // The 100 % entry at midnight wins over the 50 % entry at noon. The lookup at 18:00 therefore
  // matches by calendar day and takes the first match in the list.
  const auto monday = store.getByDate(at(3, 24, 18));
  ASSERT_TRUE(monday);
  EXPECT_DOUBLE_EQ(monday->workTimeInPercent, 100);  // the first of the day
  EXPECT_FALSE(store.getByDate(at(3, 25)));

  // Of the six entries, the week keeps both entries of the 24th, the 26th and the 30th. It leaves
  // out 23 March at 23:00 and 31 March, and returns its result sorted by date.
  const auto week = store.getForWeek(at(3, 27));  // Monday 24 to Sunday 30 March (the change)
  ASSERT_EQ(week.size(), 4u);
  EXPECT_EQ(week.front().date, at(3, 24));
  EXPECT_EQ(week.back().date, at(3, 30));
  for (std::size_t i = 1; i < week.size(); ++i) EXPECT_LE(week[i - 1].date, week[i].date);
}

TEST(WorktimeStoresTest, ConfigAndLiveTimerAreNullUntilSetAndClearAgain) {
  platform::ProviderContainer container;
  EXPECT_FALSE(container.read(worktimeConfigProvider(101)));
  container.notifier(worktimeConfigProvider(101)).set(WorktimeConfigModel{15, 7, 10.0, 50});
  EXPECT_EQ(container.read(worktimeConfigProvider(101))->timeMinuteIntervalInput, 15);
  container.notifier(worktimeConfigProvider(101)).clear();
  EXPECT_FALSE(container.read(worktimeConfigProvider(101)));

  LiveTimerModel timer;
  timer.id = 5;
  container.notifier(liveTimerProvider(101)).set(timer);
  EXPECT_EQ(container.read(liveTimerProvider(101))->id, 5);
  // The store for tenant 102 stays empty while tenant 101 has a timer.
  EXPECT_FALSE(container.read(liveTimerProvider(102)));
  container.notifier(liveTimerProvider(101)).clear();
  EXPECT_FALSE(container.read(liveTimerProvider(101)));
}

TEST(WorktimeStoresTest, DispatcherIgnoresOtherActionsAndUnreadablePayloads) {
  platform::ProviderContainer container;
  container.notifier(hoursProvider(101)).set({modelsHour(1, 1.0)});
  WorktimeDataDispatcher dispatcher(container);
  // Each command carries tenant 101 in its meta and the payload packed as its data.
  const auto command = [](communicator::ProtoAction action, communicator::ProtoOperation operation,
                          const google::protobuf::Message& payload) {
    communicator::ProtoCommand c;
    c.set_action(action);
    c.set_operation(operation);
    c.mutable_meta()->set_tenantid(101);
    proto::packInto(c.mutable_data(), payload);
    return c;
  };
  worktime::ProtoHourData deleted;
  deleted.set_id(1);
  // Finalize and rollover are answers to our own commands, never applied from a push.
  dispatcher.handle(
      communicator::WT_COMMAND_FINALIZE_LIVE_TIMER,
      command(communicator::WT_COMMAND_FINALIZE_LIVE_TIMER, communicator::CRUD_DELETE, deleted));
  // A payload of another type is logged and changes nothing.
  dispatcher.handle(
      communicator::WT_COMMAND_HOUR_DATA,
      command(communicator::WT_COMMAND_HOUR_DATA, communicator::CRUD_DELETE, worktime::ProtoProject()));
  // An operation without meaning for entries changes nothing.
  dispatcher.handle(communicator::WT_COMMAND_HOUR_DATA,
                    command(communicator::WT_COMMAND_HOUR_DATA, communicator::CRUD_UNSPECIFIED, deleted));
  EXPECT_EQ(container.read(hoursProvider(101)).size(), 1u);
  // The same delete of id 1, now under the hour-data action with a hour-data payload, empties the
  // store. This shows the three commands above were turned away for their action, payload type or
  // operation, not for the id.
  dispatcher.handle(communicator::WT_COMMAND_HOUR_DATA,
                    command(communicator::WT_COMMAND_HOUR_DATA, communicator::CRUD_DELETE, deleted));
  EXPECT_TRUE(container.read(hoursProvider(101)).empty());
}

}  // namespace
}  // namespace velmora::test
