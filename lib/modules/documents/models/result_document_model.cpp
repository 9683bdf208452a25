/*
 * Builds search hits from documents and compares them. Both fromModel overloads end in the
 * shared-pointer one, which fills the texts from the document and keeps the pointer. fromModels
 * gives every hit a pointer into one shared vector.
 */
#include "modules/documents/models/result_document_model.h"

namespace velmora {

ResultDocumentModel ResultDocumentModel::fromModel(const DocumentModel& document, SearchResultType type) {
  return fromModel(std::make_shared<const DocumentModel>(document), type);
}

ResultDocumentModel ResultDocumentModel::fromModel(std::shared_ptr<const DocumentModel> document,
                                                   SearchResultType type) {
  // A null pointer becomes an empty document, so the hit's id is "documents:0".
  if (!document) document = std::make_shared<const DocumentModel>();
  ResultDocumentModel hit;
  hit.entityId = QString::number(document->id);
  hit.id = QStringLiteral("documents:") + hit.entityId;
  hit.title = document->name ? *document->name : QStringLiteral("Unbenanntes Dokument");
  hit.subtitle = document->description.value_or(QString());
  hit.category = SearchCategory::documents;
  hit.type = type;
  hit.model_ = std::move(document);
  return hit;
}

std::vector<ResultDocumentModel> ResultDocumentModel::fromModels(std::vector<DocumentModel> documents) {
  return fromModels(std::make_shared<const std::vector<DocumentModel>>(std::move(documents)));
}

std::vector<ResultDocumentModel> ResultDocumentModel::fromModels(
    const std::shared_ptr<const std::vector<DocumentModel>>& all) {
  // One block owns every document; each hit points at its own with a share of that block.
  std::vector<ResultDocumentModel> hits;
  if (!all) return hits;
  hits.reserve(all->size());
  for (const DocumentModel& document : *all)
    hits.push_back(fromModel(std::shared_ptr<const DocumentModel>(all, &document)));
  return hits;
}

const DocumentModel& ResultDocumentModel::model() const {
  static const DocumentModel kNone;
  return model_ ? *model_ : kNone;
}

bool ResultDocumentModel::operator==(const ResultDocumentModel& other) const {
  // Hits holding the same pointer compare equal without comparing the records.
  return ResultModel::operator==(other) && (model_ == other.model_ || model() == other.model());
}

}  // namespace velmora
