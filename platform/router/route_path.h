#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace velmora::platform {

// How a location is taken apart and put together. Both sides use these functions, so a value
// comes back from a location exactly as it went in, whatever it holds ("/", "?", "#", "%",
// "..", spaces or nothing).

// A path parameter or a query key or value as written into a location: every byte of its UTF-8
// other than letters, digits and "-._~" percent-encoded.
QString encodeRouteParameter(const QString& value);
// The value of an encoded segment, key or value ("%2F" is "/"; a "%" not followed by two hex
// digits stays as it is).
QString decodeRouteParameter(const QString& encoded);

// The path of a location: up to its first "?" or "#", "/" when there is none.
QString routePath(const QString& location);
// The path's segments, still encoded: "/" has none, a trailing slash gives a trailing empty
// segment. Splitting before decoding keeps an encoded "/" inside its segment.
QStringList routePathSegments(const QString& path);
// The query's parameters, decoded (a key given twice keeps its last value).
QHash<QString, QString> routeQueryParameters(const QString& location);

// Whether `segments` start with `pattern`: a ":name" segment of the pattern takes any one
// segment (decoded into `parameters`), any other segment must equal the decoded segment.
// `parameters` is only changed when they match.
bool matchRoutePrefix(const QStringList& pattern, const QStringList& segments, QHash<QString, QString>& parameters);

}  // namespace velmora::platform
