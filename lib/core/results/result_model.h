#pragma once

#include <memory>

#include <QString>

#include "core/results/search_category.h"

namespace velmora {

// The kind of a hit; every hit is a normal one.
enum class SearchResultType { normal = 0 };

// What every search hit shows and how it is told apart: `id` is the category word, ":" and the
// entity id ("persons:17"), unique over all categories. The kinds of hit derive from it and keep
// the module record they were made from.
struct ResultModel {
  ResultModel() = default;
  ResultModel(const ResultModel&) = default;
  ResultModel(ResultModel&&) = default;
  ResultModel& operator=(const ResultModel&) = default;
  ResultModel& operator=(ResultModel&&) = default;
  virtual ~ResultModel() = default;

  QString id;
  QString entityId;
  QString title;
  QString subtitle;
  SearchCategory category = SearchCategory::all;
  SearchResultType type = SearchResultType::normal;

  bool operator==(const ResultModel&) const = default;

  // "ResultModel(id: persons:17, title: Anna Muster)"
  QString toString() const;
};

// A hit of any kind, as the search hands them out (persons, appointments and documents mixed).
using ResultModelPtr = std::shared_ptr<const ResultModel>;

}  // namespace velmora
