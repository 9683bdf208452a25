/*
 * Drives the start, pause, resume and clock-out buttons of one tenant's live timer from provider
 * state. The binding calls refresh, and so render, when a provider read through `watch` changes.
 * render hides the row until the worktime bootstrap has a value, then sets texts, icons and
 * enabled states from the live state and the start/stop right. Clicks go through guarded, which
 * sets busy_ so a second press is ignored until the action ends. Clock-out finalizes the timer
 * and, on failure, offers retry, keep or discard; after each co_await the widget is reached only
 * through its ScopeGuard, since it may have been destroyed meanwhile.
 */
#include "modules/worktime/presentation/widgets/worktime_live_controls.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QStyle>

#include "core/providers/app_localizations_provider.h"
#include "core/providers/boot_providers.h"
#include "core/shell/app_message/tenant_messages.h"
#include "core/utils/localized_text.h"
#include "modules/worktime/presentation/worktime_texts.h"
#include "modules/worktime/state/live_timer_actions.h"
#include "modules/worktime/state/worktime_derived_providers.h"
#include "modules/worktime/state/worktime_input_live_provider.h"
#include "platform/state/provider_container.h"
#include "platform/state/scope_handle.h"
#include "shared/dialogs/save_failed_dialog.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"

namespace velmora {

namespace {

// Play serves both start and resume.
const IconGlyph kControlPlay{0xE037, IconFont::materialIcons, 0xE037, "play_arrow"};
const IconGlyph kControlPause{0xE034, IconFont::materialIcons, 0xE034, "pause"};
const IconGlyph kControlStop{0xE047, IconFont::materialIcons, 0xE047, "stop"};

}  // namespace

// hideWithoutRecording hides the whole row while nothing is recorded. onCompleted runs after a
// successful clock-out, retry or discard.
WorktimeLiveControls::WorktimeLiveControls(platform::ProviderContainer* container, int64_t tenantId,
                                           bool hideWithoutRecording, std::function<void()> onCompleted,
                                           QWidget* parent)
    : QWidget(parent),
      container_(container),
      tenantId_(tenantId),
      hideWithoutRecording_(hideWithoutRecording),
      onCompleted_(std::move(onCompleted)),
      binding_(
          this, [this] { refresh(); }, container) {
  setObjectName(QStringLiteral("worktimeLiveControls"));
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  row_ = new QWidget(this);
  auto* row = new QHBoxLayout(row_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  clockOut_ = new QPushButton(row_);
  clockOut_->setObjectName(QStringLiteral("worktimeClockOut"));
  // Danger styling is the starting value; render switches to plain text styling whenever clock-out
  // is unavailable.
  clockOut_->setProperty(ButtonVariant::kProperty, ButtonVariant::kDangerText);
  main_ = new QPushButton(row_);
  main_->setObjectName(QStringLiteral("worktimeLiveMain"));
  main_->setProperty(ButtonVariant::kProperty, ButtonVariant::kFilled);
  row->addWidget(clockOut_);
  row->addWidget(main_);
  outer->addWidget(row_);
  connect(main_, &QPushButton::clicked, this, &WorktimeLiveControls::pressMain);
  connect(clockOut_, &QPushButton::clicked, this, &WorktimeLiveControls::pressClockOut);
  // The first render runs only now, because render touches row_, clockOut_ and main_, which must
  // exist first.
  binding_.rebuild();
}

void WorktimeLiveControls::refresh() {
  render();
}

void WorktimeLiveControls::render() {
  const AppLocalizations& l10n = *binding_.watch(appLocalizationsProvider);
  // The live state preselects from the tenant's entries: it is read only once the module's start
  // has loaded them.
  if (!binding_.watch(worktimeBootstrapProvider(tenantId_)).hasValue()) {
    row_->hide();
    return;
  }
  const auto live = binding_.watch(worktimeInputLiveProvider(tenantId_));
  const WorktimeAuthorizations rights = binding_.watch(worktimeAuthorizationsProvider(tenantId_));
  const WorktimeInputLiveState* state = live.valueOrNull();
  // A recording exists once a start time is set, whether it is running or paused.
  const bool hasRecording = state && state->startTimeUtc.has_value();
  // Hidden when the live state has no value, the user has no start/stop right, or nothing is
  // recorded and hideWithoutRecording_ is set.
  if (!state || rights.startStop == WorktimeAuthorizationLevel::none ||
      (!hasRecording && hideWithoutRecording_)) {
    row_->hide();
    return;
  }
  row_->show();
  // A read-only right shows the buttons but never enables them; busy_ disables both while an
  // action runs.
  const bool mayAct = rights.startStop == WorktimeAuthorizationLevel::write && !busy_;
  bool canStart = false;
  // A throw from the notifier leaves canStart false, so the main button stays disabled.
  try {
    canStart = container_->notifier(worktimeInputLiveProvider(tenantId_)).canLiveStart();
  } catch (...) {
  }
  clockOut_->setText(
      hasRecording ? worktimeText(l10n, "Ausstempeln", "Clock out", "Pointer la sortie", "Timbra uscita")
                   : worktimeText(l10n, "Stop", "Stop", "Arrêter", "Stop"));
  // Only an enabled clock-out gets the error colour; otherwise a default QColor is passed.
  clockOut_->setIcon(
      AppIcons::icon(kControlStop, mayAct && hasRecording ? currentTheme().colorScheme.error : QColor()));
  clockOut_->setEnabled(mayAct && hasRecording);
  clockOut_->setProperty(ButtonVariant::kProperty,
                         mayAct && hasRecording ? ButtonVariant::kDangerText : ButtonVariant::kText);
  // Unpolish then polish makes the style pick up the changed variant property.
  clockOut_->style()->unpolish(clockOut_);
  clockOut_->style()->polish(clockOut_);
  // No recording: start; running: pause; recorded but paused: resume.
  if (!hasRecording) {
    main_->setText(worktimeText(l10n, "Start", "Start", "Démarrer", "Avvia"));
    main_->setIcon(AppIcons::icon(kControlPlay));
  } else if (state->isRunning) {
    main_->setText(worktimeText(l10n, "Pause", "Pause", "Pause", "Pausa"));
    main_->setIcon(AppIcons::icon(kControlPause));
  } else {
    main_->setText(worktimeText(l10n, "Fortsetzen", "Resume", "Reprendre", "Riprendi"));
    main_->setIcon(AppIcons::icon(kControlPlay));
  }
  // canLiveStart gates the main button for all three labels, not only for start.
  main_->setEnabled(mayAct && canStart);
}

void WorktimeLiveControls::pressMain() {
  // The task is not awaited; guarded clears busy_ itself when the action ends.
  auto task = guarded([this] { return runMain(); });
  (void)task;
}

void WorktimeLiveControls::pressClockOut() {
  auto task = guarded([this] { return runClockOut(); });
  (void)task;
}

// A call while busy_ is set returns at once, so only one action runs at a time.
QCoro::Task<void> WorktimeLiveControls::guarded(std::function<QCoro::Task<void>()> action) {
  if (busy_) co_return;
  // The guard is taken before any await so scope.get() can later tell whether this widget still
  // exists.
  const platform::ScopeGuard<WorktimeLiveControls> scope(container_, this);
  busy_ = true;
  render();
  // Failures are swallowed so busy_ is cleared below whenever the widget survives.
  try {
    auto task = action();
    co_await std::move(task);
  } catch (...) {
    // The live-timer actions report their own failures.
  }
  // After the await only the guard's pointer is used; if the widget is gone, nothing is touched.
  WorktimeLiveControls* self = scope.get();
  if (!self) co_return;
  self->busy_ = false;
  self->render();
}

QCoro::Task<void> WorktimeLiveControls::runMain() {
  // State is read once at press time, not watched; the three cases match the main button's labels.
  const std::shared_ptr<LiveTimerActions> actions = container_->read(liveTimerActionsProvider(tenantId_));
  const auto live = container_->read(worktimeInputLiveProvider(tenantId_));
  const WorktimeInputLiveState* state = live.valueOrNull();
  if (!actions || !state) co_return;
  if (!state->startTimeUtc) {
    co_await actions->start();
  } else if (state->isRunning) {
    co_await actions->pause();
  } else {
    co_await actions->resume();
  }
}

void WorktimeLiveControls::completed() {
  // A throw from reset is ignored so onCompleted_ still runs.
  try {
    container_->notifier(worktimeInputLiveProvider(tenantId_)).reset();
  } catch (...) {
  }
  if (onCompleted_) onCompleted_();
}

QCoro::Task<void> WorktimeLiveControls::runClockOut() {
  const platform::ScopeGuard<WorktimeLiveControls> scope(container_, this);
  // The question after a failed clock-out is put only while the recording's parish is shown.
  const TenantMessages parish(container_, tenantId_);
  const std::shared_ptr<LiveTimerActions> actions = container_->read(liveTimerActionsProvider(tenantId_));
  if (!actions) co_return;
  const LiveTimerOutcome outcome = co_await actions->finalizeCurrentTimer();
  WorktimeLiveControls* self = scope.get();
  if (!self) co_return;
  if (outcome.success) {
    self->completed();
    co_return;
  }
  if (!parish.container()) co_return;
  const AppLocalizations& l10n = *scope.container()->read(appLocalizationsProvider);
  SaveFailedDialogTexts texts;
  // isError picks the failed-save title; otherwise the entry itself cannot be saved.
  // outcome.message gives the details.
  texts.title = outcome.isError
                    ? worktimeText(l10n, "Speichern fehlgeschlagen", "Saving failed",
                                   "Échec de l'enregistrement", "Salvataggio non riuscito")
                    : worktimeText(l10n, "Erfassung nicht speicherbar", "Entry cannot be saved",
                                   "La saisie ne peut pas être enregistrée", "Registrazione non salvabile");
  texts.message = outcome.message;
  texts.retryLabel = worktimeText(l10n, "Erneut versuchen", "Retry", "Réessayer", "Riprova");
  texts.keepRunningLabel =
      worktimeText(l10n, "Erfassung behalten", "Keep entry", "Conserver la saisie", "Mantieni registrazione");
  texts.discardLabel = worktimeText(l10n, "Erfassung verwerfen", "Discard entry", "Supprimer la saisie",
                                    "Scarta registrazione");
  // The dialog is parented to the top-level window rather than to this small row.
  QWidget* dialogParent = self->window();
  const std::optional<SaveFailedDecision> decision = co_await showSaveFailedDialog(dialogParent, texts);
  self = scope.get();
  // A dialog closed without a decision ends here, like keepRunning.
  if (!self || !decision || *decision == SaveFailedDecision::keepRunning) co_return;
  if (*decision == SaveFailedDecision::retry) {
    // Retry tries once more; a second failure ends without another dialog.
    const LiveTimerOutcome again = co_await actions->finalizeCurrentTimer();
    self = scope.get();
    if (self && again.success) self->completed();
    co_return;
  }
  // Every other decision discards the entry; completion follows only if deletion reports success.
  const bool deleted = co_await actions->deleteEntry();
  self = scope.get();
  if (self && deleted) self->completed();
}

}  // namespace velmora
