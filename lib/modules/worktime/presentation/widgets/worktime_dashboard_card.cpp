/*
 * Builds the dashboard's work-time card as a stack of four pages: not enabled, busy, error with
 * retry, and content. refresh runs through the consumer binding, picks the page from the rights,
 * the bootstrap and the live input state, and writes the localized captions; updateValues then
 * reads the live state straight from the container and fills the durations, status, project line
 * and warning. A one-second clock timer calls tick, which updates values only while a recording
 * exists or when the local day turns.
 */
#include "modules/worktime/presentation/widgets/worktime_dashboard_card.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/providers/app_localizations_provider.h"
#include "core/providers/boot_providers.h"
#include "core/utils/app_date.h"
#include "core/utils/app_time.h"
#include "core/utils/localized_text.h"
#include "core/utils/server_text.h"
#include "core/widgets/circular_progress_indicator.h"
#include "modules/worktime/domain/live_timer_day_policy.h"
#include "modules/worktime/domain/worktime_date_labels.h"
#include "modules/worktime/presentation/widgets/worktime_live_controls.h"
#include "modules/worktime/presentation/worktime_texts.h"
#include "modules/worktime/state/live_timer_query_provider.h"
#include "modules/worktime/state/worktime_derived_providers.h"
#include "modules/worktime/state/worktime_input_live_provider.h"
#include "modules/worktime/state/worktime_stores.h"
#include "platform/router/router.h"
#include "platform/state/provider_container.h"
#include "platform/time/clock.h"
#include "shared/theme/app_theme.h"

namespace velmora {

namespace {

// Plain text, so texts such as project names are shown literally and never read as markup; the
// object name is set only when one is given.
QLabel* cardLabel(QWidget* parent, const QString& name = {}) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  if (!name.isEmpty()) label->setObjectName(name);
  return label;
}

// Sets weight as well as size, so bold false also clears bold.
void setCardPixelSize(QLabel* label, int size, bool bold = false) {
  QFont font = label->font();
  font.setPixelSize(size);
  font.setBold(bold);
  label->setFont(font);
}

}  // namespace

// binding_ is declared last, so it is built after the other members; the first explicit refresh is
// the rebuild at the end of the constructor, once every widget refresh writes to exists.
WorktimeDashboardCard::WorktimeDashboardCard(platform::ProviderContainer* container, int64_t tenantId,
                                             QWidget* parent)
    : QWidget(parent),
      container_(container),
      tenantId_(tenantId),
      binding_(
          this, [this] { refresh(); }, container) {
  setObjectName(QStringLiteral("worktimeDashboardCard"));
  // Pages are added as empty, busy, error, content; only setCurrentWidget in refresh chooses among
  // them.
  stack_ = new QStackedLayout(this);
  // Without the live capture the card says so rather than showing its title alone.
  empty_ = new QWidget(this);
  auto* emptyColumn = new QVBoxLayout(empty_);
  notEnabled_ = cardLabel(empty_, QStringLiteral("worktimeDashboardNotEnabled"));
  notEnabled_->setWordWrap(true);
  emptyColumn->addWidget(notEnabled_);
  emptyColumn->addStretch(1);
  stack_->addWidget(empty_);
  busy_ = makeBusyPage(this);
  stack_->addWidget(busy_);

  errorBox_ = new QWidget(this);
  auto* errorColumn = new QVBoxLayout(errorBox_);
  errorText_ = cardLabel(errorBox_, QStringLiteral("worktimeDashboardError"));
  errorText_->setWordWrap(true);
  retry_ = new QPushButton(errorBox_);
  retry_->setObjectName(QStringLiteral("worktimeDashboardRetry"));
  errorColumn->addWidget(errorText_);
  errorColumn->addWidget(retry_, 0, Qt::AlignLeft);
  errorColumn->addStretch(1);
  stack_->addWidget(errorBox_);
  // The live timer query is always invalidated, the bootstrap only when refresh recorded that the
  // bootstrap was what failed.
  connect(retry_, &QPushButton::clicked, this, [this] {
    container_->invalidate(liveTimerQueryProvider(tenantId_));
    if (retryBootstrap_) container_->invalidate(worktimeBootstrapProvider(tenantId_));
  });

  content_ = new QWidget(this);
  auto* column = new QVBoxLayout(content_);
  column->setSpacing(6);
  totalCaption_ = cardLabel(content_);
  setCardPixelSize(totalCaption_, 14, true);
  total_ = cardLabel(content_, QStringLiteral("worktime-dashboard-total"));
  setCardPixelSize(total_, 24, true);
  auto* totalRow = new QHBoxLayout;
  totalRow->addWidget(totalCaption_, 1);
  totalRow->addWidget(total_);
  column->addLayout(totalRow);
  auto* divider = new QFrame(content_);
  divider->setFrameShape(QFrame::HLine);
  column->addWidget(divider);
  auto* grid = new QGridLayout;
  timerCaption_ = cardLabel(content_);
  timer_ = cardLabel(content_, QStringLiteral("worktime-dashboard-timer"));
  status_ = cardLabel(content_, QStringLiteral("worktimeDashboardStatus"));
  setCardPixelSize(status_, 12);
  breakCaption_ = cardLabel(content_);
  break_ = cardLabel(content_, QStringLiteral("worktime-dashboard-break"));
  grid->addWidget(timerCaption_, 0, 0);
  grid->addWidget(timer_, 0, 1, Qt::AlignRight);
  grid->addWidget(status_, 1, 0, 1, 2);
  grid->addWidget(breakCaption_, 2, 0);
  grid->addWidget(break_, 2, 1, Qt::AlignRight);
  column->addLayout(grid);
  project_ = cardLabel(content_, QStringLiteral("worktimeDashboardProject"));
  setCardPixelSize(project_, 12);
  project_->setWordWrap(true);
  column->addWidget(project_);
  warning_ = cardLabel(content_, QStringLiteral("worktimeDashboardWarning"));
  warning_->setWordWrap(true);
  column->addWidget(warning_);
  controls_ = new WorktimeLiveControls(container, tenantId, false, {}, content_);
  column->addWidget(controls_);
  open_ = new QPushButton(content_);
  open_->setObjectName(QStringLiteral("worktimeDashboardOpen"));
  column->addWidget(open_, 0, Qt::AlignLeft);
  column->addStretch(1);
  stack_->addWidget(content_);
  // Without a router found for this widget the click does nothing.
  connect(open_, &QPushButton::clicked, this, [this] {
    if (platform::Router* router = platform::Router::of(this)) router->goNamed(QStringLiteral("worktime"));
  });

  ticker_ = AppTime::clock().createTimer();
  ticker_->setSingleShot(false);
  QPointer<WorktimeDashboardCard> self(this);
  // The callback holds a QPointer, so a tick arriving after the card is gone does nothing; the
  // destructor also stops the timer.
  ticker_->setCallback([self] {
    if (self) self->tick();
  });
  ticker_->start(1000);
  binding_.rebuild();
}

