#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace velmora::host {

// The newest release an appcast feed announces.
struct AppcastRelease {
  QString version;         // the build version (sparkle:version or the enclosure's attribute)
  QString displayVersion;  // the marketing version when the feed gives one, else `version`
  QString title;

  bool operator==(const AppcastRelease&) const = default;
};

// Reads an RSS appcast and returns its newest release, or nothing when the feed holds no
// release or is not well-formed XML. Nothing in the feed is ever downloaded or run.
std::optional<AppcastRelease> newestRelease(const QByteArray& xml);

// Compares dotted version texts numerically ("1.10" > "1.9"); a missing part counts as 0 and
// a non-numeric tail of a part is ignored. Negative, zero or positive like strcmp.
int compareVersions(const QString& a, const QString& b);

}  // namespace velmora::host
