#pragma once
// Scrolling a view with the mouse wheel, as a user does to reach what lies outside it.

#include <QAbstractScrollArea>
#include <QApplication>
#include <QRectF>
#include <QWheelEvent>

#include <functional>

namespace velmora::test {

// Wheels `view` until the centre of `rect` (asked again after every step, in viewport coordinates)
// lies inside its viewport; an empty rect ends it. At most 60 steps.
inline void wheelUntilVisible(QAbstractScrollArea* view, const std::function<QRectF()>& rect) {
  for (int turn = 0; turn < 60; ++turn) {
    const QRectF now = rect();
    if (now.isEmpty() || QRectF(view->viewport()->rect()).contains(now.center())) return;
    const QPointF at = view->viewport()->rect().center();
    QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(),
                      QPoint(0, now.center().y() < at.y() ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
  }
}

}  // namespace velmora::test
