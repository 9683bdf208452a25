#include "modules/search/domain/search_text.h"

namespace velmora {

bool SearchText::isWhiteSpace(QChar c) {
  const char16_t u = c.unicode();
  if (u >= 0x0009 && u <= 0x000D) return true;
  switch (u) {
    case 0x0020:  // blank
    case 0x0085:  // next line
    case 0x00A0:  // no-break space
    case 0x1680:  // ogham space mark
    case 0x2028:  // line separator
    case 0x2029:  // paragraph separator
    case 0x202F:  // narrow no-break space
    case 0x205F:  // medium mathematical space
    case 0x3000:  // ideographic space
    case 0xFEFF:  // byte-order mark
      return true;
    default:
      return u >= 0x2000 && u <= 0x200A;  // en quad .. hair space
  }
}

QString SearchText::trim(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && isWhiteSpace(text.at(begin))) ++begin;
  while (end > begin && isWhiteSpace(text.at(end - 1))) --end;
  if (begin == 0 && end == text.size()) return text;
  return text.mid(begin, end - begin);
}

QStringList SearchText::splitWords(const QString& text) {
  QStringList words;
  qsizetype start = -1;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (isWhiteSpace(text.at(i))) {
      if (start >= 0) words << text.mid(start, i - start);
      start = -1;
    } else if (start < 0) {
      start = i;
    }
  }
  if (start >= 0) words << text.mid(start);
  return words;
}

}  // namespace velmora
