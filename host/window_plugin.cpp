/*
 * Lets the library control the host's main window through method calls. The channel handler first
 * checks that the window still exists, then handle dispatches on the method name to Qt window
 * operations. Most methods answer success without a value; isMaximized answers with a bool, and
 * unknown names are not implemented.
 */
#include "host/window_plugin.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QVariantMap>
#include <QWindow>

#include "platform/channel/method_channel.h"

namespace velmora::host {
namespace {

using platform::MethodCall;
using platform::MethodResult;

QSize sizeArgument(const QVariant& arguments) {
  // A missing or non-numeric key reads as 0, so a map without "height" gives a height of 0.
  const QVariantMap map = arguments.toMap();
  return QSize(map.value(QStringLiteral("width")).toInt(), map.value(QStringLiteral("height")).toInt());
}

void centre(QMainWindow* window) {
  // Falls back to the primary screen, then to the window's own size at the origin, in which case
  // the window is centred on itself.
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, window->width(), window->height());
  // The frame, decorations included, is centred, and move positions that frame, so the whole
  // window is centred.
  QRect frame = window->frameGeometry();
  frame.moveCenter(available.center());
  window->move(frame.topLeft());
}

MethodResult handle(QMainWindow* window, const MethodCall& call) {
  const QString& m = call.method;
  if (m == QLatin1String("setTitle")) {
    window->setWindowTitle(call.arguments.toString());
  } else if (m == QLatin1String("setSize")) {
    const QSize size = sizeArgument(call.arguments);
    // isValid requires both sides to be at least 0 and isEmpty is true for any side of 0 or less;
    // for example, width 800 with height 0 is refused.
    if (!size.isValid() || size.isEmpty())
      return MethodResult::error(QStringLiteral("bad_args"), QStringLiteral("width and height must be positive"));
    window->resize(size);
  } else if (m == QLatin1String("setMinimumSize")) {
    // Negative sides are raised to 0 rather than refused; for example, (-5, 300) becomes (0, 300).
    window->setMinimumSize(sizeArgument(call.arguments).expandedTo(QSize(0, 0)));
  } else if (m == QLatin1String("center")) {
    centre(window);
  } else if (m == QLatin1String("show")) {
    window->show();
  } else if (m == QLatin1String("focus")) {
    window->raise();
    window->activateWindow();
  } else if (m == QLatin1String("maximize")) {
    window->showMaximized();
  } else if (m == QLatin1String("unmaximize") || m == QLatin1String("restore")) {
    window->showNormal();
  } else if (m == QLatin1String("minimize")) {
    window->showMinimized();
  } else if (m == QLatin1String("isMaximized")) {
    return MethodResult::success(window->isMaximized());
  } else if (m == QLatin1String("close")) {
    window->close();
  } else if (m == QLatin1String("startDragging")) {
    // The windowing system takes over the drag; before a native window exists nothing happens, and
    // the call still succeeds.
    if (QWindow* handle = window->windowHandle()) handle->startSystemMove();
  } else {
    return MethodResult::notImplemented();
  }
  return MethodResult::success();
}

}  // namespace

void registerWindowPlugin(platform::MethodMessenger& messenger, QMainWindow* window) {
  QPointer<QMainWindow> weakWindow(window);
  platform::MethodChannel(QString::fromLatin1(kWindowChannel), messenger)
      .setMethodCallHandler([weakWindow](const MethodCall& call) {
        if (weakWindow.isNull())
          return MethodResult::error(QStringLiteral("UNAVAILABLE"), QStringLiteral("Window not available"));
        return handle(weakWindow.data(), call);
      });
}

}  // namespace velmora::host
