/*
 * Builds a search hit from a document: both ids come from the document's number, and the category
 * is always documents.
 */
#include "modules/search/models/result_document_model.h"

namespace velmora {

ResultDocumentModel ResultDocumentModel::fromModel(const DocumentModel& document, SearchResultType type) {
  ResultDocumentModel hit;
  hit.entityId = QString::number(document.id);
  hit.id = QStringLiteral("documents:") + hit.entityId;
  // Only a missing name gets the placeholder; a name that is set but empty stays empty.
  hit.title = document.name ? *document.name : QStringLiteral("Unbenanntes Dokument");
  hit.subtitle = document.description.value_or(QString());
  hit.category = SearchCategory::documents;
  hit.type = type;
  hit.model = document;
  return hit;
}

}  // namespace velmora
