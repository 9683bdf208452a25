#pragma once

#include <optional>

#include <QString>

#include "modules/members/domain/view_field_config.h"

namespace velmora {

// Reads the XML configuration document of a view field. The document is read without a DTD:
// one that declares a document type or entities is refused, and no external entity is ever
// fetched or expanded.
class ViewFieldConfigParser {
 public:
  struct Result {
    ViewFieldConfig config;
    // Why the document was refused; empty when it was read (or empty).
    std::optional<QString> error;
  };

  // The configuration, or the default with the reason when the document does not parse.
  static Result parse(const QString& xml);

  // The configuration; a document that does not parse gives the default and is logged.
  static ViewFieldConfig fromXml(const QString& xml);

  // The log text of a refused document.
  static const QString kParseErrorMessage;
};

}  // namespace velmora
