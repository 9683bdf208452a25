/*
 * Parses a view field's XML configuration into a ViewFieldConfig, refusing any document type
 * declaration or entity reference. Failures come back as a reason in Result (parse) or as a log
 * entry (fromXml). Only the text of the first hidden-flag element decides isHidden; every other
 * element is skipped.
 */
#include "modules/members/domain/view_field_config_parser.h"

#include <QXmlStreamReader>

#include "core/logging/app_logger.h"

namespace velmora {

const QString ViewFieldConfigParser::kParseErrorMessage =
    QStringLiteral("ViewFieldConfigParser.fromXml: Fehler beim Parsen der ViewFieldConfig XML.");

namespace {

const QString kViewFieldHiddenElement = QStringLiteral("FeldNichtSichtbar");

}  // namespace

ViewFieldConfigParser::Result ViewFieldConfigParser::parse(const QString& xml) {
  Result result;
  // An empty document is no error: it yields the default config with no reason.
  if (xml.isEmpty()) return result;

  QXmlStreamReader reader(xml);
  // Entities are never resolved from outside the document.
  reader.setEntityResolver(nullptr);
  // Stays empty until the first hidden-flag element is read; later ones are ignored.
  std::optional<QString> hiddenText;
  while (!reader.atEnd()) {
    const QXmlStreamReader::TokenType token = reader.readNext();
    if (token == QXmlStreamReader::DTD) {
      result.error = QStringLiteral("document type and entity declarations are not allowed (line %1)")
                         .arg(reader.lineNumber());
      return result;
    }
    if (token == QXmlStreamReader::EntityReference) {
      result.error = QStringLiteral("entity reference \"%1\" is not allowed (line %2)")
                         .arg(reader.name().toString())
                         .arg(reader.lineNumber());
      return result;
    }
    if (token == QXmlStreamReader::StartElement && !hiddenText && reader.name() == kViewFieldHiddenElement) {
      // Collects the text of child elements too, so markup nested inside the flag still adds to
      // the compared text.
      hiddenText = reader.readElementText(QXmlStreamReader::IncludeChildElements);
    }
  }
  // Malformed XML ends the loop with an error; the config then stays at its default.
  if (reader.hasError()) {
    result.error = QStringLiteral("%1 (line %2, column %3)")
                       .arg(reader.errorString())
                       .arg(reader.lineNumber())
                       .arg(reader.columnNumber());
    return result;
  }
  // The word itself, in any letter case; blanks around it make it another word.
  result.config.isHidden = hiddenText && hiddenText->toLower() == QLatin1String("true");
  return result;
}

ViewFieldConfig ViewFieldConfigParser::fromXml(const QString& xml) {
  Result result = parse(xml);
  if (result.error) {
    AppLogger::error(kParseErrorMessage,
                     {.source = QStringLiteral("ViewFieldConfigParser"), .error = *result.error});
  }
  return result.config;
}

}  // namespace velmora
