/*
 * Checks how search categories are derived from a field's module name, from a localized label and
 * from the path of a route location. It also checks how a category is turned into a localized
 * label. Each test is a table of inputs and expected results, with the input printed on failure.
 */
#include <gtest/gtest.h>

#include <optional>

#include <QLocale>
#include <QString>

#include "core/generated/app_localizations.h"
#include "modules/search/mappers/search_result_mapper.h"
#include "modules/search/services/search_service.h"
#include "search/search_test_printers.h"

namespace velmora {
namespace {

// Localization table for a bare language code such as "de" or "es".
const AppLocalizations& table(const char* language) {
  return lookupAppLocalizations(QLocale(QString::fromLatin1(language)));
}

// Module names match after trimming and ignoring case. Empty names, blank names and any unknown
// name, even one close to a known name, fall back to persons.
TEST(SearchResultMapper, FieldCategoryByModuleName) {
  const struct {
    const char* module;
    SearchCategory category;
  } cases[] = {
      {"", SearchCategory::persons},           {"  ", SearchCategory::persons},
      {"Person", SearchCategory::persons},     {"persons", SearchCategory::persons},
      {"MEMBER", SearchCategory::persons},     {"members", SearchCategory::persons},
      {"bw", SearchCategory::persons},         {"HH", SearchCategory::persons},
      {"Document", SearchCategory::documents}, {"documents", SearchCategory::documents},
      {"doc", SearchCategory::documents},      {" DOCS ", SearchCategory::documents},
      {"event", SearchCategory::events},       {"Events", SearchCategory::events},
      {"termin", SearchCategory::events},      {"Termine", SearchCategory::events},
      {"\tTERMINE\n", SearchCategory::events}, {"Kalender", SearchCategory::persons},
      {"dokumente", SearchCategory::persons},  {"eventsx", SearchCategory::persons},
  };
  for (const auto& c : cases) {
    FieldModel field;
    field.fieldModulSysname = u(c.module);
    EXPECT_EQ(SearchResultMapper::mapFieldToSearchCategory(field), c.category) << c.module;
  }
}

TEST(SearchResultMapper, CategoryLabelsInEveryLanguageAndBack) {
  const struct {
    SearchCategory category;
    const char* de;
    const char* en;
    const char* fr;
    const char* it;
  } rows[] = {
      {SearchCategory::all, "Alle", "All", "Tous", "Tutti"},
      {SearchCategory::persons, "Mitglieder", "Members", "Membres", "Membri"},
      {SearchCategory::events, "Events", "Events", "Événements", "Eventi"},
      {SearchCategory::documents, "Dokumente", "Documents", "Documents", "Documenti"},
  };
  for (const auto& row : rows) {
    const std::pair<const char*, const char*> labels[] = {
        {"de", row.de}, {"en", row.en}, {"fr", row.fr}, {"it", row.it}, {"es", row.de}};
    for (const auto& [language, label] : labels) {
      const auto& l10n = table(language);
      EXPECT_EQ(SearchResultMapper::searchCategoryLabel(l10n, row.category), u(label)) << language;
      // Each label maps back to its own category in the same language.
      EXPECT_EQ(SearchResultMapper::searchCategoryFromLabel(l10n, u(label)), row.category) << language;
    }
  }
}

// A label matches only exactly and only in the table's language. Another language's label, other
// letter case, a leading blank or an empty string all give all.
TEST(SearchResultMapper, UnknownLabelsMeanAll) {
  const struct {
    const char* language;
    const char* label;
  } cases[] = {
      {"de", "Members"},    {"de", "events"}, {"de", " Dokumente"},
      {"en", "Mitglieder"}, {"fr", "Events"}, {"it", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SearchResultMapper::searchCategoryFromLabel(table(c.language), u(c.label)), SearchCategory::all)
        << c.language << " " << c.label;
  }
}

// Only the first path segment counts, compared with its letter case and only after a leading
// slash. A further segment or a query after it is ignored, and members maps to persons.
TEST(SearchService, CategoryOfARouteLocation) {
  const struct {
    std::optional<QString> location;
    std::optional<SearchCategory> category;
  } cases[] = {
      {std::nullopt, std::nullopt},
      {u("/events/calendar"), SearchCategory::events},
      {u("/events"), SearchCategory::events},
      {u("/members/42/detail"), SearchCategory::persons},
      {u("/documents?folder=3"), SearchCategory::documents},
      {u("/dashboard"), std::nullopt},
      {u("/search/results"), std::nullopt},
      {u(""), std::nullopt},
      {u("events"), std::nullopt},
      {u("/Events"), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SearchService::getCategoryForLocation(c.location), c.category)
        << c.location.value_or(u("<none>")).toStdString();
  }
}

}  // namespace
}  // namespace velmora
