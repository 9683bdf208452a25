#pragma once

#include <QString>

namespace velmora {

class StringSuperUtils {
 public:
  // "anna maria meier" gives "AM", "x" gives "X", blank text gives "?".
  static QString initials(const QString& text);
};

}  // namespace velmora
