#pragma once

#include <QDateTime>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>

class QObject;

namespace velmora::platform {

// A timer made by a Clock: a QTimer in production, driven by virtual time in tests.
class ClockTimer {
 public:
  virtual ~ClockTimer() = default;
  virtual void setCallback(std::function<void()> callback) = 0;
  virtual void setSingleShot(bool singleShot) = 0;
  virtual void start(int intervalMs) = 0;  // restarts a running timer
  virtual void stop() = 0;
  virtual bool isActive() const = 0;
};

// The source of "now" and of timers. Every time-dependent piece takes a Clock so tests can
// drive it; `Clock::system()` is the real one.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual QDateTime now() const = 0;  // UTC
  virtual std::unique_ptr<ClockTimer> createTimer() = 0;

  std::int64_t nowMs() const { return now().toMSecsSinceEpoch(); }
  // Calls `fn` once after `ms`, unless `context` is gone by then.
  virtual void singleShot(int ms, QObject* context, std::function<void()> fn) = 0;

  static Clock& system();
};

// Virtual time for tests: `now()` stands still until `advance` moves it, firing due timers in
// the order of their deadlines (equal deadlines in the order they were started).
class FakeClock final : public Clock {
 public:
  explicit FakeClock(QDateTime start = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC));
  ~FakeClock() override;

  QDateTime now() const override;
  std::unique_ptr<ClockTimer> createTimer() override;
  void singleShot(int ms, QObject* context, std::function<void()> fn) override;

  void advance(std::int64_t ms);
  void setNow(QDateTime now);  // moves the time without firing timers
  int activeTimers() const;

 private:
  class Timer;
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace velmora::platform
