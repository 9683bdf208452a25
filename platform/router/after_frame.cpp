#include "platform/router/after_frame.h"

#include <QPointer>
#include <QTimer>

#include <deque>

namespace velmora::platform {

namespace {
struct Pending {
  QPointer<QObject> context;
  bool hasContext;
  std::function<void()> fn;
};
std::deque<Pending>& queue() {
  static std::deque<Pending> q;
  return q;
}
bool scheduled = false;
}  // namespace

void runAfterFrame(QObject* context, std::function<void()> fn) {
  queue().push_back({context, context != nullptr, std::move(fn)});
  if (scheduled) return;
  scheduled = true;
  QTimer::singleShot(0, [] {
    scheduled = false;
    pumpAfterFrame();
  });
}

int pumpAfterFrame() {
  int ran = 0;
  while (!queue().empty()) {
    Pending p = std::move(queue().front());
    queue().pop_front();
    if (p.hasContext && !p.context) continue;
    ++ran;
    p.fn();
  }
  return ran;
}

}  // namespace velmora::platform
