/*
 * Works out when a recording left running from an earlier day should end, then asks the user to
 * discard it or clock out at a chosen time on its start day. The three free functions hold the
 * time rules. The latest end is one minute before the next local midnight after the start. The
 * proposal is the start plus eight hours, capped at that latest end. A chosen time of day counts
 * only if it is strictly after the start and no later than the latest end.
 * buildForgottenClockOutDialog wires the time field and both buttons through shared state, and
 * showForgottenClockOutDialog turns the value the dialog closes with into a result.
 */
#include "modules/worktime/presentation/dialogs/forgotten_clock_out_dialog.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/utils/app_time.h"
#include "core/utils/localized_text.h"
#include "modules/worktime/domain/live_timer_day_policy.h"
#include "shared/components/app_buttons.h"
#include "shared/components/time_field_trigger.h"
#include "shared/dialogs/app_dialog.h"

namespace velmora {

ZoneTime forgottenClockOutLatestEnd(const ZoneTime& startUtc) {
  // Taking one minute off the next midnight gives the last minute of the start's local day, so an
  // end that reaches midnight falls outside it.
  return LiveTimerDayPolicy::nextLocalMidnight(startUtc) - std::chrono::minutes(1);
}

ZoneTime forgottenClockOutProposal(const ZoneTime& startUtc) {
  // Example: a start at 09:00 proposes 17:00. A start at 17:30 would give 01:30 on the next day,
  // which is past the latest end, so 23:59 is proposed instead.
  const ZoneTime proposal = startUtc + std::chrono::hours(8);
  const ZoneTime latest = forgottenClockOutLatestEnd(startUtc);
  return proposal > latest ? latest : proposal;
}

std::optional<ZoneTime> forgottenClockOutEnd(const ZoneTime& startUtc, TimeOfDay chosen) {
  // The date is taken in the application zone, so the chosen time lands on the start's local day
  // even when its UTC date differs.
  const ZoneTime start = AppTime::inAppZone(startUtc);
  const ZoneTime end = AppTime::combineDateAndTime(start.date(), chosen);
  // With a start at 09:00, choosing 08:00 or 09:00 itself gives null because the end must be
  // strictly later, while 23:59 is accepted.
  if (!(end > startUtc) || end > forgottenClockOutLatestEnd(startUtc)) return std::nullopt;
  return end;
}

namespace {

struct ForgottenClockOutParts {
  DialogContentBuilder content;
  AppDialogOptions options;
};

// Built outside the coroutine: g++ 12 mishandles lambdas that capture coroutine locals.
ForgottenClockOutParts buildForgottenClockOutDialog(ZoneTime startUtc, const AppLocalizations& l10n) {
  // The proposal is converted to the application zone first, so the field opens on the proposal's
  // local hour and minute.
  const ZoneTime proposal = AppTime::inAppZone(forgottenClockOutProposal(startUtc));
  // These shared pointers are the state both builders share. chosen holds the picked time that the
  // clock-out button reads. errorLine points at the error label once the content exists. onPicked
  // is filled only after the field is made, so its handler can reach the field itself.
  auto chosen = std::make_shared<TimeOfDay>(TimeOfDay{proposal.hour(), proposal.minute()});
  auto errorLine = std::make_shared<QPointer<QLabel>>();
  auto onPicked = std::make_shared<std::function<void(TimeOfDay)>>();
  const QString invalid = localizedText(
      l10n, QStringLiteral("Die Endzeit muss nach dem Start und noch am selben Tag liegen."),
      QStringLiteral("End time must be after start time and still on the same day."),
      QStringLiteral("L'heure de fin doit être après le début et encore le même jour."),
      QStringLiteral("L'orario di fine deve essere dopo l'inizio e nello stesso giorno."));
  const QString hint = localizedText(
      l10n,
      QStringLiteral("Du hast vermutlich das Ausstempeln vergessen. Wähle nur die tatsächliche Endzeit der Erfassung."),
      QStringLiteral("You probably forgot to clock out. Select only the actual end time of the entry."),
      QStringLiteral("Vous avez probablement oublié de pointer la sortie. Sélectionnez uniquement l'heure de fin réelle."),
      QStringLiteral("Probabilmente hai dimenticato di timbrare l'uscita. Seleziona solo l'orario di fine effettivo."));
  const QString fieldLabel =
      localizedText(l10n, QStringLiteral("Tatsächliche Endzeit"), QStringLiteral("Actual end time"),
                    QStringLiteral("Heure de fin réelle"), QStringLiteral("Orario di fine effettivo"));
  const QString discardLabel =
      localizedText(l10n, QStringLiteral("Erfassung verwerfen"), QStringLiteral("Discard entry"),
                    QStringLiteral("Supprimer la saisie"), QStringLiteral("Scarta registrazione"));
  const QString clockOutLabel =
      localizedText(l10n, QStringLiteral("Ausstempeln vergessen"), QStringLiteral("Forgot to clock out"),
                    QStringLiteral("Sortie oubliée"), QStringLiteral("Uscita dimenticata"));

  ForgottenClockOutParts parts;
  parts.options.title = localizedText(l10n, QStringLiteral("Laufender Timer vom Vortag"),
                                      QStringLiteral("Running timer from previous day"),
                                      QStringLiteral("Minuteur en cours depuis la veille"),
                                      QStringLiteral("Timer in esecuzione dal giorno precedente"));
  parts.options.actionsBuilder = [=](AppDialog& dialog) {
    QPushButton* discard = createTextButton(discardLabel, &dialog, UIRegion::dialog);
    QPushButton* clockOut = createFilledButton(clockOutLabel, &dialog, UIRegion::dialog);
    // With auto-default off, neither button turns into the button that Enter presses while the
    // time field has focus.
    discard->setAutoDefault(false);
    clockOut->setAutoDefault(false);
    // Discard closes the dialog with a string. The caller tells it apart from a clock-out only by
    // its type, not by its text.
    QObject::connect(discard, &QPushButton::clicked, &dialog,
                     [&dialog] { dialog.pop(QVariant::fromValue(QStringLiteral("discard"))); });
    // The click checks the chosen time again. An invalid time shows the error text and leaves the
    // dialog open. A valid one closes it with the end as milliseconds since the epoch.
    QObject::connect(clockOut, &QPushButton::clicked, &dialog, [&dialog, startUtc, chosen, errorLine, invalid] {
      const auto end = forgottenClockOutEnd(startUtc, *chosen);
      if (!end) {
        // The label is read through the QPointer, so nothing is written if the content has not
        // been built yet or its label is gone.
        if (QLabel* label = *errorLine) {
          label->setText(invalid);
          label->setVisible(true);
        }
        return;
      }
      dialog.pop(QVariant::fromValue(end->millisecondsSinceEpoch()));
    });
    return QList<QWidget*>{discard, clockOut};
  };
  parts.content = [=](AppDialog& dialog) -> QWidget* {
    auto* body = new QWidget(&dialog);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* hintLabel = new QLabel(hint, body);
    hintLabel->setWordWrap(true);
    layout->addWidget(hintLabel);
    // The picked time is what the clock-out button takes.
    auto* field = new TimeFieldTrigger(
        fieldLabel, *chosen, [onPicked](TimeOfDay time) { if (*onPicked) (*onPicked)(time); }, body);
    // The field's own callback only forwards to *onPicked, which is assigned just below once the
    // field exists. The guard lets that handler skip setValue after the field is destroyed.
    QPointer<TimeFieldTrigger> fieldGuard(field);
    *onPicked = [chosen, fieldGuard, errorLine](TimeOfDay time) {
      *chosen = time;
      if (fieldGuard) fieldGuard->setValue(time);
      // A fresh pick hides any earlier error until the next clock-out click checks the time again.
      if (QLabel* label = *errorLine) label->setVisible(false);
    };
    field->setObjectName(QStringLiteral("forgottenClockOutEndField"));
    layout->addWidget(field);
    // The error label starts hidden and is handed to errorLine, which is how the clock-out handler
    // in the actions builder finds it.
    auto* error = new QLabel(body);
    error->setObjectName(QStringLiteral("forgottenClockOutError"));
    error->setWordWrap(true);
    error->setVisible(false);
    layout->addWidget(error);
    *errorLine = error;
    return body;
  };
  return parts;
}

}  // namespace

QCoro::Task<std::optional<ForgottenClockOutResult>> showForgottenClockOutDialog(QWidget* context, ZoneTime startUtc,
                                                                               const AppLocalizations& l10n) {
  ForgottenClockOutParts parts = buildForgottenClockOutDialog(startUtc, l10n);
  const QVariant result = co_await showAppDialog(context, std::move(parts.content), std::move(parts.options));
  // An invalid variant means the dialog closed without either button, which is reported as null.
  if (!result.isValid()) co_return std::nullopt;
  // Only discard pops a string. Clock-out pops a millisecond count, which is read back here with
  // toLongLong.
  if (result.typeId() == QMetaType::QString) {
    co_return ForgottenClockOutResult{ForgottenClockOutDecision::discard, std::nullopt};
  }
  co_return ForgottenClockOutResult{ForgottenClockOutDecision::clockOut,
                                    AppTime::fromMillisecondsSinceEpoch(result.toLongLong())};
}

}  // namespace velmora
