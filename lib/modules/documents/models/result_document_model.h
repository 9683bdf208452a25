#pragma once

#include <memory>
#include <vector>

#include "core/results/result_model.h"
#include "modules/documents/models/document_model.h"

namespace velmora {

// A document found by the search: "documents:<document id>", the name as title ("Unbenanntes
// Dokument" when the document has none; an empty name stays empty) and the description as
// subtitle; it keeps the document it was made from. The document is shared, never copied, by
// the copies of the hit: a folder's list of 100,000 hits holds each record once.
struct ResultDocumentModel : ResultModel {
  static ResultDocumentModel fromModel(const DocumentModel& document,
                                       SearchResultType type = SearchResultType::normal);
  static ResultDocumentModel fromModel(std::shared_ptr<const DocumentModel> document,
                                       SearchResultType type = SearchResultType::normal);
  // One hit per document, in their order; the hits share the documents, taken over as they are.
  static std::vector<ResultDocumentModel> fromModels(std::vector<DocumentModel> documents);
  // The same for documents shared already: the hits share them with whoever else holds them.
  static std::vector<ResultDocumentModel> fromModels(
      const std::shared_ptr<const std::vector<DocumentModel>>& documents);

  // The document it was made from (an empty one for a hit made without).
  const DocumentModel& model() const;

  // Equal texts and equal documents (compared by value).
  bool operator==(const ResultDocumentModel& other) const;

 private:
  std::shared_ptr<const DocumentModel> model_;
};

}  // namespace velmora
