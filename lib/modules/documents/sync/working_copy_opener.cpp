/*
 * Opens a local file with the application the system associates with it, and keeps one
 * process-wide opener in a function-local static. Installing null makes forApplication build a new
 * desktop opener on every call.
 */
#include "modules/documents/sync/working_copy_opener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace velmora {

namespace {

class DesktopWorkingCopyOpener final : public WorkingCopyOpener {
 public:
  QCoro::Task<Result> open(QString file) override {
    // A missing file is reported before the desktop is asked, so fileNotFound and noAppToOpen stay
    // apart.
    if (!QFileInfo::exists(file)) co_return Result{ResultType::fileNotFound, QStringLiteral("file not found")};
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file))) {
      co_return Result{ResultType::noAppToOpen, QStringLiteral("no application opened the file")};
    }
    co_return Result{};
  }
};

std::shared_ptr<WorkingCopyOpener>& installedOpener() {
  static std::shared_ptr<WorkingCopyOpener> opener;
  return opener;
}

}  // namespace

std::shared_ptr<WorkingCopyOpener> WorkingCopyOpener::desktop() { return std::make_shared<DesktopWorkingCopyOpener>(); }

std::shared_ptr<WorkingCopyOpener> WorkingCopyOpener::forApplication() {
  return installedOpener() ? installedOpener() : desktop();
}

void WorkingCopyOpener::installForApplication(std::shared_ptr<WorkingCopyOpener> opener) {
  installedOpener() = std::move(opener);
}

}  // namespace velmora
