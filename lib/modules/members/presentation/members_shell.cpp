/*
 * Builds the members module's routed pages. memberRoutes gives a list route, a root MembersShell
 * in the frame, and a detail route, a MembersDetailRoutePage. MembersShell stacks an empty
 * placeholder, a hint to select a person and an optional child, and re-picks one whenever the
 * language, the session or the tenant's has-results value changes. MembersDetailRoutePage builds
 * its detail on show and rebuilds it when the window crosses the MembersBreakpoint: wide puts the
 * detail in the frame, narrow puts it under a back bar. Escape and the back button both go through
 * leaveMemberDetail, which clears the list's selection and routes to the list.
 */
#include "modules/members/presentation/members_shell.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/providers/app_localizations_provider.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/utils/localized_text.h"
#include "modules/members/domain/member_detail_route.h"
#include "modules/members/domain/members_breakpoint.h"
#include "modules/members/presentation/drawer/members_drawer_provider.h"
#include "modules/members/presentation/main/members_main_page.h"
#include "modules/members/state/members_result_view_provider.h"
#include "platform/router/router.h"
#include "shared/theme/app_icons.h"
#include "shared/layout/empty_selection_placeholder.h"

namespace velmora {

namespace {

constexpr char32_t kMembersPlaceholderIcon = 0xE491;

// The label's object name is the page's name plus "Text", so each text page's label can be found
// by name.
QWidget* membersTextPage(const QString& objectName, const QString& text) {
  auto* page = new QWidget;
  page->setObjectName(objectName);
  auto* column = new QVBoxLayout(page);
  auto* label = new QLabel(text, page);
  label->setObjectName(objectName + QStringLiteral("Text"));
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  column->addWidget(label);
  return page;
}

// Called both in the constructor and in refresh, so the hint follows a language switch.
QString membersSelectTitle(const AppLocalizations& l10n) {
  return localizedText(l10n, QStringLiteral("Keine Person ausgewählt."), QStringLiteral("No person selected."),
                       QStringLiteral("Aucune personne sélectionnée."), QStringLiteral("Nessuna persona selezionata."));
}

QString membersSelectMessage(const AppLocalizations& l10n) {
  return localizedText(l10n, QStringLiteral("Wählen Sie links eine Person aus."),
                       QStringLiteral("Select a person on the left."),
                       QStringLiteral("Sélectionnez une personne à gauche."),
                       QStringLiteral("Seleziona una persona a sinistra."));
}

// The detail beside the list: on a window just wide enough for the module page the detail may need
// more room than is left; it then scrolls sideways instead of pushing over the list.
QWidget* membersSideways(QWidget* detail) {
  // With vertical scrolling off, only a width overflow scrolls; NoFocus keeps the scroll area out
  // of the Tab order, and the unfilled viewport lets the surrounding background show.
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("membersDetailScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->viewport()->setAutoFillBackground(false);
  scroll->setWidget(detail);
  return scroll;
}

// A detail page that fills the window on its own: a bar with the way back and the person's name
// above it.
QWidget* membersNarrowDetail(QWidget* detail, const AppLocalizations& l10n, std::function<void()> back) {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("membersNarrowDetail"));
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* bar = new QWidget(page);
  bar->setObjectName(QStringLiteral("membersMainTopBar"));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(8, 8, 8, 8);
  row->setSpacing(8);
  auto* button = new QToolButton(bar);
  button->setObjectName(QStringLiteral("membersMainBack"));
  button->setIcon(AppIcons::icon(0xE092));
  button->setToolTip(
      localizedText(l10n, QStringLiteral("Zurück"), QStringLiteral("Back"), QStringLiteral("Retour"),
                    QStringLiteral("Indietro")));
  button->setAutoRaise(true);
  // The page is the connection's context, so the back callback is no longer called once the page
  // is deleted.
  QObject::connect(button, &QToolButton::clicked, page, std::move(back));
  row->addWidget(button);
  auto* title = new QLabel(bar);
  title->setObjectName(QStringLiteral("membersMainTitle"));
  title->setTextFormat(Qt::PlainText);
  // Only a MembersMain detail provides a title; the text pages built for a bad route leave the
  // label empty.
  if (auto* main = qobject_cast<MembersMain*>(detail)) {
    title->setText(main->title());
    // The fallback title ("Person #" and the id) follows a language switch like the page below.
    QObject::connect(main, &MembersMain::titleChanged, title,
                     [title, main] { title->setText(main->title()); });
  }
  row->addWidget(title, 1);
  column->addWidget(bar);
  column->addWidget(detail, 1);
  return page;
}

}  // namespace

// Clears the selection first, then navigates; the clearing is skipped when no session, tenant or
// group key is available, and the navigation still runs.
void leaveMemberDetail(QWidget* from, platform::ProviderContainer* container) {
  // The list forgets the person, so that selecting it again opens it again.
  const auto session = container->read(sessionManagerProvider);
  // Requires a loaded session without error and a nonzero tenant id.
  if (const auto* value = session.valueOrNull(); value && !session.hasError() && value->activeTenantId != 0) {
    // No selected group means there is no list whose selection needs clearing.
    if (const std::optional<ResultViewKey> key = container->read(membersSelectedGroupKeyProvider(value->activeTenantId))) {
      try {
        // Any exception from the notifier lookup or from setSelectedItem is swallowed, so leaving
        // the detail never fails here.
        container->notifier(membersResultViewProvider(*key)).setSelectedItem(std::nullopt);
      } catch (...) {
        // No list of that group: nothing to forget.
      }
    }
  }
  // Without a router for this widget the call ends quietly after the clearing.
  platform::Router* router = platform::Router::of(from);
  if (!router) return;
  const QString list = router->namedLocation(QStringLiteral("members_result"));
  // go is skipped when the router is already at the list, so a second Escape does not navigate
  // again.
  if (router->location() != list) router->go(list);
}

// Stack order: empty_, then selectHint_, then child_ when given; refresh picks among them with
// setCurrentWidget.
MembersShell::MembersShell(QWidget* child, bool isRoot, platform::ProviderContainer* container, QWidget* parent)
    : QWidget(parent), child_(child), isRoot_(isRoot), binding_(this, [this] { refresh(); }, container) {
  setObjectName(QStringLiteral("membersShell"));
  stack_ = new QStackedLayout(this);
  const AppLocalizations& l10n = *container->read(appLocalizationsProvider);
  // The empty placeholder has an icon and a width limit but no title or message.
  empty_ = new EmptySelectionPlaceholder({.icon = kMembersPlaceholderIcon, .maxWidth = 520}, this);
  empty_->setObjectName(QStringLiteral("membersEmptyPlaceholder"));
  stack_->addWidget(empty_);
  selectHint_ = new EmptySelectionPlaceholder({.icon = kMembersPlaceholderIcon,
                                               .title = membersSelectTitle(l10n),
                                               .message = membersSelectMessage(l10n),
                                               .compact = false,
                                               .maxWidth = 520},
                                              this);
  selectHint_->setObjectName(QStringLiteral("membersSelectPersonPlaceholder"));
  stack_->addWidget(selectHint_);
  if (child_) stack_->addWidget(child_);
  // Called last, so the binding's refresh finds all pages already in the stack.
  binding_.rebuild();
}

void MembersShell::refresh() {
  // watch subscribes, so a language switch reruns refresh and rewrites the hint texts.
  const AppLocalizations& l10n = *binding_.watch(appLocalizationsProvider);
  auto* hint = static_cast<EmptySelectionPlaceholder*>(selectHint_);
  // The title and message labels are checked for null before their texts are set.
  if (hint->titleLabel()) hint->titleLabel()->setText(membersSelectTitle(l10n));
  if (hint->messageLabel()) hint->messageLabel()->setText(membersSelectMessage(l10n));
  const auto session = binding_.watch(sessionManagerProvider);
  const auto* value = session.valueOrNull();
  // Without a usable session and tenant the empty page shows, and the has-results value is not
  // watched.
  if (!value || session.hasError() || value->activeTenantId == 0) {
    stack_->setCurrentWidget(empty_);
    return;
  }
  // Example: on the list route (isRoot true) with results the hint shows; on a gated detail with
  // results the child shows; without results both show the empty page.
  const bool hasResults = binding_.watch(membersHasResultsProvider(value->activeTenantId));
  if (!hasResults) {
    stack_->setCurrentWidget(empty_);
  } else if (isRoot_ || !child_) {
    stack_->setCurrentWidget(selectHint_);
  } else {
    stack_->setCurrentWidget(child_);
  }
}

// Builds no content yet; follow creates it on the first show. detail_ is a factory, called anew on
// every rebuild.
MembersDetailRoutePage::MembersDetailRoutePage(DetailFactory detail, ModuleDescriptor::FrameFactory frame,
                                               platform::ProviderContainer* container, bool gated, QWidget* parent)
    : QWidget(parent), detail_(std::move(detail)), frame_(std::move(frame)), container_(container), gated_(gated) {
  setObjectName(QStringLiteral("membersDetailRoute"));
  // Takes the keys when nothing inside has the focus (Escape leads back to the list).
  setFocusPolicy(Qt::ClickFocus);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
}

void MembersDetailRoutePage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Runs on every show, which also re-checks which window to track.
  follow();
}

