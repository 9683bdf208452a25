/*
 * Renders one person hit as a focusable, clickable card and runs the onTap callback when it is
 * chosen by a left click, Return, Enter or Space. The constructor lays out an icon beside a column
 * of name, birth date or subtitle, and an optional preview line. The enter, leave and focus
 * handlers set state and call update(), and paintEvent reads that state to pick the background and
 * focus ring.
 */
#include "features/person_search/presentation/widgets/person_search_result_tile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/utils/localized_text.h"
#include "core/utils/server_text.h"
#include "shared/components/elided_label.h"
#include "shared/extensions/text_style_extensions.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"

namespace velmora {

PersonSearchResultTile::PersonSearchResultTile(const ResultPersonModel& hit, const QString& preview,
                                               std::function<void()> onTap, AppLanguage language,
                                               QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap)), personId_(hit.bwId()) {
  setObjectName(QStringLiteral("personSearchResultTile"));
  setCursor(Qt::PointingHandCursor);
  // StrongFocus lets Tab reach the tile, so keyPressEvent can offer choice by keyboard.
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(hit.title);
  const ColorScheme& colors = currentTheme().colorScheme;
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 10, 12, 10);
  row->setSpacing(12);
  auto* icon = new QLabel(this);
  icon->setPixmap(AppIcons::pixmap(0xE491, 24, colors.primary, devicePixelRatioF()));
  row->addWidget(icon, 0, Qt::AlignTop);
  auto* column = new QVBoxLayout();
  column->setSpacing(2);
  title_ = new ElidedLabel(shownServerText(hit.title), 1, this);
  title_->setTextStyle(VelmoraTextStylesX::textStyle(this, UITextRole::body, UIRegion::dialog));
  column->addWidget(title_);
  // When the model has a birth date it is formatted with the language's numeric date pattern;
  // otherwise the server's subtitle text takes its place.
  const QString birthDate = hit.model.birthDate
                                ? hit.model.birthDate->date().toString(numericDatePattern(language))
                                : shownServerText(hit.subtitle);
  subtitle_ = new ElidedLabel(birthDate, 1, this);
  subtitle_->setTextStyle(
      VelmoraTextStylesX::textStyle(this, UITextRole::label, UIRegion::dialog, colors.onSurfaceVariant));
  column->addWidget(subtitle_);
  // A preview of white space only counts as absent: preview_ stays null and no third line is
  // added.
  if (!preview.trimmed().isEmpty()) {
    preview_ = new ElidedLabel(shownServerText(preview), 1, this);
    preview_->setObjectName(QStringLiteral("personSearchPreview"));
    preview_->setTextStyle(
        VelmoraTextStylesX::textStyle(this, UITextRole::label, UIRegion::dialog, colors.onSurfaceVariant));
    column->addWidget(preview_);
  }
  row->addLayout(column, 1);
}

void PersonSearchResultTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const ColorScheme& colors = currentTheme().colorScheme;
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), 8, 8);
  // Hover or focus lights the background only while the tile is enabled; a disabled tile keeps the
  // low surface even under the mouse.
  const bool lit = (hovered_ || hasFocus()) && isEnabled();
  painter.fillPath(path, lit ? colors.surfaceContainerHighest : colors.surfaceContainerLow);
  if (hasFocus()) {
    painter.setPen(QPen(colors.primary, 2));
    // The 2-pixel pen is centred on its path, so the rectangle is inset by 1 and the radius cut
    // from 8 to 7 to keep the stroke inside the widget and along the fill's corner.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 7, 7);
  }
}

void PersonSearchResultTile::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      if (isEnabled() && onTap_) onTap_();
      // The key is accepted even when disabled or without a callback, so it is not passed on to
      // the parent widget.
      event->accept();
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

void PersonSearchResultTile::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update();
}

void PersonSearchResultTile::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

void PersonSearchResultTile::mouseReleaseEvent(QMouseEvent* event) {
  // A release outside the tile chooses nothing, so pressing, moving off the card and letting go
  // does not run onTap_.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && isEnabled() && onTap_)
    onTap_();
}

void PersonSearchResultTile::enterEvent(QEnterEvent*) {
  hovered_ = true;
  update();
}

void PersonSearchResultTile::leaveEvent(QEvent*) {
  hovered_ = false;
  update();
}

}  // namespace velmora
