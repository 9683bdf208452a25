#pragma once

#include <QObject>

class QWidget;

namespace velmora {

// Drop-downs, spin boxes and date and time fields take the mouse wheel only while they have the
// keyboard focus. A wheel turned over such a field without the focus scrolls the scrollable area
// that holds it (or nothing, when there is none) and leaves the field's value as it was, so that
// scrolling through a form never changes what the user chose. The wheel no longer gives these
// fields the focus either.
class FieldWheelGuard : public QObject {
 public:
  // Guards every such field of the application from now on; later calls do nothing. The guard
  // lives as long as the application object.
  static void install();
  // Whether the widget is a field the guard looks after.
  static bool guards(const QWidget* widget);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using QObject::QObject;
};

}  // namespace velmora
