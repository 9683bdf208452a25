#include "platform/router/after_frame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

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

// Watches the application's paint events until one is for the widget or a widget inside it, in a
// window on screen (a widget wholly covered by its children is not painted itself), then queues
// the call and ends itself: the window's frame is put on screen before the event loop goes on.
// It belongs to the widget and ends with it.
class FirstPaintWatch final : public QObject {
 public:
  FirstPaintWatch(QWidget* widget, std::function<void()> fn)
      : QObject(widget), widget_(widget), fn_(std::move(fn)) {
    QCoreApplication::instance()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint || done_ || !widget_ || !watched->isWidgetType()) return false;
    auto* painted = static_cast<QWidget*>(watched);
    if (painted != widget_ && !widget_->isAncestorOf(painted)) return false;
    const QWindow* window = painted->window()->windowHandle();
    if (!window || !window->isExposed()) return false;
    done_ = true;
    QCoreApplication::instance()->removeEventFilter(this);
    QTimer::singleShot(0, widget_.data(), std::move(fn_));
    deleteLater();
    return false;
  }

 private:
  QPointer<QWidget> widget_;
  std::function<void()> fn_;
  bool done_ = false;
};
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

void runAfterFirstPaint(QWidget* widget, std::function<void()> fn) {
  if (widget) new FirstPaintWatch(widget, std::move(fn));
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
