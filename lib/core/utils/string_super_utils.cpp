#include "core/utils/string_super_utils.h"

#include <QRegularExpression>
#include <QStringList>

namespace velmora {

namespace {
// The first `count` characters (code points, so a letter outside the basic plane stays whole).
QString leadingCharacters(const QString& text, qsizetype count) {
  qsizetype end = 0;
  for (qsizetype taken = 0; taken < count && end < text.size(); ++taken) {
    end += (text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate()) ? 2
                                                                                                          : 1;
  }
  return text.left(end);
}
}  // namespace

QString StringSuperUtils::initials(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return QStringLiteral("?");
  static const QRegularExpression kWhitespace(QStringLiteral("\\s+"));
  const QStringList pieces = trimmed.split(kWhitespace, Qt::SkipEmptyParts);
  if (pieces.isEmpty()) return QStringLiteral("?");
  if (pieces.size() == 1) return leadingCharacters(pieces.first(), 2).toUpper();
  return (leadingCharacters(pieces.at(0), 1) + leadingCharacters(pieces.at(1), 1)).toUpper();
}

}  // namespace velmora
