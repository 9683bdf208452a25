#include "shared/controls/super_commandbar/super_commandbar.h"

#include "shared/controls/super_commandbar/widgets/overflow_menu_button.h"
#include "shared/controls/super_commandbar/widgets/super_commandbar_item.h"
#include "shared/layout/measure_size.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <optional>

namespace velmora {

namespace {

// The action the bar keeps the keyboard for while its items are made anew.
constexpr char kPendingFocusKey[] = "pendingFocusKey";

// Gives the keyboard back to the action's control once it shows (a few turns at most).
void refocusAction(QPointer<SuperCommandbar> bar, CommandBarKey key, int attempts) {
  QTimer::singleShot(0, bar, [bar, key, attempts] {
    if (!bar || !bar->hasFocus()) return;
    SuperCommandbarItem* item = bar->itemFor(key);
    if (item && item->control() && item->control()->isVisible()) {
      bar->setProperty(kPendingFocusKey, QVariant());
      item->control()->setFocus(Qt::TabFocusReason);
    } else if (item && attempts > 1) {
      refocusAction(bar, key, attempts - 1);
    }
  });
}

}  // namespace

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

QSize SuperCommandbar::minimumSizeHint() const {
  int width = 2 * kHorizontalPadding;
  if (overflow_ && !overflow_->isHidden()) width += overflowGap_->width() + overflow_->width();
  return {width, kHeight};
}

void SuperCommandbar::rebuild() {
  // The keyboard stays on its action: hiding the focused item would hand the focus to the next
  // stop of the window (another pane's control), so the bar holds it while the items are made anew.
  std::optional<CommandBarKey> focusedKey;
  if (QWidget* focused = QApplication::focusWidget()) {
    for (auto* item : items_)
      if (item == focused || item->isAncestorOf(focused)) focusedKey = item->action()->key;
  }
  // A rebuild that follows before the focus went back keeps the action it was on.
  if (!focusedKey && hasFocus() && property(kPendingFocusKey).isValid())
    focusedKey = CommandBarKey(property(kPendingFocusKey).toInt());
  if (focusedKey) {
    setFocus(Qt::OtherFocusReason);
    setProperty(kPendingFocusKey, focusedKey->value());
  }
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
  if (!focusedKey) return;
  // Once the new items show (a layout shows the widgets added to it on the next turn).
  const CommandBarKey key = *focusedKey;
  refocusAction(QPointer<SuperCommandbar>(this), key, 3);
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
