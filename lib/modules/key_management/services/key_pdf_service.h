#pragma once

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QString>

#include "core/services/system/file_import_service.h"
#include "platform/state/providers.h"

namespace velmora {

// Stores a file the server rendered (a receipt, a list) where the user chooses. Stateless.
class KeyPdfService {
 public:
  // The server's suggested name as a base name that is safe to propose: folders, "..", control
  // characters and characters no file system takes are dropped; blank when nothing is left.
  static QString safeBaseName(const QString& suggestedName);
  // The extension after the last "." of the name, lower-cased; empty without a ".".
  static QString extensionOf(const QString& name);
  // The one type group the save dialog offers for the name: Excel, PDF or Word, else all files
  // under `allFilesLabel`.
  static AcceptedTypeGroup typeGroupFor(const QString& name, const QString& allFilesLabel);

  // Shows the save dialog with the (reduced) suggested name and writes the bytes to the chosen
  // path, replacing a file there. None when the user cancelled; a failed dialog or write throws,
  // and so does a path outside the folder the user picked (nothing is written then).
  QCoro::Task<std::optional<QString>> savePdf(QByteArray bytes, QString suggestedName,
                                              QString allFilesLabel) const;
};

// Opens a stored file with the application the system associates with its type.
class KeyExportFileOpener {
 public:
  enum class ResultType { done, noAppToOpen, fileNotFound, permissionDenied, error };
  virtual ~KeyExportFileOpener() = default;
  virtual QCoro::Task<ResultType> open(QString path) = 0;

  // The desktop's default applications.
  static std::shared_ptr<KeyExportFileOpener> desktop();
};

extern const platform::Provider<std::shared_ptr<const KeyPdfService>> keyExportFileServiceProvider;
extern const platform::Provider<std::shared_ptr<KeyExportFileOpener>> keyExportFileOpenerProvider;

}  // namespace velmora
