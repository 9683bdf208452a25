#include "modules/documents/models/document_instant.h"

#include <QDateTime>

#include "core/utils/app_time.h"

namespace velmora {

QString documentInstantText(const ZoneTime& instant) {
  return QDateTime::fromMSecsSinceEpoch(instant.millisecondsSinceEpoch(), Qt::UTC).toString(Qt::ISODateWithMs);
}

std::optional<ZoneTime> parseDocumentInstant(const std::optional<QString>& text) {
  if (!text || text->trimmed().isEmpty()) return std::nullopt;
  return AppTime::tryParse(text->trimmed());
}

}  // namespace velmora
