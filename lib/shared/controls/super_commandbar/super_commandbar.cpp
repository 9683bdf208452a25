#include "shared/controls/super_commandbar/super_commandbar.h"

#include "shared/controls/super_commandbar/widgets/overflow_menu_button.h"
#include "shared/controls/super_commandbar/widgets/super_commandbar_item.h"
#include "shared/layout/measure_size.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QTimer>

namespace velmora {

SuperCommandbar::SuperCommandbar(SuperCommandBarController* controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kHorizontalPadding, 0, kHorizontalPadding, 0);
  row->setSpacing(0);
  for (int i = 0; i < 3; ++i) {
    sections_[i] = new QHBoxLayout;
    sections_[i]->setContentsMargins(0, 0, 0, 0);
    row->addLayout(sections_[i]);
    if (i < 2) row->addStretch(1);
  }
  overflowGap_ = new QWidget(this);
  overflowGap_->setFixedWidth(8);
  row->addWidget(overflowGap_);
  overflow_ = new OverflowMenuButton(controller, this);
  row->addWidget(overflow_);
  if (controller_) {
    connect(controller_, &SuperCommandBarController::actionsChanged, this, [this] { rebuild(); });
    connect(controller_, &SuperCommandBarController::itemSpacingChanged, this, [this] { applySpacing(); });
  }
  rebuild();
}

SuperCommandbarItem* SuperCommandbar::itemFor(CommandBarKey key) const {
  for (auto* item : items_)
    if (item->action()->key == key) return item;
  return nullptr;
}

void SuperCommandbar::rebuild() {
  for (auto* item : items_) {
    item->hide();
    item->setParent(nullptr);
    item->deleteLater();  // a rebuild may start inside one of the items' own signals
  }
  items_.clear();
  if (!controller_) return;
  for (const auto& action : controller_->actions()) {
    if (!action->isVisible || action->isInOverflowMenu) continue;
    auto* item = new SuperCommandbarItem(action, controller_, this);
    const CommandBarKey key = action->key;
    QPointer<SuperCommandBarController> controller(controller_);
    MeasureSize::attach(item, [controller, key](QSize size) {
      if (controller && !controller->isDisposed()) controller->updateMeasuredWidth(key, size.width());
    });
    sections_[static_cast<int>(action->section)]->addWidget(item);
    items_.append(item);
  }
  overflowGap_->setVisible(OverflowMenuButton::hasOverflowActions(controller_->actions()));
  applySpacing();
}

void SuperCommandbar::applySpacing() {
  const int spacing = controller_ ? qRound(controller_->itemSpacing()) : 6;
  for (auto* section : sections_) section->setSpacing(spacing);
}

void SuperCommandbar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int maxWidth = event->size().width() - 2 * kHorizontalPadding;
  if (lastWidth_ == maxWidth) return;
  lastWidth_ = maxWidth;
  QPointer<SuperCommandbar> self(this);
  QTimer::singleShot(0, this, [self, maxWidth] {
    if (self && self->controller_ && !self->controller_->isDisposed())
      self->controller_->layoutActions(0, maxWidth);
  });
}

}  // namespace velmora
