/*
 * Renders one AppMessage as a card. The constructor builds the widgets once, and refresh fills
 * them from the stored message, so setMessage and theme changes only re-run refresh. The rounded
 * background and the coloured accent strip on the left are painted by hand. The close button and a
 * finished action both report the message id through the dismiss callback; the card never removes
 * itself, so the owner of the message list decides what disappears.
 */
#include "core/shell/app_message/app_message_card.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <qcorotask.h>

#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"
#include "shared/components/elided_label.h"

namespace velmora {

namespace {
constexpr int kAccentWidth = 4;
constexpr std::uint32_t kCloseIcon = 0xE16A;
}  // namespace

QColor AppMessageCard::accentColor(AppMessageType type) {
  switch (type) {
    case AppMessageType::info:
      return currentTheme().colorScheme.primary;
    case AppMessageType::success:
      return QColor(0x4C, 0xAF, 0x50);
    case AppMessageType::warning:
      return QColor(0xFF, 0x98, 0x00);
    case AppMessageType::error:
      return currentTheme().colorScheme.error;
  }
  // Reached only for a value outside the four enumerators; it falls back to the info accent.
  return currentTheme().colorScheme.primary;
}

// Code points of the icon font, one per type, which refresh turns into pixmaps through AppIcons.
std::uint32_t AppMessageCard::accentIcon(AppMessageType type) {
  switch (type) {
    case AppMessageType::info:
      return 0xE33D;
    case AppMessageType::success:
      return 0xE15A;
    case AppMessageType::warning:
      return 0xF02A0;
    case AppMessageType::error:
      return 0xE238;
  }
  return 0xE33D;
}

AppMessageCard::AppMessageCard(const AppMessage& message, std::function<void(int)> dismiss, QWidget* parent)
    : QWidget(parent), message_(message), dismiss_(std::move(dismiss)) {
  setAttribute(Qt::WA_StyledBackground, false);
  setMinimumHeight(52);
  setMinimumWidth(360);
  setMaximumWidth(420);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);

  auto* shadow = new QGraphicsDropShadowEffect(this);
  shadow->setBlurRadius(20);
  shadow->setOffset(0, 4);
  shadow->setColor(QColor(0, 0, 0, 70));
  setGraphicsEffect(shadow);

  auto* row = new QHBoxLayout(this);
  // The left margin adds the accent strip's width, so the icon sits 12 px clear of the 4 px stripe
  // painted in paintEvent.
  row->setContentsMargins(12 + kAccentWidth, 7, 6, 7);
  row->setSpacing(0);

  icon_ = new QLabel(this);
  icon_->setFixedSize(18, 18);
  row->addWidget(icon_, 0, Qt::AlignTop);
  row->addSpacing(10);

  auto* column = new QVBoxLayout();
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  title_ = new ElidedLabel(QString(), 1, this);
  text_ = new ElidedLabel(QString(), 2, this);
  column->addWidget(title_);
  column->addSpacing(2);
  column->addWidget(text_);

  progressBox_ = new QWidget(this);
  auto* progressColumn = new QVBoxLayout(progressBox_);
  progressColumn->setContentsMargins(0, 8, 0, 0);
  progressColumn->setSpacing(4);
  progress_ = new QProgressBar(progressBox_);
  // Per-mille range: refresh maps the fraction onto 0..1000, so progress moves in steps of 0.1 %.
  progress_->setRange(0, 1000);
  setThemedStyleSheet(progress_, progressBarStyleSheet);
  progress_->setTextVisible(false);
  progress_->setFixedHeight(4);
  progressLabel_ = new ElidedLabel(QString(), 1, progressBox_);
  progressColumn->addWidget(progress_);
  progressColumn->addWidget(progressLabel_);
  column->addWidget(progressBox_);

  action_ = new QPushButton(this);
  action_->setProperty(ButtonVariant::kProperty, QString::fromLatin1(ButtonVariant::kText));
  action_->setProperty(ButtonVariant::kDensityProperty, QString::fromLatin1(ButtonVariant::kCompact));
  action_->setCursor(Qt::PointingHandCursor);
  column->addSpacing(6);
  column->addWidget(action_, 0, Qt::AlignLeft);
  connect(action_, &QPushButton::clicked, this, &AppMessageCard::runAction);
  row->addLayout(column, 1);
  row->addSpacing(4);

