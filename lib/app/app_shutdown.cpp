#include "app/app_shutdown.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

#include "app/app.h"
#include "core/logging/client_log_sender.h"
#include "core/services/grpc/helper/ui_dispatcher.h"

namespace velmora {
namespace {

bool ran = false;

// Runs the event loop until `done` holds or `budgetMs` has passed; whether it holds.
bool runEventsUntil(const std::function<bool()>& done, int budgetMs) {
  if (done()) return true;
  QEventLoop loop;
  QTimer check;
  check.setInterval(10);
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  QTimer budget;
  budget.setSingleShot(true);
  QObject::connect(&budget, &QTimer::timeout, &loop, &QEventLoop::quit);
  check.start();
  budget.start(budgetMs);
  loop.exec();
  return done();
}

void flushTheLogOnce() {
  auto& sender = ClientLogSender::instance();
  sender.interrupt();
  if (!sender.isInitialized() || sender.bufferedCount() == 0) return;
  auto done = std::make_shared<bool>(false);
  [](ClientLogSender* s, std::shared_ptr<bool> finished) -> QCoro::Task<void> {
    co_await s->flush(std::chrono::milliseconds(AppShutdown::kLogFlushMs));
    *finished = true;
  }(&sender, done);
  // The call's own deadline ends it; the margin covers the hand-over to this thread.
  if (!runEventsUntil([done] { return *done; }, AppShutdown::kLogFlushMs + 100)) sender.interrupt();
}

}  // namespace

void AppShutdown::install(AppRoot* root) {
  auto* app = QCoreApplication::instance();
  if (!app) return;
  UiDispatcher::start();
  QPointer<AppRoot> target(root);
  QObject::connect(
      app, &QCoreApplication::aboutToQuit, app, [target] { run(target); }, Qt::SingleShotConnection);
}

void AppShutdown::run(AppRoot* root) {
  if (ran) return;
  ran = true;
  flushTheLogOnce();
  if (root) root->shutdown();
  GrpcCallRegister::cancelAll(/*refuseNew=*/true);
  runEventsUntil([] { return GrpcCallRegister::openCount() == 0 && UiDispatcher::queued() == 0; }, kDrainMs);
  drainPostedWork();
  ClientLogSender::instance().stop();
  UiDispatcher::stop();
}

bool AppShutdown::hasRun() {
  return ran;
}

void AppShutdown::drainPostedWork() {
  // Each round may post the next step of a coroutine; a handful of rounds ends every chain of
  // awaits the disposal woke, and the bound keeps a loop that reposts itself from holding the end.
  for (int round = 0; round < 16; ++round) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace velmora
