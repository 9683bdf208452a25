/*
 * Builds the frameless window's title bar and turns its input into window calls. The constructor
 * lays out a fixed-width group of window buttons, a search slot centred between two equal
 * stretches, and TitleBarRight at the end. Button clicks, a left-button drag past the system drag
 * distance and a left double-click all go through runWindowCall, which only logs failures. An
 * event filter on the top-level window, installed on show, keeps the maximise button's mark in
 * step with the window state. The binding re-runs refresh on theme-mode changes and themeChanged
 * triggers update, so paintEvent's fill follows the theme.
 */
#include "core/shell/titlebar/desktop_title_bar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <algorithm>

#include "core/config/env.h"
#include "core/logging/app_logger.h"
#include "core/providers/theme_provider.h"
#include "core/services/system/window_control.h"
#include "core/shell/titlebar/title_bar_right.h"
#include "shared/layout/environment_banner_geometry.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"

namespace velmora {
namespace {

// Window calls run on their own; a failure (no window any more) is only logged.
void runWindowCall(QCoro::Task<void> (*call)()) {
  // The lambda has no captures and takes the function as a parameter, so the pointer is kept in
  // the coroutine frame rather than in a closure that dies at the end of this statement; the
  // returned task is not awaited.
  [](QCoro::Task<void> (*fn)()) -> QCoro::Task<void> {
    try {
      co_await fn();
    } catch (const std::exception& e) {
      AppLogger::warning(QString::fromUtf8(e.what()), {.source = QStringLiteral("DesktopTitleBar")});
    }
  }(call);
}

// The window buttons' marks: glyphs of the bundled Material Icons font, in the theme's
// on-surface colour of the moment.
const IconGlyph kCloseGlyph{0, IconFont::materialIcons, 0xE5CD, "close"};
const IconGlyph kMinimizeGlyph{0, IconFont::materialIcons, 0xE15B, "remove"};
const IconGlyph kMaximizeGlyph{0, IconFont::materialIcons, 0xE3C6, "crop_square"};
const IconGlyph kRestoreGlyph{0, IconFont::materialIcons, 0xE3E0, "filter_none"};

QToolButton* windowButton(QWidget* parent, const IconGlyph& glyph, const QString& name) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setAutoRaise(true);
  // The window has no frame of the system: the keyboard reaches its buttons by Tab (a click
  // leaves the focus where it was).
  button->setFocusPolicy(Qt::TabFocus);
  button->setIcon(AppIcons::icon(glyph));
  button->setIconSize(QSize(14, 14));
  button->setFixedSize(24, 24);
  return button;
}

}  // namespace

DesktopTitleBar::DesktopTitleBar(platform::ProviderContainer* container, bool showSearch, QWidget* parent)
    : QWidget(parent),
      showSearch_(showSearch),
      binding_(
          this, [this] { refresh(); }, container) {
  setObjectName(QStringLiteral("desktopTitleBar"));
  setFixedHeight(kHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kSideMargin, kVerticalMargin, endMargin(AppEnv::track()), kVerticalMargin);
  row->setSpacing(0);

  auto* buttons = new QWidget(this);
  // Three 24-pixel buttons with two 2-pixel gaps take 76 of the 80 pixels; the trailing stretch
  // takes the other 4.
  buttons->setFixedWidth(80);
  auto* buttonRow = new QHBoxLayout(buttons);
  buttonRow->setContentsMargins(0, 0, 0, 0);
  buttonRow->setSpacing(2);
  close_ = windowButton(buttons, kCloseGlyph, QStringLiteral("windowClose"));
  minimize_ = windowButton(buttons, kMinimizeGlyph, QStringLiteral("windowMinimize"));
  maximize_ = windowButton(buttons, kMaximizeGlyph, QStringLiteral("windowMaximize"));
  buttonRow->addWidget(close_);
  buttonRow->addWidget(minimize_);
  buttonRow->addWidget(maximize_);
  buttonRow->addStretch();
  connect(close_, &QToolButton::clicked, this, [] { runWindowCall(&WindowControl::close); });
  connect(minimize_, &QToolButton::clicked, this, [] { runWindowCall(&WindowControl::minimize); });
  connect(maximize_, &QToolButton::clicked, this, [] { runWindowCall(&WindowControl::toggleMaximize); });
  row->addWidget(buttons);

  // The slot's stretch of 100 against 1 on each side gives it nearly all spare width up to
  // middleMaxWidth; what is left is split evenly by the two stretches, which keeps the slot
  // centred.
  row->addStretch(1);
  searchSlot_ = new QWidget(this);
  searchSlot_->setObjectName(QStringLiteral("titleBarSearchSlot"));
  // The band is 50 high with 6 above and below, which leaves 38 for the row.
  searchSlot_->setMinimumHeight(36);
  searchSlot_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* slotLayout = new QHBoxLayout(searchSlot_);
  slotLayout->setContentsMargins(0, 0, 0, 0);
  row->addWidget(searchSlot_, 100);
  row->addStretch(1);

  right_ = new TitleBarRight(container, this);
  row->addWidget(right_);
  connect(&AppThemeManager::instance(), &AppThemeManager::themeChanged, this, qOverload<>(&QWidget::update));
  binding_.rebuild();
}

