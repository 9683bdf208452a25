#include "core/shell/main_navigation.h"

#include <QToolButton>
#include <QVBoxLayout>

#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"
#include "shared/extensions/text_style_extensions.h"

namespace velmora {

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
      auto* button = new QToolButton(this);
      button->setObjectName(QStringLiteral("navTab_") + tabById(tabs[i]).permissionKey);
      button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
      button->setAutoRaise(true);
      button->setCheckable(true);
      button->setFocusPolicy(Qt::NoFocus);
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
  }
  const QColor primary = currentTheme().colorScheme.primary;
  QColor muted = currentTheme().colorScheme.onSurface;
  muted.setAlphaF(0.5);
  // Labels in the sidebar's label style: small enough for the 70-wide rail to show them whole.
  const QFont labelFont = VelmoraTextStylesX::textStyle(this, UITextRole::label, UIRegion::sidebar).toFont();
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    const AppTabItem& item = tabById(tabs[i]);
    const bool selected = selectedIndex && *selectedIndex == static_cast<int>(i);
    QToolButton* button = buttons_[i];
    button->setFont(labelFont);
    button->setText(localizedTabLabel(l10n, item.id));
    button->setIcon(AppIcons::icon(selected ? item.selectedIcon : item.icon, selected ? primary : muted));
    button->setChecked(selected);
  }
}

}  // namespace velmora
