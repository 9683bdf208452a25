/*
 * Shows a message with a 36-pixel icon centred above word-wrapped text, both in the theme's
 * onSurfaceVariant colour. The icon code is kept in icon_ so callers can read back which message
 * is shown.
 */
#include "features/person_search/presentation/widgets/person_search_message.h"

#include <QLabel>
#include <QVBoxLayout>

#include "shared/extensions/text_style_extensions.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"

namespace velmora {

PersonSearchMessage::PersonSearchMessage(std::uint32_t icon, const QString& text, QWidget* parent)
    : QWidget(parent), icon_(icon) {
  setObjectName(QStringLiteral("personSearchMessage"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(12);
  // The stretches before and after the icon and text keep the pair vertically centred in whatever
  // height the content area gives.
  column->addStretch(1);
  auto* iconLabel = new QLabel(this);
  iconLabel->setAlignment(Qt::AlignCenter);
  iconLabel->setPixmap(AppIcons::pixmap(icon, 36, currentTheme().colorScheme.onSurfaceVariant, devicePixelRatioF()));
  column->addWidget(iconLabel);
  text_ = new QLabel(text, this);
  text_->setAlignment(Qt::AlignCenter);
  text_->setWordWrap(true);
  VelmoraTextStylesX::apply(text_, UITextRole::body, UIRegion::dialog, currentTheme().colorScheme.onSurfaceVariant);
  column->addWidget(text_);
  column->addStretch(1);
}

}  // namespace velmora
