// The rules behind the member and event cards of the dashboard: the next birthdays (29 February
// included), the periods of the movement ranges with their groups, and the coming appointments.
#include <gtest/gtest.h>

#include "core/generated/app_localizations.h"
#include "core/utils/app_time.h"
#include "features/dashboard/presentations/events_upcoming/events_upcoming.h"
#include "features/dashboard/presentations/members_birthday/members_birthday_notifier.h"
#include "features/dashboard/presentations/members_movements/members_movements.h"
#include "features/dashboard/presentations/members_movements/members_movements_notifier.h"

namespace velmora::test {
namespace {

class DashboardCardRules : public ::testing::Test {
 protected:
  // Initializes AppTime before each test, ahead of any call to day().
  void SetUp() override { AppTime::initialize(); }
  // Builds a zoned date-time through AppTime; hour and minute default to midnight, so a plain day
  // compares as the start of that day.
  static ZoneTime day(int y, int m, int d, int h = 0, int min = 0) {
    return AppTime::dateTime(y, m, d, h, min);
  }
};

TEST_F(DashboardCardRules, NextBirthdayOfTwentyNinthFebruaryIsFirstMarchOutsideLeapYears) {
  struct Case {
    const char* name;
    ZoneTime birth;
    ZoneTime today;
    ZoneTime next;
    int age;
  };
  // Traced: born 29 February 1972 with today 10 January 2026 gives 1 March 2026, because 2026 has
  // no 29 February, turning 2026 - 1972 = 54; on 2 March 2027 that day has passed, so the next one
  // is 29 February 2028, turning 56.
  const std::vector<Case> cases = {
      {"later this year", day(1972, 2, 29), day(2026, 1, 10), day(2026, 3, 1), 54},
      {"today counts as coming", day(1972, 2, 29), day(2026, 3, 1), day(2026, 3, 1), 54},
      {"passed: next year, a leap year", day(1972, 2, 29), day(2027, 3, 2), day(2028, 2, 29), 56},
      {"in a leap year on its own day", day(1972, 2, 29), day(2028, 2, 1), day(2028, 2, 29), 56},
      {"28 February stays put", day(1970, 2, 28), day(2026, 12, 14), day(2027, 2, 28), 57},
      {"an ordinary day passed this year", day(1961, 12, 1), day(2026, 12, 14), day(2027, 12, 1), 66},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The last two fields are empty, so the next date and the age come from the rules alone.
    UpcomingBirthdayModel entry{1, QStringLiteral("Ruth Schmid"), c.birth, std::nullopt, std::nullopt};
    const auto items = MembersBirthdayNotifier::upcoming({entry}, c.today);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].nextBirthday, c.next);
    EXPECT_EQ(items[0].turningAge, c.age);
  }
}

TEST_F(DashboardCardRules, BirthdaysKeepTheServersValuesDropEntriesWithoutBirthDateAndKeepTen) {
  std::vector<UpcomingBirthdayModel> entries;
  // This entry has a date and age from the server but no birth date, and it must not appear in the
  // result.
  entries.push_back({1, QStringLiteral("no date"), std::nullopt, day(2026, 12, 20), 3});
  // The server's age of 0 sits on an entry whose birth date would give another age, so the test
  // sees which value is kept.
  entries.push_back({2, QStringLiteral("server"), day(1990, 5, 5), day(2026, 12, 20), 0});
  // Twelve births on 15 to 26 December 1980; with today 14 December 2026, n0 on the 15th turns 46
  // and comes first.
  for (int i = 0; i < 12; ++i)
    entries.push_back({10 + i, QStringLiteral("n%1").arg(i), day(1980, 12, 15 + i), {}, {}});
  const auto items = MembersBirthdayNotifier::upcoming(entries, day(2026, 12, 14));
  // Thirteen entries carry a birth date, and the result is cut to the ten soonest.
  ASSERT_EQ(items.size(), 10u);
  EXPECT_EQ(items.front().fullName, QStringLiteral("n0"));
  EXPECT_EQ(items.front().turningAge, 46);
  const auto server = std::find_if(items.begin(), items.end(), [](const auto& i) { return i.bwId == 2; });
  // The ten soonest fall on 15 to 23 December, with the server's entry and n5 both on the 20th.
  ASSERT_NE(server, items.end()) << "20 December is among the ten soonest";
  EXPECT_EQ(server->turningAge, 0) << "an age of 0 from the server is kept";
  EXPECT_EQ(std::count_if(items.begin(), items.end(), [](const auto& i) { return i.bwId == 1; }), 0);
}

