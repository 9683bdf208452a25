#pragma once

#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

namespace velmora {

// Opens a file with the application the system associates with its type.
class WorkingCopyOpener {
 public:
  enum class ResultType { done, noAppToOpen, fileNotFound, permissionDenied, error };
  struct Result {
    ResultType type = ResultType::done;
    QString message;
  };
  virtual ~WorkingCopyOpener() = default;
  virtual QCoro::Task<Result> open(QString file) = 0;

  // QDesktopServices.
  static std::shared_ptr<WorkingCopyOpener> desktop();
  // The opener of the running application: desktop() unless another one was installed (tests
  // install one that opens nothing); installing none returns to desktop().
  static std::shared_ptr<WorkingCopyOpener> forApplication();
  static void installForApplication(std::shared_ptr<WorkingCopyOpener> opener);
};

}  // namespace velmora
