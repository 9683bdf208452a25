/*
 * Pins down the parser's search text language: splitting into tokens, reading filters of allowed
 * keys, phrases and excluded words into a parsed query, writing a query back as text, and the
 * round trip between the two. A table of named cases drives the parse test, and a seeded random
 * generator feeds the round-trip check with quote-free texts built from awkward pieces.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include <QSet>
#include <QString>
#include <QStringList>

#include "modules/search/domain/search_query_parser.h"
#include "search/search_test_printers.h"

namespace velmora {
namespace {

ParsedSearchFilter filter(const char* key, const char* value) {
  return {u(key), u(value)};
}

// One row of the parse table; name labels the generated test, and expected holds raw query,
// contained text, excluded text and filters in that order.
struct ParseCase {
  const char* name;
  QString text;
  QSet<QString> keys;
  ParsedSearchQuery expected;
};

// Lets gtest print a failing row by its name instead of its bytes.
void PrintTo(const ParseCase& c, std::ostream* os) {
  *os << c.name;
}

class SearchQueryParse : public testing::TestWithParam<ParseCase> {};

// The failure message adds the text, since the row name alone does not show which input was
// parsed.
TEST_P(SearchQueryParse, GivesTheExpectedParts) {
  const auto& c = GetParam();
  EXPECT_EQ(SearchQueryParser::parse(c.text, c.keys), c.expected) << c.text.toStdString();
}

// Most rows allow only ort. A key is recognised in any case and needs text on both sides of the
// first colon with no blank around it; a quoted key-value token, a quoted empty value or a key not
// in the set stays plain text. The raw query drops filters, puts contained words before excluded
// ones and unquotes phrases, and an excluded phrase is split into one -word per word, so -"a b"
// gives -a -b.
const QSet<QString> kOrt{QStringLiteral("ort")};

// {rawQuery, containsText, notContainsText, filters}
INSTANTIATE_TEST_SUITE_P(
    Table, SearchQueryParse,
    testing::Values(
        ParseCase{"words", u("Anna Muster"), kOrt, {u("Anna Muster"), u("Anna Muster"), u(""), {}}},
        ParseCase{"phrase_and_excluded_word",
                  u("\"Anna Muster\" -Basel"),
                  kOrt,
                  {u("Anna Muster -Basel"), u("Anna Muster"), u("Basel"), {}}},
        ParseCase{
            "filter_key_in_any_case", u("Ort:Basel"), kOrt, {u(""), u(""), u(""), {filter("ort", "Basel")}}},
        ParseCase{"filter_with_quoted_value",
                  u("ort:\"St. Gallen\""),
                  kOrt,
                  {u(""), u(""), u(""), {filter("ort", "St. Gallen")}}},
        ParseCase{"quoted_value_trimmed_inside",
                  u("ort:\"  St. Gallen  \""),
                  kOrt,
                  {u(""), u(""), u(""), {filter("ort", "St. Gallen")}}},
        ParseCase{"key_without_value_is_text", u("ort:"), kOrt, {u("ort:"), u("ort:"), u(""), {}}},
        ParseCase{"value_without_key_is_text", u(":Basel"), kOrt, {u(":Basel"), u(":Basel"), u(""), {}}},
        ParseCase{
            "empty_quoted_value_is_text", u("ort:\"\""), kOrt, {u("ort:\"\""), u("ort:\"\""), u(""), {}}},
        ParseCase{"key_not_allowed_is_text", u("plz:4000"), kOrt, {u("plz:4000"), u("plz:4000"), u(""), {}}},
        ParseCase{"no_keys_no_filters", u("ort:Basel"), {}, {u("ort:Basel"), u("ort:Basel"), u(""), {}}},
        ParseCase{"allowed_keys_trimmed_and_lower_cased",
                  u("ort:Basel PLZ:4000"),
                  {u(" ORT "), u("Plz"), u("  ")},
                  {u(""), u(""), u(""), {filter("ort", "Basel"), filter("plz", "4000")}}},
        ParseCase{"non_ascii_key", u("Größe:5"), {u("größe")}, {u(""), u(""), u(""), {filter("größe", "5")}}},
        ParseCase{"only_the_first_colon_splits",
                  u("time:10:30"),
                  {u("time")},
                  {u(""), u(""), u(""), {filter("time", "10:30")}}},
        ParseCase{
            "spaced_colon_is_text", u("ort : Basel"), kOrt, {u("ort : Basel"), u("ort : Basel"), u(""), {}}},
        ParseCase{"same_key_twice_kept_in_order",
                  u("ort:Basel Anna ort:Bern"),
                  kOrt,
                  {u("Anna"), u("Anna"), u(""), {filter("ort", "Basel"), filter("ort", "Bern")}}},
        ParseCase{
            "quoted_filter_is_text", u("\"ort:Basel\""), kOrt, {u("ort:Basel"), u("ort:Basel"), u(""), {}}},
        ParseCase{"lone_minus_is_text", u("-"), kOrt, {u("-"), u("-"), u(""), {}}},
        ParseCase{"minus_and_empty_quotes_is_text", u("-\"\""), kOrt, {u("-\"\""), u("-\"\""), u(""), {}}},
        ParseCase{
            "minus_and_blank_quotes_is_text", u("-\"  \""), kOrt, {u("-\"  \""), u("-\"  \""), u(""), {}}},
        ParseCase{
            "excluded_phrase_splits_in_raw_query", u("-\"a b\""), kOrt, {u("-a -b"), u(""), u("a b"), {}}},
        ParseCase{"excluded_quoted_word", u("-\"x\""), kOrt, {u("-x"), u(""), u("x"), {}}},
        ParseCase{"double_minus_excludes_minus_word", u("--x"), kOrt, {u("--x"), u(""), u("-x"), {}}},
        ParseCase{
            "excluded_filter_lookalike", u("-ort:Basel"), kOrt, {u("-ort:Basel"), u(""), u("ort:Basel"), {}}},
        ParseCase{"minus_then_blank_is_two_terms", u("-  x"), kOrt, {u("- x"), u("- x"), u(""), {}}},
        ParseCase{"unbalanced_quote_takes_the_rest",
                  u("foo \"bar baz"),
                  kOrt,
                  {u("foo \"bar baz"), u("foo \"bar baz"), u(""), {}}},
        ParseCase{"unbalanced_quote_keeps_inner_blanks_trims_the_end",
                  u("foo \"bar   baz  \t"),
                  kOrt,
                  {u("foo \"bar   baz"), u("foo \"bar   baz"), u(""), {}}},
        ParseCase{"blank_phrase_is_nothing", u("\"   \""), kOrt, {u(""), u(""), u(""), {}}},
        ParseCase{"empty_text", u(""), kOrt, {u(""), u(""), u(""), {}}},
        ParseCase{"white_space_only", u(" \t\n\r\u00A0\uFEFF"), kOrt, {u(""), u(""), u(""), {}}},
        ParseCase{"every_kind_of_white_space_separates",
                  u("Anna\tMuster\u00A0-x\u2003y\uFEFFz\u3000-w\n"),
                  kOrt,
                  {u("Anna Muster y z -x -w"), u("Anna Muster y z"), u("x w"), {}}},
        ParseCase{"everything_together",
                  u("ort:Basel Anna -Muster \"x  y\" -\"p q\""),
                  kOrt,
                  {u("Anna x  y -Muster -p -q"), u("Anna x  y"), u("Muster p q"), {filter("ort", "Basel")}}}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// A quote opens a span in which white space does not split, even in the middle of a token; a quote
// never closed runs to the end with trailing blanks dropped; non-breaking, narrow non-breaking,
// line-separator and next-line characters also split.
TEST(SearchQueryParser, TokensSplitAtWhiteSpaceOutsideQuotes) {
  const struct {
    QString text;
    QStringList tokens;
  } cases[] = {
      {u("a \"b c\" d"), {u("a"), u("\"b c\""), u("d")}},
      {u("a\"b c\"d e"), {u("a\"b c\"d"), u("e")}},
      {u("x \"  y  \""), {u("x"), u("\"  y  \"")}},
      {u("\"open  end  "), {u("\"open  end")}},
      {u("  \t "), {}},
      {u("a\u00A0b\u202Fc\u2028d\u0085e"), {u("a"), u("b"), u("c"), u("d"), u("e")}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SearchQueryParser::tokenize(c.text), c.tokens) << c.text.toStdString();
  }
}

// The debug forms list every member, empty strings included, with the filters inside brackets.
TEST(SearchQueryParser, TextForms) {
  const ParsedSearchQuery query{
      u("Anna -x"), u("Anna"), u("x"), {filter("ort", "Basel"), filter("plz", "4000")}};
  EXPECT_EQ(query.toString(),
            u("ParsedSearchQuery(rawQuery: Anna -x, containsText: Anna, notContainsText: x, filters: "
              "[ParsedSearchFilter(key: ort, value: Basel), ParsedSearchFilter(key: plz, value: 4000)])"));
  EXPECT_EQ(ParsedSearchQuery{}.toString(),
            u("ParsedSearchQuery(rawQuery: , containsText: , notContainsText: , filters: [])"));
  EXPECT_EQ(filter("ort", "St. Gallen").toString(), u("ParsedSearchFilter(key: ort, value: St. Gallen)"));
}

// Filters come first in the given order, with key and value trimmed and the key's case kept; a
// value is quoted only when it holds a space, so a tab leaves it bare, and a filter with a blank
// key or value is skipped; the contained text is trimmed but keeps inner blanks, and the excluded
// text is split at any white space into -words.
TEST(SearchQueryParser, BuildListsFiltersThenTextThenExcludedWords) {
  const struct {
    const char* name;
    QString contains;
    std::vector<ParsedSearchFilter> filters;
    QString notContains;
    QString expected;
  } cases[] = {
      {"quoted_value_and_split_exclusions",
       u("Anna"),
       {filter("ort", "St. Gallen")},
       u("x  y"),
       u("ort:\"St. Gallen\" Anna -x -y")},
      {"nothing", u(""), {}, u(""), u("")},
      {"empty_keys_and_values_skipped",
       u(""),
       {filter(" ", "a"), filter("ort", "  "), filter("", "")},
       u(""),
       u("")},
      {"key_and_value_trimmed", u(""), {filter(" ort ", " Basel ")}, u(""), u("ort:Basel")},
      {"key_written_as_given", u(""), {filter("Ort", "Basel")}, u(""), u("Ort:Basel")},
      {"only_a_blank_makes_quotes", u(""), {filter("ort", "a\tb")}, u(""), u("ort:a\tb")},
      {"filters_in_given_order",
       u("Anna"),
       {filter("plz", "4000"), filter("ort", "Basel")},
       u(""),
       u("plz:4000 ort:Basel Anna")},
      {"contained_text_trimmed_inner_kept", u("  Anna  Muster "), {}, u(""), u("Anna  Muster")},
      {"excluded_split_at_any_white_space", u(""), {}, u("\u00A0a\tb\nc "), u("-a -b -c")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SearchQueryParser::build(c.contains, c.filters, c.notContains), c.expected) << c.name;
  }
}

// Quote-free texts put together from pieces that hit the language's corners (keys in other cases,
// colons in odd places, minus signs, every kind of white space, pieces glued without a gap).
QString randomQuoteFreeText(std::mt19937& random) {
  // The pieces cover mixed-case keys, keys without values, values without keys, several colons,
  // minus forms, non-ASCII letters and a comma number; none holds a quote, which keeps every text
  // within what the exact round trip below checks.
  static const QStringList pieces{u("Anna"),   u("muster"), u("ORT"),      u("ort"),       u("Ort:Basel"),
                                  u("ort:"),   u(":x"),     u("plz:4000"), u("PLZ:40"),    u("time:10:30"),
                                  u("-"),      u("--"),     u("-x"),       u("-ort:Bern"), u("a:b:c"),
                                  u("é"),      u("Zürich"), u("-:"),       u(":"),         u("x-y"),
                                  u("ort:-1"), u("12,5"),   u("Time:"),    u("-plz:1")};
  // The empty gap glues two pieces into one token, and the unusual white-space characters exercise
  // the separators.
  static const QStringList gaps{u(" "),      u("  "),     u("\t"),     u("\n"),
                                u("\u00A0"), u("\uFEFF"), u("\u3000"), u("")};
  std::uniform_int_distribution<int> count(0, 8);
  std::uniform_int_distribution<qsizetype> piece(0, pieces.size() - 1);
  std::uniform_int_distribution<qsizetype> gap(0, gaps.size() - 1);
  // A text opens with a gap and holds zero to eight pieces, each followed by a gap, so empty and
  // blank-only texts are generated too.
  QString text = gaps[gap(random)];
  for (int i = count(random); i > 0; --i) text += pieces[piece(random)] + gaps[gap(random)];
  return text;
}

TEST(SearchQueryParser, BuildingAParsedQuoteFreeTextGivesItBack) {
  const QSet<QString> keys{u("ort"), u("plz"), u("time")};
  // A fixed seed makes every run draw the same 3000 texts, so a failure reported with its text and
  // built form repeats.
  std::mt19937 random(20250403);
  for (int i = 0; i < 3000; ++i) {
    const QString text = randomQuoteFreeText(random);
    const ParsedSearchQuery parsed = SearchQueryParser::parse(text, keys);
    // Parsing the built text must give the same parts as the original, and building again must
    // give the same text, so one build is already in normalised form; ASSERT stops at the first
    // counterexample.
    const QString built =
        SearchQueryParser::build(parsed.containsText, parsed.filters, parsed.notContainsText);
    const ParsedSearchQuery reparsed = SearchQueryParser::parse(built, keys);
    ASSERT_EQ(reparsed, parsed) << "text: " << text.toStdString() << "\nbuilt: " << built.toStdString();
    ASSERT_EQ(SearchQueryParser::build(reparsed.containsText, reparsed.filters, reparsed.notContainsText),
              built)
        << "text: " << text.toStdString();
  }
}

// With quotes only the parsed parts are compared, not the built text a second time, so filter
// values with blanks and phrases must survive being written with quotes.
TEST(SearchQueryParser, BuildingAParsedTextWithQuotesKeepsFiltersAndTexts) {
  const QSet<QString> keys{u("ort")};
  const QString texts[] = {
      u("ort:\"St. Gallen\" \"Anna Maria\" -\"a b\" x"),
      u("\"a b\" ort:\"x y z\" -\"c\""),
  };
  for (const auto& text : texts) {
    const auto parsed = SearchQueryParser::parse(text, keys);
    const auto built = SearchQueryParser::build(parsed.containsText, parsed.filters, parsed.notContainsText);
    EXPECT_EQ(SearchQueryParser::parse(built, keys), parsed) << built.toStdString();
  }
}

}  // namespace
}  // namespace velmora
