#pragma once

#include <cstdint>

#include <QString>

namespace velmora {

// Whether a template is offered in a root folder.
struct TemplateRootFolderAssignment {
  int64_t rootFolderId = 0;
  QString rootFolderName;
  bool linked = false;

  bool operator==(const TemplateRootFolderAssignment&) const = default;
};

}  // namespace velmora
