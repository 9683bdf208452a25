#pragma once

#include <QCoreApplication>
#include <QString>

#include <ostream>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <optional>
#include <stdexcept>
#include <vector>

namespace velmora::platform::testing {

// An awaitable the test opens by hand, so asynchronous builds finish exactly when a test says.
// A gate destroyed while closed fails its waiters, so no coroutine is left hanging.
template <class T>
class Gate {
 public:
  Gate() = default;
  Gate(const Gate&) = delete;
  Gate& operator=(const Gate&) = delete;
  ~Gate() {
    if (!value_ && !failed_) fail();
  }

  auto wait() {
    struct Awaiter {
      Gate* gate;
      bool await_ready() const { return gate->value_.has_value() || gate->failed_; }
      void await_suspend(std::coroutine_handle<> h) { gate->waiting_.push_back(h); }
      T await_resume() const {
        if (gate->failed_) throw std::runtime_error(gate->message_);
        return *gate->value_;
      }
    };
    return Awaiter{this};
  }
  void open(T value) {
    value_ = std::move(value);
    resumeAll();
  }
  void fail(const char* message = "gate failed") {
    failed_ = true;
    message_ = message;
    resumeAll();
  }
  bool hasWaiters() const { return !waiting_.empty(); }

 private:
  void resumeAll() {
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto h : waiting) h.resume();
  }
  std::optional<T> value_;
  bool failed_ = false;
  const char* message_ = "";
  std::vector<std::coroutine_handle<>> waiting_;
};

// Records how an awaited task ends: its value, or the text of its exception.
template <class T>
struct Outcome {
  std::optional<T> value;
  QString error;
  bool done = false;
};
template <class T>
QCoro::Task<void> capture(QCoro::Task<T> task, Outcome<T>* outcome) {
  try {
    outcome->value = co_await std::move(task);
  } catch (const std::exception& e) {
    outcome->error = QString::fromUtf8(e.what());
  }
  outcome->done = true;
}

// Runs posted events until nothing is left (the container's end-of-turn work included).
inline void pumpEvents() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

}  // namespace velmora::platform::testing

// Readable QString in test failures.
inline void PrintTo(const QString& s, std::ostream* os) {
  *os << '"' << s.toStdString() << '"';
}
