/*
 * Builds the widget for one command-bar action according to its type: a captioned or icon-only
 * button, a flyout button with a drop-down arrow and a split menu, a combo box, a check box with
 * an optional label, a date-picker button, or a plain label. User input goes back through the
 * action's callbacks and the controller. A non-empty closeMenu_ both marks the item as an overflow
 * entry and is called to close that menu. A hover timer opens a flyout's split menu after
 * kHoverOpenMs. The split menu and the date popup are held in QPointers, so each one opens at most
 * once at a time and becomes null when it deletes itself on close.
 */
#include "shared/controls/super_commandbar/widgets/super_commandbar_item.h"

#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"
#include "core/utils/app_time.h"
#include "shared/extensions/text_style_extensions.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

// Examples: no count, 0 or -3 give no badge; 7 gives "7"; 100 gives "99+".
std::optional<QString> commandBarBadgeText(std::optional<int> count) {
  if (!count || *count <= 0) return std::nullopt;
  if (*count > 99) return QStringLiteral("99+");
  return QString::number(*count);
}

namespace {

// A pill with the badge count, placed 4 above and 5 right of the icon box's top-right corner.
class BadgePill : public QWidget {
 public:
  BadgePill(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
    // Clicks pass through the pill to the button underneath, so pressing on the badge still
    // presses the button.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont f = font();
    f.setPixelSize(9);
    f.setBold(true);
    setFont(f);
    // The width is the text's advance plus 8 of padding, never less than 15, so short counts get
    // an almost round pill and longer ones widen it.
    const int w = std::max(15, fontMetrics().horizontalAdvance(text_) + 8);
    setFixedSize(w, 13);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& scheme = currentTheme().colorScheme;
    p.setPen(Qt::NoPen);
    p.setBrush(scheme.error);
    // A corner radius of half the height makes both ends fully round.
    p.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
    p.setPen(scheme.onError);
    p.drawText(rect(), Qt::AlignCenter, text_);
  }

 private:
  QString text_;
};

void placeBadge(QAbstractButton* button, std::optional<int> count) {
  const auto text = commandBarBadgeText(count);
  // No pill is made when there is no badge text.
  if (!text) return;
  auto* pill = new BadgePill(*text, button);
  pill->setObjectName(QStringLiteral("commandBarBadge"));
  // The 24 x 24 icon box sits at the left of the button's content.
  const int iconBoxRight = 6 + 24;
  // The pill's centre sits 5 past the icon box's right edge (x 35); a 15 wide pill goes to x 28.
  // With a button 36 high, y is (36 - 24) / 2 - 4 = 2, and it is never placed above 0.
  pill->move(iconBoxRight + 5 - pill->width() / 2, std::max(0, (button->sizeHint().height() - 24) / 2 - 4));
  pill->raise();
}

QIcon iconFor(const CommandBarIcon& icon) {
  // An action without its own icon uses the default icon.
  return AppIcons::icon(icon.value_or(CommandBarIcons::kDefault));
}

// Whether a point of a flyout button lies on its drop-down arrow: the arrow and the caption, 4
// apart, are centred in the button as one label, the arrow after the caption. The arrow's part
// reaches from halfway between the two to the button's end.
bool onDropDownArrow(const QPushButton* button, QPoint point) {
  constexpr int kIconSpacing = 4;
  const int iconWidth = button->icon().isNull() ? 0 : button->iconSize().width();
  const int textWidth =
      button->text().isEmpty()
          ? 0
          : button->fontMetrics()
                    .boundingRect(button->rect(), Qt::AlignVCenter | Qt::TextShowMnemonic, button->text())
                    .width() +
                kIconSpacing;
  // Example: a button 100 wide with a 20 wide icon and a 40 wide caption gives a label of 20 + 40
  // + 4 = 64, so 18 before it and an arrow part starting at 100 - 18 - 20 - 2 = 60.
  const int labelWidth = iconWidth + textWidth;
  const int before = (button->width() - labelWidth) / 2;  // before the label, at its start
  const int arrowStart = button->width() - before - iconWidth - kIconSpacing / 2;
  const bool rightToLeftText = button->layoutDirection() == Qt::RightToLeft;
  // The arrow follows the caption: at the right of a button laid out right to left (the bar's
  // way of putting it after the caption), else at the left.
  const int x = rightToLeftText ? point.x() : button->width() - 1 - point.x();
  // Points outside the button never count, even when a press reaches it from elsewhere.
  return button->rect().contains(point) && x >= arrowStart;
}

}  // namespace

