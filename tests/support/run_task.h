#pragma once

#include <exception>
#include <optional>

#include <qcoro/qcorotask.h>

namespace velmora::test {

// Runs a task to its end on the Qt event loop and rethrows its exception (QCoro's waitFor would
// wait for ever when the task throws).
template <typename T>
T run(QCoro::Task<T> task) {
  std::exception_ptr error;
  auto guarded = [](QCoro::Task<T> t, std::exception_ptr& e) -> QCoro::Task<std::optional<T>> {
    try {
      co_return std::optional<T>(co_await std::move(t));
    } catch (...) {
      e = std::current_exception();
    }
    co_return std::nullopt;
  };
  std::optional<T> result = QCoro::waitFor(guarded(std::move(task), error));
  if (error) std::rethrow_exception(error);
  return std::move(*result);
}
inline void run(QCoro::Task<void> task) {
  std::exception_ptr error;
  auto guarded = [](QCoro::Task<void> t, std::exception_ptr& e) -> QCoro::Task<void> {
    try {
      co_await std::move(t);
    } catch (...) {
      e = std::current_exception();
    }
  };
  QCoro::waitFor(guarded(std::move(task), error));
  if (error) std::rethrow_exception(error);
}

}  // namespace velmora::test
