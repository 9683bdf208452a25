/*
 * Opens the work-time entry form in a dialog, for new entries and for edits, and runs the delete
 * flow. Each opener stops when the context or container is null, builds a localized title, and
 * gives showAppDialog a builder lambda. The lambda creates a WorktimeInputContent with the dialog
 * as its parent, passing id 0 for a new entry and the entry's id for an edit. The lambdas capture
 * the container pointer, tenant and date by value, so they use no locals of the suspended
 * coroutine. Deletion refuses locked entries with a six-second message, asks for confirmation, and
 * then deletes through the tenant's HourEntryActions.
 */
#include "modules/worktime/presentation/worktime_add_dialogs.h"

#include <QPointer>

#include "core/providers/app_localizations_provider.h"
#include "core/shell/app_message/app_message_provider.h"
#include "core/utils/localized_text.h"
#include "modules/worktime/domain/worktime_date_labels.h"
#include "modules/worktime/domain/worktime_service.h"
#include "modules/worktime/presentation/command_bar/worktime_command_bars.h"
#include "modules/worktime/presentation/work_input/worktime_input_content.h"
#include "modules/worktime/state/hour_entry_actions.h"
#include "modules/worktime/state/worktime_derived_providers.h"
#include "modules/worktime/state/worktime_stores.h"
#include "platform/state/provider_container.h"
#include "platform/state/scope_handle.h"
#include "shared/dialogs/app_dialog.h"
#include "shared/dialogs/confirmation_dialog.h"

