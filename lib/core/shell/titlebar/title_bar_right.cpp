#include "core/shell/titlebar/title_bar_right.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/providers/theme_provider.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/utils/server_text.h"
#include "core/utils/string_super_utils.h"
#include "features/account/presentation/widgets/account_tenant_menu.h"
#include "features/account/provider/account_provider.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"

namespace velmora {
namespace {

// Keeps a fixed-width popup as high as its content needs at that width. Its content wraps (the
// language chips) and is rebuilt while the popup is open, and a window does not follow its
// layout on its own.
class FitHeightToContent : public QObject {
 public:
  explicit FitHeightToContent(QWidget* popup) : QObject(popup), popup_(popup) {
    popup->installEventFilter(this);
    fit();
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == popup_ && event->type() == QEvent::LayoutRequest) fit();
    return false;
  }

 private:
  void fit() {
    QLayout* layout = popup_->layout();
    if (!layout) return;
    const int width = popup_->width();
    const int height =
        layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalSizeHint().height();
    if (height != popup_->height()) popup_->resize(width, height);
  }
  QWidget* popup_;
};

// The theme button. A button paints itself on the spot when pressed and again when released,
// before it acts; the theme switch then paints the whole window once more. Here the press and the
// release are drawn with the window's next frame, so a switch shows in one frame.
class ThemeToolButton final : public QToolButton {
 public:
  using QToolButton::QToolButton;

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    withoutInstantPaint([&] { QToolButton::mousePressEvent(event); });
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    withoutInstantPaint([&] { QToolButton::mouseReleaseEvent(event); });
  }

 private:
  template <class F>
  void withoutInstantPaint(F&& handle) {
    if (!updatesEnabled()) {
      handle();
      return;
    }
    QPointer<QToolButton> self(this);
    setUpdatesEnabled(false);
    handle();
    if (self) setUpdatesEnabled(true);  // schedules the button's paint with the next frame
  }
};

}  // namespace

bool TitleBarRight::isDarkNow(platform::ProviderContainer* container) {
  return themeModeIsDark(container->read(themeControllerProvider), platformPaletteIsDark());
}

TitleBarRight::TitleBarRight(platform::ProviderContainer* container, QWidget* parent)
    : QWidget(parent),
      container_(container),
      binding_(
          this, [this] { refresh(); }, container) {
  setObjectName(QStringLiteral("titleBarRight"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  themeButton_ = new ThemeToolButton(this);
  themeButton_->setObjectName(QStringLiteral("themeButton"));
  themeButton_->setProperty(ButtonVariant::kProperty, ButtonVariant::kIcon);
  themeButton_->setAutoRaise(true);
  connect(themeButton_, &QToolButton::clicked, this, [this] {
    auto& theme = container_->notifier(themeControllerProvider);
    if (isDarkNow(container_)) {
      theme.setLight();
    } else {
      theme.setDark();
    }
    // The whole application takes the theme now, in this turn of the event loop, so the window's
    // next frame is its only one for the switch.
    container_->flush();
  });
  row->addWidget(themeButton_);
  row->addSpacing(20);

  chip_ = new QWidget(this);
  chip_->setObjectName(QStringLiteral("accountChip"));
  chip_->setCursor(Qt::PointingHandCursor);
  chip_->installEventFilter(this);
  auto* chipRow = new QHBoxLayout(chip_);
  chipRow->setContentsMargins(6, 4, 6, 4);
  chipRow->setSpacing(8);
  userName_ = new QLabel(chip_);
  userName_->setTextFormat(Qt::PlainText);
  avatar_ = new QLabel(chip_);
  avatar_->setFixedSize(28, 28);
  avatar_->setAlignment(Qt::AlignCenter);
  chipRow->addWidget(userName_);
  chipRow->addWidget(avatar_);
  row->addWidget(chip_);
  binding_.rebuild();
}

void TitleBarRight::refresh() {
  const ThemeMode mode = binding_.watch(themeControllerProvider);
  const bool dark = themeModeIsDark(mode, platformPaletteIsDark());
  themeButton_->setToolTip(dark ? QStringLiteral("Light Mode") : QStringLiteral("Dark Mode"));
  themeButton_->setIcon(AppIcons::icon(dark ? 0xF162 : 0xEF9F));

  const auto session = binding_.watch(sessionManagerProvider);
  const SessionModel* value = session.hasError() ? nullptr : session.valueOrNull();
  userName_->setText(value ? shownServerText(value->userName) : QString());
  chip_->setToolTip(value ? QStringLiteral("User Id: ") + QString::number(value->userId) : QString());

  const auto tenants = binding_.watch(tenantsProvider);
  QString initials;
  if (tenants.hasError()) {
    initials = QStringLiteral("?");
  } else if (tenants.isLoading() && !tenants.hasValue()) {
    initials = QStringLiteral("…");
  } else {
    QString name = QStringLiteral("?");
    if (value) {
      for (const auto& tenant : *tenants.valueOrNull())
        if (tenant.id == value->activeTenantId) name = tenant.name;
    }
    initials = StringSuperUtils::initials(name);
  }
  avatar_->setText(initials);
  const ColorScheme& scheme = currentTheme().colorScheme;
  avatar_->setStyleSheet(QStringLiteral("background:%1;color:%2;border-radius:14px;")
                             .arg(scheme.primaryContainer.name(), scheme.onPrimaryContainer.name()));
}

bool TitleBarRight::eventFilter(QObject* watched, QEvent* event) {
  if (watched == chip_ && event->type() == QEvent::MouseButtonRelease) {
    toggleMenu();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TitleBarRight::toggleMenu() {
  if (menu_) {
    closeMenu();
  } else {
    openMenu();
  }
}

void TitleBarRight::showSettings() {
  if (!menu_) openMenu();
  if (auto* menu = menu_ ? menu_->findChild<AccountTenantMenu*>() : nullptr) menu->focusLanguage();
}

void TitleBarRight::openMenu() {
  QPointer<TitleBarRight> self(this);
  auto* popup = new QWidget(window(), Qt::Popup | Qt::FramelessWindowHint);
  popup->setObjectName(QStringLiteral("accountMenu"));
  popup->setAttribute(Qt::WA_DeleteOnClose);
  popup->setFixedWidth(320);
  const ColorScheme& scheme = currentTheme().colorScheme;
  const QColor surface = scheme.surfaceContainerHigh.isValid() ? scheme.surfaceContainerHigh : scheme.surface;
  popup->setStyleSheet(QStringLiteral("#accountMenu{background:%1;border-radius:12px;}").arg(surface.name()));
  auto* column = new QVBoxLayout(popup);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new AccountTenantMenu(container_, [self] {
    if (self) self->closeMenu();
  }));
  // Top right of the menu at the bottom right of the chip, moved by (8, 4).
  const QPoint anchor = chip_->mapToGlobal(QPoint(chip_->width(), chip_->height()));
  new FitHeightToContent(popup);
  popup->move(anchor + QPoint(8 - popup->width(), 4));
  menu_ = popup;
  popup->show();
}

void TitleBarRight::closeMenu() {
  if (menu_) menu_->close();
  menu_ = nullptr;
}

}  // namespace velmora
