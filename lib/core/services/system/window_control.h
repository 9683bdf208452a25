#pragma once

#include <QSize>
#include <QString>

#include <qcoro/qcorotask.h>

namespace velmora {

// The host's window through its plug-in channel "velmora/window_manager" on the host's messenger
// (HostMessenger).
class WindowControl {
 public:
  static inline const char* kChannel = "velmora/window_manager";

  static QCoro::Task<void> setTitle(QString title);
  static QCoro::Task<void> setSize(QSize size);
  static QCoro::Task<void> setMinimumSize(QSize size);
  static QCoro::Task<void> center();
  static QCoro::Task<void> show();
  static QCoro::Task<void> focus();
  static QCoro::Task<void> maximize();
  static QCoro::Task<void> unmaximize();
  static QCoro::Task<bool> isMaximized();
  static QCoro::Task<void> minimize();
  static QCoro::Task<void> close();
  static QCoro::Task<void> startDragging();

  // Maximised windows are restored, others maximised.
  static QCoro::Task<void> toggleMaximize();
};

}  // namespace velmora
