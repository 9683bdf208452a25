#pragma once
// The hand-over from gRPC threads to the UI thread, and the register of the calls in flight.
// Free of gRPC types: included by headers of the UI side.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

class QObject;

namespace velmora {

// Runs functions on the UI thread (the application object's thread) at the next turn of its
// event loop. Posting is safe from any thread; the dispatcher takes nothing any more once it
// has been stopped, which the application's shutdown does before the application object goes
// (and, as a fallback, the application object's own destruction). A function that is not
// taken is destroyed on the posting thread without running.
class UiDispatcher {
 public:
  // UI thread: makes the receiver on the application's thread now (it is otherwise made by the
  // first post). Does nothing once stopped.
  static void start();
  // Any thread: true when `fn` was queued.
  static bool post(std::function<void()> fn);
  // UI thread: runs `fn` on the UI thread once `delay` has passed; false when stopped. Counts as
  // queued until it has run or been dropped.
  static bool postAfter(std::chrono::milliseconds delay, std::function<void()> fn);
  // UI thread: takes nothing more and drops what is queued but has not run yet.
  static void stop();
  // UI thread, tests only: accepts again after a stop.
  static void restartForTest();

  static bool isAccepting();
  // Posted functions that have neither run nor been dropped.
  static int queued();
  // The receiver on the UI thread, as the context of UI-side timers; null when stopped.
  static QObject* context();
};

// The gRPC calls in flight, each with a way to cancel it. The shutdown cancels them all at once
// and refuses new ones; a call leaves the register in its last step on the gRPC side, before its
// result is handed to the UI thread.
class GrpcCallRegister {
 public:
  using Id = std::uint64_t;
  // Any thread. No id when the register is closed: the call must not start.
  static std::optional<Id> open(std::function<void()> cancel);
  static void close(Id id);
  // Cancels every open call; with `refuseNew`, the register stays closed for new calls.
  static void cancelAll(bool refuseNew);
  static bool isClosed();
  static int openCount();
  // Tests only: blocks the calling thread until no call is open (calls close on their own threads).
  static void waitUntilNoneOpenForTest();
  // Tests only: opens the register again after a shutdown of it.
  static void reopenForTest();
};

// Runs `fn` on the UI thread at the next turn of its event loop; dropped once the dispatcher
// has stopped (see UiDispatcher).
inline void postToUiThread(std::function<void()> fn) {
  UiDispatcher::post(std::move(fn));
}

}  // namespace velmora
