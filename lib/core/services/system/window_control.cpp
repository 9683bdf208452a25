/*
 * Forwards each window request as a method call on the window channel through HostMessenger,
 * keeping no state of its own. Every method awaits the host's answer, so a missing messenger or
 * handler surfaces as the exception invokeMethod throws. Only isMaximized uses the reply.
 */
#include "core/services/system/window_control.h"

#include <QVariantMap>

#include "core/services/system/host_messenger.h"

namespace velmora {
namespace {

// Returns the messenger's task directly, so this helper is a plain function; arguments default to
// an empty QVariant.
QCoro::Task<QVariant> call(QString method, QVariant arguments = {}) {
  return HostMessenger::invokeMethod(QString::fromLatin1(WindowControl::kChannel), std::move(method),
                                     std::move(arguments));
}

// Example: 800×600 is sent as {width: 800, height: 600}.
QVariantMap sizeArguments(QSize size) {
  return {{QStringLiteral("width"), size.width()}, {QStringLiteral("height"), size.height()}};
}

}  // namespace

QCoro::Task<void> WindowControl::setTitle(QString title) { co_await call(QStringLiteral("setTitle"), title); }
QCoro::Task<void> WindowControl::setSize(QSize size) { co_await call(QStringLiteral("setSize"), sizeArguments(size)); }
QCoro::Task<void> WindowControl::setMinimumSize(QSize size) {
  co_await call(QStringLiteral("setMinimumSize"), sizeArguments(size));
}
QCoro::Task<void> WindowControl::center() { co_await call(QStringLiteral("center")); }
QCoro::Task<void> WindowControl::show() { co_await call(QStringLiteral("show")); }
QCoro::Task<void> WindowControl::focus() { co_await call(QStringLiteral("focus")); }
QCoro::Task<void> WindowControl::maximize() { co_await call(QStringLiteral("maximize")); }
QCoro::Task<void> WindowControl::unmaximize() { co_await call(QStringLiteral("unmaximize")); }
QCoro::Task<bool> WindowControl::isMaximized() {
  const QVariant answer = co_await call(QStringLiteral("isMaximized"));
  co_return answer.toBool();
}
QCoro::Task<void> WindowControl::minimize() { co_await call(QStringLiteral("minimize")); }
QCoro::Task<void> WindowControl::close() { co_await call(QStringLiteral("close")); }
QCoro::Task<void> WindowControl::startDragging() { co_await call(QStringLiteral("startDragging")); }

// Two host calls in sequence: the state query completes before maximize or unmaximize is sent.
QCoro::Task<void> WindowControl::toggleMaximize() {
  // Awaited outside the condition: g++ 12 leaks the frame of a task awaited in an if condition.
  const bool maximized = co_await isMaximized();
  if (maximized) {
    co_await unmaximize();
  } else {
    co_await maximize();
  }
}

}  // namespace velmora
