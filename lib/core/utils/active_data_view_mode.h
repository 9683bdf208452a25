#pragma once

#include <QList>
#include <algorithm>
#include <functional>

namespace velmora {

// Whether lists show only active records or all of them.
enum class ActiveDataViewMode { activeOnly = 0, allData = 1 };

// Every item for `allData`, else only the active ones, in order.
template <class Range, class IsActive>
auto visibleForActiveDataViewMode(const Range& items, ActiveDataViewMode mode, IsActive isActive) {
  using T = std::decay_t<decltype(*std::begin(items))>;
  QList<T> out;
  for (const auto& item : items) {
    if (mode == ActiveDataViewMode::allData || isActive(item)) out.append(item);
  }
  return out;
}

// Active items before inactive ones; within each group the comparator (a "less than") decides.
template <class Range, class IsActive, class Less>
auto sortedWithActiveDataFirst(const Range& items, IsActive isActive, Less less) {
  using T = std::decay_t<decltype(*std::begin(items))>;
  QList<T> out(std::begin(items), std::end(items));
  std::stable_sort(out.begin(), out.end(), [&](const T& a, const T& b) {
    const bool aa = isActive(a);
    const bool ba = isActive(b);
    if (aa != ba) return aa;
    return static_cast<bool>(less(a, b));
  });
  return out;
}

}  // namespace velmora
