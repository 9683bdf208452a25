/*
 * Converts between the form's single postal-code-and-town text and the record's two parts, with
 * every run of whitespace becoming one blank.
 */
#include "modules/key_management/presentation/form/key_form_values.h"

#include <QRegularExpression>
#include <QStringList>

namespace velmora {

PlzOrt splitPlzOrt(const QString& text) {
  static const QRegularExpression blanks(QStringLiteral(R"(\s+)"));
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return {};
  QStringList parts = trimmed.split(blanks, Qt::SkipEmptyParts);
  // Example: "  8000   Zürich  Nord " gives plz "8000" and ort "Zürich Nord"; a single word gives
  // an empty town.
  const QString plz = parts.takeFirst();
  return {plz, parts.join(QLatin1Char(' '))};
}

QString joinPlzOrt(const QString& plz, const QString& ort) {
  QStringList parts;
  for (const QString& part : {plz.trimmed(), ort.trimmed()})
    if (!part.isEmpty()) parts << part;
  return parts.join(QLatin1Char(' '));
}

}  // namespace velmora
