#pragma once

#include <QString>
#include <ostream>

namespace velmora {

// A time of day without date and zone. Usually 00:00 to 23:59; conversions from durations keep
// larger hours as they are (a duration of 25 h gives hour 25), so the fields are not clamped.
struct TimeOfDay {
  int hour = 0;
  int minute = 0;

  bool operator==(const TimeOfDay&) const = default;

  // "HH:mm", hours not clamped.
  QString toString() const {
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
  }
};

inline std::ostream& operator<<(std::ostream& os, const TimeOfDay& t) {
  return os << t.toString().toStdString();
}

}  // namespace velmora