void MembersDetailRoutePage::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    // Only an unmodified Escape is accepted here; every other key goes to the base class.
    leaveMemberDetail(this, container_);
    return;
  }
  QWidget::keyPressEvent(event);
}

bool MembersDetailRoutePage::eventFilter(QObject* watched, QEvent* event) {
  // Only resizes of the tracked top-level window trigger follow; the base result is returned, so
  // the event is not consumed.
  if (watched == watchedWindow_ && event->type() == QEvent::Resize) follow();
  return QWidget::eventFilter(watched, event);
}

void MembersDetailRoutePage::follow() {
  // The filter moves from the old to the new top-level window when the page is reparented; it is
  // never installed on the page itself.
  QWidget* top = window();
  if (top != watchedWindow_) {
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = top;
    if (top && top != this) top->installEventFilter(this);
  }
  // The width of the top-level window decides; without one, the page's own width does.
  const bool wide = MembersBreakpoint::isWide(top ? top->width() : width());
  // Rebuilds only on the first call or when the width crosses to the other side of the breakpoint;
  // resizes on the same side keep the content.
  if (wide_ == wide && content_) return;
  wide_ = wide;
  // deleteLater defers deletion of the old content to the event loop, while the new content is
  // added to the layout at once.
  if (content_) content_->deleteLater();
  QWidget* detail = detail_();
  if (wide) {
    // A gated detail sits in a sideways scroll inside a non-root shell, so it shows only while the
    // tenant has results; ungated, the error page goes straight into the frame.
    content_ = frame_(gated_ ? new MembersShell(membersSideways(detail), false, container_) : detail);
  } else {
    // The narrow page has no frame; the QPointer makes the back callback do nothing once the route
    // page is gone.
    content_ = membersNarrowDetail(detail, *container_->read(appLocalizationsProvider),
                                   [self = QPointer<MembersDetailRoutePage>(this)] {
                                     if (self) leaveMemberDetail(self, self->container_);
                                   });
  }
  layout()->addWidget(content_);
  // Keys reach the page (Escape leads back) unless the focus is in a control of its own: taken
  // when nothing has it, or only a frame around the page does.
  if (QWidget* focus = top ? top->focusWidget() : nullptr; !focus || !focus->isVisible() || focus->isAncestorOf(this))
    setFocus(Qt::OtherFocusReason);
}

