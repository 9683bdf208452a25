/*
 * Checks the functions that turn key sets and their distributions into grid rows, counts, filters
 * and labels, plus the column and row rules of the responsive form grid. None of it needs the
 * server. Helpers build key sets and distributions with few fields set. The fixture sets up
 * AppTime before each test, which the instants and the date ranges depend on. Most tests run a
 * table of cases under SCOPED_TRACE so a failure names its case. The cases use designated
 * initializers that leave the other filter fields at their defaults, which would otherwise raise
 * this warning.
 */
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
// What the key grids and the form grid show, computed without the server: date ranges of the
// application zone, the overview's counts and rows, the history's filters, the recipient's keys,
// and the columns and rows of the responsive form grid.
#include <gtest/gtest.h>

#include "core/utils/app_time.h"
#include "modules/key_management/presentation/form/form_widgets/key_form_responsive.h"
#include "modules/key_management/presentation/form/form_widgets/key_grid_rows.h"

namespace velmora::test {
namespace {

// These status texts are passed to the functions under test, and status filters are matched
// against them.
const QString kLent = QStringLiteral("Ausgeliehen");
const QString kReturned = QStringLiteral("Zurückgegeben");

// Gives the milliseconds since the epoch of a wall-clock time in the application zone, so it is
// only valid after AppTime::initialize.
int64_t zurich(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  return AppTime::dateTime(year, month, day, hour, minute, second).millisecondsSinceEpoch();
}

// Each set holds 3 keys; passing 0 for active makes the set inactive, which activeOnly views drop.
KeyModel keySet(int64_t id, const char* number, const char* description, int active = 1) {
  KeyModel k;
  k.schluesselId = id;
  k.schluesselNummer = QString::fromUtf8(number);
  k.schluesselBeschreibung = QString::fromUtf8(description);
  k.schluesselActiv = active;
  k.schluesselAnzahl = 3;
  return k;
}

// A returned instant of 0 means the key is still lent out, and a keyId of 0 means the distribution
// is tied to no member key.
KeyDistribution given(int64_t id, int64_t keySetId, const char* first, const char* last, int64_t issued,
                      int64_t returned = 0, int64_t keyId = 0) {
  KeyDistribution d;
  d.schluesselausgabeId = id;
  d.schluesselId = keySetId;
  d.keyId = keyId;
  d.schluesselausgabeVorname = QString::fromUtf8(first);
  d.schluesselausgabeNachname = QString::fromUtf8(last);
  d.schluesselausgabeAusgabe = issued;
  d.schluesselausgabeZurueck = returned;
  return d;
}

// Keeps the order of the rows, so comparisons also check sorting.
QList<int64_t> idsOf(const QList<KeyDistribution>& rows) {
  QList<int64_t> ids;
  for (const auto& d : rows) ids.append(d.schluesselausgabeId);
  return ids;
}

class KeyGridRows : public ::testing::Test {
 protected:
  void SetUp() override { AppTime::initialize(); }
};

// Ranges include both end days from midnight to the end of the day. An instant of 0 counts as
// none: it is inside only when no range is set.
TEST_F(KeyGridRows, DateRangesCoverWholeDaysOfTheApplicationZone) {
  const GridDateRange march{QDate(2026, 3, 1), QDate(2026, 3, 3)};
  const struct {
    const char* name;
    int64_t instant;
    std::optional<GridDateRange> range;
    bool inside;
  } cases[] = {
      {"no range", zurich(1999, 1, 1), std::nullopt, true},
      {"no instant", 0, march, false},
      {"no instant, no range", 0, std::nullopt, true},
      {"first day at midnight", zurich(2026, 3, 1), march, true},
      {"the day before, last second", zurich(2026, 2, 28, 23, 59, 59), march, false},
      {"last day 23:59", zurich(2026, 3, 3, 23, 59), march, true},
      {"the day after at midnight", zurich(2026, 3, 4), march, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(gridDateInRange(c.instant, c.range), c.inside);
  }
}

TEST_F(KeyGridRows, TheOverviewCountsVisibleDistributionsPerKeySet) {
  // Sorted by number, the rows are AB-01, GS-alt, KR-21 and SZ-12, so rows[2] is set 3.
  const std::vector<KeyModel> keys{keySet(2, "SZ-12", "Sitzungszimmer"), keySet(1, "AB-01", "Archiv"),
                                   keySet(3, "KR-21", "Labor"), keySet(4, "GS-alt", "alt", 0)};
  const std::vector<KeyDistribution> distributions{
      given(1, 3, "A", "B", zurich(2026, 1, 1), zurich(2026, 2, 1)),
      given(2, 3, "A", "C", zurich(2026, 1, 2), zurich(2026, 2, 2)),
      given(3, 3, "A", "D", zurich(2026, 1, 3), zurich(2026, 2, 3)),
      given(4, 2, "E", "F", zurich(2026, 1, 4)),
      given(5, 4, "G", "H", zurich(2026, 1, 5)),  // of the inactive key set
  };
  {
    SCOPED_TRACE("all data");
    const auto data = keyOverviewData(keys, distributions, ActiveDataViewMode::allData, {}, kLent, kReturned);
    ASSERT_EQ(data.rows.size(), 4);
    EXPECT_EQ(data.rows[0].key.schluesselNummer, QStringLiteral("AB-01"));  // sorted by number
    // Set 3 has three distributions, all returned, so it is dimmed. Set 1 has none, so it stays at
    // full opacity.
    const KeyOverviewRow& allReturned = data.rows[2];
    EXPECT_EQ(allReturned.key.schluesselId, 3);
    EXPECT_EQ(allReturned.total, 3);
    EXPECT_EQ(allReturned.open, 0);
    EXPECT_EQ(allReturned.returned, 3);
    EXPECT_TRUE(allReturned.dimmed);
    EXPECT_FALSE(data.rows[0].dimmed) << "a key set without distributions stays at full opacity";
    // Across all sets: 5 distributions, of which 2 are open (ids 4 and 5) and 3 are returned.
    EXPECT_EQ(data.total, 5);
    EXPECT_EQ(data.open, 2);
    EXPECT_EQ(data.returned, 3);
  }
  {
    SCOPED_TRACE("active only");
    const auto data =
        keyOverviewData(keys, distributions, ActiveDataViewMode::activeOnly, {}, kLent, kReturned);
    // activeOnly also hides returned distributions: only id 4 stays, giving total 1 and open 1.
    // Set 3 then shows nothing and is no longer dimmed.
    ASSERT_EQ(data.rows.size(), 3) << "the inactive key set goes";
    EXPECT_EQ(data.rows[1].key.schluesselId, 3);
    EXPECT_EQ(data.rows[1].open, 0);
    EXPECT_FALSE(data.rows[1].dimmed);
    EXPECT_EQ(data.total, 1);
    EXPECT_EQ(data.open, 1);
  }
  const struct {
    const char* name;
    KeyGridFilters filters;
    QList<int64_t> keyIds;
  } filtered[] = {
      {"ab finds a number and a description", {.search = QStringLiteral("ab")}, {1, 3}},
      {"lent out (the inactive set too)", {.status = {kLent}}, {2, 4}},
      {"returned, or never issued", {.status = {kReturned}}, {1, 3}},
      {"both states", {.status = {kLent, kReturned}}, {1, 4, 3, 2}},
      {"search and status", {.search = QStringLiteral("ab"), .status = {kLent}}, {}},
  };
  // Both lists are sorted because these cases test which sets match, not their order.
  for (const auto& c : filtered) {
    SCOPED_TRACE(c.name);
    const auto data =
        keyOverviewData(keys, distributions, ActiveDataViewMode::allData, c.filters, kLent, kReturned);
    QList<int64_t> ids;
    for (const auto& row : data.rows) ids.append(row.key.schluesselId);
    std::sort(ids.begin(), ids.end());
    QList<int64_t> expected = c.keyIds;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ids, expected);
  }
  // The values fit 34 plus 32 per row: 1 row gives 66, while 12 rows give 354 = 34 + 10 × 32, so
  // the height stops growing after ten rows.
  EXPECT_EQ(keyOverviewGridHeight(12), 354);
  EXPECT_EQ(keyOverviewGridHeight(1), 66);
  EXPECT_EQ(keyOverviewGridHeight(0), 0);
}

TEST_F(KeyGridRows, TheHistoryFiltersBySearchStatusPersonAndDates) {
  const KeyModel key = keySet(2, "SZ-12", "Sitzungszimmer");
  const std::vector<KeyDistribution> all{
      given(1, 2, "Hans", "Müller", zurich(2026, 3, 3, 23, 59)),
      given(2, 2, "Verena", "Meier", zurich(2026, 3, 4), zurich(2026, 3, 10)),
      given(3, 9, "", "", zurich(2026, 3, 2), 0, 2),  // by its keyId, without a name
      given(4, 7, "Other", "Set", zurich(2026, 3, 2)),
  };
  // Distribution 3 belongs to this set through its keyId 2 despite its schluesselId 9, while
  // distribution 4 of set 7 is left out. Open distributions come first, newest first: 1 (3 March
  // 23:59), then 3 (2 March), then the returned 2.
  const QList<KeyDistribution> own = keyHistoryDistributions(key, all, ActiveDataViewMode::allData);
  EXPECT_EQ(idsOf(own), (QList<int64_t>{1, 3, 2})) << "lent out first, newest issue first";
  EXPECT_EQ(idsOf(keyHistoryDistributions(key, all, ActiveDataViewMode::activeOnly)), (QList<int64_t>{1, 3}));
  // Names are sorted, and a blank name takes the fallback text.
  EXPECT_EQ(keyHistoryPersons(own, QStringLiteral("Unbekannt")),
            (QStringList{QStringLiteral("Hans Müller"), QStringLiteral("Unbekannt"),
                         QStringLiteral("Verena Meier")}));

  std::map<int64_t, QString> types{{60, QStringLiteral("Dauerhaft")}};
  // Indices follow the order of own: typed[1] is distribution 3 and typed[2] is distribution 2.
  QList<KeyDistribution> typed = own;
  typed[1].txtIdBenutzungsart = 60;
  typed[2].schluesselausgabeFunktion = QStringLiteral("Katechetin");
  const struct {
    const char* name;
    KeyGridFilters filters;
    QList<int64_t> ids;
  } cases[] = {
      {"nothing", {}, {1, 3, 2}},
      {"by name", {.search = QStringLiteral("mül")}, {1}},
      {"by function", {.search = QStringLiteral("kat")}, {2}},
      {"by type of use", {.search = QStringLiteral("dauer")}, {3}},
      {"the unknown person by its text", {.search = QStringLiteral("unbek")}, {3}},
      {"returned", {.status = {kReturned}}, {2}},
      {"a person", {.options = {QStringLiteral("Verena Meier"), QStringLiteral("Hans Müller")}}, {1, 2}},
      {"issued 1 to 3 March", {.issued = GridDateRange{QDate(2026, 3, 1), QDate(2026, 3, 3)}}, {1, 3}},
      {"a return range leaves out what is lent out",
       {.returned = GridDateRange{QDate(2000, 1, 1), QDate(2030, 1, 1)}},
       {2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(idsOf(keyHistoryRows(typed, c.filters, types, QStringLiteral("Unbekannt"), kLent, kReturned)),
              c.ids);
  }
}

// With keyId 0, matching uses the trimmed name, ignoring case, but skips distribution 3 because it
// has a keyId. With keyId 5, only keyId counts, whatever the name. A blank name matches nothing.
TEST_F(KeyGridRows, TheRecipientsKeysAreFoundByKeyIdElseByNameIgnoringCaseAndBlanks) {
  const std::vector<KeyDistribution> all{
      given(1, 2, "Hans", "Müller", zurich(2026, 1, 1)),
      given(2, 3, "hans", "MÜLLER", zurich(2026, 2, 1), zurich(2026, 2, 5)),
      given(3, 2, "Hans", "Müller", zurich(2026, 3, 1), 0, 5),  // a member: matched by its keyId only
      given(4, 2, "Verena", "Meier", zurich(2026, 3, 1), 0, 5),
  };
  EXPECT_EQ(idsOf(keyRecipientMatches(QStringLiteral("  Hans Müller "), 0, all)), (QList<int64_t>{1, 2}));
  EXPECT_EQ(idsOf(keyRecipientMatches(QStringLiteral("Hans Müller"), 5, all)), (QList<int64_t>{3, 4}));
  EXPECT_TRUE(keyRecipientMatches(QStringLiteral("   "), 0, all).isEmpty());

  const std::map<int64_t, QString> numbers{{2, QStringLiteral("SZ-12")}, {3, QStringLiteral("KR-21")}};
  // Set 77 is not in the numbers: with the flag the label falls back to the id, without it the
  // label is empty. Once a keyId is set, its number is shown.
  KeyDistribution unknownSet = given(9, 77, "A", "B", 1);
  EXPECT_EQ(keyRecipientLabel(unknownSet, numbers, true), QStringLiteral("77"));
  EXPECT_EQ(keyRecipientLabel(unknownSet, numbers, false), QString());
  unknownSet.keyId = 3;
  EXPECT_EQ(keyRecipientLabel(unknownSet, numbers, false), QStringLiteral("KR-21"));
  const auto matches = keyRecipientMatches(QStringLiteral("Hans Müller"), 0, all);
  // The matches are 1 (SZ-12) and 2 (KR-21), and the search finds the label text of distribution
  // 2.
  EXPECT_EQ(
      idsOf(keyRecipientRows(matches, {.search = QStringLiteral("kr-")}, numbers, {}, kLent, kReturned)),
      (QList<int64_t>{2}));
}

TEST(ResponsiveFormGridRules, ColumnsFollowTheAvailableWidth) {
  const struct {
    double width;
    int columns;
  } cases[] = {{0, 1}, {655, 1}, {656, 2}, {991, 2}, {992, 3}, {1327, 3}, {1328, 4}, {4000, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(ResponsiveFormGrid::columnsForWidth(c.width), c.columns);
  }
}

// Items fill a row up to the column count. A full-width item ends the open row and takes a row of
// its own.
TEST(ResponsiveFormGridRules, FullWidthItemsCloseTheRowAndTakeOneOfTheirOwn) {
  using Rows = std::vector<std::vector<int>>;
  const struct {
    const char* name;
    std::vector<bool> fullWidth;
    int columns;
    Rows rows;
  } cases[] = {
      {"five in four columns", {false, false, false, false, false}, 4, Rows{{0, 1, 2, 3}, {4}}},
      {"five in three", {false, false, false, false, false}, 3, Rows{{0, 1, 2}, {3, 4}}},
      {"one column", {false, false}, 1, Rows{{0}, {1}}},
      {"full width in between", {false, true, false, true}, 3, Rows{{0}, {1}, {2}, {3}}},
      {"full width first", {true, false, false}, 2, Rows{{0}, {1, 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ResponsiveFormGrid::buildRows(c.fullWidth, c.columns), c.rows);
  }
}

}  // namespace
}  // namespace velmora::test
