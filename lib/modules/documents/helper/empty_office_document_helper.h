#pragma once

#include <QByteArray>
#include <QString>

#include "modules/documents/models/office_document_type.h"

namespace velmora {

// The blank Office documents shipped with the application ("assets/templates/empty.docx", …).
class EmptyOfficeDocumentHelper {
 public:
  // ".docx", ".xlsx" or ".pptx".
  static QString ending(OfficeDocumentType type);
  // The blank file's bytes; empty when the resource is missing.
  static QByteArray loadBytes(OfficeDocumentType type);
};

}  // namespace velmora
