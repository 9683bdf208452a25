#include "modules/worktime/state/live_timer_action_queue.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace velmora {

void LiveTimerActionQueue::handOn() {
  if (waiting_.empty()) {
    busy_ = false;
    return;
  }
  // The turn passes straight to the next operation (busy stays set), which resumes on its own
  // event-loop turn rather than inside the ending one's frame.
  const std::coroutine_handle<> next = waiting_.front();
  waiting_.pop_front();
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [next] { next.resume(); }, Qt::QueuedConnection);
}

}  // namespace velmora
