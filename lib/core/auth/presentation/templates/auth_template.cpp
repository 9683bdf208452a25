/*
 * Builds the sign-in page frame as a vertical layout: an optional desktop title bar on top, then a
 * responsive box holding a centred column of header graphic, title label and the caller's form
 * widget. Stretches above and below the column keep that group vertically centred. setTitle and
 * title read and write the title label created here, so they need the constructor to have run.
 */
#include "core/auth/presentation/templates/auth_template.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"
#include "core/extensions/context_extensions.h"
#include "core/shell/titlebar/desktop_title_bar.h"
#include "shared/extensions/text_style_extensions.h"
#include "shared/layout/responsive_box.h"

namespace velmora {

AuthTemplate::AuthTemplate(platform::ProviderContainer* container, QWidget* child, const QString& title,
                           std::optional<std::uint32_t> icon, std::optional<QString> logo, QWidget* parent)
    : QWidget(parent), child_(child) {
  setObjectName(QStringLiteral("authTemplate"));
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);
  // The title bar appears only when the desktop layout is active and a container was given; with a
  // null container there is no bar even on desktop.
  if (ContextExtensions::isDesktopLayout() && container)
    page->addWidget(new DesktopTitleBar(container, false, this));

  auto* inner = new QWidget;
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(24, 0, 24, 0);
  column->setSpacing(0);
  column->addStretch();

  header_ = new QLabel(inner);
  header_->setObjectName(QStringLiteral("authHeader"));
  header_->setAlignment(Qt::AlignCenter);
  QPixmap logoPixmap;
  // The logo comes first; a path that loads to a null pixmap falls through to the icon branch,
  // just as if no logo were passed.
  if (logo) logoPixmap = QPixmap(*logo);
  if (!logoPixmap.isNull()) {
    header_->setPixmap(
        logoPixmap.scaled(kLogoSize, kLogoSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // KeepAspectRatio fits the logo inside the square, so a 300 by 150 logo becomes 150 by 75,
    // centred in the 150 by 150 label.
    header_->setFixedSize(kLogoSize, kLogoSize);
  } else if (icon) {
    header_->setPixmap(
        AppIcons::pixmap(*icon, kIconSize, currentTheme().colorScheme.primary, devicePixelRatioF()));
    header_->setFixedSize(kIconSize, kIconSize);
  } else {
    // With neither graphic the label stays in the layout but takes no space; the 16 px spacing
    // after it still applies.
    header_->setFixedSize(0, 0);
  }
  column->addWidget(header_, 0, Qt::AlignHCenter);
  column->addSpacing(16);

  title_ = new QLabel(title, inner);
  title_->setObjectName(QStringLiteral("authTitle"));
  title_->setAlignment(Qt::AlignCenter);
  title_->setWordWrap(true);
  VelmoraTextStylesX::apply(title_, UITextRole::title, UIRegion::content);
  column->addWidget(title_);
  column->addSpacing(32);

  // child must be non-null here; reparenting it to inner makes Qt destroy it together with this
  // frame.
  child_->setParent(inner);
  column->addWidget(child_);
  column->addStretch();

  // Stretch factor 1 gives the box all the height left under the title bar.
  page->addWidget(new ResponsiveBox(inner, ResponsiveSize::small, this), 1);
}

void AuthTemplate::setTitle(const QString& title) {
  title_->setText(title);
}

QString AuthTemplate::title() const {
  return title_->text();
}

}  // namespace velmora
