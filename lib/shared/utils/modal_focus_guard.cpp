#include "shared/utils/modal_focus_guard.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace velmora {

namespace {

// Whether `window` lies under `dialog` (its own popups and dialogs opened over it).
bool liesOver(const QWindow* window, const QWindow* dialog) {
  for (const QWindow* w = window; w; w = w->transientParent())
    if (w == dialog) return true;
  return false;
}

// Whether the modal `dialog` keeps input from `window`.
bool blocks(const QWidget* dialog, QWindow* window) {
  QWindow* own = dialog->windowHandle();
  if (!own || liesOver(window, own)) return false;
  if (dialog->windowModality() == Qt::ApplicationModal) return true;
  // Window-modal: the windows it was opened over.
  for (const QWindow* w = own->transientParent(); w; w = w->transientParent())
    if (w == window) return true;
  return false;
}

}  // namespace

void ModalFocusGuard::install() {
  static QPointer<ModalFocusGuard> installed;
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (installed || !app) return;
  installed = new ModalFocusGuard(app);
  connect(app, &QGuiApplication::focusWindowChanged, installed.data(), &ModalFocusGuard::focusWindowChanged);
}

void ModalFocusGuard::focusWindowChanged(QWindow* focus) {
  QWidget* dialog = QApplication::activeModalWidget();
  if (!focus || !dialog || !dialog->isVisible() || !blocks(dialog, focus)) return;
  // After the focus change has been handled to its end.
  QMetaObject::invokeMethod(
      this,
      [shown = QPointer<QWidget>(dialog)] {
        if (shown && shown->isVisible() && QApplication::activeModalWidget() == shown) shown->activateWindow();
      },
      Qt::QueuedConnection);
}

}  // namespace velmora
