#include "modules/documents/sync/working_copy_opener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace velmora {

namespace {

class DesktopWorkingCopyOpener final : public WorkingCopyOpener {
 public:
  QCoro::Task<Result> open(QString file) override {
    if (!QFileInfo::exists(file)) co_return Result{ResultType::fileNotFound, QStringLiteral("file not found")};
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file))) {
      co_return Result{ResultType::noAppToOpen, QStringLiteral("no application opened the file")};
    }
    co_return Result{};
  }
};

}  // namespace

std::shared_ptr<WorkingCopyOpener> WorkingCopyOpener::desktop() { return std::make_shared<DesktopWorkingCopyOpener>(); }

}  // namespace velmora