TEST_F(DashboardCardRules, MovementRangesResolveToWholeCalendarDays) {
  using Range = MembersMovementsRange;
  struct Case {
    Range range;
    ZoneTime today;
    ZoneTime from;
    ZoneTime to;
  };
  // 14 December 2026 is a Monday; 3 January 2027 a Sunday.
  const std::vector<Case> cases = {
      {Range::today, day(2026, 12, 14, 15, 30), day(2026, 12, 14), day(2026, 12, 14)},
      {Range::week, day(2026, 12, 14, 9), day(2026, 12, 14), day(2026, 12, 20)},
      {Range::week, day(2027, 1, 3, 23, 59), day(2026, 12, 28), day(2027, 1, 3)},
      {Range::month, day(2028, 2, 10), day(2028, 2, 1), day(2028, 2, 29)},
      {Range::month, day(2026, 12, 31, 23), day(2026, 12, 1), day(2026, 12, 31)},
      {Range::year, day(2026, 6, 1), day(2026, 1, 1), day(2026, 12, 31)},
      {Range::lastYear, day(2026, 1, 1), day(2025, 1, 1), day(2025, 12, 31)},
  };
  for (const auto& c : cases) {
    // Both the range's number and today's date go into the trace, since several cases share a
    // range.
    SCOPED_TRACE(static_cast<int>(c.range));
    SCOPED_TRACE(c.today.toIso8601().toStdString());
    // Both ends come back at midnight whatever the time of today: a week runs Monday to Sunday
    // even across a new year (28 December 2026 to 3 January 2027), and February 2028 ends on the
    // 29th.
    const auto [from, to] = MembersMovementsNotifier::resolveRange(c.range, c.today);
    EXPECT_EQ(from, c.from);
    EXPECT_EQ(to, c.to);
  }
}

TEST_F(DashboardCardRules, MovementGroupsComeOnePerTypeInTheCardsOrderNewestFirst) {
  const auto item = [&](const char* name, int d) {
    return MemberMovementModel{QString::fromUtf8(name), member::MEMBER_MOVEMENT_TYPE_UNSPECIFIED,
                               day(2026, 3, d)};
  };
  // The unspecified group with a count of 5 should not survive, and the groups arrive in an order
  // other than the card's.
  const std::vector<MemberMovementGroupModel> received = {
      {member::MEMBER_MOVEMENT_TYPE_DEATH, 2, {item("old", 1), item("new", 20)}},
      {member::MEMBER_MOVEMENT_TYPE_UNSPECIFIED, 5, {}},
      {member::MEMBER_MOVEMENT_TYPE_BIRTH, 1, {item("baby", 3)}},
  };
  // Expected: eight groups in a fixed type order, with received counts kept and every missing type
  // filled in with a count of 0.
  const auto groups = MembersMovementsNotifier::withEmptyGroups(received);
  std::vector<int> types;
  std::vector<int> counts;
  for (const auto& group : groups) {
    types.push_back(group.type);
    counts.push_back(group.count);
  }
  EXPECT_EQ(types, (std::vector<int>{1, 4, 6, 7, 3, 5, 2, 8}));
  // The counts 1 and 2 are those of the two received groups with items, so they sum to the total
  // of 3 checked below.
  EXPECT_EQ(counts, (std::vector<int>{1, 0, 0, 0, 0, 0, 2, 0}));
  // The group at position 6 lists its item of 20 March before the one of 1 March.
  EXPECT_EQ(groups[6].items.front().displayName, QStringLiteral("new"));
  EXPECT_EQ((MembersMovementsState{{}, {}, MembersMovementsRange::year, groups}.totalCount()), 3);

  struct Share {
    int count;
    int total;
    int percent;
  };
  // Rounded to the nearest whole percent, with halves going up: 1/3 is 33.3 and gives 33, 2/3 is
  // 66.7 and gives 67, 1/8 is 12.5 and gives 13; a total of 0 gives 0 instead of dividing.
  for (const auto& s : std::vector<Share>{{1, 3, 33}, {2, 3, 67}, {1, 8, 13}, {0, 0, 0}, {5, 5, 100}}) {
    EXPECT_EQ(MembersMovementsTexts::sharePercent(s.count, s.total), s.percent) << s.count << "/" << s.total;
  }
}

