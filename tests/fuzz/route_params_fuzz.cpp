// Locations taken apart and put together: a path parameter or a query value of any text comes
// back exactly as it went in, stays inside its own segment, and any text read as a location is
// split and matched without fault.
#include <QCoreApplication>
#include <QHash>
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/router/route_path.h"

using namespace velmora::platform;

// The harness needs the platform's core alone, so it brings its own check in the manner of
// fuzz_support.h: a property that does not hold is a finding, like a crash.
#define FUZZ_CHECK(condition, detail)                                                      \
  do {                                                                                     \
    if (!(condition)) {                                                                    \
      std::fprintf(stderr, "fuzz check failed: %s\n%s\n", #condition, qUtf8Printable(detail)); \
      std::abort();                                                                        \
    }                                                                                      \
  } while (false)

namespace {

void setUpOnce() {
  static int argc = 1;
  static char name[] = "velmora-fuzz";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
}

bool onlyUnreserved(const QString& encoded) {
  for (const QChar c : encoded) {
    const char16_t u = c.unicode();
    const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' ||
                    u == '.' || u == '_' || u == '~' || u == '%';
    if (!ok) return false;
  }
  return true;
}

// A value placed into a location as the parameter of a route and as a query value.
void roundTrip(const QString& value, const QString& other) {
  const QString encoded = encodeRouteParameter(value);
  FUZZ_CHECK(onlyUnreserved(encoded), value + " -> " + encoded);
  FUZZ_CHECK(decodeRouteParameter(encoded) == value, value + " -> " + encoded);

  const QString location = QStringLiteral("/documents/") + encodeRouteParameter(other) + QLatin1Char('/') + encoded +
                           QStringLiteral("?ct=") + encoded + QLatin1Char('&') + encodeRouteParameter(other) +
                           QLatin1Char('=') + encodeRouteParameter(value + other) + QStringLiteral("#end");
  const QString path = routePath(location);
  const QStringList segments = routePathSegments(path);
  FUZZ_CHECK(segments.size() == 3, location);
  QHash<QString, QString> parameters;
  const QStringList pattern{QStringLiteral("documents"), QStringLiteral(":id"), QStringLiteral(":ext")};
  FUZZ_CHECK(matchRoutePrefix(pattern, segments, parameters), location);
  FUZZ_CHECK(parameters.value(QStringLiteral("id")) == other, location);
  FUZZ_CHECK(parameters.value(QStringLiteral("ext")) == value, location);
  const QHash<QString, QString> query = routeQueryParameters(location);
  FUZZ_CHECK(query.value(QStringLiteral("ct")) == (other == QStringLiteral("ct") ? value + other : value), location);
  FUZZ_CHECK(query.value(other) == value + other, location);
}

// Any text read as a location: its path and query come apart without fault, and what matches a
// pattern matches it segment by segment.
void arbitraryLocation(const QString& location) {
  const QString path = routePath(location);
  FUZZ_CHECK(!path.isEmpty() && !path.contains(QLatin1Char('?')) && !path.contains(QLatin1Char('#')), location);
  const QStringList segments = routePathSegments(path);
  const QString rest = path.startsWith(QLatin1Char('/')) ? path.mid(1) : path;
  FUZZ_CHECK(segments.join(QLatin1Char('/')) == rest, location);
  (void)routeQueryParameters(location);
  static const QList<QStringList> patterns = {
      {},
      {QStringLiteral("documents")},
      {QStringLiteral("documents"), QStringLiteral(":id"), QStringLiteral(":ext")},
      {QStringLiteral(":a"), QStringLiteral(":b")},
      {QStringLiteral("members"), QStringLiteral(":id")},
  };
  for (const QStringList& pattern : patterns) {
    QHash<QString, QString> parameters{{QStringLiteral("kept"), QStringLiteral("yes")}};
    const bool matched = matchRoutePrefix(pattern, segments, parameters);
    FUZZ_CHECK(parameters.value(QStringLiteral("kept")) == QStringLiteral("yes"), location);
    if (!matched) {
      FUZZ_CHECK(parameters.size() == 1, location);
      continue;
    }
    FUZZ_CHECK(pattern.size() <= segments.size(), location);
    for (qsizetype i = 0; i < pattern.size(); ++i) {
      const QString decoded = decodeRouteParameter(segments[i]);
      if (pattern[i].startsWith(QLatin1Char(':'))) {
        const QString value = parameters.value(pattern[i].mid(1));
        FUZZ_CHECK(value == decoded, location);
        // What was read comes back the same through a location built from it.
        FUZZ_CHECK(decodeRouteParameter(encodeRouteParameter(value)) == value, location);
      } else {
        FUZZ_CHECK(pattern[i] == decoded, location);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setUpOnce();
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  // A tab divides the input into a value and a second one (the other parameter and query key).
  const qsizetype tab = text.indexOf(QLatin1Char('\t'));
  const QString value = tab < 0 ? text : text.left(tab);
  const QString other = tab < 0 ? QString() : text.mid(tab + 1);
  roundTrip(value, other);
  arbitraryLocation(text);
  arbitraryLocation(QLatin1Char('/') + text);
  return 0;
}
