/*
 * Puts one widget in a margin-free horizontal layout, centred, and caps its maximum width by its
 * size class and the window's width. The cap is worked out again on construction, on its own
 * resize, on show and on reparenting.
 */
#include "shared/layout/responsive_box.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QWidget>

namespace velmora {

ResponsiveBox::ResponsiveBox(QWidget* child, ResponsiveSize size, QWidget* parent)
    : QWidget(parent), child_(child), size_(size) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(child_, 1, Qt::AlignHCenter);
  apply();
}

void ResponsiveBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  apply();
}

bool ResponsiveBox::event(QEvent* event) {
  // A new parent can place the box in another window, whose width decides the cap.
  if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) apply();
  return QWidget::event(event);
}

void ResponsiveBox::apply() {
  const QWidget* w = window();
  const double windowWidth = w ? w->width() : width();
  const auto limit = ShellLayoutRules::responsiveMaxWidth(size_, windowWidth);
  // No limit lifts the cap entirely: in a window 500 wide, every size class gets QWIDGETSIZE_MAX.
  child_->setMaximumWidth(limit ? static_cast<int>(*limit) : QWIDGETSIZE_MAX);
}

}  // namespace velmora
