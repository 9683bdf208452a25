/*
 * Builds a centred card for the update-required screen: a themed icon, a bold title, a wrapped
 * message and a filled button, stacked with fixed gaps. Stretches above and below centre the card
 * vertically, and its width is capped at 480 pixels. Clicking the button starts the host's update
 * check through runCheck. Failures of that check are logged rather than shown, so the page stays
 * as it is.
 */
#include "core/updater/presentation/update_required_page.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"
#include "core/logging/app_logger.h"
#include "core/updater/mac_updater.h"
#include "platform/channel/method_result.h"

namespace velmora {
namespace {

// Starts the check; a failed call leaves the page as it is (the failure is only logged).
QCoro::Task<void> runCheck() {
  try {
    co_await MacUpdater::checkForUpdates();
  } catch (const std::exception& e) {
    // Anything thrown that derives from std::exception is logged as a warning, tagged with the
    // page's name as its source.
    AppLogger::warning(QStringLiteral("Update-Prüfung fehlgeschlagen: %1").arg(QString::fromUtf8(e.what())),
                       {.source = QStringLiteral("UpdateRequiredPage")});
  }
}

}  // namespace

UpdateRequiredPage::UpdateRequiredPage(platform::ProviderContainer* container, QWidget* parent) : QWidget(parent) {
  (void)container;
  setObjectName(QStringLiteral("updateRequiredPage"));
  auto* outer = new QVBoxLayout(this);
  outer->addStretch();
  auto* card = new QWidget(this);
  card->setMaximumWidth(480);
  auto* column = new QVBoxLayout(card);
  // Spacing is 0 so that the addSpacing calls alone set the 12, 12 and 16 pixel gaps.
  column->setSpacing(0);

  auto* icon = new QLabel(card);
  // The colour is read from the current theme once, when the page is built, and the pixmap is
  // scaled by the widget's device pixel ratio.
  icon->setPixmap(AppIcons::pixmap(kIcon, 40, currentTheme().colorScheme.primary, devicePixelRatioF()));
  icon->setAlignment(Qt::AlignCenter);
  column->addWidget(icon);
  column->addSpacing(12);
  auto* title = new QLabel(titleText(), card);
  title->setObjectName(QStringLiteral("updateTitle"));
  title->setAlignment(Qt::AlignCenter);
  QFont titleFont = title->font();
  titleFont.setPointSize(18);
  titleFont.setBold(true);
  title->setFont(titleFont);
  column->addWidget(title);
  column->addSpacing(12);
  auto* message = new QLabel(messageText(), card);
  message->setAlignment(Qt::AlignCenter);
  message->setWordWrap(true);
  column->addWidget(message);
  column->addSpacing(16);
  button_ = new QPushButton(buttonText(), card);
  button_->setProperty(ButtonVariant::kProperty, ButtonVariant::kFilled);
  column->addWidget(button_, 0, Qt::AlignHCenter);
  // The returned task is discarded; runCheck handles its own errors.
  connect(button_, &QPushButton::clicked, this, [] { (void)runCheck(); });

  outer->addWidget(card, 0, Qt::AlignHCenter);
  outer->addStretch();
}

}  // namespace velmora
