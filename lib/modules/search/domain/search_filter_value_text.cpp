/*
 * Converts filter values to and from the text shown in the box and the text sent to the backend,
 * using fixed formats that ignore the user's locale. toBackendText prefers an option id over the
 * query text. fromQueryText picks a parser by field type and gives the empty value when the text
 * does not parse. The formatters write what the parsers read: "dd.MM.yyyy" parses back with the
 * d.M.yyyy pattern, and "5.0" parses back as a decimal.
 */
#include "modules/search/domain/search_filter_value_text.h"

#include <cmath>

#include <QLocale>
#include <QRegularExpression>

#include "modules/search/domain/search_text.h"

namespace velmora {

namespace {

std::optional<QString> nonBlank(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  QString trimmed = SearchText::trim(*text);
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

}  // namespace

std::optional<QString> SearchFilterValueText::toQueryText(const SearchFilterValue& value) {
  // Text wins over every other kind of value. A blank text falls through to number, then yes/no,
  // then date.
  if (auto text = nonBlank(value.text())) return text;
  if (value.number()) return formatNumber(*value.number());
  if (value.boolValue()) return *value.boolValue() ? QStringLiteral("true") : QStringLiteral("false");
  if (value.date()) return formatDate(*value.date());
  return std::nullopt;
}

std::optional<QString> SearchFilterValueText::toBackendText(const SearchFilterValue& value) {
  // An option value sends its code-table id, so a value shown as "Basel" with id 12 goes to the
  // backend as "12".
  if (auto optionId = nonBlank(value.optionId())) return optionId;
  return toQueryText(value);
}

SearchFilterValue SearchFilterValueText::fromQueryText(SearchFieldType type, const QString& text) {
  switch (type) {
    case SearchFieldType::date: {
      const auto date = parseDate(text);
      return date ? SearchFilterValue::ofDate(*date) : SearchFilterValue::empty();
    }
    case SearchFieldType::number: {
      // Commas become points before parsing, so "12,5" reads as 12.5; parseNumber itself only
      // accepts the point.
      const auto number = parseNumber(QString(text).replace(QLatin1Char(','), QLatin1Char('.')));
      return number ? SearchFilterValue::ofNumber(*number) : SearchFilterValue::empty();
    }
    case SearchFieldType::yesNo: {
      const QString lower = text.toLower();
      if (lower == QLatin1String("true")) return SearchFilterValue::yes();
      if (lower == QLatin1String("false")) return SearchFilterValue::no();
      return SearchFilterValue::empty();
    }
    case SearchFieldType::option:
    case SearchFieldType::text:
      break;
  }
  // Option and text fields keep the typed text as it is, with no parsing.
  return SearchFilterValue::ofText(text);
}

QString SearchFilterValueText::formatNumber(const SearchNumber& number) {
  if (const auto* whole = std::get_if<int64_t>(&number)) return QString::number(*whole);
  // FloatingPointShortest writes the fewest digits that read back to the same double, for example
  // 0.1 gives "0.1". A whole double such as 5.0 comes out as "5", so ".0" is appended to keep it a
  // decimal.
  QString text = QString::number(std::get<double>(number), 'f', QLocale::FloatingPointShortest);
  if (!text.contains(QLatin1Char('.'))) text += QStringLiteral(".0");
  return text;
}

std::optional<SearchNumber> SearchFilterValueText::parseNumber(const QString& text) {
  static const QRegularExpression wholePattern(
      QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9]+")));
  static const QRegularExpression decimalPattern(QRegularExpression::anchoredPattern(
      QStringLiteral("[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?")));
  // A whole-number match first tries a 64-bit integer. "99999999999999999999" fails toLongLong and
  // is then read as a double.
  if (wholePattern.match(text).hasMatch()) {
    bool ok = false;
    const qlonglong whole = text.toLongLong(&ok);
    if (ok) return SearchNumber{static_cast<int64_t>(whole)};
    // Too large for a whole number: read it as a decimal below.
  }
  if (!decimalPattern.match(text).hasMatch()) return std::nullopt;
  bool ok = false;
  const double decimal = QLocale::c().toDouble(text, &ok);
  // The C locale fixes the point as the decimal separator. Non-finite results, such as from an
  // overflowing exponent, give no number.
  if (!ok || !std::isfinite(decimal)) return std::nullopt;
  return SearchNumber{decimal};
}

QString SearchFilterValueText::formatDate(const QDate& date) {
  // Day and month are padded to two digits and the year to four, which is kDatePattern, so
  // parseDate reads the result back.
  return QStringLiteral("%1.%2.%3")
      .arg(date.day(), 2, 10, QLatin1Char('0'))
      .arg(date.month(), 2, 10, QLatin1Char('0'))
      .arg(date.year(), 4, 10, QLatin1Char('0'));
}

std::optional<QDate> SearchFilterValueText::parseDate(const QString& text) {
  static const QRegularExpression pattern(
      QRegularExpression::anchoredPattern(QStringLiteral("([0-9]{1,2})\\.([0-9]{1,2})\\.([0-9]{4})")));
  const auto match = pattern.match(text);
  if (!match.hasMatch()) return std::nullopt;
  // QDate takes year, month, day, while the captures come in day, month, year order. A day 31 in
  // February matches the pattern but isValid rejects it.
  const QDate date(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
  if (!date.isValid()) return std::nullopt;
  return date;
}

}  // namespace velmora
