/*
 * Checks how option-type filter entries that hold typed text are turned into options carrying the
 * id of a matching code-table entry. The fixture's container replaces code-table loading with a
 * fixed table per kind and records every kind the resolver asks for. Each test can then check the
 * resolved values, the invalid flag and which tables were read. The resolver's coroutine runs to
 * completion through test::run. findTxtByName, the name match behind it, is tested on its own at
 * the end.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <vector>

#include <QString>
#include <QStringList>

#include "core/store/store_provider.h"
#include "modules/search/domain/query_combo_filter_resolver.h"
#include "platform/state/provider_container.h"
#include "search/search_test_printers.h"
#include "support/run_task.h"

namespace velmora {
namespace {

// Code-table entry in language 1; the name is stored as given, so blanks around it stay part of
// the name.
TxtModel txt(int64_t id, const char* name) {
  TxtModel t;
  t.id = id;
  t.langId = 1;
  t.txtName = u(name);
  return t;
}

// The second argument is the code-table kind and the fourth the field's type name; the cases show
// only fields whose type name counts as an option and whose kind is not blank get looked up.
FieldModel field(int64_t id, const char* type, const char* kind) {
  return FieldModel{id, u(kind), u("label"), u(type), u("key"), u("person"), true};
}

// The code tables come from `txtsProvider` of a container whose loading is replaced by a fixed
// table per kind; "broken" fails to load. Every lookup is recorded.
class QueryComboFilterResolverTest : public testing::Test {
 protected:
  platform::ProviderContainer container{{txtsProvider.overrideWith(
      [](platform::Ref&, const QString& kindArg) -> QCoro::Task<std::vector<TxtModel>> {
        // Holds its own copy of the kind, so the comparisons below do not read through the
        // coroutine's reference parameter.
        const QString kind = kindArg;
        // Thrown rather than returning an empty table, so a case sees a table that cannot be read;
        // the resolver then keeps the text and flags the filter as invalid.
        if (kind == QLatin1String("broken")) throw std::runtime_error("Texte konnten nicht geladen werden");
        if (kind == QLatin1String("ort_art"))
          co_return std::vector<TxtModel>{txt(12, "Basel"), txt(13, "basel"), txt(14, "  Bern ")};
        if (kind == QLatin1String("status_art")) co_return std::vector<TxtModel>{txt(3, "Aktiv")};
        // Every other kind has an empty table, so a lookup there finds nothing.
        co_return std::vector<TxtModel>{};
      })}};
  // Kinds in the order they were requested; cleared per case in the test that runs several cases.
  QStringList lookedUp;

  SearchTxtLookup lookup() {
    // Wraps the container's lookup so that each call is recorded before it is forwarded.
    return [this, inner = QueryComboFilterResolver::txtLookupOf(container)](const QString& kind) {
      lookedUp << kind;
      return inner(kind);
    };
  }

  QueryComboFilterResolution resolve(SearchFilterEntriesByCategory entries,
                                     std::optional<SearchCategory> category = SearchCategory::persons) {
    // Runs the resolving coroutine to completion and returns its result; the category defaults to
    // persons, the category the tests put their entries in.
    return test::run(
        QueryComboFilterResolver::resolveQueryComboFilters(std::move(entries), category, lookup()));
  }
};

TEST_F(QueryComboFilterResolverTest, OptionTextsResolveToTheirCodeTableEntry) {
  const struct {
    const char* name;
    SearchFilterEntry entry;
    std::optional<SearchFilterValue> value;  // after resolving
    bool invalid;
    QStringList lookedUp;
  } cases[] = {
      {"other_letter_case",
       {field(1, "combo", "ort_art"), SearchFilterValue::ofText(u("basel"))},
       SearchFilterValue::ofOption(u("basel"), u("12")),
       false,
       {u("ort_art")}},
      {"typed_text_trimmed",
       {field(1, "ComboEdit", " ort_art "), SearchFilterValue::ofText(u(" BERN "))},
       SearchFilterValue::ofOption(u("BERN"), u("14")),
       false,
       {u("ort_art")}},
      {"no_match_stays_text",
       {field(1, "comboselectionedit", "ort_art"), SearchFilterValue::ofText(u("Zürich"))},
       SearchFilterValue::ofText(u("Zürich")),
       true,
       {u("ort_art")}},
      {"unreadable_code_table",
       {field(1, "combo", "broken"), SearchFilterValue::ofText(u("Basel"))},
       SearchFilterValue::ofText(u("Basel")),
       true,
       {u("broken")}},
      {"no_value", {field(1, "combo", "ort_art"), std::nullopt}, std::nullopt, false, {}},
      {"empty_value",
       {field(1, "combo", "ort_art"), SearchFilterValue::empty()},
       SearchFilterValue::empty(),
       false,
       {}},
      {"blank_text",
       {field(1, "combo", "ort_art"), SearchFilterValue::ofText(u("  "))},
       SearchFilterValue::ofText(u("  ")),
       false,
       {}},
      {"not_an_option_field",
       {field(1, "text", "ort_art"), SearchFilterValue::ofText(u("basel"))},
       SearchFilterValue::ofText(u("basel")),
       false,
       {}},
      {"already_resolved",
       {field(1, "combo", "ort_art"), SearchFilterValue::ofOption(u("basel"), u("99"))},
       SearchFilterValue::ofOption(u("basel"), u("99")),
       false,
       {}},
      {"field_without_code_table",
       {field(1, "combo", "  "), SearchFilterValue::ofText(u("basel"))},
       SearchFilterValue::ofText(u("basel")),
       false,
       {}},
  };
  for (const auto& c : cases) {
    lookedUp.clear();
    // Each case puts its single entry into persons, the category being resolved, so the result
    // must hold exactly that one entry.
    const auto result = resolve({{SearchCategory::persons, {c.entry}}});
    ASSERT_EQ(result.entries.at(SearchCategory::persons).size(), 1u) << c.name;
    const auto& entry = result.entries.at(SearchCategory::persons).front();
    EXPECT_EQ(entry.field, c.entry.field) << c.name;
    EXPECT_EQ(entry.value, c.value) << c.name;
    EXPECT_EQ(result.hasInvalidQueryFilter, c.invalid) << c.name;
    // An empty list means the case was decided without reading any code table.
    EXPECT_EQ(lookedUp, c.lookedUp) << c.name;
  }
}

TEST_F(QueryComboFilterResolverTest, ResolvesEveryEntryOfTheCategoryAndOnlyThat) {
  const SearchFilterEntriesByCategory entries{
      {SearchCategory::persons,
       {{field(1, "combo", "ort_art"), SearchFilterValue::ofText(u("Unbekannt"))},
        {field(2, "combo", "status_art"), SearchFilterValue::ofText(u("aktiv"))},
        {field(3, "text", ""), SearchFilterValue::ofText(u("Anna"))}}},
      {SearchCategory::events, {{field(4, "combo", "ort_art"), SearchFilterValue::ofText(u("basel"))}}},
  };
  const auto result = resolve(entries);
  EXPECT_TRUE(result.hasInvalidQueryFilter);  // the first entry, although a later one resolves
  const auto& persons = result.entries.at(SearchCategory::persons);
  EXPECT_EQ(persons[0].value, SearchFilterValue::ofText(u("Unbekannt")));
  // The typed label "aktiv" is kept with its own letter case, while the id 3 comes from the table
  // entry "Aktiv".
  EXPECT_EQ(persons[1].value, SearchFilterValue::ofOption(u("aktiv"), u("3")));
  EXPECT_EQ(persons[2], entries.at(SearchCategory::persons)[2]);
  EXPECT_EQ(result.entries.at(SearchCategory::events), entries.at(SearchCategory::events));
  // One lookup per option entry of persons, in entry order; the events entry's ort_art is never
  // read, although it would match.
  EXPECT_EQ(lookedUp, (QStringList{u("ort_art"), u("status_art")}));
}

TEST_F(QueryComboFilterResolverTest, WithoutCategoryNothingIsResolved) {
  const SearchFilterEntriesByCategory entries{
      {SearchCategory::persons, {{field(1, "combo", "ort_art"), SearchFilterValue::ofText(u("nirgends"))}}}};
  // Both no category at all and a category with no entries in the map leave the entries untouched
  // and valid.
  for (const auto category : {std::optional<SearchCategory>(), std::optional(SearchCategory::documents)}) {
    const auto result = resolve(entries, category);
    EXPECT_EQ(result, (QueryComboFilterResolution{entries, false}));
  }
  EXPECT_TRUE(lookedUp.isEmpty());
}

TEST(QueryComboFilterResolver, FirstNameMatchInAnyCaseWins) {
  const std::vector<TxtModel> txts{txt(1, "Basel-Stadt"), txt(2, " BASEL "), txt(3, "Basel")};
  // " BASEL " matches after trimming and ignoring case, and beats the exact "Basel" because it
  // comes first; whole names must match, so "basel" does not hit "Basel-Stadt" and "Base" matches
  // nothing.
  EXPECT_EQ(QueryComboFilterResolver::findTxtByName(txts, u("basel"))->id, 2);
  EXPECT_EQ(QueryComboFilterResolver::findTxtByName(txts, u("basel-stadt"))->id, 1);
  EXPECT_EQ(QueryComboFilterResolver::findTxtByName(txts, u("Base")), std::nullopt);
  EXPECT_EQ(QueryComboFilterResolver::findTxtByName({}, u("Basel")), std::nullopt);
}

}  // namespace
}  // namespace velmora