TEST_F(DashboardCardRules, ColoursParseAsRgbOrArgbAndNothingElse) {
  struct Case {
    std::optional<QString> hex;
    std::optional<QColor> color;
  };
  // Six digits read as RGB, and eight as ARGB with alpha first, so "80ff8800" has an alpha of
  // 0x80; surrounding spaces and leading '#' signs, even two of them, are stripped first.
  const std::vector<Case> cases = {
      {QStringLiteral("#FF8800"), QColor(0xFF, 0x88, 0x00)},
      {QStringLiteral("80ff8800"), QColor(0xFF, 0x88, 0x00, 0x80)},
      {QStringLiteral(" ##12ab34 "), QColor(0x12, 0xAB, 0x34)},
      {std::nullopt, std::nullopt},
      {QStringLiteral("   "), std::nullopt},
      {QStringLiteral("#FFF"), std::nullopt},
      {QStringLiteral("#GG0000"), std::nullopt},
      {QStringLiteral("#1122334455"), std::nullopt},
      // Hexadecimal literals and signs are no colours, even where their digits would fit.
      {QStringLiteral("0x00FF00"), std::nullopt},
      {QStringLiteral("0XFF00FF"), std::nullopt},
      {QStringLiteral("#0x00FF00"), std::nullopt},
      {QStringLiteral("+0FF0000"), std::nullopt},
      {QStringLiteral("-FF00FF0"), std::nullopt},
      {QStringLiteral("00 FF 00"), std::nullopt},
      {QStringLiteral("red"), std::nullopt},
      {QStringLiteral("00ff00"), QColor(0x00, 0xFF, 0x00)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hex.value_or(QStringLiteral("<none>")).toStdString());
    EXPECT_EQ(EventsUpcomingRules::parseColor(c.hex), c.color);
  }
}

