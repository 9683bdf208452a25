#pragma once

#include <cstdint>
#include <optional>
#include <variant>

#include <QDate>
#include <QString>

namespace velmora {

// A number typed into a filter: whole numbers stay integers, everything else is a decimal.
using SearchNumber = std::variant<int64_t, double>;

// The value of one search filter. At most one kind of value is set: a text, an option of a code
// table (the label the user sees plus the entry's id in decimal), a number, yes/no or a date.
// The value without any of them is the empty value. Immutable; made by the factories below.
class SearchFilterValue {
 public:
  // The empty value (same as `empty()`).
  SearchFilterValue() = default;

  // The shared empty, yes and no values.
  static const SearchFilterValue& empty();
  static const SearchFilterValue& yes();
  static const SearchFilterValue& no();

  static SearchFilterValue ofText(QString text);
  static SearchFilterValue ofOption(QString text, QString optionId);
  static SearchFilterValue ofNumber(SearchNumber number);
  static SearchFilterValue ofBool(bool value);
  static SearchFilterValue ofDate(QDate date);

  const std::optional<QString>& text() const { return text_; }
  const std::optional<QString>& optionId() const { return optionId_; }
  const std::optional<SearchNumber>& number() const { return number_; }
  const std::optional<bool>& boolValue() const { return boolValue_; }
  const std::optional<QDate>& date() const { return date_; }

  // No text or option id with more than white space, and no number, yes/no or date.
  bool isEmpty() const;

  bool operator==(const SearchFilterValue&) const = default;

 private:
  std::optional<QString> text_;
  std::optional<QString> optionId_;
  std::optional<SearchNumber> number_;
  std::optional<bool> boolValue_;
  std::optional<QDate> date_;
};

}  // namespace velmora
