/*
 * Installs one application-wide event filter that sees Polish and Wheel events of combo boxes and
 * spin boxes. On Polish, it turns wheel focus into strong focus. On Wheel over an unfocused field,
 * it swallows the event and re-sends a copy to the viewport of the enclosing scroll area, so the
 * area scrolls and the field keeps its value.
 */
#include "shared/utils/field_wheel_guard.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>

namespace velmora {

namespace {

// A focused child of the field, such as a combo box's editor, counts as the field holding focus.
bool holdsFocus(const QWidget* field) {
  const QWidget* focus = QApplication::focusWidget();
  return focus && (focus == field || field->isAncestorOf(focus));
}

// The nearest scrollable area whose content holds the widget.
QAbstractScrollArea* scrollAreaAround(QWidget* widget) {
  // Walks up from the widget. Only a parent reached through its viewport qualifies, so a field
  // sitting on a scroll area's frame or scroll bar is skipped. The walk stops at the window, so an
  // area in another window is never used.
  for (QWidget* child = widget, *parent = widget->parentWidget(); parent;
       child = parent, parent = parent->parentWidget()) {
    if (auto* area = qobject_cast<QAbstractScrollArea*>(parent); area && child == area->viewport())
      return area;
    if (parent->isWindow()) break;
  }
  return nullptr;
}

}  // namespace

void FieldWheelGuard::install() {
  // The QPointer clears when the guard is destroyed with the application, so a later application
  // object can install a fresh guard.
  static QPointer<FieldWheelGuard> installed;
  auto* app = QCoreApplication::instance();
  if (installed || !app) return;
  installed = new FieldWheelGuard(app);
  app->installEventFilter(installed);
}

bool FieldWheelGuard::guards(const QWidget* widget) {
  return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

bool FieldWheelGuard::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // Every other event passes through untouched, which keeps the filter cheap for the whole
  // application.
  if (type != QEvent::Wheel && type != QEvent::Polish) return false;
  auto* field = qobject_cast<QWidget*>(watched);
  if (!field || !guards(field)) return false;
  if (type == QEvent::Polish) {
    // A wheel turned over the field would give it the focus before the field sees the wheel.
    if (field->focusPolicy() == Qt::WheelFocus) field->setFocusPolicy(Qt::StrongFocus);
    return false;
  }
  // A focused field handles the wheel itself, as usual.
  if (holdsFocus(field)) return false;
  auto* wheel = static_cast<QWheelEvent*>(event);
  wheel->ignore();
  if (QAbstractScrollArea* area = scrollAreaAround(field)) {
    QWidget* viewport = area->viewport();
    // The position is remapped to the viewport; all other wheel data is copied, so scrolling speed
    // and phase match the original event.
    QWheelEvent forwarded(viewport->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                          wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                          wheel->phase(), wheel->inverted(), wheel->source(), wheel->pointingDevice());
    QCoreApplication::sendEvent(viewport, &forwarded);
    // The original event's acceptance mirrors whether the viewport used the copy.
    wheel->setAccepted(forwarded.isAccepted());
  }
  // The field itself never sees it.
  return true;
}

}  // namespace velmora
