#pragma once

#include <optional>
#include <vector>

#include <QString>

namespace velmora {

// The narrow-window layout of configured fields: one column, gathered into titled sections where
// separators divide it.
struct FieldSectionInput {
  int row = 0;
  bool isSeparator = false;
  // The separator's title (already localised); unused for other fields.
  QString title;
};

struct FieldSection {
  // None: the plain column of a configuration without separators.
  std::optional<QString> title;
  // Indexes into the input, in row order.
  std::vector<int> fields;
  bool initiallyExpanded = false;

  bool operator==(const FieldSection&) const = default;
};

class FieldSectionLayout {
 public:
  // The sections to show. Fields are ordered by row; without separators they form one untitled
  // section. A separator starts a section titled by it; fields before the first separator join
  // the first titled section; a section without fields is not shown; only the first shown
  // section starts expanded.
  static std::vector<FieldSection> compute(const std::vector<FieldSectionInput>& fields);
};

}  // namespace velmora
