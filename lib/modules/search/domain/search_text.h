#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace velmora {

// White space as the search language knows it: what trimming removes. That is the Unicode white
// space (blank, tab, line breaks, no-break space, the typographic spaces, the line and paragraph
// separators, the ideographic space) plus the byte-order mark U+FEFF.
class SearchText {
 public:
  static bool isWhiteSpace(QChar c);
  // The text without white space at either end.
  static QString trim(const QString& text);
  // The pieces between runs of white space; no empty pieces.
  static QStringList splitWords(const QString& text);
};

}  // namespace velmora
