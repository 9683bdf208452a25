#pragma once

#include <optional>

#include <QDate>
#include <QString>

#include "modules/search/domain/search_field_type.h"
#include "modules/search/models/search_filter_value.h"

namespace velmora {

// The text forms of filter values: in the search box, in the filters sent to the backend, and
// back from a filter typed into the box. Dates are written "dd.MM.yyyy" and read "d.M.yyyy";
// numbers use a decimal point. Nothing here depends on the user's locale.
class SearchFilterValueText {
 public:
  // The date pattern of the search state.
  static constexpr const char* kDatePattern = "dd.MM.yyyy";

  // The text written into the box: the text, else the number, else "true"/"false", else the
  // date; none when the value has nothing to write (the filter is left out).
  static std::optional<QString> toQueryText(const SearchFilterValue& value);

  // The text of a backend filter: the option id, else the same as the query text.
  static std::optional<QString> toBackendText(const SearchFilterValue& value);

  // The value of a filter typed as text, by the field's type; the empty value when the text does
  // not parse for that type. Option fields take the text as typed (resolved later against the
  // code table).
  static SearchFilterValue fromQueryText(SearchFieldType type, const QString& text);

  // Whole numbers without decimals ("5"), decimals with their point and no more digits than
  // needed ("5.5", "0.1", "5.0").
  static QString formatNumber(const SearchNumber& number);
  // "12" is a whole number, "12.5", "12,5" and "1e3" decimals; anything else is none.
  static std::optional<SearchNumber> parseNumber(const QString& text);

  static QString formatDate(const QDate& date);
  // Strictly day.month.year: one or two digits for day and month, four for the year.
  static std::optional<QDate> parseDate(const QString& text);
};

}  // namespace velmora
