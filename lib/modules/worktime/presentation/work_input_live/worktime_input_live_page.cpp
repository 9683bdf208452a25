/*
 * Picks one of four stacked pages for the active tenant from what the binding watches: the
 * session, the tenant's worktime rights, the module's bootstrap and the live input state, so that
 * any change there runs refresh again. Once the content page shows, a repeating clock timer runs
 * from show to hide and updates the work, break and ring durations from the live notifier and the
 * day's required hours. The project button opens openLiveProjectChooser, whose callback may finish
 * the running recording, then sets the chosen project and starts a new recording.
 * WorkingInputLivePage puts the same content under a title bar whose close button pops the router.
 */
#include "modules/worktime/presentation/work_input_live/worktime_input_live_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/extensions/context_extensions.h"
#include "core/providers/app_localizations_provider.h"
#include "core/providers/boot_providers.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/utils/app_time.h"
#include "core/utils/localized_text.h"
#include "core/utils/server_text.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/load_failure_panel.h"
#include "modules/worktime/domain/worktime_date_labels.h"
#include "modules/worktime/presentation/widgets/timer_monitor_card.h"
#include "modules/worktime/presentation/widgets/worktime_live_controls.h"
#include "modules/worktime/presentation/work_input_live/worktime_live_project_selector.h"
#include "modules/worktime/presentation/worktime_texts.h"
#include "modules/worktime/state/live_timer_actions.h"
#include "modules/worktime/state/live_timer_query_provider.h"
#include "modules/worktime/state/worktime_derived_providers.h"
#include "modules/worktime/state/worktime_input_live_provider.h"
#include "modules/worktime/state/worktime_stores.h"
#include "platform/router/router.h"
#include "platform/state/provider_container.h"
#include "platform/state/scope_handle.h"
#include "platform/time/clock.h"
#include "shared/dialogs/app_dialog.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"

namespace velmora {

namespace {}  // namespace

WorkingInputLiveContent::WorkingInputLiveContent(platform::ProviderContainer* container, QWidget* parent)
    : QWidget(parent),
      container_(container),
      binding_(
          this, [this] { refresh(); }, container) {
  setObjectName(QStringLiteral("workingInputLiveContent"));
  stack_ = new QStackedLayout(this);
  busy_ = makeBusyPage(this);
  busy_->layout()->setContentsMargins(16, 16, 16, 16);
  // Added first, so the busy page is what the stack shows until refresh picks another.
  stack_->addWidget(busy_);
  empty_ = new QWidget(this);
  stack_->addWidget(empty_);
  error_ = new LoadFailurePanel(this);
  error_->setObjectName(QStringLiteral("workingInputLiveError"));
  stack_->addWidget(error_);
  // Loads the timer again, and what the page builds on it.
  connect(
      error_, &LoadFailurePanel::retryRequested, this,
      [this] {
        // Tenant 0 means refresh found no usable session, so there is nothing to load again.
        if (tenant_ == 0) return;
        container_->invalidate(liveTimerQueryProvider(tenant_));
        container_->invalidate(worktimeInputLiveProvider(tenant_));
      },
      Qt::QueuedConnection);

  content_ = new QWidget(this);
  auto* tracking = new QWidget;
  tracking->setObjectName(QStringLiteral("worktimeTrackingRow"));
  auto* trackingLayout = new QVBoxLayout(tracking);
  trackingLayout->setContentsMargins(0, 0, 0, 0);
  trackingLayout->setSpacing(8);
  project_ = new QPushButton(tracking);
  project_->setObjectName(QStringLiteral("worktimeLiveProject"));
  project_->setProperty(ButtonVariant::kProperty, ButtonVariant::kText);
  project_->setIcon(AppIcons::icon(0xE15F));
  // Right-to-left puts the icon after the text on the button.
  project_->setLayoutDirection(Qt::RightToLeft);
  project_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  trackingLayout->addWidget(project_);
  // Resizes of the button reach eventFilter, which cuts the text again to the new width.
  project_->installEventFilter(this);
  work_ = new QLabel(tracking);
  work_->setObjectName(QStringLiteral("worktimeLiveWork"));
  work_->setAlignment(Qt::AlignCenter);
  QFont big = work_->font();
  big.setPixelSize(32);
  big.setBold(true);
  work_->setFont(big);
  trackingLayout->addWidget(work_);
  break_ = new QLabel(tracking);
  break_->setObjectName(QStringLiteral("worktimeLiveBreak"));
  break_->setAlignment(Qt::AlignCenter);
  QFont small = break_->font();
  small.setPixelSize(12);
  break_->setFont(small);
  trackingLayout->addWidget(break_);
  auto* contentLayout = new QVBoxLayout(content_);
  contentLayout->setContentsMargins(0, 0, 0, 0);
  // The card gets an empty title here; refresh sets the localized one once the content page can
  // show.
  card_ = new TimerMonitorCard(QString(), tracking, content_);
  contentLayout->addWidget(card_);
  stack_->addWidget(content_);

  connect(project_, &QPushButton::clicked, this, &WorkingInputLiveContent::openProjectChooser);
  // Created stopped: showEvent starts it and hideEvent stops it, so it only ticks while the page
  // is on screen.
  timer_ = AppTime::clock().createTimer();
  timer_->setSingleShot(false);
  QPointer<WorkingInputLiveContent> self(this);
  // The callback holds a QPointer, so a tick that comes after this widget is gone does nothing.
  timer_->setCallback([self] {
    if (self) self->tick();
  });
  // The first refresh runs only now, after every page, label, the card and the timer exist,
  // because refresh and updateDurations use all of them.
  binding_.rebuild();
}

WorkingInputLiveContent::~WorkingInputLiveContent() {
  // Stops the repeating timer before the members, the timer among them, are destroyed.
  if (timer_) timer_->stop();
}

bool WorkingInputLiveContent::isTicking() const {
  return timer_ && timer_->isActive();
}

void WorkingInputLiveContent::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Brings the labels up to date at once instead of a second later on the first tick.
  updateDurations();
  timer_->start(1000);
}

