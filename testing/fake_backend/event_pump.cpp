#include "testing/fake_backend/event_pump.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <cstdlib>

namespace velmora::fake {

namespace {

// How many times slower than an idle machine this one is now: the runnable processes per core
// over the last minute, at least 1 and at most 10.
double machineSlowdown() {
  double load = 0;
  if (getloadavg(&load, 1) != 1) return 1.0;
  const int cores = std::max(1, QThread::idealThreadCount());
  return std::clamp(load / cores, 1.0, 10.0);
}

}  // namespace

bool pumpUntil(const std::function<bool()>& condition, int timeoutMs) {
  // The budget is what the wait takes on an idle machine; on a loaded one it stretches with the
  // load seen while waiting, so a busy machine makes the suite slower rather than red.
  QElapsedTimer elapsed;
  elapsed.start();
  double slowdown = machineSlowdown();
  qint64 nextLoadReading = 1000;
  while (true) {
    if (condition()) return true;
    const qint64 waited = elapsed.elapsed();
    if (waited >= static_cast<qint64>(timeoutMs * slowdown)) return false;
    if (waited >= nextLoadReading) {
      slowdown = std::max(slowdown, machineSlowdown());
      nextLoadReading = waited + 1000;
    }
    if (QCoreApplication::instance()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QThread::msleep(2);
  }
}

}  // namespace velmora::fake
