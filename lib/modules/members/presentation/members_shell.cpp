#include "modules/members/presentation/members_shell.h"

#include <QEvent>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/providers/app_localizations_provider.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/utils/localized_text.h"
#include "modules/members/domain/member_detail_route.h"
#include "modules/members/domain/members_breakpoint.h"
#include "modules/members/presentation/drawer/members_drawer_provider.h"
#include "modules/members/presentation/main/members_main_page.h"
#include "shared/layout/empty_selection_placeholder.h"

namespace velmora {

namespace {

constexpr char32_t kMembersPlaceholderIcon = 0xE491;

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

}  // namespace

MembersShell::MembersShell(QWidget* child, bool isRoot, platform::ProviderContainer* container, QWidget* parent)
    : QWidget(parent), child_(child), isRoot_(isRoot), binding_(this, [this] { refresh(); }, container) {
  setObjectName(QStringLiteral("membersShell"));
  stack_ = new QStackedLayout(this);
  const AppLocalizations& l10n = *container->read(appLocalizationsProvider);
  empty_ = new EmptySelectionPlaceholder({.icon = kMembersPlaceholderIcon, .maxWidth = 520}, this);
  empty_->setObjectName(QStringLiteral("membersEmptyPlaceholder"));
  stack_->addWidget(empty_);
  selectHint_ = new EmptySelectionPlaceholder(
      {.icon = kMembersPlaceholderIcon,
       .title = localizedText(l10n, QStringLiteral("Keine Person ausgewählt."), QStringLiteral("No person selected."),
                              QStringLiteral("Aucune personne sélectionnée."),
                              QStringLiteral("Nessuna persona selezionata.")),
       .message = localizedText(l10n, QStringLiteral("Wählen Sie links eine Person aus."),
                                QStringLiteral("Select a person on the left."),
                                QStringLiteral("Sélectionnez une personne à gauche."),
                                QStringLiteral("Seleziona una persona a sinistra.")),
       .compact = false,
       .maxWidth = 520},
      this);
  selectHint_->setObjectName(QStringLiteral("membersSelectPersonPlaceholder"));
  stack_->addWidget(selectHint_);
  if (child_) stack_->addWidget(child_);
  binding_.rebuild();
}

void MembersShell::refresh() {
  const auto session = binding_.watch(sessionManagerProvider);
  const auto* value = session.valueOrNull();
  if (!value || session.hasError() || value->activeTenantId == 0) {
    stack_->setCurrentWidget(empty_);
    return;
  }
  const bool hasResults = binding_.watch(membersHasResultsProvider(value->activeTenantId));
  if (!hasResults) {
    stack_->setCurrentWidget(empty_);
  } else if (isRoot_ || !child_) {
    stack_->setCurrentWidget(selectHint_);
  } else {
    stack_->setCurrentWidget(child_);
  }
}

MembersDetailRoutePage::MembersDetailRoutePage(DetailFactory detail, ModuleDescriptor::FrameFactory frame,
                                               platform::ProviderContainer* container, bool gated, QWidget* parent)
    : QWidget(parent), detail_(std::move(detail)), frame_(std::move(frame)), container_(container), gated_(gated) {
  setObjectName(QStringLiteral("membersDetailRoute"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
}

void MembersDetailRoutePage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  follow();
}

bool MembersDetailRoutePage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watchedWindow_ && event->type() == QEvent::Resize) follow();
  return QWidget::eventFilter(watched, event);
}

void MembersDetailRoutePage::follow() {
  QWidget* top = window();
  if (top != watchedWindow_) {
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = top;
    if (top && top != this) top->installEventFilter(this);
  }
  const bool wide = MembersBreakpoint::isWide(top ? top->width() : width());
  if (wide_ == wide && content_) return;
  wide_ = wide;
  if (content_) content_->deleteLater();
  QWidget* detail = detail_();
  content_ = !wide ? detail : frame_(gated_ ? new MembersShell(detail, false, container_) : detail);
  layout()->addWidget(content_);
}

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
                    return frame(new MembersShell(nullptr, true, container));
                  },
                  QStringLiteral("members_result")),
      Route::page(QStringLiteral("/members/:id"),
                  [container, frame](const platform::RouteState& state) -> QWidget* {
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