SuperCommandbarItem::SuperCommandbarItem(CommandBarActionPtr action, SuperCommandBarController* controller,
                                         QWidget* parent, std::function<void()> closeOverflowMenu)
    : QWidget(parent),
      action_(std::move(action)),
      controller_(controller),
      closeMenu_(std::move(closeOverflowMenu)) {
  // Single-shot, so resting on the button opens the menu once for each time the pointer enters.
  hoverTimer_.setSingleShot(true);
  hoverTimer_.setInterval(kHoverOpenMs);
  connect(&hoverTimer_, &QTimer::timeout, this, [this] { openSplitMenuNow(); });
  // A fixed horizontal policy keeps the item at its own width, so the layout does not stretch it.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  build();
  // The text colour is set on the controls themselves: a theme switch sets it again.
  connect(&AppThemeManager::instance(), &AppThemeManager::themeChanged, this, [this] {
    // Controls that have already been deleted drop out through their null QPointers.
    for (const QPointer<QWidget>& widget : textStyled_)
      if (widget) styleText(widget);
  });
}

void SuperCommandbarItem::styleText(QWidget* widget) {
  VelmoraTextStylesX::apply(widget, UITextRole::label, UIRegion::toolbar);
  // The check keeps repeated calls for the same control from adding it to the list twice.
  if (!textStyled_.contains(widget)) textStyled_.append(widget);
}

SuperCommandbarItem::~SuperCommandbarItem() {
  hoverTimer_.stop();
  if (splitMenu_) splitMenu_->deleteLater();
  if (datePicker_) datePicker_->deleteLater();
}

bool SuperCommandbarItem::captionShown() const {
  // Overflow entries always show their caption, even when the action asks for icon only or has an
  // empty label.
  return (action_->showTextOnCommandbar && !action_->label.isEmpty()) || isInOverflowMenu();
}

