/*
 * Takes locations apart into path, segments and query, and matches route patterns against
 * segments. Segments stay percent-encoded until a match decodes them, so an encoded "/" stays
 * inside its segment. Query keys and values are decoded as they are read.
 */
#include "platform/router/route_path.h"

#include <QUrl>

namespace velmora::platform {

QString encodeRouteParameter(const QString& value) {
  return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString decodeRouteParameter(const QString& encoded) {
  return QUrl::fromPercentEncoding(encoded.toUtf8());
}

// The scan stops at whichever of "?" or "#" comes first: "/docs?x=1#top" gives "/docs", and "?a"
// gives the empty path, which becomes "/".
QString routePath(const QString& location) {
  qsizetype end = location.size();
  for (qsizetype i = 0; i < location.size(); ++i) {
    if (location[i] == QLatin1Char('?') || location[i] == QLatin1Char('#')) {
      end = i;
      break;
    }
  }
  const QString path = location.left(end);
  return path.isEmpty() ? QStringLiteral("/") : path;
}

QStringList routePathSegments(const QString& path) {
  const QString p = path.startsWith(QLatin1Char('/')) ? path.mid(1) : path;
  return p.isEmpty() ? QStringList() : p.split(QLatin1Char('/'));
}

QHash<QString, QString> routeQueryParameters(const QString& location) {
  QHash<QString, QString> parameters;
  const qsizetype question = location.indexOf(QLatin1Char('?'));
  if (question < 0) return parameters;
  const qsizetype hash = location.indexOf(QLatin1Char('#'));
  // A "?" after the "#" is part of the fragment, so "/a#b?c" has no query.
  if (hash >= 0 && hash < question) return parameters;
  // The length stops the query before the fragment: in "/a?x=1#f" the "?" is at 2 and the "#" at
  // 6, so 3 characters give "x=1".
  const QString query = location.mid(question + 1, hash < 0 ? -1 : hash - question - 1);
  for (const QString& item : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
    const qsizetype equals = item.indexOf(QLatin1Char('='));
    const QString key = equals < 0 ? item : item.left(equals);
    // A key without "=" maps to an empty value.
    const QString value = equals < 0 ? QString() : item.mid(equals + 1);
    parameters.insert(decodeRouteParameter(key), decodeRouteParameter(value));
  }
  return parameters;
}

bool matchRoutePrefix(const QStringList& pattern, const QStringList& segments, QHash<QString, QString>& parameters) {
  // Segments beyond the pattern are allowed; only the prefix has to match.
  if (pattern.size() > segments.size()) return false;
  QHash<QString, QString> taken;
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const QString value = decodeRouteParameter(segments[i]);
    if (pattern[i].startsWith(QLatin1Char(':')))
      taken.insert(pattern[i].mid(1), value);
    else if (pattern[i] != value)
      return false;
  }
  // The parameters are collected apart and merged only on success, so a mismatch halfway leaves
  // the caller's parameters untouched.
  parameters.insert(taken);
  return true;
}

}  // namespace velmora::platform
