#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "modules/documents/models/document_model.h"
#include "modules/documents/models/local_document_metadata.h"

namespace velmora {

enum class DocumentSyncState { synced = 0, localNewer = 1, serverNewer = 2, conflict = 3 };

struct DocumentSyncInfo {
  bool hasLocalCopy = false;
  DocumentSyncState state = DocumentSyncState::synced;
  bool operator==(const DocumentSyncInfo&) const = default;
};

enum class DocumentSyncResult { synced = 0, conflict = 1, failed = 2, keptLocal = 3 };

// One working copy found on disk.
struct DocumentSyncItem {
  int64_t tenantId = 0;
  int64_t documentId = 0;
  QString localFile;
  std::optional<LocalDocumentMetadata> metadata;
  DocumentSyncState state = DocumentSyncState::localNewer;
  std::optional<DocumentModel> document;  // the server's version; none when it did not come back
  // "metadata.json" exists but cannot be read: what the copy is based on is unknown, so it counts
  // as changed locally and is never replaced without the user's choice.
  bool metadataUnreadable = false;

  bool operator==(const DocumentSyncItem&) const = default;

  DocumentSyncItem withState(DocumentSyncState value) const {
    DocumentSyncItem copy = *this;
    copy.state = value;
    return copy;
  }
  DocumentSyncItem withDocument(std::optional<DocumentModel> value) const {
    DocumentSyncItem copy = *this;
    copy.document = std::move(value);
    return copy;
  }
};

struct DocumentSyncStatus {
  int conflictCount = 0;
  int serverNewerCount = 0;
  int localNewerCount = 0;
  std::vector<DocumentSyncItem> items;
  bool operator==(const DocumentSyncStatus&) const = default;
};

struct DocumentSyncOpenResult {
  DocumentModel document;
  QString file;
  bool hasConflict = false;
};

struct DocumentSaveCheck {
  DocumentModel document;  // as the server has it now
  bool serverUnchanged = false;
  bool lastChangedByCurrentUser = false;
};

}  // namespace velmora
