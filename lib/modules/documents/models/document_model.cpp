/*
 * Implements DocumentModel's copy-with-change functions, the reading of its two instant texts and
 * two derived display strings. Each with... copies the whole record and replaces one field,
 * leaving the original as it was.
 */
#include "modules/documents/models/document_model.h"

#include "modules/documents/models/document_instant.h"

namespace velmora {

DocumentModel DocumentModel::withId(int64_t value) const {
  DocumentModel copy = *this;
  copy.id = value;
  return copy;
}

DocumentModel DocumentModel::withName(std::optional<QString> value) const {
  DocumentModel copy = *this;
  copy.name = std::move(value);
  return copy;
}

DocumentModel DocumentModel::withFolderId(int64_t value) const {
  DocumentModel copy = *this;
  copy.folderId = value;
  return copy;
}

DocumentModel DocumentModel::withDocumentTenantId(int64_t value) const {
  DocumentModel copy = *this;
  copy.documentTenantId = value;
  return copy;
}

DocumentModel DocumentModel::withPdf(std::optional<bool> value) const {
  DocumentModel copy = *this;
  copy.pdf = value;
  return copy;
}

std::optional<ZoneTime> DocumentModel::createdAtUtc() const { return parseDocumentInstant(createdAt); }

std::optional<ZoneTime> DocumentModel::updatedAtUtc() const { return parseDocumentInstant(updatedAt); }

// Example: name " Report " with ending "docx" gives "Report.docx"; "Report.DOCX" stays as it is,
// because the suffix check ignores case; an empty name with id 42 and no ending gives "Dokument
// 42".
QString DocumentModel::displayName() const {
  QString base = name.value_or(QString()).trimmed();
  if (base.isEmpty()) base = QStringLiteral("Dokument ") + QString::number(id);
  const QString trimmedEnding = ending.value_or(QString()).trimmed();
  if (trimmedEnding.isEmpty()) return base;
  const QString suffix = QLatin1Char('.') + trimmedEnding;
  if (base.endsWith(suffix, Qt::CaseInsensitive)) return base;
  return base + suffix;
}

// Blank or whitespace-only names count as missing, so a blank changer falls through to the
// creator.
std::optional<QString> DocumentModel::lastEditorUserName() const {
  const QString changed = changedUserName.value_or(QString()).trimmed();
  if (!changed.isEmpty()) return changed;
  const QString created = createdUserName.value_or(QString()).trimmed();
  if (!created.isEmpty()) return created;
  return std::nullopt;
}

}  // namespace velmora
