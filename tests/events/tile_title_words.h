#pragma once
// Whether the lines of a calendar tile's title hold whole words of it: a word too long for its
// line is cut with "…" on that line, never split onto the next one without a hyphen.

#include <QChar>
#include <QString>
#include <QStringList>
#include <vector>

#include "modules/events/presentation/calendar/event_appointment_tile.h"

namespace velmora::test {

inline bool titleBrokenBetweenWords(const std::vector<EventAppointmentTile::PlacedText>& lines,
                                    const QString& title) {
  const QStringList words = title.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  const QString ellipsis(QChar(0x2026));
  qsizetype next = 0;
  for (const auto& line : lines) {
    const QStringList shown = line.text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < shown.size(); ++i, ++next) {
      if (next >= words.size()) return false;
      if (shown[i] == words[next]) continue;
      // Only the line's last piece may be cut, and only with "…".
      if (i != shown.size() - 1 || !shown[i].endsWith(ellipsis) || !words[next].startsWith(shown[i].chopped(1)))
        return false;
    }
  }
  return true;
}

}  // namespace velmora::test
