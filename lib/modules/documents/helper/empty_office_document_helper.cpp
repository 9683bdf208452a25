/*
 * Maps each Office document type to its file ending and loads the matching blank template from the
 * Qt resources.
 */
#include "modules/documents/helper/empty_office_document_helper.h"

#include <QFile>

namespace velmora {

QString EmptyOfficeDocumentHelper::ending(OfficeDocumentType type) {
  switch (type) {
    case OfficeDocumentType::word:
      return QStringLiteral(".docx");
    case OfficeDocumentType::excel:
      return QStringLiteral(".xlsx");
    case OfficeDocumentType::powerpoint:
      return QStringLiteral(".pptx");
  }
  // Empty for a value outside the three enumerators.
  return {};
}

QByteArray EmptyOfficeDocumentHelper::loadBytes(OfficeDocumentType type) {
  // For example, word opens ":/velmora/assets/templates/empty.docx".
  QFile file(QStringLiteral(":/velmora/assets/templates/empty") + ending(type));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

}  // namespace velmora
