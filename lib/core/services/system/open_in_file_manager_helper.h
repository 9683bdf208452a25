#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <qcorotask.h>

namespace velmora {

// Shows a directory in the system file manager.
class OpenInFileManagerHelper {
 public:
  // true when the directory was handed to the file manager. A missing directory is logged and
  // yields false without starting anything; a non-zero exit code yields false without a log.
  static QCoro::Task<bool> openDirectory(QString path);

  // The program that shows a directory and its leading arguments; the directory's absolute path
  // is appended as the last argument. The program is started directly, never through a shell.
  static void setCommand(QString program, QStringList leadingArguments = {});
  static QString program();
  static constexpr std::chrono::seconds kTimeout{30};
};

}  // namespace velmora
