#pragma once

#include "core/services/system/file_import_service.h"

namespace velmora {

// The desktop's file dialogs, shown window-modal with open() (no nested event loop).
class QtNativeFileDialogs : public NativeFileDialogs {
 public:
  QCoro::Task<FileDialogOutcome> openFiles(const AcceptedTypeGroup& group, bool multiple) override;
  QCoro::Task<FileDialogOutcome> saveFile(const QString& suggestedName,
                                          const QList<AcceptedTypeGroup>& groups) override;
  QCoro::Task<FileDialogOutcome> directory(const QString& confirmButtonText) override;

  // The name filter text of a group: "Label (*.pdf *.doc)", or "Label (*)" for any file.
  static QString nameFilter(const AcceptedTypeGroup& group);
};

// Installs the desktop dialogs into FileImportService (the application root calls it once).
void installQtNativeFileDialogs();

}  // namespace velmora
