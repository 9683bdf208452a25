#pragma once

#include <cstdint>

#include <qcoro/qcorotask.h>

#include "modules/documents/models/document_folder.h"
#include "shared/dialogs/unsaved_changes_guard.h"

class QWidget;

namespace velmora {

class AppDialog;
class FolderRightsContent;

namespace platform {
class ProviderContainer;
}

// Asks before the permissions dialog closes while it holds unsaved changes: its close button,
// Escape and the window's close all come here. Discarding closes after the current frame.
class FolderRightsNavigationGuard : public UnsavedChangesGuard {
  Q_OBJECT
 public:
  FolderRightsNavigationGuard(AppDialog* dialog, FolderRightsContent* content,
                              platform::ProviderContainer* container);
};

// The permissions of one folder in a dialog; completes when it has closed.
QCoro::Task<void> showFolderRightsDialog(QWidget* context, platform::ProviderContainer* container,
                                         int64_t tenantId, DocumentFolder folder);

}  // namespace velmora
