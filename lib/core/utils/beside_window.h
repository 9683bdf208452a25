#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace velmora {

// Runs `work` on a thread of the shared pool, beside the window's thread, for work that reads or
// hashes whole files. The future holds its result, or the exception it threw; a coroutine awaits
// it with QCoro (qcorofuture.h) and resumes on its own thread. `work` holds what it uses by value
// (shared pointers, copies): whoever awaits it may be gone when it ends (a scope that ended), and
// it must touch nothing that belongs to the window's thread.
template <typename Work>
QFuture<std::invoke_result_t<Work>> besideWindow(Work work) {
  using Result = std::invoke_result_t<Work>;
  auto promise = std::make_shared<QPromise<Result>>();
  QFuture<Result> future = promise->future();
  promise->start();
  QThreadPool::globalInstance()->start([promise, work = std::move(work)]() mutable {
    try {
      if constexpr (std::is_void_v<Result>) {
        work();
      } else {
        promise->addResult(work());
      }
    } catch (...) {
      promise->setException(std::current_exception());
    }
    promise->finish();
  });
  return future;
}

}  // namespace velmora
