/*
 * Renders a parsed filter and a parsed query as one-line text; the query's text embeds each
 * filter's own text.
 */
#include "modules/search/models/parsed_search_query.h"

#include <QStringList>

namespace velmora {

QString ParsedSearchFilter::toString() const {
  return QStringLiteral("ParsedSearchFilter(key: ") + key + QStringLiteral(", value: ") + value +
         QLatin1Char(')');
}

QString ParsedSearchQuery::toString() const {
  QStringList filterTexts;
  // The filter texts are joined with ", " inside the brackets, so a query without filters reads
  // "filters: []".
  filterTexts.reserve(static_cast<qsizetype>(filters.size()));
  for (const auto& filter : filters) filterTexts << filter.toString();
  return QStringLiteral("ParsedSearchQuery(rawQuery: ") + rawQuery + QStringLiteral(", containsText: ") +
         containsText + QStringLiteral(", notContainsText: ") + notContainsText +
         QStringLiteral(", filters: [") + filterTexts.join(QStringLiteral(", ")) + QStringLiteral("])");
}

}  // namespace velmora