  close_ = new QToolButton(this);
  close_->setProperty(ButtonVariant::kProperty, QString::fromLatin1(ButtonVariant::kIcon));
  close_->setProperty(ButtonVariant::kDensityProperty, QString::fromLatin1(ButtonVariant::kCompact));
  close_->setIconSize(QSize(19, 19));
  close_->setMinimumSize(32, 32);
  close_->setCursor(Qt::PointingHandCursor);
  row->addWidget(close_, 0, Qt::AlignTop);
  // The card only reports the id; removing the card is left to whoever owns dismiss.
  connect(close_, &QToolButton::clicked, this, [this] {
    if (dismiss_) dismiss_(message_.id);
  });

  refresh();
}

void AppMessageCard::setMessage(const AppMessage& message) {
  message_ = message;
  refresh();
}

QString AppMessageCard::progressText() const { return progressLabel_->text(); }

void AppMessageCard::refresh() {
  const AppTheme& theme = currentTheme();
  const QColor accent = accentColor(message_.type);
  icon_->setPixmap(AppIcons::pixmap(accentIcon(message_.type), 18, accent, devicePixelRatioF()));
  close_->setIcon(AppIcons::icon(kCloseIcon, theme.colorScheme.onSurfaceVariant));

  // An empty title counts as none, so it hides the title label just like a missing title.
  const bool hasTitle = message_.title.has_value() && !message_.title->isEmpty();
  const bool hasAction = message_.hasAction();
  title_->setVisible(hasTitle);
  title_->setTextStyle(theme.textTheme.labelLarge.withWeight(600));
  title_->setText(message_.title.value_or(QString()));
  // A bare message, with neither title nor action, gets the larger medium body style because it
  // fills the card alone.
  text_->setTextStyle(!hasTitle && !hasAction ? theme.textTheme.bodyMedium.withWeight(500)
                                              : theme.textTheme.bodySmall);
  text_->setText(message_.message);

  progressBox_->setVisible(message_.progress.has_value());
  if (message_.progress) {
    // value() is not clamped. For example, 12 of 10 gives 1.2, which is clamped to 1.0 and shown
    // as 1000, while 3 of 10 gives 300.
    const double v = std::clamp(message_.progress->value(), 0.0, 1.0);
    progress_->setValue(static_cast<int>(std::lround(v * 1000)));
    QString label = message_.progress->label();
    // With a detail, the label reads as the detail, a middle dot, then the count, for example
    // "detail · 3 / 10".
    if (message_.progress->detail) label = *message_.progress->detail + QStringLiteral(" · ") + label;
    progressLabel_->setTextStyle(theme.textTheme.bodySmall.withColor(theme.colorScheme.onSurfaceVariant));
    progressLabel_->setText(label);
  }

  action_->setVisible(hasAction);
  action_->setText(message_.actionLabel.value_or(QString()));
  action_->setFont(theme.textTheme.labelLarge.toFont());
  updateGeometry();
  update();
}

void AppMessageCard::runAction() {
  // actionRunning_ is never reset and the button stays disabled, so each card runs its action at
  // most once.
  if (!message_.hasAction() || actionRunning_) return;
  actionRunning_ = true;
  action_->setEnabled(false);
  // Copies are taken here so the coroutine can run on without touching the card, which may be
  // deleted before the action completes.
  const AppMessageAction action = message_.onAction;
  const int id = message_.id;
  const auto dismiss = dismiss_;
  // The card may be gone when the action finishes; the message is dismissed all the same.
  [](AppMessageAction action, std::function<void(int)> dismiss, int id) -> QCoro::Task<void> {
    // Any failure of the action is swallowed so that the dismissal below still happens.
    try {
      co_await action();
    } catch (...) {
    }
    if (dismiss) dismiss(id);
  }(action, dismiss, id);
}

bool AppMessageCard::event(QEvent* event) {
  // Palette and style changes re-run refresh, so the icons and text styles pick up the current
  // theme.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) refresh();
  return QWidget::event(event);
}

void AppMessageCard::paintEvent(QPaintEvent*) {
  const ColorScheme& s = currentTheme().colorScheme;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), 8, 8);
  // Falls back to the plain surface colour when the theme leaves the highest container colour
  // unset.
  const QColor surface = s.surfaceContainerHighest.isValid() ? s.surfaceContainerHighest : s.surface;
  p.fillPath(shape, surface);
  // Clipping to the rounded shape makes the accent strip follow the card's left corners.
  p.setClipPath(shape);
  p.fillRect(QRectF(0, 0, kAccentWidth, height()), accentColor(message_.type));
}

}  // namespace velmora
