/*
 * Lays out the no-connection screen as one centred column between two stretches: an icon, two
 * explanation texts, the mini game and a restart button. The error passed in is only stored. The
 * button calls onRetry when one was given. Focus starts on the game, so the space key jumps at
 * once, and Tab moves on to the button.
 */
#include "core/widgets/no_connection_screen.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"
#include "core/widgets/jump_and_run_mini_game.h"
#include "shared/components/app_buttons.h"
#include "shared/extensions/text_style_extensions.h"

namespace velmora {

NoConnectionScreen::NoConnectionScreen(std::function<void()> onRetry, QString error, platform::Clock* clock,
                                       QWidget* parent)
    : QWidget(parent), error_(std::move(error)), onRetry_(std::move(onRetry)) {
  setObjectName(QStringLiteral("noConnectionScreen"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(24, 24, 24, 24);
  outer->addStretch();
  auto* column = new QVBoxLayout;
  column->setSpacing(0);
  outer->addLayout(column);
  outer->addStretch();

  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("noConnectionIcon"));
  // The pixmap is rendered at the widget's device pixel ratio, so the 40-pixel icon stays sharp on
  // high-density screens.
  icon->setPixmap(AppIcons::pixmap(0xE6EB, 40, currentTheme().colorScheme.onSurface, devicePixelRatioF()));
  icon->setAlignment(Qt::AlignCenter);
  column->addWidget(icon);
  column->addSpacing(8);

  auto addText = [&](const QString& text) {
    auto* label = new QLabel(text, this);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    VelmoraTextStylesX::apply(label, UITextRole::body, UIRegion::content);
    column->addWidget(label);
    return label;
  };
  addText(
      QStringLiteral("Es konnte keine Session erzeugt werden. Entweder hast du keine Internetverbindung oder "
                     "der Server validiert falsch."));
  column->addSpacing(8);
  addText(QStringLiteral("Während wir auf die Verbindung warten, kannst du ein bisschen spielen"));
  column->addSpacing(16);

  // The clock given to the screen, possibly null, goes straight on to the game, whose frames come
  // from a timer of that clock.
  game_ = new JumpAndRunMiniGame(clock, {}, this);
  column->addWidget(game_, 0, Qt::AlignHCenter);
  column->addSpacing(24);

  retry_ = createTonalButton(QStringLiteral("Velmora Restart"), this, UIRegion::content, 0xE514);
  retry_->setObjectName(QStringLiteral("noConnectionRetry"));
  column->addWidget(retry_, 0, Qt::AlignHCenter);
  connect(retry_, &QPushButton::clicked, this, [this] {
    // An empty onRetry makes the button do nothing instead of throwing std::bad_function_call.
    if (onRetry_) onRetry_();
  });

  setTabOrder(game_, retry_);
  game_->setFocus(Qt::OtherFocusReason);
}

}  // namespace velmora
