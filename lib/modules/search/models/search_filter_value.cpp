/*
 * Creates the filter values and decides when a value counts as empty. The empty, yes and no values
 * are function-local statics, built once on first use and handed out by reference; ofBool returns
 * a copy of one of them.
 */
#include "modules/search/models/search_filter_value.h"

#include "modules/search/domain/search_text.h"

namespace velmora {

const SearchFilterValue& SearchFilterValue::empty() {
  static const SearchFilterValue value;
  return value;
}

const SearchFilterValue& SearchFilterValue::yes() {
  static const SearchFilterValue value = [] {
    SearchFilterValue v;
    v.boolValue_ = true;
    return v;
  }();
  return value;
}

const SearchFilterValue& SearchFilterValue::no() {
  static const SearchFilterValue value = [] {
    SearchFilterValue v;
    v.boolValue_ = false;
    return v;
  }();
  return value;
}

SearchFilterValue SearchFilterValue::ofText(QString text) {
  SearchFilterValue value;
  value.text_ = std::move(text);
  return value;
}

SearchFilterValue SearchFilterValue::ofOption(QString text, QString optionId) {
  SearchFilterValue value;
  value.text_ = std::move(text);
  value.optionId_ = std::move(optionId);
  return value;
}

SearchFilterValue SearchFilterValue::ofNumber(SearchNumber number) {
  SearchFilterValue value;
  value.number_ = number;
  return value;
}

SearchFilterValue SearchFilterValue::ofBool(bool value) {
  return value ? yes() : no();
}

SearchFilterValue SearchFilterValue::ofDate(QDate date) {
  SearchFilterValue value;
  // An invalid date sets nothing, so the result is the empty value.
  if (date.isValid()) value.date_ = date;
  return value;
}

bool SearchFilterValue::isEmpty() const {
  // Number, yes/no and date count as soon as they are set, whatever they hold: ofBool(false) and
  // ofNumber(0) are not empty, while ofText("   ") is.
  const auto blank = [](const std::optional<QString>& s) { return !s || SearchText::trim(*s).isEmpty(); };
  return blank(text_) && blank(optionId_) && !number_ && !boolValue_ && !date_;
}

}  // namespace velmora