void WorkingInputLiveContent::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  timer_->stop();
}

bool WorkingInputLiveContent::eventFilter(QObject* watched, QEvent* event) {
  if (watched == project_ && event->type() == QEvent::Resize) elideProject();
  return QWidget::eventFilter(watched, event);
}

// One line: the project names cut with an ellipsis to the button's width.
void WorkingInputLiveContent::elideProject() {
  // The room is the width minus the icon and 32 px of padding, never below 40: a 300 px button
  // with a 24 px icon gives 244 px, and an 80 px one gives 40.
  const int room = std::max(40, project_->width() - project_->iconSize().width() - 32);
  project_->setText(project_->fontMetrics().elidedText(projectText_, Qt::ElideRight, room));
}

void WorkingInputLiveContent::tick() {
  // Repeats the visibility check because the timer may still fire while the widget is hidden.
  if (!isVisible()) return;
  updateDurations();
}

void WorkingInputLiveContent::refresh() {
  const AppLocalizations& l10n = *binding_.watch(appLocalizationsProvider);
  const auto session = binding_.watch(sessionManagerProvider);
  const auto* value = session.valueOrNull();
  // With no session, a session error or no active tenant, tenant_ goes back to 0 so that retry,
  // updateDurations and the chooser do nothing.
  if (!value || session.hasError() || value->activeTenantId == 0) {
    tenant_ = 0;
    stack_->setCurrentWidget(busy_);
    return;
  }
  tenant_ = value->activeTenantId;
  const WorktimeAuthorizations rights = binding_.watch(worktimeAuthorizationsProvider(tenant_));
  // Without any start/stop right the empty page shows and nothing else is built.
  if (rights.startStop == WorktimeAuthorizationLevel::none) {
    stack_->setCurrentWidget(empty_);
    return;
  }
  // Only the write level enables the project button and the chooser.
  mayWrite_ = rights.startStop == WorktimeAuthorizationLevel::write;
  // The live state preselects from the tenant's entries: it is read only once the module's start
  // has loaded them.
  const auto boot = binding_.watch(worktimeBootstrapProvider(tenant_));
  if (!boot.hasValue()) {
    stack_->setCurrentWidget(busy_);
    return;
  }
  const auto live = binding_.watch(worktimeInputLiveProvider(tenant_));
  // Rebuilt when the day's entries or the required hours change (the total and the target).
  (void)binding_.watch(hoursProvider(tenant_));
  (void)binding_.watch(requiredHoursProvider(tenant_));
  const WorktimeInputLiveState* state = live.valueOrNull();
  // No state yet: a load error shows the failure panel with the server's text, otherwise the busy
  // page stays.
  if (!state) {
    if (live.hasError()) {
      error_->setTexts(worktimeText(l10n, "Fehler: ", "Error: ", "Erreur : ", "Errore: ") +
                           shownServerText(live.errorText()),
                       worktimeText(l10n, "Erneut versuchen", "Retry", "Réessayer", "Riprova"));
      stack_->setCurrentWidget(error_);
    } else {
      stack_->setCurrentWidget(busy_);
    }
    return;
  }
  card_->setTitle(worktimeText(l10n, "Arbeitszeit", "Working hours", "Temps de travail", "Ore lavorative"));
  card_->setLanguage(languageOf(l10n));
  // Blank or missing names show the localized prompt; otherwise the names are shortened by
  // shortenedText to 200.
  const QString names = state->displaySelectedProjNames.value_or(QString()).trimmed();
  const QString projectText = names.isEmpty() ? worktimeText(l10n, "Projekt wählen", "Select project",
                                                             "Sélectionner un projet", "Seleziona progetto")
                                              : shortenedText(names, 200);
  // The full text is kept so that elideProject can cut it again each time the button is resized.
  projectText_ = projectText;
  elideProject();
  project_->setToolTip(serverToolTip(projectText));
  project_->setAccessibleName(projectText);
  project_->setEnabled(mayWrite_);
  // The controls are built once per tenant: the tenant is stored as a dynamic property, and a
  // different tenant replaces the old controls, which are deleted later.
  if (!controls_ || controls_->property("tenant").toLongLong() != tenant_) {
    if (controls_) controls_->deleteLater();
    QPointer<WorkingInputLiveContent> self(this);
    controls_ = new WorktimeLiveControls(container_, tenant_, false, [self] {
      // On a narrow page of its own the page closes after a clock-out.
      if (!self || ContextExtensions::isDesktopLayout()) return;
      if (platform::Router* router = platform::Router::of(self); router && router->canPop()) router->pop();
    });
    controls_->setProperty("tenant", QVariant::fromValue<qint64>(tenant_));
    // Appended to the tracking column, below the project button and the two duration labels,
    // centred.
    static_cast<QVBoxLayout*>(project_->parentWidget()->layout())->addWidget(controls_, 0, Qt::AlignHCenter);
  }
  stack_->setCurrentWidget(content_);
  updateDurations();
}

