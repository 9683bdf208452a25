#include "modules/worktime/presentation/worktime_add_dialogs.h"

#include <QPointer>

#include "core/providers/app_localizations_provider.h"
#include "core/utils/localized_text.h"
#include "modules/worktime/presentation/work_input/worktime_input_content.h"
#include "modules/worktime/state/worktime_derived_providers.h"
#include "modules/worktime/state/worktime_stores.h"
#include "platform/state/provider_container.h"
#include "shared/dialogs/app_dialog.h"

namespace velmora {

namespace {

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
  ZoneTime date = container->read(selectedWorktimeEntryDateProvider(tenantId));
  if (const auto required = container->notifier(requiredHoursProvider(tenantId)).getByDate(date))
    date = required->date;
  AppDialogOptions options;
  options.title = addDialogTitle(*container->read(appLocalizationsProvider), type);
  DialogContentBuilder content = [container, tenantId, date, type](AppDialog& dialog) -> QWidget* {
    return new WorktimeInputContent(container, tenantId, 0, date, type, &dialog);
  };
  const QVariant result = co_await showAppDialog(context, std::move(content), std::move(options));
  (void)result;
}

}  // namespace velmora
