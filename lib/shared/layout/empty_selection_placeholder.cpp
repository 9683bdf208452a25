/*
 * Shows an icon, an optional title and an optional message, centred in a box of limited width. The
 * layout is built once in the constructor. Fonts, colours and the icon pixmap are set in
 * applyTheme(), which runs once at the start and again on every theme change.
 */
#include "shared/layout/empty_selection_placeholder.h"

#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

namespace {
// Replaces the colour's alpha instead of scaling it.
QColor withOpacity(QColor c, double opacity) {
  c.setAlphaF(static_cast<float>(opacity));
  return c;
}
}  // namespace

EmptySelectionPlaceholder::EmptySelectionPlaceholder(const Options& options, QWidget* parent)
    : QWidget(parent), options_(options) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* box = new QWidget(this);
  box->setMaximumWidth(options_.maxWidth);
  // Centred by stretches beside it, not by an alignment: an aligned box is given the height its
  // wrapped text needs at the full width, and a narrower box cut its last line off.
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(box);
  row->addStretch(1);
  outer->addStretch(1);
  outer->addLayout(row);
  outer->addStretch(1);

  auto* column = new QVBoxLayout(box);
  // Keeps 24 pixels of side margin, so wrapped text does not touch the box's edges.
  column->setContentsMargins(24, 0, 24, 0);
  column->setSpacing(0);
  icon_ = new QLabel(box);
  icon_->setAlignment(Qt::AlignCenter);
  column->addWidget(icon_, 0, Qt::AlignHCenter);
  // Without a title, title_ stays null; applyTheme() and titleLabel() have to handle that.
  if (options_.title) {
    column->addSpacing(20);
    title_ = new QLabel(*options_.title, box);
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    column->addWidget(title_);
  }
  if (options_.message) {
    column->addSpacing(6);
    message_ = new QLabel(*options_.message, box);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    column->addWidget(message_);
  }
  // Applied before connecting, so the widget is styled before the first theme change.
  applyTheme();
  connect(&AppThemeManager::instance(), &AppThemeManager::themeChanged, this, [this] { applyTheme(); });
}

void EmptySelectionPlaceholder::applyTheme() {
  const AppTheme& theme = currentTheme();
  const auto& scheme = theme.colorScheme;
  // Compact mode uses a 70 pixel icon at 25% opacity; otherwise the icon is 84 pixels at 70%.
  const int iconSize = options_.compact ? 70 : 84;
  icon_->setPixmap(AppIcons::pixmap(options_.icon, iconSize,
                                    withOpacity(scheme.onSurface, options_.compact ? 0.25 : 0.70),
                                    devicePixelRatioF()));
  if (title_) {
    title_->setFont(theme.textTheme.titleMedium.withWeight(600).toFont());
    QPalette p = title_->palette();
    // In compact mode the title is faded to 30%; otherwise it is fully opaque.
    p.setColor(QPalette::WindowText, withOpacity(scheme.onSurfaceVariant, options_.compact ? 0.30 : 1.0));
    title_->setPalette(p);
  }
  if (message_) {
    message_->setFont(theme.textTheme.bodySmall.toFont());
    QPalette p = message_->palette();
    p.setColor(QPalette::WindowText, withOpacity(scheme.onSurfaceVariant, 0.80));
    message_->setPalette(p);
  }
}

}  // namespace velmora
