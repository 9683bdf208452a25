/*
 * Builds the header row of the person search dialog: a themed icon, a one-line title and an
 * icon-style close button whose click is passed on as closeRequested. The header closes nothing
 * itself; its owner decides what the signal does.
 */
#include "features/person_search/presentation/widgets/person_search_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "shared/components/elided_label.h"
#include "shared/extensions/text_style_extensions.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"

namespace velmora {

PersonSearchHeader::PersonSearchHeader(const QString& title, const QString& closeTooltip, QWidget* parent)
    : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 12, 8, 12);
  row->setSpacing(10);
  auto* icon = new QLabel(this);
  icon->setPixmap(AppIcons::pixmap(0xE49C, 22, currentTheme().colorScheme.primary, devicePixelRatioF()));
  row->addWidget(icon, 0, Qt::AlignVCenter);
  title_ = new ElidedLabel(title, 1, this);
  title_->setObjectName(QStringLiteral("personSearchTitle"));
  title_->setTextStyle(VelmoraTextStylesX::textStyle(this, UITextRole::title, UIRegion::dialog));
  // Stretch 1 here, with 0 on the icon and the button, gives all spare width to the title, so a
  // long title elides instead of pushing the button out of the row.
  row->addWidget(title_, 1, Qt::AlignVCenter);
  close_ = new QToolButton(this);
  close_->setObjectName(QStringLiteral("personSearchClose"));
  close_->setProperty(ButtonVariant::kProperty, QString::fromLatin1(ButtonVariant::kIcon));
  close_->setIcon(AppIcons::icon(0xE16A));
  close_->setIconSize(QSize(20, 20));
  close_->setToolTip(closeTooltip);
  connect(close_, &QToolButton::clicked, this, &PersonSearchHeader::closeRequested);
  row->addWidget(close_, 0, Qt::AlignVCenter);
}

}  // namespace velmora
