/*
 * Gives the test framework PrintTo overloads for parsed search filters, queries, categories and
 * filter values, so failed assertions show them as readable text through each type's own string
 * form.
 */
#pragma once

#include <ostream>
#include <variant>

#include <QString>

#include "core/results/search_category.h"
#include "modules/search/models/parsed_search_query.h"
#include "modules/search/models/search_filter_value.h"
#include "shared/qt_printers.h"

// Readable failure messages for the search's records.

namespace velmora {

// Text written in the source as UTF-8.
inline QString u(const char* utf8) {
  return QString::fromUtf8(utf8);
}

inline void PrintTo(const ParsedSearchFilter& f, std::ostream* os) {
  *os << f.toString().toStdString();
}
inline void PrintTo(const ParsedSearchQuery& q, std::ostream* os) {
  *os << q.toString().toStdString();
}
inline void PrintTo(SearchCategory c, std::ostream* os) {
  *os << searchCategoryName(c).toStdString();
}

// Writes only the fields that are set, each followed by a space, so a value with nothing set
// prints as SearchFilterValue().
inline void PrintTo(const SearchFilterValue& v, std::ostream* os) {
  *os << "SearchFilterValue(";
  if (v.text()) *os << "text: \"" << v.text()->toStdString() << "\" ";
  if (v.optionId()) *os << "optionId: \"" << v.optionId()->toStdString() << "\" ";
  if (v.number()) {
    // The number holds an int64_t or a double; anything that is not int64_t is read as double.
    if (const auto* i = std::get_if<int64_t>(&*v.number())) {
      *os << "integer: " << *i << ' ';
    } else {
      *os << "decimal: " << std::get<double>(*v.number()) << ' ';
    }
  }
  if (v.boolValue()) *os << "bool: " << (*v.boolValue() ? "yes" : "no") << ' ';
  // Dates are written as ISO 8601 text.
  if (v.date()) *os << "date: " << v.date()->toString(Qt::ISODate).toStdString() << ' ';
  *os << ')';
}

}  // namespace velmora