void SuperCommandbarItem::build() {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 0, 2, 0);
  layout->setSpacing(0);
  const auto& a = *action_;
  // A hidden action gets no control, so control() returns null for it.
  if (!a.isVisible) {
    hide();
    return;
  }
  const bool caption = captionShown();
  switch (a.type) {
    case CommandBarActionType::button: {
      QAbstractButton* button = nullptr;
      // With a caption the action becomes a push button, with an optional icon; without one it
      // becomes an icon-only tool button whose label is shown as its tooltip.
      if (caption) {
        auto* push = new QPushButton(a.label, this);
        push->setProperty(ButtonVariant::kProperty,
                          a.isPrimary ? ButtonVariant::kFilled : ButtonVariant::kText);
        if (a.showIconOnCommandbar || isInOverflowMenu()) push->setIcon(iconFor(a.icon));
        button = push;
      } else {
        auto* tool = new QToolButton(this);
        tool->setProperty(ButtonVariant::kProperty, ButtonVariant::kIcon);
        tool->setIcon(iconFor(a.icon));
        tool->setIconSize(QSize(20, 20));
        tool->setToolTip(a.label);
        button = tool;
      }
      styleText(button);
      // Enabled only when the action is enabled and also has an onPressed callback to run.
      button->setEnabled(a.isEnabled && static_cast<bool>(a.onPressed));
      connect(button, &QAbstractButton::clicked, this, [this] { press(); });
      // A badge appears only where an icon is shown on the bar: on icon-only buttons, or on
      // captioned buttons that also show their icon.
      if (a.showIconOnCommandbar || !caption) placeBadge(button, a.badgeCount);
      // The filter lets eventFilter see hover and press events on the button.
      button->installEventFilter(this);
      control_ = button;
      break;
    }
    case CommandBarActionType::flyoutButton: {
      auto* push = new QPushButton(a.label, this);
      push->setProperty(ButtonVariant::kProperty,
                        a.isPrimary ? ButtonVariant::kFilled : ButtonVariant::kText);
      push->setIcon(AppIcons::icon(CommandBarIcons::kDropDownArrow));
      push->setLayoutDirection(Qt::RightToLeft);  // the arrow after the caption
      // At least as high as the bar itself.
      push->setMinimumHeight(44);
      styleText(push);
      // As a plain button: usable once its page has given it what a click does.
      push->setEnabled(a.isEnabled && static_cast<bool>(a.onPressed));
      connect(push, &QPushButton::clicked, this, [this] { press(); });
      push->installEventFilter(this);
      control_ = push;
      break;
    }
    case CommandBarActionType::dropdown: {
      auto* combo = new QComboBox(this);
      combo->setFrame(false);
      // A missing item list counts as empty, and an empty list disables the combo box.
      const auto items = a.dropdownItems.value_or(QList<CommandBarDropdownItem>{});
      for (const auto& item : items) {
        if (item.icon)
          combo->addItem(AppIcons::icon(*item.icon), item.label, item.id);
        else
          combo->addItem(item.label, item.id);
      }
      combo->setIconSize(QSize(16, 16));
      // When the id is not among the items, findData gives -1 and the combo box is left with no
      // current item.
      if (a.dropdownSelectedId) combo->setCurrentIndex(combo->findData(*a.dropdownSelectedId));
      styleText(combo);
      combo->setEnabled(a.isEnabled && !items.isEmpty());
      // activated is emitted only when the user chooses an item, never by the setCurrentIndex
      // above.
      connect(combo, &QComboBox::activated, this, [this, combo](int index) {
        const int id = combo->itemData(index).toInt();
        // Choosing the item that is already selected does nothing.
        if (action_->dropdownSelectedId == id) return;
        // The callback and the close function are copied before the controller is updated, so they
        // can still be called if that update leads to the items being rebuilt.
        const auto callback = action_->onDropdownChanged;
        const auto close = closeMenu_;
        QPointer<SuperCommandbarItem> self(this);
        if (controller_) controller_->updateDropdownSelectedId(action_->key, id);
        if (callback) callback(id);
        if (close) close();
      });
      control_ = combo;
      break;
    }
    case CommandBarActionType::toggleSwitch: {
      if (caption) {
        auto* label = new QLabel(a.label, this);
        styleText(label);
        layout->addWidget(label);
        layout->addSpacing(8);
      }
      auto* toggle = new QCheckBox(this);
      // The value is set before toggled is connected, so setting the starting value never calls
      // the callback.
      toggle->setChecked(a.toggleValue);
      toggle->setEnabled(a.isEnabled);
      connect(toggle, &QCheckBox::toggled, this, [this](bool value) {
        const auto callback = action_->onToggleChanged;
        // The controller receives a copy of the action with the new value before the page's
        // callback runs.
        if (controller_) controller_->replaceAction(action_->copyWithPtr({.toggleValue = value}));
        if (callback) callback(value);
      });
      control_ = toggle;
      break;
    }
    case CommandBarActionType::datePicker: {
      auto* push = new QPushButton(a.label, this);
      push->setProperty(ButtonVariant::kProperty, ButtonVariant::kFilled);
      push->setIcon(AppIcons::icon(CommandBarIcons::kCalendar));
      styleText(push);
      // Unlike the buttons, this one is enabled whether or not a date callback is set.
      push->setEnabled(a.isEnabled);
      connect(push, &QPushButton::clicked, this, [this] { toggleDatePicker(); });
      control_ = push;
      break;
    }
    case CommandBarActionType::text: {
      auto* label = new QLabel(a.label, this);
      label->setContentsMargins(2, 0, 2, 0);  // with the item's own 2: 4 each side
      styleText(label);
      control_ = label;
      break;
    }
  }
  // control_ is null only for hidden actions.
  if (control_) layout->addWidget(control_);
}

bool SuperCommandbarItem::eventFilter(QObject* watched, QEvent* event) {
  if (watched == control_) {
    if (event->type() == QEvent::MouseButtonPress && action_->type == CommandBarActionType::flyoutButton) {
      // A press on the arrow opens the menu; the rest of the button keeps its own action.
      const auto* mouse = static_cast<QMouseEvent*>(event);
      const auto* push = qobject_cast<QPushButton*>(control_);
      if (push && push->isEnabled() && mouse->button() == Qt::LeftButton &&
          onDropDownArrow(push, mouse->position().toPoint())) {
        hoverTimer_.stop();
        openSplitMenuNow();
        // Consuming the press stops the button from starting a click, so onPressed is not called
        // for a press on the arrow.
        return true;
      }
    }
    if (event->type() == QEvent::Enter) {
      // Only an enabled flyout button that is not blocked starts the hover timer.
      if (action_->type == CommandBarActionType::flyoutButton && control_->isEnabled() && !hoverBlocked_)
        hoverTimer_.start();
    } else if (event->type() == QEvent::Leave) {
      hoverTimer_.stop();
      // Leaving the button lifts the block that a click or a closed menu set.
      hoverBlocked_ = false;
      control_->setAttribute(Qt::WA_UnderMouse, false);
    }
  }
  return QWidget::eventFilter(watched, event);
}

