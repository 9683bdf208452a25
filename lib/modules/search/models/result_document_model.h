#pragma once

#include "modules/documents/models/document_model.h"
#include "modules/search/models/result_model.h"

namespace velmora {

// A document found by the search: "documents:<document id>", the name as title ("Unbenanntes
// Dokument" when the document has none; an empty name stays empty) and the description as
// subtitle; it keeps the document it was made from.
struct ResultDocumentModel : ResultModel {
  DocumentModel model;

  static ResultDocumentModel fromModel(const DocumentModel& document,
                                       SearchResultType type = SearchResultType::normal);

  bool operator==(const ResultDocumentModel&) const = default;
};

}  // namespace velmora