namespace velmora {

namespace {

// Holiday and absence have their own titles. Work, and any value the switch does not name, leave
// the switch and get the hour-entry title.
QString addDialogTitle(const AppLocalizations& l10n, HourEntryType type) {
  switch (type) {
    case HourEntryType::holiday:
      return localizedText(
          l10n, QStringLiteral("Ferieneintrag hinzufügen"), QStringLiteral("Add holiday entry"),
          QStringLiteral("Ajouter une saisie de vacances"), QStringLiteral("Aggiungi registrazione ferie"));
    case HourEntryType::absence:
      return localizedText(
          l10n, QStringLiteral("Absenzeneintrag hinzufügen"), QStringLiteral("Add absence entry"),
          QStringLiteral("Ajouter une saisie d'absence"), QStringLiteral("Aggiungi registrazione assenza"));
    case HourEntryType::work:
      break;
  }
  return localizedText(l10n, QStringLiteral("Stundeneintrag hinzufügen"), QStringLiteral("Add hour entry"),
                       QStringLiteral("Ajouter une saisie d'heures"),
                       QStringLiteral("Aggiungi registrazione ore"));
}

}  // namespace

QCoro::Task<void> openWorktimeAddDialog(QWidget* context, platform::ProviderContainer* container,
                                        int64_t tenantId, HourEntryType type) {
  if (!context || !container) co_return;
  // The form starts on the tenant's selected entry date. When the required-hours notifier has an
  // entry for that date, the entry's own date value replaces it, so the form opens on that day as
  // the required-hours list stores it.
  ZoneTime date = container->read(selectedWorktimeEntryDateProvider(tenantId));
  if (const auto required = container->notifier(requiredHoursProvider(tenantId)).getByDate(date))
    date = required->date;
  AppDialogOptions options;
  options.title = addDialogTitle(*container->read(appLocalizationsProvider), type);
  // The builder runs when the dialog builds its content. Parenting the form to the dialog ties the
  // form's lifetime to the dialog.
  DialogContentBuilder content = [container, tenantId, date, type](AppDialog& dialog) -> QWidget* {
    return new WorktimeInputContent(container, tenantId, 0, date, type, &dialog);
  };
  // The dialog's result is not used. The task only waits until the dialog closes.
  const QVariant result = co_await showAppDialog(context, std::move(content), std::move(options));
  (void)result;
}

QCoro::Task<void> openWorktimeAddDialogForDay(QWidget* context, platform::ProviderContainer* container,
                                              int64_t tenantId, ZoneTime day) {
  if (!context || !container) co_return;
  AppDialogOptions options;
  // The title is the work-entry title, a space, and `day` formatted with the "yMd" skeleton in the
  // work-time locale.
  options.title =
      addDialogTitle(*container->read(appLocalizationsProvider), HourEntryType::work) + QLatin1Char(' ') +
      WorktimeDateLabels::formatSkeleton(day, QStringLiteral("yMd"), worktimeLocaleName(*container));
  DialogContentBuilder content = [container, tenantId, day](AppDialog& dialog) -> QWidget* {
    return new WorktimeInputContent(container, tenantId, 0, day, HourEntryType::work, &dialog);
  };
  const QVariant result = co_await showAppDialog(context, std::move(content), std::move(options));
  (void)result;
}

QCoro::Task<void> openWorktimeEditDialog(QWidget* context, platform::ProviderContainer* container,
                                         int64_t tenantId, HourModel hour) {
  if (!context || !container) co_return;
  const AppLocalizations& l10n = *container->read(appLocalizationsProvider);
  AppDialogOptions options;
  // The edit title wraps the entry's date in parentheses, with the opening parenthesis inside each
  // localized text.
  options.title =
      localizedText(l10n, QStringLiteral("Stundeneintrag ändern ("), QStringLiteral("Edit hour entry ("),
                    QStringLiteral("Modifier la saisie d'heures ("),
                    QStringLiteral("Modifica registrazione ore (")) +
      WorktimeDateLabels::formatSkeleton(hour.date, QStringLiteral("yMd"), worktimeLocaleName(*container)) +
      QLatin1Char(')');
  // Only the id and date are copied out, so the builder lambda captures two values instead of the
  // whole HourModel.
  const int64_t id = hour.id;
  const ZoneTime date = hour.date;
  DialogContentBuilder content = [container, tenantId, id, date](AppDialog& dialog) -> QWidget* {
    return new WorktimeInputContent(container, tenantId, id, date, HourEntryType::work, &dialog);
  };
  const QVariant result = co_await showAppDialog(context, std::move(content), std::move(options));
  (void)result;
}

QCoro::Task<void> deleteWorktimeEntry(QWidget* context, platform::ProviderContainer* container,
                                      int64_t tenantId, HourModel hour) {
  if (!context || !container) co_return;
  const AppLocalizations& l10n = *container->read(appLocalizationsProvider);
  auto& messages = container->notifier(appMessageBusProvider);
  // The edit-window check comes first. An entry that is both too old and approved therefore gets
  // the date message, not the approval message.
  if (!WorktimeService::checkIsHourEditable(hour.date, container->read(worktimeConfigProvider(tenantId)))) {
    messages.info(
        localizedText(l10n,
                      QStringLiteral("Das Datum liegt zu weit in der Vergangenheit, um Einträge zu löschen."),
                      QStringLiteral("The date is too far in the past to delete entries."),
                      QStringLiteral("La date est trop ancienne pour supprimer des saisies."),
                      QStringLiteral("La data è troppo nel passato per eliminare registrazioni.")),
        std::chrono::seconds(6));
    co_return;
  }
  // Any approval value counts as approved, and the entry is never offered for deletion.
  if (hour.approval) {
    messages.info(
        localizedText(l10n, QStringLiteral("Einträge können nicht gelöscht werden, wenn sie genehmigt sind."),
                      QStringLiteral("Approved entries cannot be deleted."),
                      QStringLiteral("Les saisies approuvées ne peuvent pas être supprimées."),
                      QStringLiteral("Le registrazioni approvate non possono essere eliminate.")),
        std::chrono::seconds(6));
    co_return;
  }
  const QString title =
      localizedText(l10n, QStringLiteral("Löschen bestätigen"), QStringLiteral("Confirm deletion"),
                    QStringLiteral("Confirmer la suppression"), QStringLiteral("Conferma eliminazione"));
  const QString text = localizedText(l10n, QStringLiteral("Möchten Sie diesen Eintrag wirklich löschen?"),
                                     QStringLiteral("Do you really want to delete this entry?"),
                                     QStringLiteral("Voulez-vous vraiment supprimer cette saisie ?"),
                                     QStringLiteral("Vuoi davvero eliminare questa registrazione?"));
  // The scope is taken before the confirmation is awaited. Afterwards the container is read back
  // from it, and a null container ends the flow, so no deletion runs on a container that went away
  // while the dialog was open.
  const platform::ScopeHandle scope(container);
  const bool confirmed = co_await showConfirmationDialog(context, title, text);
  container = scope.container();
  if (!confirmed || !container) co_return;
  // When the tenant has no actions object, nothing is deleted and no message is shown.
  const std::shared_ptr<HourEntryActions> actions = container->read(hourEntryActionsProvider(tenantId));
  if (actions) co_await actions->deleteHour(hour.id);
}

}  // namespace velmora
