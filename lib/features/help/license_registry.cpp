/*
 * Reads the bundled licence list from a JSON array in the Qt resources and turns each object's
 * name, source and text into one entry.
 */
#include "features/help/license_registry.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace velmora {

QList<LicenseEntry> LicenseRegistry::entries() {
  QFile file(QStringLiteral(":/velmora/licenses/licenses.json"));
  // An unopenable resource gives an empty list, and so does unparsable JSON, because its document
  // yields an empty array.
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
  QList<LicenseEntry> out;
  for (const QJsonValue& v : doc.array()) {
    const QJsonObject o = v.toObject();
    out.append({o.value(QStringLiteral("name")).toString(), o.value(QStringLiteral("source")).toString(),
                o.value(QStringLiteral("text")).toString()});
  }
  return out;
}

}  // namespace velmora
