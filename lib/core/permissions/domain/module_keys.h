#pragma once

#include <QString>
#include <QStringList>

namespace velmora {

// Application-action names that switch whole modules on and off, in the order they are tested.
namespace ModuleKeys {
inline const QString dashboard = QStringLiteral("dashboard");
inline const QString personendaten = QStringLiteral("personendaten");
inline const QString raumverwaltung = QStringLiteral("raumverwaltung");
inline const QString dokumentverwaltung = QStringLiteral("dokumentverwaltung");
inline const QString zembra = QStringLiteral("zembra");
inline const QString schluesselverwaltung = QStringLiteral("schluesselverwaltung");

inline QStringList all() {
  return {dashboard, personendaten, raumverwaltung, dokumentverwaltung, zembra, schluesselverwaltung};
}
}  // namespace ModuleKeys

}  // namespace velmora
