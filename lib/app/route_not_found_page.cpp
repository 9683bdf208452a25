/*
 * Builds the page shown for an unknown location. A header row holds a back button and a title, and
 * the router's error text sits below them, pushed to the top by a stretch. The back button and
 * three window-wide shortcuts all call `goBack`. `goBack` first tries to pop the router, then
 * returns to the current shell branch, and finally goes to "/".
 */
#include "app/route_not_found_page.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/providers/app_localizations_provider.h"
#include "core/utils/localized_text.h"
#include "platform/router/router.h"
#include "platform/state/provider_container.h"
#include "shared/extensions/text_style_extensions.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"

namespace velmora {

RouteNotFoundPage::RouteNotFoundPage(const platform::RouteState& state, platform::ProviderContainer* container,
                                     QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("routeNotFoundPage"));
  const AppTheme& theme = currentTheme();
  // The localizations are read once, here. The title and tooltip keep the language they were built
  // in.
  const AppLocalizations& l10n = *container->read(appLocalizationsProvider);
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(8, 8, 16, 16);
  page->setSpacing(8);

  auto* header = new QHBoxLayout();
  header->setSpacing(8);
  back_ = new QToolButton(this);
  back_->setObjectName(QStringLiteral("routeNotFoundBack"));
  back_->setProperty(ButtonVariant::kProperty, QString::fromLatin1(ButtonVariant::kIcon));
  back_->setIcon(AppIcons::icon(0xE092));
  back_->setIconSize(QSize(24, 24));
  back_->setToolTip(localizedText(l10n, "Zurück", "Back", "Retour", "Indietro"));
  connect(back_, &QToolButton::clicked, this, &RouteNotFoundPage::goBack);
  header->addWidget(back_);
  title_ = new QLabel(localizedText(l10n, "Seite nicht gefunden", "Page not found", "Page introuvable",
                                    "Pagina non trovata"),
                      this);
  title_->setObjectName(QStringLiteral("routeNotFoundTitle"));
  VelmoraTextStylesX::applyTo(title_, theme.textTheme.titleLarge);
  header->addWidget(title_, 1);
  page->addLayout(header);

  // The router's error text is shown as given. It can be selected with the mouse so it can be
  // copied.
  detail_ = new QLabel(state.error, this);
  detail_->setObjectName(QStringLiteral("routeNotFoundDetail"));
  detail_->setWordWrap(true);
  detail_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  detail_->setContentsMargins(8, 0, 0, 0);
  page->addWidget(detail_);
  page->addStretch(1);

  for (const QKeySequence& key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_Left),
                                  QKeySequence(Qt::Key_Backspace)}) {
    auto* shortcut = new QShortcut(key, this);
    // With a window context, the keys work wherever focus is in the window holding the page, not
    // only on the page itself.
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, &RouteNotFoundPage::goBack);
  }
}

// Each way back is tried in turn, and only when the one before it did nothing.
void RouteNotFoundPage::goBack() {
  platform::Router* router = platform::Router::of(this);
  // Without a router above this widget, nothing happens.
  if (!router) return;
  // A true result means there was a page on the stack to return to.
  if (router->pop()) return;
  // A negative index means there is no shell branch to return to.
  if (const int branch = router->currentBranchIndex(); branch >= 0) {
    router->navigationShell()->goBranch(branch, true);
    return;
  }
  // The last fallback is the root location.
  router->go(QStringLiteral("/"));
}

}  // namespace velmora
