#pragma once

#include <QString>

namespace velmora {

// The one "PLZ / Ort" field of the distribution form and the two fields of the record.
struct PlzOrt {
  QString plz;
  QString ort;
  bool operator==(const PlzOrt&) const = default;
};

// The first word is the postal code, the other words (joined with one blank) the town.
PlzOrt splitPlzOrt(const QString& text);
// Postal code and town joined with one blank, blank parts left out.
QString joinPlzOrt(const QString& plz, const QString& ort);

}  // namespace velmora
