#include "core/utils/string_super_utils.h"

#include <QRegularExpression>
#include <QStringList>

namespace velmora {

namespace {
// The first `count` letters or digits of the word (code points, so a letter outside the basic
// plane stays whole); marks, brackets and other signs are passed over.
QString leadingLetters(const QString& word, qsizetype count) {
  QString letters;
  qsizetype taken = 0;
  for (qsizetype at = 0; taken < count && at < word.size();) {
    const bool pair =
        word.at(at).isHighSurrogate() && at + 1 < word.size() && word.at(at + 1).isLowSurrogate();
    const char32_t code = pair ? QChar::surrogateToUcs4(word.at(at), word.at(at + 1)) : word.at(at).unicode();
    if (QChar::isLetterOrNumber(code)) {
      letters += word.mid(at, pair ? 2 : 1);
      ++taken;
    }
    at += pair ? 2 : 1;
  }
  return letters;
}
}  // namespace

QString StringSuperUtils::initials(const QString& text) {
  static const QRegularExpression kWhitespace(QStringLiteral("\\s+"));
  // The name as plain text: only its letters make the initials, so a name that holds markup or
  // signs ("<b>", "<<") never shows them in the avatar.
  QStringList words;
  for (const QString& piece : text.split(kWhitespace, Qt::SkipEmptyParts))
    if (!leadingLetters(piece, 1).isEmpty()) words << piece;
  if (words.isEmpty()) return QStringLiteral("?");
  if (words.size() == 1) return leadingLetters(words.first(), 2).toUpper();
  return (leadingLetters(words.at(0), 1) + leadingLetters(words.at(1), 1)).toUpper();
}

}  // namespace velmora
