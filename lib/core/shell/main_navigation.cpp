#include "core/shell/main_navigation.h"

#include <algorithm>

#include <QApplication>
#include <QKeyEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "shared/extensions/text_style_extensions.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"

namespace velmora {

namespace {

// A rail destination whose label fits the rail's width: the words go onto as many lines as they
// need, and a word wider than the rail on its own makes the label's type a little smaller.
class RailButton : public QToolButton {
 public:
  using QToolButton::QToolButton;

  void setLabel(const QString& label, const QFont& font) {
    label_ = label;
    font_ = font;
    fit();
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QToolButton::resizeEvent(event);
    fit();
  }

 private:
  void fit() {
    const int width = MainNavigation::labelWidth(this);
    QFont font = font_;
    QString text = MainNavigation::wrappedLabel(label_, QFontMetrics(font), width);
    for (int size = font.pixelSize() - 1; size >= kSmallestLabelPixels && text.isEmpty(); --size) {
      font.setPixelSize(size);
      text = MainNavigation::wrappedLabel(label_, QFontMetrics(font), width);
    }
    if (text.isEmpty()) text = label_;  // the style elides what still does not fit
    if (this->font() != font) setFont(font);
    if (this->text() != text) setText(text);
  }

  static constexpr int kSmallestLabelPixels = 8;
  QString label_;
  QFont font_;
};

}  // namespace

int MainNavigation::labelWidth(const QToolButton* button) {
  // The style draws the label inside the button's frame.
  const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
  return button->width() - 2 * frame;
}

QString MainNavigation::wrappedLabel(const QString& label, const QFontMetrics& metrics, int width) {
  QStringList lines;
  for (const QString& word : label.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    if (metrics.horizontalAdvance(word) > width) return {};
    const QString joined = lines.isEmpty() ? QString() : lines.last() + QLatin1Char(' ') + word;
    if (!lines.isEmpty() && metrics.horizontalAdvance(joined) <= width)
      lines.last() = joined;
    else
      lines << word;
  }
  return lines.join(QLatin1Char('\n'));
}

MainNavigation::MainNavigation(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("mainNavigation"));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(2, 8, 2, 8);
  column_->setSpacing(6);
  column_->addStretch(1);
}

QToolButton* MainNavigation::button(int index) const {
  return index >= 0 && index < static_cast<int>(buttons_.size()) ? buttons_[index] : nullptr;
}

void MainNavigation::setTabs(const std::vector<AppTabId>& tabs, std::optional<int> selectedIndex,
                             const AppLocalizations& l10n) {
  const bool sameTabs = tabs == tabs_;
  tabs_ = tabs;
  selected_ = selectedIndex;
  if (!sameTabs) {
    for (QToolButton* button : buttons_) delete button;
    buttons_.clear();
    for (std::size_t i = 0; i < tabs.size(); ++i) {
      auto* button = new RailButton(this);
      button->setObjectName(QStringLiteral("navTab_") + tabById(tabs[i]).permissionKey);
      button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
      button->setAutoRaise(true);
      button->setCheckable(true);
      button->setFocusPolicy(Qt::NoFocus);  // one destination at a time is the Tab stop
      button->installEventFilter(this);
      button->setIconSize(QSize(24, 24));
      button->setMinimumWidth(20);
      button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
      const int index = static_cast<int>(i);
      connect(button, &QToolButton::clicked, this, [this, index] {
        // The rail shows what the shell decides; a click only reports the wish.
        if (auto* b = this->button(index)) b->setChecked(selected_ == index);
        if (onTabSelected_) onTabSelected_(index);
      });
      column_->insertWidget(static_cast<int>(i), button);
      buttons_.push_back(button);
    }
    linkIntoTabChain();
  }
  const QColor primary = currentTheme().colorScheme.primary;
  QColor muted = currentTheme().colorScheme.onSurface;
  muted.setAlphaF(0.5);
  // Labels in the sidebar's label style, on as many lines as the 70-wide rail needs to show them whole.
  const QFont labelFont = VelmoraTextStylesX::textStyle(this, UITextRole::label, UIRegion::sidebar).toFont();
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    const AppTabItem& item = tabById(tabs[i]);
    const bool selected = selectedIndex && *selectedIndex == static_cast<int>(i);
    QToolButton* button = buttons_[i];
    static_cast<RailButton*>(button)->setLabel(localizedTabLabel(l10n, item.id), labelFont);
    button->setIcon(AppIcons::icon(selected ? item.selectedIcon : item.icon, selected ? primary : muted));
    button->setChecked(selected);
  }
  // The Tab stop follows the selection, unless the keyboard is in the rail: it stays where it is.
  const QWidget* focused = QApplication::focusWidget();
  const bool keyboardHere = focused && std::find(buttons_.begin(), buttons_.end(), focused) != buttons_.end();
  if (!keyboardHere)
    setTabStop(selectedIndex.value_or(0));
  else if (tabStop_ >= static_cast<int>(buttons_.size()))
    setTabStop(0);
}

void MainNavigation::setTabStop(int index) {
  if (buttons_.empty()) return;
  tabStop_ = std::clamp(index, 0, static_cast<int>(buttons_.size()) - 1);
  for (std::size_t i = 0; i < buttons_.size(); ++i)
    buttons_[i]->setFocusPolicy(static_cast<int>(i) == tabStop_ ? Qt::TabFocus : Qt::NoFocus);
}

void MainNavigation::focusButton(int index) {
  if (buttons_.empty()) return;
  const int count = static_cast<int>(buttons_.size());
  setTabStop((index % count + count) % count);
  // As a move of the keyboard: the focus ring shows.
  buttons_[tabStop_]->setFocus(Qt::TabFocusReason);
}

void MainNavigation::linkIntoTabChain() {
  // New buttons join the end of the window's chain, behind whatever page was built before them.
  // Qt links only widgets that take the focus: each does for the moment of its link.
  const Qt::FocusPolicy own = focusPolicy();
  setFocusPolicy(Qt::TabFocus);
  QWidget* previous = this;
  for (QToolButton* button : buttons_) {
    const Qt::FocusPolicy policy = button->focusPolicy();
    button->setFocusPolicy(Qt::TabFocus);
    setTabOrder(previous, button);
    button->setFocusPolicy(policy);
    previous = button;
  }
  setFocusPolicy(own);
}

bool MainNavigation::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const auto found = std::find(buttons_.begin(), buttons_.end(), watched);
  if (found == buttons_.end()) return QWidget::eventFilter(watched, event);
  const int index = static_cast<int>(found - buttons_.begin());
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
    return QWidget::eventFilter(watched, event);
  switch (key->key()) {
    case Qt::Key_Up:
      focusButton(index - 1);
      return true;
    case Qt::Key_Down:
      focusButton(index + 1);
      return true;
    case Qt::Key_Home:
      focusButton(0);
      return true;
    case Qt::Key_End:
      focusButton(static_cast<int>(buttons_.size()) - 1);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!key->isAutoRepeat()) (*found)->click();
      return true;
    default:
      return QWidget::eventFilter(watched, event);
  }
}

}  // namespace velmora