void WorkingInputLiveContent::updateDurations() {
  // Does nothing unless a tenant is active and the content page is the one showing.
  if (tenant_ == 0 || stack_->currentWidget() != content_) return;
  WorktimeInputLive* live = nullptr;
  try {
    live = &container_->notifier(worktimeInputLiveProvider(tenant_));
  } catch (...) {
    return;
  }
  const ZoneTime now = AppTime::now();
  // Stays zero when the required hours have no entry for today, so the card's target is then zero.
  Duration target = Duration::zero();
  if (const auto required = container_->notifier(requiredHoursProvider(tenant_)).getByDate(now))
    target = AppTime::doubleHoursToDuration(required->effectiveRequiredHours());
  card_->setDurations(live->getWorkDurationTotal(), target);
  const QString work = WorktimeDurationText::clock(live->getWorkDuration());
  // Compared first so that a label whose text has not changed is not set again every second.
  if (work_->text() != work) work_->setText(work);
  const Duration pause = live->getBreakDuration();
  // The break line shows only from one full second on; a break of 0.4 s leaves it hidden and
  // empty.
  const bool showBreak = pause >= std::chrono::seconds(1);
  const QString breakText =
      showBreak ? QStringLiteral("Pause ") + WorktimeDurationText::clock(pause) : QString();
  if (break_->text() != breakText) break_->setText(breakText);
  break_->setVisible(showBreak);
}

void WorkingInputLiveContent::openProjectChooser() {
  // Without write rights or an active tenant the button does nothing; the task is not awaited.
  if (!mayWrite_ || tenant_ == 0) return;
  auto task = openLiveProjectChooser(window(), container_, tenant_);
  (void)task;
}

