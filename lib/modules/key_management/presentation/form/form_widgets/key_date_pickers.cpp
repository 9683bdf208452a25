/*
 * Shows the key date dialogs as coroutines. Each one builds an AppDialog whose content is one or
 * two calendars and whose action row holds Cancel (plus Done for a range), then awaits the value
 * the dialog is popped with. The single picker pops with the clicked or activated day. The range
 * picker reads both calendars when Done is pressed and pops a list of two days. A pop without a
 * value becomes nothing for the caller.
 */
#include "modules/key_management/presentation/form/form_widgets/key_date_pickers.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

#include "core/providers/app_localizations_provider.h"
#include "core/utils/localized_text.h"
#include "platform/state/consumer_binding.h"
#include "shared/components/app_buttons.h"
#include "shared/dialogs/app_dialog.h"

namespace velmora {

namespace {

// The calendar is limited to first..last and starts on selected, or on today when selected is
// invalid; it has no grid lines and no week-number column.
QCalendarWidget* pickerCalendar(QWidget* parent, QDate selected, QDate first, QDate last,
                                const QString& name) {
  auto* c = new QCalendarWidget(parent);
  c->setObjectName(name);
  c->setDateRange(first, last);
  c->setSelectedDate(selected.isValid() ? selected : QDate::currentDate());
  c->setGridVisible(false);
  c->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  return c;
}

// Null when no provider container is found for the context widget, so callers must handle a
// missing localization.
const AppLocalizations* pickerL10n(QWidget* context) {
  platform::ProviderContainer* container = platform::providerContainerOf(context);
  return container ? container->read(appLocalizationsProvider) : nullptr;
}

// Without localizations the German text is shown, so the dialog still has labels.
QString pickerText(QWidget* context, const char* de, const char* en, const char* fr, const char* it) {
  const AppLocalizations* l10n = pickerL10n(context);
  return l10n ? localizedText(*l10n, de, en, fr, it) : QString::fromUtf8(de);
}

}  // namespace

QCoro::Task<std::optional<QDate>> showKeyDatePicker(QWidget* context, QDate initial, QDate first,
                                                    QDate last) {
  AppDialogOptions options;
  const QString cancel = pickerText(context, "Abbrechen", "Cancel", "Annuler", "Annulla");
  // The dialog builds its actions with itself as parent; Cancel pops without a value, which the
  // caller turns into nullopt.
  options.actionsBuilder = [cancel](AppDialog& dialog) {
    auto* button = createTextButton(cancel, &dialog);
    QObject::connect(button, &QPushButton::clicked, &dialog, [d = &dialog] { d->pop(); });
    return QList<QWidget*>{button};
  };
  auto task = showAppDialog(
      context,
      [=](AppDialog& dialog) -> QWidget* {
        auto* c = pickerCalendar(&dialog, initial, first, last, QStringLiteral("keyDatePickerCalendar"));
        // Activation by Enter and a click both close the dialog at once with that day, so this
        // picker needs no Done button.
        QObject::connect(c, &QCalendarWidget::activated, &dialog, [d = &dialog](QDate day) { d->pop(day); });
        QObject::connect(c, &QCalendarWidget::clicked, &dialog, [d = &dialog](QDate day) { d->pop(day); });
        return c;
      },
      options);
  const QVariant result = co_await std::move(task);
  // A cancelled dialog gives an invalid QVariant, and any value that is not a date is dropped the
  // same way.
  if (!result.isValid() || !result.canConvert<QDate>()) co_return std::nullopt;
  co_return result.toDate();
}

QCoro::Task<std::optional<GridDateRange>> showKeyDateRangePicker(QWidget* context,
                                                                 std::optional<GridDateRange> initial,
                                                                 QDate first, QDate last) {
  AppDialogOptions options;
  const QString cancel = pickerText(context, "Abbrechen", "Cancel", "Annuler", "Annulla");
  const QString done = pickerText(context, "Fertig", "Done", "Terminé", "Fatto");
  // The calendars are made later, in the content builder, but the Done handler is made in the
  // actions builder, so both lambdas share these holders; QPointer turns null if a calendar is
  // destroyed first.
  auto start = std::make_shared<QPointer<QCalendarWidget>>();
  auto end = std::make_shared<QPointer<QCalendarWidget>>();
  options.actionsBuilder = [=](AppDialog& dialog) {
    auto* cancelButton = createTextButton(cancel, &dialog);
    QObject::connect(cancelButton, &QPushButton::clicked, &dialog, [d = &dialog] { d->pop(); });
    auto* doneButton = createFilledButton(done, &dialog);
    QObject::connect(doneButton, &QPushButton::clicked, &dialog, [d = &dialog, start, end] {
      // When either calendar is gone, Done acts as Cancel.
      if (!*start || !*end) return d->pop();
      const QDate a = (*start)->selectedDate();
      // An end before the start is raised to the start: with a start of 10 March and an end of 5
      // March, the range is 10 to 10 March.
      const QDate b = std::max(a, (*end)->selectedDate());
      d->pop(QVariant::fromValue(QList<QDate>{a, b}));
    });
    return QList<QWidget*>{cancelButton, doneButton};
  };
  auto task = showAppDialog(
      context,
      [=](AppDialog& dialog) -> QWidget* {
        auto* box = new QWidget(&dialog);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        *start = pickerCalendar(box, initial ? initial->start : QDate(), first, last,
                                QStringLiteral("keyRangeStart"));
        *end =
            pickerCalendar(box, initial ? initial->end : QDate(), first, last, QStringLiteral("keyRangeEnd"));
        row->addWidget(*start);
        row->addWidget(*end);
        return box;
      },
      options);
  const QVariant result = co_await std::move(task);
  // A cancelled or foreign result converts to an empty list, so the size check turns it into
  // nothing.
  const auto days = result.value<QList<QDate>>();
  if (days.size() != 2) co_return std::nullopt;
  co_return GridDateRange{days[0], days[1]};
}

}  // namespace velmora
