/*
 * Builds a horizontal row from a Config: an optional leading widget or icon, a title and optional
 * subtitle as single-line elided labels, and an optional trailing widget. The row paints its own
 * hover highlight and runs onTap on a left click. Hover and the pointer cursor matter only when
 * onTap is set. enterEvent and leaveEvent keep hovered_ in step, and paintEvent reads it.
 */
#include "shared/components/list_tile_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"
#include "shared/components/elided_label.h"
#include "shared/extensions/text_style_extensions.h"

namespace velmora {

ListTileRow::ListTileRow(Config config, QWidget* parent) : QWidget(parent), config_(std::move(config)) {
  auto* row = new QHBoxLayout(this);
  // Dense rows use 6 px vertical padding instead of 10.
  row->setContentsMargins(12, config_.dense ? 6 : 10, 12, config_.dense ? 6 : 10);
  row->setSpacing(0);

  // An explicit leading widget takes precedence over the icon kind.
  if (config_.leading) {
    leading_ = config_.leading;
  } else if (config_.leadingKind == AppLeadingKind::icon && config_.icon) {
    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcons::pixmap(*config_.icon, 18, currentTheme().colorScheme.onSurfaceVariant,
                                     devicePixelRatioF()));
    icon->setFixedSize(18, 18);
    leading_ = icon;
  }
  if (leading_) {
    leading_->setParent(this);
    auto* box = new QVBoxLayout();
    // The stretch below pins the leading element to the top, 2 px down, beside a two-line text.
    box->setContentsMargins(0, 2, 0, 0);
    box->addWidget(leading_);
    box->addStretch(1);
    row->addLayout(box);
    row->addSpacing(12);
  }

  auto* column = new QVBoxLayout();
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  title_ = new ElidedLabel(config_.title, 1, this);
  title_->setTextStyle(VelmoraTextStylesX::textStyle(this, UITextRole::title, config_.region));
  column->addWidget(title_);
  if (config_.subtitle) {
    column->addSpacing(2);
    subtitle_ = new ElidedLabel(*config_.subtitle, 1, this);
    subtitle_->setTextStyle(VelmoraTextStylesX::textStyle(this, UITextRole::body, config_.region,
                                                          currentTheme().colorScheme.onSurfaceVariant));
    column->addWidget(subtitle_);
  }
  row->addLayout(column, 1);

  if (config_.trailing) {
    // The trailing widget is reparented to the row and aligned to the top.
    config_.trailing->setParent(this);
    row->addSpacing(12);
    row->addWidget(config_.trailing, 0, Qt::AlignTop | Qt::AlignHCenter);
  }
  if (config_.onTap) setCursor(Qt::PointingHandCursor);
  // WA_Hover makes enter and leave events arrive for the highlight.
  setAttribute(Qt::WA_Hover);
}

void ListTileRow::paintEvent(QPaintEvent*) {
  // No highlight unless the row is hovered and clickable; the fill is the text colour at 8 %
  // alpha, with 8 px corners.
  if (!hovered_ || !config_.onTap) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), 8, 8);
  QColor c = currentTheme().colorScheme.onSurface;
  c.setAlphaF(0.08f);
  p.fillPath(path, c);
}

void ListTileRow::mouseReleaseEvent(QMouseEvent* event) {
  // onTap runs only if the release lands inside the row, so dragging off before releasing does
  // nothing.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && config_.onTap) {
    config_.onTap();
  }
  QWidget::mouseReleaseEvent(event);
}

void ListTileRow::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QWidget::enterEvent(event);
}

void ListTileRow::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QWidget::leaveEvent(event);
}

}  // namespace velmora
