#pragma once

#include <QList>
#include <QString>

namespace velmora {

struct LicenseEntry {
  QString name;    // library or font
  QString source;  // where the text comes from (Debian package or bundled file)
  QString text;
};

// The licence texts of every library and font the program ships, collected when it was built.
class LicenseRegistry {
 public:
  static QList<LicenseEntry> entries();
};

}  // namespace velmora
