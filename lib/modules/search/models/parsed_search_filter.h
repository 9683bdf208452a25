#pragma once

#include <QString>

namespace velmora {

// One key:value filter written in the search text: the key trimmed and lower-cased, the value
// trimmed and without wrapping double quotes.
struct ParsedSearchFilter {
  QString key;
  QString value;

  bool operator==(const ParsedSearchFilter&) const = default;

  // "ParsedSearchFilter(key: ort, value: Basel)"
  QString toString() const;
};

}  // namespace velmora