TEST_F(DashboardCardRules, UpcomingOccurrencesExpandSeriesAndSkipWhatHasEnded) {
  // Now is 14 December 2026 at noon, and only occurrences not yet ended count.
  const ZoneTime now = day(2026, 12, 14, 12);
  const auto appointment = [](int64_t id, ZoneTime start, ZoneTime end) {
    AppointmentModel a;
    a.id = id;
    a.name = QStringLiteral("A%1").arg(id);
    a.start = start;
    a.end = end;
    return a;
  };
  // The series starts on 1 November at 10:00 for 90 minutes and repeats on Tuesdays, so its next
  // occurrences fall on 15, 22 and 29 December.
  AppointmentModel weekly = appointment(1, day(2026, 11, 1, 10), day(2026, 11, 1, 11, 30));
  weekly.recurrencePattern = QStringLiteral("FREQ=WEEKLY;BYDAY=TU");
  const std::vector<AppointmentModel> appointments = {
      weekly,
      appointment(2, day(2026, 12, 14, 8), day(2026, 12, 14, 11)),   // ended this morning
      appointment(3, day(2026, 12, 14, 11), day(2026, 12, 14, 13)),  // running now
      appointment(4, day(2027, 6, 1, 9), day(2027, 6, 1, 10)),       // beyond the 90 days, but single
      appointment(5, day(2026, 12, 16, 9), day(2026, 12, 16, 10)),
  };
  // Limited to five occurrences, ordered by start: the running appointment 3 comes first,
  // appointment 2 ended at 11:00 and is left out, and the fifth slot fills on 29 December, before
  // appointment 4 in June 2027.
  const auto occurrences = EventsUpcomingRules::buildUpcomingOccurrences(appointments, now, 5);
  std::vector<std::pair<int64_t, ZoneTime>> got;
  for (const auto& o : occurrences) got.emplace_back(o.appointment.id, o.start);
  const std::vector<std::pair<int64_t, ZoneTime>> expected = {{3, day(2026, 12, 14, 11)},
                                                              {1, day(2026, 12, 15, 10)},
                                                              {5, day(2026, 12, 16, 9)},
                                                              {1, day(2026, 12, 22, 10)},
                                                              {1, day(2026, 12, 29, 10)}};
  EXPECT_EQ(got, expected);
  // 10:00 plus the series' 90 minutes gives 11:30.
  EXPECT_EQ(occurrences[1].end, day(2026, 12, 15, 11, 30)) << "a series keeps its duration";

  const AppLocalizations& german = lookupAppLocalizations(QLocale(QStringLiteral("de")));
  const AppLocalizations& french = lookupAppLocalizations(QLocale(QStringLiteral("fr")));
  struct Label {
    const AppLocalizations* l10n;
    ZoneTime start;
    const char* text;
  };
  // Labels go by calendar day, not by 24-hour spans: 00:30 on the 15th is already tomorrow, the
  // 24th is 10 days ahead, and a start on the day before now still reads as today.
  for (const auto& l : std::vector<Label>{{&german, day(2026, 12, 14, 23), "Heute"},
                                          {&german, day(2026, 12, 15, 0, 30), "Morgen"},
                                          {&german, day(2026, 12, 24, 18), "In 10 Tagen"},
                                          {&french, day(2026, 12, 24, 18), "Dans 10 jours"},
                                          {&german, day(2026, 12, 13, 18), "Heute"}}) {
    EXPECT_EQ(EventsUpcomingRules::dayLabel(*l.l10n, l.start, now), QString::fromUtf8(l.text)) << l.text;
  }
}

TEST_F(DashboardCardRules, RowsNameTheBuildingAndRoomAndFallBackToAppointment) {
  const AppLocalizations& german = lookupAppLocalizations(QLocale(QStringLiteral("de")));
  const ZoneTime now = day(2026, 12, 14, 12);
  AppointmentModel a;
  // A name of only spaces counts as no name, so the title falls back to the localized word for an
  // appointment.
  a.name = QStringLiteral("   ");
  a.roomId = 7;
  a.fullDay = true;
  a.recurrenceId = 3;
  const UpcomingOccurrence occurrence{a, day(2026, 12, 15), day(2026, 12, 15, 23, 59)};
  std::vector<RoomModel> rooms(1);
  rooms[0].id = 7;
  rooms[0].name = QStringLiteral("Saal");
  rooms[0].adrId = 2;
  std::vector<AddressModel> addresses(1);
  addresses[0].id = 2;
  addresses[0].name = QStringLiteral(" Pfarrhaus ");
  // The room gives its name and its address id, and the address's trimmed name comes first in the
  // location, joined by " • ".
  const UpcomingEventRow row = EventsUpcomingRules::toRow(german, occurrence, now, rooms, addresses);
  EXPECT_EQ(row.title, QStringLiteral("Termin"));
  EXPECT_EQ(row.locationText, QStringLiteral("Pfarrhaus • Saal"));
  EXPECT_TRUE(row.dateTimeText.endsWith(QStringLiteral(" • Ganztägig"))) << row.dateTimeText.toStdString();
  // Set because the appointment carries a recurrence id.
  EXPECT_TRUE(row.recurring);
  // Without the room list, no location is built, even though the address is known.
  EXPECT_EQ(EventsUpcomingRules::toRow(german, occurrence, now, {}, addresses).locationText, QString());
}

}  // namespace
}  // namespace velmora::test