namespace {

// Finishes a running recording first, then starts one on the chosen project.
QCoro::Task<void> startOnChosenProject(platform::ScopeHandle scope, int64_t tenantId,
                                       QPointer<QWidget> owner, bool isActive, LiveProjectChoice choice) {
  // The scope's container may be gone by the time the callback runs, so the coroutine ends then.
  platform::ProviderContainer* container = scope.container();
  if (!container) co_return;
  const std::shared_ptr<LiveTimerActions> actions = container->read(liveTimerActionsProvider(tenantId));
  if (!actions) co_return;
  if (isActive) {
    // A failed finalization ends here, leaving the running recording and the selected project as
    // they were.
    const LiveTimerOutcome outcome = co_await actions->finalizeCurrentTimer();
    if (!outcome.success) co_return;
    // The container is read again because the scope may have ended while the finalization was
    // awaited.
    container = scope.container();
    if (!container) co_return;
    // The live state is reset after the finished recording so that the new selection starts from a
    // clean state.
    container->notifier(worktimeInputLiveProvider(tenantId)).reset();
  }
  container->notifier(worktimeInputLiveProvider(tenantId))
      .setSelectedProject(choice.project, choice.structure, choice.segment, choice.article);
  // The new recording starts only if the widget that opened the chooser still exists.
  if (owner) co_await actions->start();
}

// Built outside the coroutine: g++ 12 mishandles lambdas that capture coroutine locals. The lambda
// only hands its captures to the task, which may outlive the selector that holds the lambda.
WorktimeLiveProjectSelector::Callback chosenProjectCallback(platform::ScopeHandle scope, int64_t tenantId,
                                                            QPointer<QWidget> owner) {
  // Everything is captured by value, so the task keeps the scope, tenant and owner after the
  // selector is destroyed.
  return [scope, tenantId, owner](bool isActive, LiveProjectChoice choice) {
    return startOnChosenProject(scope, tenantId, owner, isActive, std::move(choice));
  };
}

}  // namespace

QCoro::Task<void> openLiveProjectChooser(QWidget* context, platform::ProviderContainer* container,
                                         int64_t tenantId) {
  if (!context) co_return;
  // Read once, not watched: the dialog shows the state as it was when opened.
  const auto live = container->read(worktimeInputLiveProvider(tenantId));
  const WorktimeInputLiveState* state = live.valueOrNull();
  if (!state) co_return;
  WorktimeLiveProjectSelector::Lists lists;
  lists.projects = container->read(projectsProvider(tenantId));
  lists.structures = container->read(projectStructuresProvider(tenantId));
  lists.segments = container->read(projectSegmentsProvider(tenantId));
  // Articles named "Personal" are left out of the chooser.
  for (const auto& article : container->read(projectArticlesProvider(tenantId)))
    if (article.name != QLatin1String("Personal")) lists.articles.push_back(article);
  LiveProjectChoice initial;
  // The state holds only a structure id, so the project comes from that structure: structure 7
  // with project 3 gives project 3; without a matching structure the project stays empty.
  for (const auto& structure : lists.structures)
    if (state->projectStructureId && structure.id == *state->projectStructureId)
      initial.project = structure.projectId;
  initial.structure = state->projectStructureId;
  initial.segment = state->projectSegementId;
  initial.article = state->projectArticleId;
  // A start time means a recording runs; the selector then labels its button for switching and the
  // callback finishes that recording first.
  const bool active = state->startTimeUtc.has_value();
  WorktimeLiveProjectSelector::Callback onSelected =
      chosenProjectCallback(platform::ScopeHandle(container), tenantId, QPointer<QWidget>(context));
  // The builder copies the lists, the initial choice and the callback into each selector it
  // builds.
  DialogContentBuilder content = [lists, initial, active, onSelected](AppDialog& dialog) -> QWidget* {
    return new WorktimeLiveProjectSelector(lists, initial, active, onSelected, &dialog);
  };
  // The dialog's result is not used; the callback has already done the work.
  const QVariant result = co_await showAppDialog(context, std::move(content));
  (void)result;
}

WorkingInputLivePage::WorkingInputLivePage(platform::ProviderContainer* container, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("workingInputLivePage"));
  const AppLocalizations& l10n = *container->read(appLocalizationsProvider);
  auto* column = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  auto* title = new QLabel(
      worktimeText(l10n, "Zeit erfassen", "Capture time", "Saisir le temps", "Rileva tempo"), this);
  QFont titleFont = title->font();
  titleFont.setPixelSize(20);
  titleFont.setBold(true);
  title->setFont(titleFont);
  bar->addWidget(title, 1);
  auto* close = new QToolButton(this);
  close->setObjectName(QStringLiteral("workingInputLiveClose"));
  close->setIcon(AppIcons::icon(0xE16A));
  close->setToolTip(worktimeText(l10n, "Schließen", "Close", "Fermer", "Chiudi"));
  close->setAutoRaise(true);
  // Closes the page only when the router has a page to go back to.
  connect(close, &QToolButton::clicked, this, [this] {
    if (platform::Router* router = platform::Router::of(this); router && router->canPop()) router->pop();
  });
  bar->addWidget(close);
  column->addLayout(bar);
  content_ = new WorkingInputLiveContent(container, this);
  column->addWidget(content_, 1);
}

}  // namespace velmora
