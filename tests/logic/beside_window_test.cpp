// Work run beside the window's thread and awaited: its result, or its failure, reaches the
// awaiting coroutine, which goes on on its own thread.
#include <gtest/gtest.h>

#include <qcoro/qcorofuture.h>

#include <QCoreApplication>
#include <QThread>
#include <stdexcept>

#include "core/utils/beside_window.h"
#include "support/run_task.h"

namespace velmora {
namespace {

// Filled inside the coroutine and returned, so the test compares threads only after the coroutine
// has finished; a pointer left null means that step never ran.
struct BesideWindowSeen {
  int result = 0;
  QThread* workedOn = nullptr;
  QThread* resumedOn = nullptr;
};

QCoro::Task<BesideWindowSeen> awaitBesideWindow() {
  BesideWindowSeen seen;
  // The work returns the thread it runs on along with 6 * 7, so one result shows both the value
  // and where it was computed.
  auto work = [] { return std::make_pair(6 * 7, QThread::currentThread()); };
  QFuture<std::pair<int, QThread*>> working = besideWindow(std::move(work));
  const std::pair<int, QThread*> done = co_await working;
  seen.result = done.first;
  seen.workedOn = done.second;
  // Read after co_await, so it records the thread the coroutine resumed on, not the one that
  // started it.
  seen.resumedOn = QThread::currentThread();
  co_return seen;
}

QCoro::Task<QString> awaitFailingWork() {
  auto work = []() -> int { throw std::runtime_error("the file could not be read"); };
  QFuture<int> working = besideWindow(std::move(work));
  try {
    (void)co_await working;
  } catch (const std::exception& error) {
    co_return QString::fromUtf8(error.what());
  }
  // Reached only if co_await returned normally; the test then sees an empty string instead of the
  // message.
  co_return QString();
}

TEST(BesideWindow, TheResultComesFromAnotherThreadAndTheAwaitGoesOnOnItsOwn) {
  const BesideWindowSeen seen = test::run(awaitBesideWindow());
  EXPECT_EQ(seen.result, 42);
  EXPECT_NE(seen.workedOn, nullptr);
  EXPECT_NE(seen.workedOn, QCoreApplication::instance()->thread());
  EXPECT_EQ(seen.resumedOn, QCoreApplication::instance()->thread());
}

TEST(BesideWindow, AFailureOfTheWorkReachesTheAwaitingCoroutine) {
  EXPECT_EQ(test::run(awaitFailingWork()), QStringLiteral("the file could not be read"));
}

}  // namespace
}  // namespace velmora