void SuperCommandbarItem::press() {
  // A click is an answer: the pointer resting on the button opens no menu until it has left.
  hoverTimer_.stop();
  hoverBlocked_ = true;
  const auto callback = action_->onPressed;
  // The overflow menu is closed before the action's callback runs.
  if (closeMenu_) closeMenu_();
  if (callback) callback();
}

void SuperCommandbarItem::openSplitMenuNow() {
  const auto& a = *action_;
  // Nothing opens without split items, or while a split menu or date popup from this item is
  // already open.
  if (!a.isEnabled || !a.splitItems || a.splitItems->isEmpty() || splitMenu_ || datePicker_ || !control_)
    return;
  auto* menu = new QMenu(this);
  setThemedStyleSheet(menu, menuStyleSheet);
  // The menu deletes itself when closed, which clears splitMenu_ and allows the next open.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // As wide as the button, but never narrower than 40.
  menu->setMinimumWidth(std::max(40, control_->width()));
  for (const auto& item : *a.splitItems) {
    QAction* entry =
        item.icon ? menu->addAction(AppIcons::icon(*item.icon), item.label) : menu->addAction(item.label);
    const int id = item.id;
    connect(entry, &QAction::triggered, this, [this, id] { chooseSplit(id); });
  }
  // A menu closed over its button (Escape, a choice) does not open again while the pointer rests there.
  connect(menu, &QMenu::aboutToHide, this, [this] {
    hoverTimer_.stop();
    // The block is set only if the pointer is still over the button when the menu hides.
    hoverBlocked_ = control_ && control_->rect().contains(control_->mapFromGlobal(QCursor::pos()));
  });
  splitMenu_ = menu;
  // Opens below the button, aligned with its left edge.
  menu->popup(control_->mapToGlobal(QPoint(0, control_->height())));
}

void SuperCommandbarItem::chooseSplit(int id) {
  // The split menu closes first, then the overflow menu, and the callback runs last.
  if (splitMenu_) splitMenu_->close();
  const auto callback = action_->onSplitItemSelected;
  if (closeMenu_) closeMenu_();
  if (callback) callback(id);
}

void SuperCommandbarItem::toggleDatePicker() {
  // A second press on the button closes the open popup instead of opening another one.
  if (datePicker_) {
    datePicker_->close();
    return;
  }
  // As a popup it closes on a click outside it, and deleting on close clears datePicker_.
  auto* popup = new QFrame(this, Qt::Popup);
  popup->setAttribute(Qt::WA_DeleteOnClose);
  popup->setFrameShape(QFrame::StyledPanel);
  popup->setMaximumWidth(320);
  auto* column = new QVBoxLayout(popup);
  column->setContentsMargins(4, 4, 4, 4);
  auto* calendar = new QCalendarWidget(popup);
  calendar->setGridVisible(false);
  // The calendar starts on the date stored for this action, or on today's date when there is none.
  const auto stored = controller_ ? controller_->getDatePickerSelected(action_->key) : std::nullopt;
  calendar->setSelectedDate(stored ? stored->date() : AppTime::now().date());
  column->addWidget(calendar);
  connect(calendar, &QCalendarWidget::clicked, this, [this, popup](const QDate& date) {
    const ZoneTime picked = AppTime::fromWallClock(date);
    const auto callback = action_->onDatePicked;
    const auto key = action_->key;
    // The two-letter language code of the locale, e.g. "de" from "de_DE".
    const QString language = locale().name().left(2);
    // Tracks whether the item still exists after the callback and the controller update before
    // closeMenu_ is read.
    QPointer<SuperCommandbarItem> self(this);
    if (callback) callback(picked);
    if (controller_) controller_->updateDatePickerSelected(key, picked, language);
    popup->close();
    if (self && closeMenu_) closeMenu_();
  });
  datePicker_ = popup;
  popup->adjustSize();
  // Below the button, kept 8 away from the screen edges.
  QPoint pos = control_->mapToGlobal(QPoint(0, control_->height()));
  if (const QScreen* screen = control_->screen()) {
    const QRect area = screen->availableGeometry().adjusted(8, 8, -8, -8);
    // Example: on a 1920 wide screen the area runs from 8 to 1911, so a 300 wide popup gets an x
    // between 8 and 1611. The std::max keeps the range valid when the popup is wider than the
    // area.
    pos.setX(std::clamp(pos.x(), area.left(), std::max(area.left(), area.right() - popup->width())));
    pos.setY(std::clamp(pos.y(), area.top(), std::max(area.top(), area.bottom() - popup->height())));
  }
  popup->move(pos);
  popup->show();
}

}  // namespace velmora
