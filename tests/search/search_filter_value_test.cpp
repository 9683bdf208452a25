/*
 * Checks the search filter value: its shared constants and factories, when it counts as empty, and
 * how entries copy it. It also checks which field type a type name selects, how values are written
 * as query and backend text, and how they are parsed back from typed text. The parsing table is a
 * parameterized suite in which each case also writes the parsed value back. That way the round
 * trip from typed text to displayed text is checked in one place.
 */
#include <gtest/gtest.h>

#include <optional>

#include <QDate>
#include <QString>

#include "modules/search/domain/search_field_type.h"
#include "modules/search/domain/search_filter_value_text.h"
#include "modules/search/models/search_filter_entry.h"
#include "modules/search/models/search_filter_value.h"
#include "search/search_test_printers.h"

namespace velmora {
namespace {

// The two helpers wrap a whole or a decimal number; the two kinds compare unequal and are written
// differently, 5 against 5.0.
SearchFilterValue integer(int64_t n) {
  return SearchFilterValue::ofNumber(SearchNumber{n});
}
SearchFilterValue decimal(double d) {
  return SearchFilterValue::ofNumber(SearchNumber{d});
}

TEST(SearchFilterValue, SharedConstantsAndFactories) {
  EXPECT_EQ(SearchFilterValue(), SearchFilterValue::empty());
  // empty() and yes() hand out one shared object, so their addresses match across calls.
  EXPECT_EQ(&SearchFilterValue::empty(), &SearchFilterValue::empty());
  EXPECT_EQ(&SearchFilterValue::yes(), &SearchFilterValue::yes());
  EXPECT_EQ(SearchFilterValue::yes().boolValue(), std::optional<bool>(true));
  EXPECT_EQ(SearchFilterValue::no().boolValue(), std::optional<bool>(false));
  EXPECT_EQ(SearchFilterValue::ofBool(true), SearchFilterValue::yes());
  EXPECT_EQ(SearchFilterValue::ofBool(false), SearchFilterValue::no());
  EXPECT_NE(SearchFilterValue::yes(), SearchFilterValue::no());
  EXPECT_NE(integer(5), decimal(5.0));  // a typed whole number stays whole

  // An option carries both a label as its text and an id, and no other kind of value.
  const auto option = SearchFilterValue::ofOption(u("Basel"), u("12"));
  EXPECT_EQ(option.text(), std::optional<QString>(u("Basel")));
  EXPECT_EQ(option.optionId(), std::optional<QString>(u("12")));
  EXPECT_FALSE(option.number() || option.boolValue() || option.date());
}

// Blank text counts as empty, including tabs, no-break spaces and byte-order marks, and so does an
// invalid date. Zero, no, and an option with only an id are not empty.
TEST(SearchFilterValue, IsEmptyOnlyWithoutAnyValue) {
  const struct {
    const char* name;
    SearchFilterValue value;
    bool empty;
  } cases[] = {
      {"empty", SearchFilterValue::empty(), true},
      {"blank_text", SearchFilterValue::ofText(u(" \t\u00A0\uFEFF")), true},
      {"empty_text", SearchFilterValue::ofText(u("")), true},
      {"text", SearchFilterValue::ofText(u("x")), false},
      {"blank_option", SearchFilterValue::ofOption(u(" "), u(" ")), true},
      {"option_id_only", SearchFilterValue::ofOption(u(""), u("5")), false},
      {"zero", integer(0), false},
      {"no", SearchFilterValue::no(), false},
      {"invalid_date", SearchFilterValue::ofDate(QDate()), true},
      {"date", SearchFilterValue::ofDate(QDate(2025, 4, 3)), false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.isEmpty(), c.empty) << c.name;
}

TEST(SearchFilterEntry, CopyKeepsTheFieldAndReplacesTheValueOnlyWhenGiven) {
  const FieldModel field{7, u("ort_art"), u("Ort"), u("combo"), u("ort"), u("person"), true};
  const SearchFilterEntry entry{field, SearchFilterValue::ofText(u("Basel"))};
  // copyWith without an argument keeps the value, a given value replaces it, and a missing value
  // stays missing.
  EXPECT_EQ(entry.copyWith(), entry);
  const auto changed = entry.copyWith(SearchFilterValue::empty());
  EXPECT_EQ(changed.field, field);
  EXPECT_EQ(changed.value, std::optional<SearchFilterValue>(SearchFilterValue::empty()));
  EXPECT_EQ((SearchFilterEntry{field, std::nullopt}.copyWith().value), std::nullopt);
}

// Type names match whole and regardless of case; combobox and empty or unknown names fall back to
// text.
TEST(SearchFieldType, ByTypeNameInAnyLetterCase) {
  const struct {
    const char* typeName;
    SearchFieldType type;
  } cases[] = {
      {"date", SearchFieldType::date},
      {"DateTime", SearchFieldType::date},
      {"integer", SearchFieldType::number},
      {"DOUBLE", SearchFieldType::number},
      {"bool", SearchFieldType::yesNo},
      {"Check", SearchFieldType::yesNo},
      {"toggle", SearchFieldType::yesNo},
      {"combo", SearchFieldType::option},
      {"ComboEdit", SearchFieldType::option},
      {"comboselectionedit", SearchFieldType::option},
      {"text", SearchFieldType::text},
      {"memo", SearchFieldType::text},
      {"", SearchFieldType::text},
      {"combobox", SearchFieldType::text},
  };
  for (const auto& c : cases) EXPECT_EQ(searchFieldTypeOf(u(c.typeName)), c.type) << c.typeName;
}

// For an option, the box shows the label and the backend gets the trimmed id, each with a
// fallback: no label gives no query text, and no id sends the label. Decimals use the shortest
// digits and keep .0 when whole, and dates are written day.month.year with padding.
TEST(SearchFilterValueText, QueryAndBackendTexts) {
  const struct {
    const char* name;
    SearchFilterValue value;
    std::optional<QString> query;
    std::optional<QString> backend;
  } cases[] = {
      {"text_trimmed", SearchFilterValue::ofText(u(" Basel ")), u("Basel"), u("Basel")},
      {"option_label_for_the_box_id_for_the_backend", SearchFilterValue::ofOption(u("Basel"), u(" 12 ")),
       u("Basel"), u("12")},
      {"option_without_label", SearchFilterValue::ofOption(u(" "), u("12")), std::nullopt, u("12")},
      {"option_without_id", SearchFilterValue::ofOption(u("basel"), u("")), u("basel"), u("basel")},
      {"whole_number", integer(5), u("5"), u("5")},
      {"negative_whole_number", integer(-3), u("-3"), u("-3")},
      {"decimal", decimal(5.5), u("5.5"), u("5.5")},
      {"decimal_shortest_digits", decimal(0.1), u("0.1"), u("0.1")},
      {"whole_decimal_keeps_point", decimal(5.0), u("5.0"), u("5.0")},
      {"yes", SearchFilterValue::yes(), u("true"), u("true")},
      {"no", SearchFilterValue::no(), u("false"), u("false")},
      {"date", SearchFilterValue::ofDate(QDate(2025, 4, 3)), u("03.04.2025"), u("03.04.2025")},
      {"empty", SearchFilterValue::empty(), std::nullopt, std::nullopt},
      {"blank_text", SearchFilterValue::ofText(u("   ")), std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SearchFilterValueText::toQueryText(c.value), c.query) << c.name;
    EXPECT_EQ(SearchFilterValueText::toBackendText(c.value), c.backend) << c.name;
  }
}

// One parsing case: the typed text for a field type, the value expected from it, and what that
// value writes back.
struct FromTextCase {
  const char* name;
  SearchFieldType type;
  const char* text;
  SearchFilterValue value;
  std::optional<QString> writtenBack;  // the query text of the value
};

// Lets gtest print the case name instead of the struct's raw bytes.
void PrintTo(const FromTextCase& c, std::ostream* os) {
  *os << c.name;
}

class SearchFilterValueFromText : public testing::TestWithParam<FromTextCase> {};

TEST_P(SearchFilterValueFromText, ParsesByFieldTypeAndWritesBack) {
  const auto& c = GetParam();
  // The parsing rules are chosen by the field type, not by what the text looks like.
  const auto value = SearchFilterValueText::fromQueryText(c.type, u(c.text));
  EXPECT_EQ(value, c.value);
  // Writing back shows the normalized form; for example, "3.4.2025" comes back as "03.04.2025".
  EXPECT_EQ(SearchFilterValueText::toQueryText(value), c.writtenBack);
}

// Every rejected text parses to this empty value, which writes back no text.
const auto kEmpty = SearchFilterValue::empty();

// Case names become test names, so they must stay unique and use only letters, digits and
// underscores. Dates need one or two digits for day and month and four for the year, separated by
// points. Numbers take a point or a comma as the decimal mark, a sign and an exponent, and stay
// whole unless they leave the int64_t range; grouping, NaN, infinity and hex are rejected. Yes and
// no accept only true and false in any case, and option fields parse to plain text.
INSTANTIATE_TEST_SUITE_P(
    Table, SearchFilterValueFromText,
    testing::Values(
        FromTextCase{"date_short", SearchFieldType::date, "3.4.2025", SearchFilterValue::ofDate({2025, 4, 3}),
                     u("03.04.2025")},
        FromTextCase{"date_padded", SearchFieldType::date, "01.02.2025",
                     SearchFilterValue::ofDate({2025, 2, 1}), u("01.02.2025")},
        FromTextCase{"date_leap_day", SearchFieldType::date, "29.2.2024",
                     SearchFilterValue::ofDate({2024, 2, 29}), u("29.02.2024")},
        FromTextCase{"date_iso_rejected", SearchFieldType::date, "2025-04-03", kEmpty, std::nullopt},
        FromTextCase{"date_not_in_calendar", SearchFieldType::date, "29.2.2025", kEmpty, std::nullopt},
        FromTextCase{"date_month_13", SearchFieldType::date, "1.13.2025", kEmpty, std::nullopt},
        FromTextCase{"date_two_digit_year", SearchFieldType::date, "3.4.25", kEmpty, std::nullopt},
        FromTextCase{"date_three_digit_day", SearchFieldType::date, "003.4.2025", kEmpty, std::nullopt},
        FromTextCase{"date_slashes", SearchFieldType::date, "3/4/2025", kEmpty, std::nullopt},
        FromTextCase{"date_trailing_line_break", SearchFieldType::date, "3.4.2025\n", kEmpty, std::nullopt},
        FromTextCase{"date_other_digits", SearchFieldType::date, "٣.٤.٢٠٢٥", kEmpty, std::nullopt},
        FromTextCase{"number_decimal_comma", SearchFieldType::number, "12,5", decimal(12.5), u("12.5")},
        FromTextCase{"number_decimal_point", SearchFieldType::number, "12.5", decimal(12.5), u("12.5")},
        FromTextCase{"number_whole", SearchFieldType::number, "12", integer(12), u("12")},
        FromTextCase{"number_signed", SearchFieldType::number, "-3", integer(-3), u("-3")},
        FromTextCase{"number_plus", SearchFieldType::number, "+4", integer(4), u("4")},
        FromTextCase{"number_exponent", SearchFieldType::number, "1e3", decimal(1000.0), u("1000.0")},
        FromTextCase{"number_beyond_whole_range", SearchFieldType::number, "99999999999999999999",
                     decimal(1e20), u("100000000000000000000.0")},
        FromTextCase{"number_letters", SearchFieldType::number, "abc", kEmpty, std::nullopt},
        FromTextCase{"number_grouping", SearchFieldType::number, "1,000.5", kEmpty, std::nullopt},
        FromTextCase{"number_not_a_number", SearchFieldType::number, "NaN", kEmpty, std::nullopt},
        FromTextCase{"number_infinite", SearchFieldType::number, "Infinity", kEmpty, std::nullopt},
        FromTextCase{"number_hex", SearchFieldType::number, "0x1F", kEmpty, std::nullopt},
        FromTextCase{"yes_any_case", SearchFieldType::yesNo, "TRUE", SearchFilterValue::yes(), u("true")},
        FromTextCase{"no_any_case", SearchFieldType::yesNo, "False", SearchFilterValue::no(), u("false")},
        FromTextCase{"yes_in_german_rejected", SearchFieldType::yesNo, "ja", kEmpty, std::nullopt},
        FromTextCase{"yes_as_one_rejected", SearchFieldType::yesNo, "1", kEmpty, std::nullopt},
        FromTextCase{"option_as_text", SearchFieldType::option, "basel",
                     SearchFilterValue::ofText(u("basel")), u("basel")},
        FromTextCase{"text_as_is", SearchFieldType::text, "St. Gallen",
                     SearchFilterValue::ofText(u("St. Gallen")), u("St. Gallen")}),
    [](const testing::TestParamInfo<FromTextCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora
