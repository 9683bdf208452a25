/*
 * Shows the active tenant's dashboard as one of three stacked views: a progress indicator, an
 * empty state, or a header over the card grid. refresh is the binding's rebuild callback; it reads
 * the session, the enabled modules, the localizations and the tenant's layout config through
 * binding_.watch. On a new tenant it binds that tenant's controller and schedules the config load,
 * with the allowed cards as defaults. The controller holds the cards the grid shows. Grid edits go
 * to the controller and are copied into the config notifier, and the controller's changed signal
 * pushes its cards back to the grid.
 */
#include "features/dashboard/presentations/dashboard_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "core/extensions/context_extensions.h"
#include "core/permissions/provider/permission_providers.h"
#include "core/providers/app_localizations_provider.h"
#include "core/session/providers/session_manager_provider.h"
#include "features/dashboard/models/dashboard_card_definitions.h"
#include "features/dashboard/presentations/dashboard_texts.h"
#include "features/dashboard/providers/dashboard_providers.h"
#include "platform/state/scope_handle.h"
#include "shared/controls/super_dashboard/super_dashboard.h"
#include "shared/controls/super_dashboard/widgets/super_dashboard_card.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"

namespace velmora {

// The stack gets its views in the order busy, empty, content; the final binding_.rebuild() runs
// refresh, which fills every text and picks the view.
DashboardPage::DashboardPage(platform::ProviderContainer* container, QWidget* parent)
    : QWidget(parent),
      container_(container),
      binding_(
          this, [this] { refresh(); }, container) {
  setObjectName(QStringLiteral("dashboardPage"));
  stack_ = new QStackedLayout(this);

  busy_ = new QWidget(this);
  auto* busyLayout = new QVBoxLayout(busy_);
  auto* progress = new QProgressBar(busy_);
  progress->setObjectName(QStringLiteral("dashboardProgress"));
  // A range of 0 to 0 makes QProgressBar show an indeterminate busy animation instead of a
  // percentage.
  progress->setRange(0, 0);
  progress->setMaximumWidth(200);
  busyLayout->addWidget(progress, 0, Qt::AlignCenter);
  stack_->addWidget(busy_);

  empty_ = new QWidget(this);
  auto* emptyLayout = new QVBoxLayout(empty_);
  emptyLayout->setContentsMargins(16, 16, 16, 16);
  emptyLayout->addStretch(1);
  emptyTitle_ = new QLabel(empty_);
  emptyTitle_->setAlignment(Qt::AlignCenter);
  // The same font, 20 px and medium weight, is reused for the header title below.
  QFont titleFont = emptyTitle_->font();
  titleFont.setPixelSize(20);
  titleFont.setWeight(QFont::Medium);
  emptyTitle_->setFont(titleFont);
  emptyLayout->addWidget(emptyTitle_);
  emptyLayout->addSpacing(12);
  emptyText_ = new QLabel(empty_);
  emptyText_->setObjectName(QStringLiteral("dashboardEmptyText"));
  emptyText_->setAlignment(Qt::AlignCenter);
  emptyLayout->addWidget(emptyText_);
  emptyLayout->addStretch(1);
  stack_->addWidget(empty_);

  content_ = new QWidget(this);
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  header_ = new QWidget(content_);
  auto* headerRow = new QHBoxLayout(header_);
  headerRow->setContentsMargins(16, 8, 16, 8);
  title_ = new QLabel(header_);
  title_->setObjectName(QStringLiteral("dashboardTitle"));
  title_->setFont(titleFont);
  headerRow->addWidget(title_);
  headerRow->addStretch(1);
  edit_ = new QPushButton(header_);
  edit_->setObjectName(QStringLiteral("dashboardEditButton"));
  edit_->setProperty(ButtonVariant::kProperty, ButtonVariant::kTonal);
  edit_->setIcon(AppIcons::icon(0xF00D));
  headerRow->addWidget(edit_);
  column->addWidget(header_);
  dashboard_ = new SuperDashboard(content_);
  column->addWidget(dashboard_, 1);
  stack_->addWidget(content_);

  // A move is ignored until a tenant and its controller are bound. After the controller moves the
  // card, the controller's whole card list is written to the tenant's config notifier, so the
  // layout that is later saved follows every edit. Focus is then set on whatever card the grid
  // holds under that id, if any.
  dashboard_->setOnMove([this](const QString& id, int targetColumn, int index) {
    if (!controller_ || !tenant_) return;
    controller_->moveCard(id, targetColumn, index);
    container_->notifier(dashboardConfigNotifierProvider(*tenant_))
        .setCards(toDashboardConfigs(controller_->cards()));
    if (auto* card = dashboard_->card(id)) card->setFocus(Qt::OtherFocusReason);
  });
  // Like the move handler, but without moving focus.
  dashboard_->setOnToggleVisible([this](const QString& id) {
    if (!controller_ || !tenant_) return;
    controller_->toggleVisible(id);
    container_->notifier(dashboardConfigNotifierProvider(*tenant_))
        .setCards(toDashboardConfigs(controller_->cards()));
  });
  // The returned task is not awaited; the coroutine carries on by itself after the click handler
  // returns.
  connect(edit_, &QPushButton::clicked, this, [this] { (void)toggleEditing(); });
  binding_.rebuild();
}

DashboardPage::~DashboardPage() {
  // The controller is held through a shared pointer read from the container, so the link to its
  // changed signal is cut here explicitly.
  if (controllerConnection_) disconnect(controllerConnection_);
}

bool DashboardPage::isBusy() const {
  // Busy means the progress view is current, whichever branch of refresh chose it.
  return stack_->currentWidget() == busy_;
}

void DashboardPage::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) binding_.rebuild();
}

// The old connection is cut first, so the page follows only the current tenant's controller and
// never two at once.
void DashboardPage::bindController(int64_t tenantId) {
  if (controllerConnection_) disconnect(controllerConnection_);
  controller_ = container_->read(dashboardControllerProvider(tenantId));
  // The grid keeps a card's content while its id stays, and every parish has the same ids: the
  // contents built for the parish shown before go, so each card is built anew for this one.
  dashboard_->setCards({});
  // From here on, each change of the controller's cards redraws the grid. The call below shows the
  // cards the controller already holds.
  controllerConnection_ =
      connect(controller_.get(), &SuperDashboardController::changed, this, [this] { showControllerCards(); });
  showControllerCards();
}

// The rebuild runs refresh again, so the view switches between busy, empty and content as the
// controller's card count changes.
void DashboardPage::showControllerCards() {
  if (!controller_) return;
  dashboard_->setCards(controller_->cards());
  binding_.rebuild();
}

void DashboardPage::refresh() {
  const auto session = binding_.watch(sessionManagerProvider);
  const QSet<QString> enabled = binding_.watch(enabledModulesProvider);
  const AppLocalizations* l10n = binding_.watch(appLocalizationsProvider);
  const auto* value = session.valueOrNull();
  // Without localizations, a session value, a session free of errors, or an active tenant (id 0
  // counts as none), only the progress view is shown.
  if (!l10n || !value || session.hasError() || value->activeTenantId == 0) {
    stack_->setCurrentWidget(busy_);
    return;
  }
  const int64_t tenant = value->activeTenantId;
  const bool desktop = ContextExtensions::isDesktopLayout();
  // The cards the enabled modules allow for this tenant; they are the defaults for the load and
  // the filter for the stored layout.
  const auto allowed = buildAllowedDashboardCards(enabled, tenant, *l10n, container_);
  if (tenant_ != tenant) {
    tenant_ = tenant;
    editing_ = false;
    bindController(tenant);
    // The load runs from the event loop after this refresh returns, with the defaults copied in.
    // If the tenant changes again before it runs, the check skips a load for the tenant that is no
    // longer shown.
    QTimer::singleShot(0, this, [this, tenant, defaults = toDashboardConfigs(allowed)] {
      if (tenant_ == tenant)
        (void)container_->notifier(dashboardConfigNotifierProvider(tenant)).load(defaults);
    });
  }
  const auto config = binding_.watch(dashboardConfigNotifierProvider(tenant));
  // The layout applies once the server answered (or failed): no default layout flashes first.
  const auto* answer = config.valueOrNull();
  // For example, while loading with layoutLoaded false and no error message, answered is false:
  // the controller keeps its cards and an empty controller leaves the page busy.
  const bool answered = config.hasError() || (answer && (answer->layoutLoaded || answer->errorMessage));
  if (const auto* state = answered ? answer : nullptr) {
    // The allowed cards are combined with the stored card configs into the models the controller
    // holds.
    const auto cards = toSuperDashboardModels(allowed, state->cards);
    if (!sameDashboardCards(cards, controller_->cards())) {
      // The cards are applied later from the event loop, and only if the tenant is still the same
      // and they still differ when that runs. This stops a stale or repeated write, and the
      // changed signal's rebuild then finds them equal.
      QTimer::singleShot(0, this, [this, tenant, cards] {
        if (tenant_ == tenant && controller_ && !sameDashboardCards(cards, controller_->cards()))
          controller_->setCards(cards);
      });
    }
  }
  const bool saving = config.valueOrNull() && config.valueOrNull()->isSaving;
  emptyTitle_->setText(dashboardText(*l10n, "Dashboard", "Dashboard", "Tableau de bord", "Dashboard"));
  title_->setText(emptyTitle_->text());
  emptyText_->setText(dashboardText(
      *l10n, "Noch keine Dashboard-Karten konfiguriert.", "No dashboard cards configured yet.",
      "Aucune carte de tableau de bord n'est encore configurée.", "Nessuna scheda dashboard configurata."));
  edit_->setText(editing_ ? dashboardText(*l10n, "Fertig", "Done", "Terminé", "Fatto")
                          : dashboardText(*l10n, "Dashboard bearbeiten", "Edit dashboard",
                                          "Modifier le tableau de bord", "Modifica dashboard"));
  // The button stays disabled while the notifier saves or a finish is awaited. The rebuild after
  // the save turns it back on.
  edit_->setEnabled(!saving && !finishing_);
  header_->setVisible(desktop);
  // Edit mode exists only in the desktop layout, where the header with the button is shown.
  if (!desktop) editing_ = false;
  dashboard_->setDesktopLayout(desktop);
  dashboard_->setEditing(editing_);
  const bool hasCards = !controller_->cards().empty();
  // Cards on hand always show the content. With no cards: busy while the config loads or no answer
  // came yet, and the empty state after an answer or a failure.
  if (config.isLoading() && !hasCards) {
    stack_->setCurrentWidget(busy_);
  } else if (!hasCards) {
    // Until the first answer the page waits; an empty answer (or a failure) shows the empty state.
    stack_->setCurrentWidget(answered ? empty_ : busy_);
  } else {
    stack_->setCurrentWidget(content_);
  }
}

// The first press only sets editing_. The second press saves, and edit mode ends only after the
// save is awaited. Presses while a finish runs do nothing.
QCoro::Task<void> DashboardPage::toggleEditing() {
  if (!tenant_ || !controller_ || finishing_) co_return;
  if (!editing_) {
    editing_ = true;
    binding_.rebuild();
    co_return;
  }
  // The page and its scope may be gone when the answer arrives (a sign-out).
  const platform::ScopeGuard<DashboardPage> scope(container_, this);
  // The tenant is copied because tenant_ can change during the await. The notifier reference is
  // for this tenant only.
  const int64_t tenant = *tenant_;
  finishing_ = true;
  edit_->setEnabled(false);
  auto& notifier = container_->notifier(dashboardConfigNotifierProvider(tenant));
  // The controller's current cards are written before saving, so the save stores exactly what the
  // grid shows.
  notifier.setCards(toDashboardConfigs(controller_->cards()));
  auto task = notifier.save();
  co_await std::move(task);
  // After the await, the page is reached only through the guard; a null pointer means it is gone
  // and nothing more is touched.
  DashboardPage* self = scope.get();
  if (!self) co_return;
  self->finishing_ = false;
  self->editing_ = false;
  // The rebuild runs refresh, which relabels the button and enables it again unless the notifier
  // still reports saving.
  self->binding_.rebuild();
}

}  // namespace velmora
