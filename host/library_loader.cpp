#include "host/library_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include "platform/channel/library_entry.h"

namespace velmora::host {

QString appLibraryPath() {
  return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("libvelmora_app.so"));
}

QString startAppLibrary(const QString& path, const platform::HostContext& context) {
  if (!QFileInfo(path).isAbsolute()) return QStringLiteral("The application library path is not absolute: %1").arg(path);
  if (!QFileInfo::exists(path)) return QStringLiteral("The application library is missing: %1").arg(path);

  // Kept loaded for the life of the process: owned by the application object, whose end
  // deletes the handle without unloading the library.
  // Loaded without resolving every symbol of everything it brings along: the library itself is
  // linked to bind its own calls at load (a function missing from an installed dependency fails
  // here, with the loader's message), while Qt's, gRPC's and the other dependencies' calls among
  // themselves are bound on first use, which would cost the start several tens of milliseconds.
  auto* library = new QLibrary(path, QCoreApplication::instance());
  if (!library->load()) {
    const QString error = library->errorString();
    delete library;
    return QStringLiteral("The application library could not be loaded: %1").arg(error);
  }
  auto entry = reinterpret_cast<platform::AppEntryFunction>(library->resolve(platform::kAppEntrySymbol));
  if (!entry)
    return QStringLiteral("The application library has no entry function %1").arg(QLatin1String(platform::kAppEntrySymbol));
  const int status = entry(&context);
  if (status != 0) return QStringLiteral("The application library did not start (status %1)").arg(status);
  return {};
}

}  // namespace velmora::host
