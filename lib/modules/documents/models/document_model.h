#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>

#include "core/utils/zone_time.h"

namespace velmora {

// A document of the document store, as the client knows it. Instants are ISO 8601 texts in UTC
// (documentInstantText). Immutable; copy with changes through the with... functions.
struct DocumentModel {
  int64_t id = 0;
  int64_t folderId = 0;
  int64_t documentTenantId = 0;
  std::optional<QString> name;
  std::optional<QString> description;
  std::optional<QString> ending;  // without the dot ("docx")
  std::optional<QString> type;    // content type sent on upload
  std::optional<bool> pdf;        // released for web display
  std::optional<QByteArray> content;
  std::optional<QString> createdAt;
  std::optional<QString> updatedAt;
  std::optional<int64_t> createdUserId;
  std::optional<int64_t> changedUserId;
  std::optional<QString> createdUserName;
  std::optional<QString> changedUserName;
  std::optional<QString> creatorName;
  std::optional<int64_t> origId;

  bool operator==(const DocumentModel&) const = default;

  // Copy with changes of the fields that the actions change.
  DocumentModel withId(int64_t value) const;
  DocumentModel withName(std::optional<QString> value) const;
  DocumentModel withFolderId(int64_t value) const;
  DocumentModel withDocumentTenantId(int64_t value) const;
  DocumentModel withPdf(std::optional<bool> value) const;

  // The creation and change instants read from their texts; none when absent or unreadable.
  std::optional<ZoneTime> createdAtUtc() const;
  std::optional<ZoneTime> updatedAtUtc() const;

  // The trimmed name ("Dokument <id>" when empty), with "." and the ending appended unless the
  // name already ends with them (compared without regard to case).
  QString displayName() const;

  // The trimmed changer's name, else the trimmed creator's name, else none.
  std::optional<QString> lastEditorUserName() const;
};

}  // namespace velmora