WorktimeDashboardCard::~WorktimeDashboardCard() {
  if (ticker_) ticker_->stop();
}

void WorktimeDashboardCard::tick() {
  // While disabled, lastTick_ is not updated either, so the first tick after re-enabling compares
  // with the last tick seen while enabled.
  if (!tickerEnabled_) return;
  const ZoneTime now = AppTime::now();
  const bool dayChanged = !lastTick_ || !AppDate::isSameDay(*lastTick_, now);
  lastTick_ = now;
  // Example: with no recording, ticks at 10:00:01 and 10:00:02 on one day do nothing, while the
  // very first tick and the first one after midnight run updateValues once.
  if (hasRecording_ || dayChanged) updateValues();
}

// The order of checks is fixed: no start/stop rights, bootstrap error, bootstrap loading, live
// error without a value, live value missing, and only then content; each early return leaves the
// content labels as they were.
void WorktimeDashboardCard::refresh() {
  const AppLocalizations& l10n = *binding_.watch(appLocalizationsProvider);
  const WorktimeAuthorizations rights = binding_.watch(worktimeAuthorizationsProvider(tenantId_));
  if (rights.startStop == WorktimeAuthorizationLevel::none) {
    notEnabled_->setText(worktimeText(l10n, "Die Live-Zeiterfassung ist für dich nicht freigeschaltet.",
                                      "Live time capture is not enabled for you.",
                                      "La saisie du temps en direct n’est pas activée pour vous.",
                                      "La rilevazione del tempo in diretta non è attivata per te."));
    stack_->setCurrentWidget(empty_);
    return;
  }
  // The error prefix, retry text and error colour are set before any check below, so the error
  // page is ready whichever step fails.
  const QString errorPrefix = worktimeText(l10n, "Fehler: ", "Error: ", "Erreur : ", "Errore: ");
  retry_->setText(worktimeText(l10n, "Erneut versuchen", "Retry", "Réessayer", "Riprova"));
  QPalette errorPalette = errorText_->palette();
  errorPalette.setColor(QPalette::WindowText, currentTheme().colorScheme.error);
  errorText_->setPalette(errorPalette);
  const auto boot = binding_.watch(worktimeBootstrapProvider(tenantId_));
  if (boot.hasError()) {
    errorText_->setText(errorPrefix + shownServerText(boot.errorText()));
    retryBootstrap_ = true;
    stack_->setCurrentWidget(errorBox_);
    return;
  }
  // A reloading bootstrap shows the busy page even while an earlier value exists.
  if (!boot.hasValue() || boot.isLoading()) {
    stack_->setCurrentWidget(busy_);
    return;
  }
  (void)binding_.watch(hoursProvider(tenantId_));
  const auto live = binding_.watch(worktimeInputLiveProvider(tenantId_));
  // An error with an older value still present keeps the content page; only an error without a
  // value shows the error page, and then retry leaves the bootstrap alone.
  if (live.hasError() && !live.hasValue()) {
    errorText_->setText(errorPrefix + shownServerText(live.errorText()));
    retryBootstrap_ = false;
    stack_->setCurrentWidget(errorBox_);
    return;
  }
  if (!live.valueOrNull()) {
    stack_->setCurrentWidget(busy_);
    return;
  }
  totalCaption_->setText(
      worktimeText(l10n, "Heute gearbeitet", "Worked today", "Temps travaillé aujourd’hui", "Lavorato oggi"));
  timerCaption_->setText(
      worktimeText(l10n, "Aktueller Timer", "Current timer", "Chronomètre actuel", "Timer attuale"));
  breakCaption_->setText(worktimeText(l10n, "Pause", "Break", "Pause", "Pausa"));
  warning_->setText(worktimeText(
      l10n, "Du hast vermutlich das Ausstempeln vergessen. Wähle nur die tatsächliche Endzeit der Erfassung.",
      "You probably forgot to clock out. Select only the actual end time of the entry.",
      "Vous avez probablement oublié de pointer la sortie. Sélectionnez uniquement l'heure de fin "
      "réelle.",
      "Probabilmente hai dimenticato di timbrare l'uscita. Seleziona solo l'orario di fine effettivo."));
  QPalette warningPalette = warning_->palette();
  warningPalette.setColor(QPalette::WindowText, currentTheme().colorScheme.error);
  warning_->setPalette(warningPalette);
  open_->setText(worktimeText(l10n, "Zur Zeiterfassung", "Open time tracking", "Ouvrir la saisie du temps",
                              "Apri registrazione ore"));
  // Content must be current before updateValues, whose first check returns otherwise.
  stack_->setCurrentWidget(content_);
  updateValues();
}

