#pragma once

#include <QObject>

class QWindow;

namespace velmora {

// Keeps the keyboard with the open modal dialog. A window manager may give the focus back to the
// window behind a dialog just after the dialog showed (a click that opened the dialog, handled by
// the window manager after the dialog appeared); that window takes no keys while the dialog blocks
// it, so Escape and every other key went nowhere until the user clicked into the dialog. When the
// focus lands on a window the dialog blocks, the dialog is activated again.
class ModalFocusGuard : public QObject {
 public:
  // Guards the application from now on; later calls do nothing. The guard lives as long as the
  // application object.
  static void install();

 private:
  using QObject::QObject;
  void focusWindowChanged(QWindow* focus);
};

}  // namespace velmora
