#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <optional>

namespace velmora {

// A small store for the secrets that must survive a restart. No operation throws.
class SecureStorageBase {
 public:
  virtual ~SecureStorageBase() = default;
  virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
  virtual QCoro::Task<void> write(QString key, QString value) = 0;
  virtual QCoro::Task<void> remove(QString key) = 0;  // "delete" is a C++ keyword
};

}  // namespace velmora