// Example with a banner reach of 40: 40 - 6 = 34, so the end margin is 34; with a reach of 20, the
// result is 14 and the 16 side margin wins.
int DesktopTitleBar::endMargin(AppEnvironment track) {
  if (track == AppEnvironment::stable) return kSideMargin;
  // The account chip starts below the top margin; it stays clear of the band across the corner.
  return std::max(kSideMargin, EnvironmentBannerGeometry::reach() - kVerticalMargin);
}

void DesktopTitleBar::setShowSearch(bool show) {
  showSearch_ = show;
  if (searchWidget_) searchWidget_->setVisible(show);
}

// The previous box is deleted even when it is the same pointer as the new one. Passing nullptr
// empties the slot.
void DesktopTitleBar::setSearchWidget(QWidget* widget) {
  delete searchWidget_;
  searchWidget_ = widget;
  if (widget) {
    searchSlot_->layout()->addWidget(widget);
    widget->setVisible(showSearch_);
  }
}

// Returns false when there is no box or it is hidden, so the caller can fall back to other
// handling; focus goes to the focus proxy when the box has one.
bool DesktopTitleBar::focusSearch() {
  if (!searchWidget_ || !searchWidget_->isVisible()) return false;
  QWidget* target = searchWidget_->focusProxy() ? searchWidget_->focusProxy() : searchWidget_;
  target->setFocus(Qt::ShortcutFocusReason);
  return true;
}

void DesktopTitleBar::refresh() {
  // Repaint the band whenever the theme mode changes.
  binding_.watch(themeControllerProvider);
  update();
}

void DesktopTitleBar::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The maximise button shows the restore mark while the window is maximised.
  if (watchedWindow_ != window()) {
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = window();
    watchedWindow_->installEventFilter(this);
  }
  updateMaximizeGlyph();
}

bool DesktopTitleBar::eventFilter(QObject* watched, QEvent* event) {
  // The event is not consumed, so the window still gets its own state-change handling.
  if (watched == watchedWindow_ && event->type() == QEvent::WindowStateChange) updateMaximizeGlyph();
  return QWidget::eventFilter(watched, event);
}

void DesktopTitleBar::updateMaximizeGlyph() {
  const bool maximized = window()->isMaximized();
  // The "maximized" property holds the last state drawn. It starts unset, which reads as false, so
  // a window that is maximised on its first show gets the restore mark, while a normal one keeps
  // the maximise mark set at construction.
  if (maximize_->property("maximized").toBool() == maximized && !maximize_->icon().isNull()) return;
  maximize_->setProperty("maximized", maximized);
  maximize_->setIcon(AppIcons::icon(maximized ? kRestoreGlyph : kMaximizeGlyph));
}

void DesktopTitleBar::resizeEvent(QResizeEvent* event) {
  // The cap is set before the base handler so the layout for this size already uses it: a band
  // 1200 wide caps the slot at 900, and a band 1000 wide caps it at 720.
  searchSlot_->setMaximumWidth(middleMaxWidth(width()));
  QWidget::resizeEvent(event);
}

void DesktopTitleBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), currentTheme().isDark() ? QColor(0x252525) : QColor(0xEBEBEB));
}

void DesktopTitleBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    pressed_ = true;
    pressPos_ = event->position().toPoint();
  }
  QWidget::mousePressEvent(event);
}

void DesktopTitleBar::mouseMoveEvent(QMouseEvent* event) {
  // pressed_ is cleared before the drag starts, so each press starts at most one drag. With a drag
  // distance of 10, a move from (100,20) to (104,23) measures 7 and does nothing, while a move to
  // (106,25) measures 11 and starts the drag.
  if (pressed_ &&
      (event->position().toPoint() - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
    pressed_ = false;
    runWindowCall(&WindowControl::startDragging);
  }
  QWidget::mouseMoveEvent(event);
}

void DesktopTitleBar::mouseReleaseEvent(QMouseEvent* event) {
  pressed_ = false;
  QWidget::mouseReleaseEvent(event);
}

void DesktopTitleBar::mouseDoubleClickEvent(QMouseEvent* event) {
  // Clearing the flag keeps a move right after the maximise toggle from starting a drag.
  pressed_ = false;
  if (event->button() == Qt::LeftButton) runWindowCall(&WindowControl::toggleMaximize);
  QWidget::mouseDoubleClickEvent(event);
}

}  // namespace velmora
