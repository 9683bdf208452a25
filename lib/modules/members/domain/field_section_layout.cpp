/*
 * Splits configured fields, ordered by row with ties kept in input order, into the narrow layout's
 * sections. Without separators there is one untitled section. Otherwise the fields are gathered in
 * a single open section that close pushes only when it is titled and non-empty.
 */
#include "modules/members/domain/field_section_layout.h"

#include <algorithm>
#include <numeric>

namespace velmora {

std::vector<FieldSection> FieldSectionLayout::compute(const std::vector<FieldSectionInput>& fields) {
  std::vector<int> order(fields.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return fields[a].row < fields[b].row; });

  const bool hasSeparator =
      std::any_of(fields.begin(), fields.end(), [](const FieldSectionInput& f) { return f.isSeparator; });
  std::vector<FieldSection> sections;
  if (!hasSeparator) {
    // An empty input yields no sections at all.
    if (!order.empty()) sections.push_back({.title = std::nullopt, .fields = order, .initiallyExpanded = true});
    return sections;
  }

  FieldSection open;
  const auto close = [&] {
    // Two adjacent separators leave the first one's section without fields, so it is not shown.
    if (open.title && !open.fields.empty()) sections.push_back(open);
  };
  for (const int index : order) {
    if (!fields[index].isSeparator) {
      open.fields.push_back(index);
      continue;
    }
    // The fields gathered before the first title stay for it.
    if (open.title) {
      close();
      open.fields.clear();
    }
    open.title = fields[index].title;
  }
  close();
  if (!sections.empty()) sections.front().initiallyExpanded = true;
  return sections;
}

}  // namespace velmora