void WorktimeDashboardCard::updateValues() {
  if (stack_->currentWidget() != content_) return;
  const auto live = container_->read(worktimeInputLiveProvider(tenantId_));
  const WorktimeInputLiveState* state = live.valueOrNull();
  if (!state) return;
  const AppLocalizations& l10n = *container_->read(appLocalizationsProvider);
  WorktimeInputLive& notifier = container_->notifier(worktimeInputLiveProvider(tenantId_));
  // A start time means a recording exists; this flag also makes tick update every second.
  hasRecording_ = state->startTimeUtc.has_value();
  // A recording begun on an earlier local day replaces today's total with a dash and shows the
  // clock-out warning.
  const bool earlier = hasRecording_ && LiveTimerDayPolicy::isFromPreviousLocalDay(*state->startTimeUtc);
  total_->setText(earlier ? QStringLiteral("\u2014")
                          : WorktimeDurationText::card(notifier.getWorkDurationTotal(), false));
  timer_->setText(WorktimeDurationText::card(notifier.getWorkDuration(), true));
  break_->setText(WorktimeDurationText::card(notifier.getBreakDuration(), false));
  // No start time reads as stopped, a start time that is not running as paused.
  status_->setText(!hasRecording_     ? worktimeText(l10n, "Gestoppt", "Stopped", "Arrêté", "Fermo")
                   : state->isRunning ? worktimeText(l10n, "Läuft", "Running", "En cours", "In corso")
                                      : worktimeText(l10n, "Pause", "Pause", "Pause", "Pausa"));
  const QString names = state->displaySelectedProjNames.value_or(QString()).trimmed();
  // The project line shows only during a recording and only for names containing a slash, passed
  // through shortenedText with 300, and is hidden otherwise.
  const bool showProject = hasRecording_ && !names.isEmpty() && names.contains(QLatin1Char('/'));
  project_->setText(showProject ? shortenedText(names, 300) : QString());
  project_->setVisible(showProject);
  warning_->setVisible(earlier);
}

}  // namespace velmora
