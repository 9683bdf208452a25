/*
 * Reads an RSS appcast with a streaming XML reader, gathers each item's title and versions, and
 * keeps the item whose version compares highest. A version comes from the item's own elements or,
 * when those are empty, from Sparkle attributes of its enclosure. compareVersions splits on dots
 * and compares the leading digits of each part.
 */
#include "host/appcast.h"

#include <QStringList>
#include <QXmlStreamReader>

namespace velmora::host {
namespace {

// sparkleAttribute looks up an attribute by this namespace first and then by the literal
// "sparkle:" qualified name, so feeds that do not declare the namespace still match.
constexpr auto kSparkleNs = "http://www.andymatuschak.org/xml-namespaces/sparkle";

QString sparkleAttribute(const QXmlStreamAttributes& attributes, const char* name) {
  const QString value = attributes.value(QLatin1String(kSparkleNs), QLatin1String(name)).toString();
  if (!value.isEmpty()) return value;
  return attributes.value(QStringLiteral("sparkle:") + QLatin1String(name)).toString();
}

// Only the digits at the start count: "10rc1" gives 10 and "beta" gives 0.
int leadingNumber(const QString& part) {
  int end = 0;
  while (end < part.size() && part.at(end).isDigit()) ++end;
  return end == 0 ? 0 : part.left(end).toInt();
}

}  // namespace

int compareVersions(const QString& a, const QString& b) {
  const QStringList left = a.trimmed().split(QLatin1Char('.'));
  const QStringList right = b.trimmed().split(QLatin1Char('.'));
  // The longer list sets the count and missing parts are 0, so "1.2" equals "1.2.0"; for "1.10"
  // against "1.9", 10 beats 9 and the result is 1.
  const qsizetype parts = std::max(left.size(), right.size());
  for (qsizetype i = 0; i < parts; ++i) {
    const int l = i < left.size() ? leadingNumber(left.at(i)) : 0;
    const int r = i < right.size() ? leadingNumber(right.at(i)) : 0;
    if (l != r) return l < r ? -1 : 1;
  }
  return 0;
}

std::optional<AppcastRelease> newestRelease(const QByteArray& xml) {
  QXmlStreamReader reader(xml);
  std::optional<AppcastRelease> newest;
  AppcastRelease current;
  bool inItem = false;

  // Items without a version are dropped, and on equal versions the earlier item stays, since only
  // a strictly greater one replaces it.
  auto takeCurrent = [&] {
    if (current.version.isEmpty()) return;
    if (current.displayVersion.isEmpty()) current.displayVersion = current.version;
    if (!newest || compareVersions(current.version, newest->version) > 0) newest = current;
  };

  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isStartElement()) {
      const QStringView name = reader.name();
      if (name == QLatin1String("item")) {
        inItem = true;
        // Clearing the fields keeps values of the previous item from carrying over.
        current = {};
      } else if (inItem && name == QLatin1String("title")) {
        current.title = reader.readElementText().trimmed();
      } else if (inItem && name == QLatin1String("version")) {
        current.version = reader.readElementText().trimmed();
      } else if (inItem && name == QLatin1String("shortVersionString")) {
        current.displayVersion = reader.readElementText().trimmed();
      } else if (inItem && name == QLatin1String("enclosure")) {
        const auto attributes = reader.attributes();
        // The enclosure fills only fields still empty, while a version element later in the item
        // overwrites unconditionally.
        if (current.version.isEmpty()) current.version = sparkleAttribute(attributes, "version");
        if (current.displayVersion.isEmpty())
          current.displayVersion = sparkleAttribute(attributes, "shortVersionString");
      }
    } else if (reader.isEndElement() && reader.name() == QLatin1String("item")) {
      inItem = false;
      takeCurrent();
    }
  }
  // A parse error discards every release found, including those read before the error.
  if (reader.hasError()) return std::nullopt;
  return newest;
}

}  // namespace velmora::host
