#include "core/services/system/open_in_file_manager_helper.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <exception>
#include <memory>
#include <qcoroprocess.h>

#include "core/logging/app_logger.h"

namespace velmora {

namespace {
struct Command {
  QString program = QStringLiteral("xdg-open");
  QStringList leading;
};
Command& command() {
  static Command c;
  return c;
}
// Logging lives outside the coroutine: g++ 12 miscompiles braced initialisers in coroutine bodies.
QVariantMap pathData(const QString& path) { return QVariantMap{{QStringLiteral("path"), path}}; }
const QString& source() {
  static const QString s = QStringLiteral("OpenInFileManagerHelper/openDirectory");
  return s;
}
void logMissing(const QString& path) {
  LogArgs args;
  args.data = pathData(path);
  args.source = source();
  AppLogger::warning(QStringLiteral("Directory does not exist"), args);
}
void logFailure(const QString& path, const std::optional<QString>& error) {
  ErrorLogArgs args;
  args.data = pathData(path);
  args.source = source();
  args.error = error;
  AppLogger::error(QStringLiteral("openDirectory failed"), args);
}
}  // namespace

void OpenInFileManagerHelper::setCommand(QString program, QStringList leadingArguments) {
  command() = Command{std::move(program), std::move(leadingArguments)};
}

QString OpenInFileManagerHelper::program() { return command().program; }

QCoro::Task<bool> OpenInFileManagerHelper::openDirectory(QString path) {
  try {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isDir()) {
      logMissing(path);
      co_return false;
    }
    // An absolute path never starts with "-", so the opener cannot take it for an option.
    const QString absolute = QDir::cleanPath(info.absoluteFilePath());
    const Command cmd = command();
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    QStringList arguments = cmd.leading;
    arguments.append(absolute);
    // QCoro's start waits for the started signal alone: a program that cannot be executed kept
    // the caller waiting out the whole time-out before the failure showed. waitForStarted returns
    // once the program has been executed or has failed to be, without waiting for its work.
    process->start(cmd.program, arguments);
    if (!process->waitForStarted(static_cast<int>(std::chrono::milliseconds(kTimeout).count()))) {
      logFailure(path, process->errorString());
      co_return false;
    }
    const bool finished = co_await qCoro(*process).waitForFinished(std::chrono::milliseconds(kTimeout));
    if (!finished) {
      process->kill();
      process->waitForFinished(1000);
      co_return false;
    }
    co_return process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
  } catch (const std::exception& e) {
    logFailure(path, QString::fromUtf8(e.what()));
  } catch (...) {
    logFailure(path, std::nullopt);
  }
  co_return false;
}

}  // namespace velmora
