#include "core/services/grpc/helper/ui_dispatcher.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace velmora {

namespace {

struct DispatcherState {
  std::mutex mutex;
  QObject* receiver = nullptr;  // lives on the application's thread
  bool stopped = false;
  bool appHooked = false;
  std::atomic<int> queued{0};
};

DispatcherState& dispatcher() {
  static auto* state = new DispatcherState;  // never destroyed: gRPC threads may post at exit
  return *state;
}

// Counts a queued function until the function object is gone (run or dropped).
struct QueuedToken {
  QueuedToken() { dispatcher().queued.fetch_add(1); }
  ~QueuedToken() { dispatcher().queued.fetch_sub(1); }
  QueuedToken(const QueuedToken&) = delete;
  QueuedToken& operator=(const QueuedToken&) = delete;
};

void stopWithTheApplication() {
  UiDispatcher::stop();
}

// With the state locked: the receiver, made on the first need.
QObject* receiverLocked(DispatcherState& s) {
  if (s.receiver || s.stopped) return s.receiver;
  auto* app = QCoreApplication::instance();
  if (!app) return nullptr;
  auto* receiver = new QObject;
  receiver->setObjectName(QStringLiteral("uiDispatcher"));
  if (receiver->thread() != app->thread()) receiver->moveToThread(app->thread());
  s.receiver = receiver;
  if (!s.appHooked) {
    s.appHooked = true;
    // Post routines run first thing in the application object's destructor.
    qAddPostRoutine(&stopWithTheApplication);
  }
  return receiver;
}

struct CallRegisterState {
  std::recursive_mutex mutex;  // a cancel may end its call inline, which closes it again
  std::map<GrpcCallRegister::Id, std::function<void()>> open;
  GrpcCallRegister::Id nextId = 1;
  bool closed = false;
  std::condition_variable_any allClosed;  // told when the last open call closes
};

CallRegisterState& callRegister() {
  static auto* state = new CallRegisterState;  // never destroyed: calls may end at exit
  return *state;
}

}  // namespace

void UiDispatcher::start() {
  auto& s = dispatcher();
  std::lock_guard lock(s.mutex);
  receiverLocked(s);
}

bool UiDispatcher::post(std::function<void()> fn) {
  auto& s = dispatcher();
  std::lock_guard lock(s.mutex);
  QObject* receiver = receiverLocked(s);
  if (!receiver) return false;
  QMetaObject::invokeMethod(
      receiver, [fn = std::move(fn), token = std::make_shared<QueuedToken>()]() { fn(); },
      Qt::QueuedConnection);
  return true;
}

bool UiDispatcher::postAfter(std::chrono::milliseconds delay, std::function<void()> fn) {
  QObject* receiver = context();
  if (!receiver) return false;
  // A child of the receiver: a stop drops it with the functions that are still queued.
  auto* timer = new QTimer(receiver);
  timer->setSingleShot(true);
  timer->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer, &QTimer::timeout, timer,
                   [timer, fn = std::move(fn), token = std::make_shared<QueuedToken>()]() mutable {
                     timer->deleteLater();
                     token.reset();
                     if (auto run = std::exchange(fn, nullptr)) run();
                   });
  timer->start(delay);
  return true;
}

void UiDispatcher::stop() {
  auto& s = dispatcher();
  QObject* receiver = nullptr;
  {
    std::lock_guard lock(s.mutex);
    s.stopped = true;
    receiver = std::exchange(s.receiver, nullptr);
  }
  // Deleting the receiver discards its queued functions (on this, the UI thread).
  delete receiver;
}

void UiDispatcher::restartForTest() {
  auto& s = dispatcher();
  std::lock_guard lock(s.mutex);
  s.stopped = false;
}

bool UiDispatcher::isAccepting() {
  auto& s = dispatcher();
  std::lock_guard lock(s.mutex);
  return !s.stopped && QCoreApplication::instance();
}

int UiDispatcher::queued() {
  return dispatcher().queued.load();
}

QObject* UiDispatcher::context() {
  auto& s = dispatcher();
  std::lock_guard lock(s.mutex);
  return receiverLocked(s);
}

std::optional<GrpcCallRegister::Id> GrpcCallRegister::open(std::function<void()> cancel) {
  auto& s = callRegister();
  std::lock_guard lock(s.mutex);
  if (s.closed) return std::nullopt;
  const Id id = s.nextId++;
  s.open.emplace(id, std::move(cancel));
  return id;
}

void GrpcCallRegister::close(Id id) {
  auto& s = callRegister();
  std::function<void()> cancel;
  {
    std::lock_guard lock(s.mutex);
    auto it = s.open.find(id);
    if (it == s.open.end()) return;
    cancel = std::move(it->second);
    s.open.erase(it);
    if (s.open.empty()) s.allClosed.notify_all();
  }
}

void GrpcCallRegister::cancelAll(bool refuseNew) {
  auto& s = callRegister();
  std::lock_guard lock(s.mutex);
  if (refuseNew) s.closed = true;
  std::vector<Id> ids;
  ids.reserve(s.open.size());
  for (const auto& [id, cancel] : s.open) ids.push_back(id);
  for (Id id : ids) {
    auto it = s.open.find(id);
    if (it == s.open.end()) continue;
    // A copy: the call may leave the register while it is being cancelled. The lock keeps the
    // call's context alive meanwhile, as its last step has to close it first.
    const std::function<void()> cancel = it->second;
    if (cancel) cancel();
  }
}

bool GrpcCallRegister::isClosed() {
  auto& s = callRegister();
  std::lock_guard lock(s.mutex);
  return s.closed;
}

int GrpcCallRegister::openCount() {
  auto& s = callRegister();
  std::lock_guard lock(s.mutex);
  return static_cast<int>(s.open.size());
}

void GrpcCallRegister::waitUntilNoneOpenForTest() {
  auto& s = callRegister();
  std::unique_lock lock(s.mutex);
  s.allClosed.wait(lock, [&] { return s.open.empty(); });
}

void GrpcCallRegister::reopenForTest() {
  auto& s = callRegister();
  std::lock_guard lock(s.mutex);
  s.closed = false;
}

}  // namespace velmora
