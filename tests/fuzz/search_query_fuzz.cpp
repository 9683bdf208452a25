// The query language of the search box: words, phrases, exclusions and key:value filters, and the
// filter values read from them by field type.
#include <QSet>
#include <algorithm>

#include "fuzz_support.h"
#include "modules/search/domain/search_field_type.h"
#include "modules/search/domain/search_filter_value_text.h"
#include "modules/search/domain/search_query_parser.h"
#include "modules/search/domain/search_text.h"

using namespace velmora;

namespace {

constexpr SearchFieldType kTypes[] = {SearchFieldType::text, SearchFieldType::date, SearchFieldType::number,
                                      SearchFieldType::yesNo, SearchFieldType::option};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUpOnce();
  const QString text = fuzz::textOf(data, size);
  static const QSet<QString> allowedKeys{QStringLiteral("name"), QStringLiteral("ort"), QStringLiteral("plz"),
                                         QStringLiteral("geburtsdatum"), QStringLiteral(" Status ")};

  SearchQueryParser::tokenize(text);
  const ParsedSearchQuery parsed = SearchQueryParser::parse(text, allowedKeys);
  for (const ParsedSearchFilter& filter : parsed.filters) {
    FUZZ_CHECK(!filter.key.isEmpty() && filter.key == filter.key.toLower(), parsed.toString());
    FUZZ_CHECK(!filter.value.isEmpty(), parsed.toString());
    // A filter's value as each kind of field reads it; what is written back into the box reads
    // back as the same value.
    for (SearchFieldType type : kTypes) {
      const SearchFilterValue value = SearchFilterValueText::fromQueryText(type, filter.value);
      const auto written = SearchFilterValueText::toQueryText(value);
      if (!written) continue;
      FUZZ_CHECK(SearchFilterValueText::fromQueryText(type, *written) == value,
                 filter.value + " -> " + *written);
    }
  }
  // The box's text for the parsed state starts with the same filters again (a phrase of the
  // contained text is written without its quotes, so a filter inside it may be added after them).
  // Only a blank makes a value quoted when it is written back, and the language has no escape for
  // a double quote: a value holding a double quote or other white space may come back changed.
  const QString rebuilt =
      SearchQueryParser::build(parsed.containsText, parsed.filters, parsed.notContainsText);
  const ParsedSearchQuery reparsed = SearchQueryParser::parse(rebuilt, allowedKeys);
  const bool plainValues =
      std::all_of(parsed.filters.begin(), parsed.filters.end(), [](const ParsedSearchFilter& f) {
        return std::none_of(f.value.begin(), f.value.end(), [](QChar c) {
          return c == QLatin1Char('"') || (c != QLatin1Char(' ') && SearchText::isWhiteSpace(c));
        });
      });
  if (plainValues) {
    FUZZ_CHECK(reparsed.filters.size() >= parsed.filters.size() &&
                   std::equal(parsed.filters.begin(), parsed.filters.end(), reparsed.filters.begin()),
               parsed.toString() + "\n" + reparsed.toString());
  }
  return 0;
}