// ok builds the member page; missingTenant gets its own message; invalidId and invalidTenant fall
// through to the not-found page.
QWidget* buildMemberDetailPage(const platform::RouteState& state, platform::ProviderContainer* container) {
  const AppLocalizations& l10n = *container->read(appLocalizationsProvider);
  const MemberDetailRoute route = MemberDetailRoute::parse(state.pathParameters, state.queryParameters);
  switch (route.status) {
    case MemberDetailRoute::Status::ok:
      return new MembersMain(route.personId, route.displayName, route.tenantId, container);
    case MemberDetailRoute::Status::missingTenant:
      return membersTextPage(QStringLiteral("membersRouteError"),
                             localizedText(l10n, QStringLiteral("Die Mandanten-ID fehlt in der Route."),
                                           QStringLiteral("The tenant ID is missing from the route."),
                                           QStringLiteral("L’identifiant du mandant manque dans la route."),
                                           QStringLiteral("L’ID del mandante manca nel percorso.")));
    case MemberDetailRoute::Status::invalidId:
    case MemberDetailRoute::Status::invalidTenant:
      break;
  }
  return membersTextPage(QStringLiteral("membersNotFound"),
                         localizedText(l10n, QStringLiteral("Die Person wurde nicht gefunden."),
                                       QStringLiteral("The person was not found."),
                                       QStringLiteral("La personne est introuvable."),
                                       QStringLiteral("Persona non trovata.")));
}

std::vector<platform::Route> memberRoutes(platform::ProviderContainer* container,
                                          const ModuleDescriptor::FrameFactory& frame) {
  using platform::Route;
  return {
      Route::page(QStringLiteral("/members"),
                  [container, frame](const platform::RouteState&) -> QWidget* {
                    // Each visit to the list route builds a new root shell without a child, so it
                    // can only show the empty page or the hint.
                    return frame(new MembersShell(nullptr, true, container));
                  },
                  QStringLiteral("members_result")),
      Route::page(QStringLiteral("/members/:id"),
                  [container, frame](const platform::RouteState& state) -> QWidget* {
                    // The parsed status decides gating; the state is captured by value, so every
                    // rebuild parses the same route again.
                    const bool isDetail =
                        MemberDetailRoute::parse(state.pathParameters, state.queryParameters).status ==
                        MemberDetailRoute::Status::ok;
                    return new MembersDetailRoutePage([state, container] { return buildMemberDetailPage(state, container); },
                                                      frame, container, isDetail);
                  },
                  QStringLiteral("member_detail")),
  };
}

}  // namespace velmora
