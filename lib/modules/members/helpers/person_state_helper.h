#pragma once

#include <QColor>
#include <QString>

namespace velmora {

// The colour of a person's status dot, from the system name of the status ("hhbw_status").
class PersonStateHelper {
 public:
  static QColor getColor(const QString& status);
};

}  // namespace velmora
