#pragma once

#include <cstdint>

#include <QString>

namespace velmora {

// One tenant's share option of a root folder: whether the root folder is shared with it.
struct DocumentFolderRootTenantOptions {
  int64_t customerId = 0;
  QString customerName;
  int64_t tenantId = 0;
  QString tenantName;
  bool shared = false;
  int64_t rootDocumentFolderId = 0;

  bool operator==(const DocumentFolderRootTenantOptions&) const = default;

  DocumentFolderRootTenantOptions withShared(bool value) const {
    DocumentFolderRootTenantOptions copy = *this;
    copy.shared = value;
    return copy;
  }
};

}  // namespace velmora
