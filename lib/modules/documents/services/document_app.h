#pragma once

#include <cstdint>

#include <qcoro/qcorotask.h>

#include "core/modules/module_core.h"

namespace velmora::platform {
class Ref;
}

namespace velmora {

// The per-tenant start of the documents module.
class DocumentApp {
 public:
  // Loads the tenant's folders and keeps them while the boot provider lives, so the documents
  // tab opens on a filled tree. A failed load stays in the folder store; the start completes.
  static QCoro::Task<void> bootstrap(platform::Ref& ref, int64_t tenantId);
};

// The widget-free half of the documents module: key "dokumentverwaltung", its bootstrap and the
// dispatcher of pushed folder and folder-right commands.
ModuleCore documentsModuleCore();

}  // namespace velmora
