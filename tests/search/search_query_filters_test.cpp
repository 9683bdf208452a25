/*
 * Checks how a category's filter entries take up the filters parsed from the search text: which
 * search keys a category allows, how each field type turns a typed value into a filter value, what
 * goes into the contained and excluded texts, and how entries turn back into filters for the
 * normalised text. Each case parses with the keys of the chosen category and applies the result to
 * a fresh copy of the fixture's entries, so no case sees another's changes.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include <QSet>
#include <QString>

#include "modules/search/domain/search_filter_value_text.h"
#include "modules/search/domain/search_query_filters.h"
#include "modules/search/domain/search_query_parser.h"
#include "search/search_test_printers.h"

namespace velmora {
namespace {

// The last member is always true, and sys and label are fixed; only id, type, search key and
// module differ between fields.
FieldModel filterField(int64_t id, const char* type, const char* searchKey, const char* module = "person") {
  return FieldModel{id, u("sys"), u("label"), u(type), u(searchKey), u(module), true};
}

// The persons category of a small tenant: one field of every type, a field without a search key
// that holds a value, and an events field that shares the key "ort".
class SearchQueryFiltersTest : public testing::Test {
 protected:
  // Field 2 starts with a stale value and field 6 has a blank key with a value, so the cases can
  // show that keyed entries are reset while unkeyed ones keep theirs.
  SearchFilterEntriesByCategory entries() const {
    return {
        {SearchCategory::persons,
         {
             {filterField(1, "text", " Ort "), std::nullopt},
             {filterField(2, "integer", "PLZ"), SearchFilterValue::ofText(u("stale"))},
             {filterField(3, "date", "geburtsdatum"), std::nullopt},
             {filterField(4, "bool", "aktiv"), std::nullopt},
             {filterField(5, "combo", "status"), std::nullopt},
             {filterField(6, "text", "  "), SearchFilterValue::ofText(u("kept"))},
         }},
        {SearchCategory::events,
         {{filterField(9, "text", "ort", "termin"), SearchFilterValue::ofText(u("Saal"))}}},
        {SearchCategory::documents, {}},
    };
  }

  AppliedSearchQuery apply(const char* text,
                           std::optional<SearchCategory> category = SearchCategory::persons) {
    const auto all = entries();
    // The allowed keys come from the same entries and category, so a key is parsed as a filter
    // only if that category has a field with it; for nullopt no key is allowed and the whole text
    // stays text.
    const auto parsed = SearchQueryParser::parse(u(text), SearchQueryFilters::allowedKeys(all, category));
    return SearchQueryFilters::applyParsedQuery(all, category, parsed);
  }

  // The persons' values by field id.
  static std::map<int64_t, std::optional<SearchFilterValue>> personValues(const AppliedSearchQuery& applied) {
    std::map<int64_t, std::optional<SearchFilterValue>> values;
    for (const auto& entry : applied.entries.at(SearchCategory::persons))
      values[entry.field.id] = entry.value;
    return values;
  }
};

TEST_F(SearchQueryFiltersTest, AllowedKeysAreTheCategorysSearchKeys) {
  const auto all = entries();
  // Keys are trimmed and lower-cased, so " Ort " and "PLZ" appear as ort and plz, and field 6's
  // blank key adds nothing.
  EXPECT_EQ(SearchQueryFilters::allowedKeys(all, SearchCategory::persons),
            (QSet<QString>{u("ort"), u("plz"), u("geburtsdatum"), u("aktiv"), u("status")}));
  EXPECT_EQ(SearchQueryFilters::allowedKeys(all, SearchCategory::events), QSet<QString>{u("ort")});
  EXPECT_TRUE(SearchQueryFilters::allowedKeys(all, SearchCategory::documents).isEmpty());
  EXPECT_TRUE(SearchQueryFilters::allowedKeys(all, std::nullopt).isEmpty());
  EXPECT_TRUE(SearchQueryFilters::allowedKeys(all, SearchCategory::all).isEmpty());
}

TEST_F(SearchQueryFiltersTest, FiltersOfTheTextFillTheKeyedEntriesByFieldType) {
  const auto e = SearchFilterValue::empty();
  const auto kept = SearchFilterValue::ofText(u("kept"));
  const struct {
    const char* text;
    std::map<int64_t, std::optional<SearchFilterValue>> values;
  } cases[] = {
      {"Anna", {{1, e}, {2, e}, {3, e}, {4, e}, {5, e}, {6, kept}}},
      {"ort:Basel plz:4000",
       {{1, SearchFilterValue::ofText(u("Basel"))},
        {2, SearchFilterValue::ofNumber(SearchNumber{int64_t{4000}})},
        {3, e},
        {4, e},
        {5, e},
        {6, kept}}},
      {"ORT:\"St. Gallen\" ort:Bern",
       {{1, SearchFilterValue::ofText(u("Bern"))}, {2, e}, {3, e}, {4, e}, {5, e}, {6, kept}}},
      {"geburtsdatum:3.4.2025 plz:12,5",
       {{1, e},
        {2, SearchFilterValue::ofNumber(SearchNumber{12.5})},
        {3, SearchFilterValue::ofDate({2025, 4, 3})},
        {4, e},
        {5, e},
        {6, kept}}},
      {"geburtsdatum:2025-04-03 plz:abc aktiv:ja", {{1, e}, {2, e}, {3, e}, {4, e}, {5, e}, {6, kept}}},
      {"aktiv:TRUE status:basel",
       {{1, e},
        {2, e},
        {3, e},
        {4, SearchFilterValue::yes()},
        {5, SearchFilterValue::ofText(u("basel"))},
        {6, kept}}},
  };
  // Every keyed field ends with a value, empty when no usable filter matched: the stale plz value
  // becomes empty, a repeated key keeps the last value (Bern), dates read day.month.year so
  // 3.4.2025 is 3 April 2025, and the comma decimal 12,5 is 12.5; 2025-04-03, abc and ja give
  // empty, and the events entry must stay as built.
  for (const auto& c : cases) {
    const auto applied = apply(c.text);
    EXPECT_EQ(personValues(applied), c.values) << c.text;
    EXPECT_EQ(applied.entries.at(SearchCategory::events), entries().at(SearchCategory::events)) << c.text;
  }
}

TEST_F(SearchQueryFiltersTest, ContainedAndExcludedTextsBecomeTextValues) {
  const struct {
    const char* text;
    SearchFilterValue contains;
    SearchFilterValue notContains;
  } cases[] = {
      {"Anna \"Maria Muster\" -Basel -\"x y\"", SearchFilterValue::ofText(u("Anna Maria Muster")),
       SearchFilterValue::ofText(u("Basel x y"))},
      {"ort:Basel", SearchFilterValue::empty(), SearchFilterValue::empty()},
      {"", SearchFilterValue::empty(), SearchFilterValue::empty()},
  };
  // Quoted phrases join the contained words without their quotes, and excluded words and phrases
  // join the excluded text with single spaces; a text of filters only, or no text, gives empty
  // values.
  for (const auto& c : cases) {
    const auto applied = apply(c.text);
    EXPECT_EQ(applied.containsFilter, c.contains) << c.text;
    EXPECT_EQ(applied.notContainsFilter, c.notContains) << c.text;
  }
}

TEST_F(SearchQueryFiltersTest, WithoutCategoryEveryEntryStaysAndKeysAreText) {
  const auto applied = apply("ort:Basel Anna", std::nullopt);
  EXPECT_EQ(applied.entries, entries());
  EXPECT_EQ(applied.containsFilter, SearchFilterValue::ofText(u("ort:Basel Anna")));
}

TEST_F(SearchQueryFiltersTest, OnlyTheSelectedCategoryChanges) {
  // With the events category only its ort key is allowed, so Foyer replaces Saal in field 9 and
  // the persons entries keep their values, the stale plz included.
  const auto applied = apply("ort:Foyer", SearchCategory::events);
  EXPECT_EQ(applied.entries.at(SearchCategory::events).front().value, SearchFilterValue::ofText(u("Foyer")));
  EXPECT_EQ(applied.entries.at(SearchCategory::persons), entries().at(SearchCategory::persons));
}

TEST_F(SearchQueryFiltersTest, StateWrittenBackIntoTheBoxIsNormalised) {
  const struct {
    const char* typed;
    const char* written;
  } cases[] = {
      {"Anna geburtsdatum:3.4.2025 -x plz:12,5 aktiv:TRUE",
       "plz:12.5 geburtsdatum:03.04.2025 aktiv:true Anna -x"},
      {"ort:\"St. Gallen\" status:basel", "ort:\"St. Gallen\" status:basel"},
      {"geburtsdatum:2025-04-03 \"a b\" -\"c d\"", "a b -c -d"},
      {"", ""},
  };
  // Filters are written in field order (plz, geburtsdatum, aktiv) with normalised values such as
  // 12.5, 03.04.2025 and true, then the contained text, then each excluded word behind a minus;
  // the rejected ISO date vanishes and the excluded phrase c d becomes -c -d.
  for (const auto& c : cases) {
    const auto applied = apply(c.typed);
    const auto filters = SearchQueryFilters::queryFiltersOf(applied.entries.at(SearchCategory::persons));
    const QString written =
        SearchQueryParser::build(applied.containsFilter.text().value_or(QString()), filters,
                                 applied.notContainsFilter.text().value_or(QString()));
    EXPECT_EQ(written, u(c.written)) << c.typed;
  }
}

TEST(SearchQueryFilters, QueryFiltersNeedAKeyAndAWritableValue) {
  const std::vector<SearchFilterEntry> list{
      {filterField(1, "text", " Ort "), SearchFilterValue::ofText(u("Basel"))},
      {filterField(2, "text", ""), SearchFilterValue::ofText(u("no key"))},
      {filterField(3, "text", "name"), std::nullopt},
      {filterField(4, "text", "vorname"), SearchFilterValue::empty()},
      {filterField(5, "combo", "status"), SearchFilterValue::ofOption(u("Aktiv"), u("3"))},
      {filterField(6, "combo", "art"), SearchFilterValue::ofOption(u(""), u("4"))},
  };
  // An entry gives a filter only with a non-blank key and a value that has text: field 2 lacks a
  // key, 3 has no value, 4 is empty and 6's option has an empty label, while 5 is written by its
  // label Aktiv, not its id 3.
  EXPECT_EQ(SearchQueryFilters::queryFiltersOf(list),
            (std::vector<ParsedSearchFilter>{{u("ort"), u("Basel")}, {u("status"), u("Aktiv")}}));
}

}  // namespace
}  // namespace velmora
