/*
 * Builds the dashboard card that lists a tenant's next appointments. EventsUpcomingRules expands
 * recurring appointments into occurrences, sorts them, cuts them to the limit and turns them into
 * display rows with a day label, date and time text, and location. EventsUpcoming::refresh watches
 * the appointments, rooms, addresses, localizations and the events module's load failure, and
 * fills rows_. rebuildRows then replaces the row widgets and shows the empty text or the failure
 * panel. Language and theme changes trigger a rebuild.
 */
#include "features/dashboard/presentations/events_upcoming/events_upcoming.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "core/providers/app_localizations_provider.h"
#include "core/providers/module_load_failure.h"
#include "core/session/providers/tenant_scope.h"
#include "core/utils/app_date.h"
#include "core/utils/app_time.h"
#include "core/utils/color_super_utils.h"
#include "core/utils/server_text.h"
#include "core/widgets/load_failure_panel.h"
#include "features/dashboard/presentations/dashboard_texts.h"
#include "modules/events/domain/occurrences.h"
#include "modules/events/state/events_stores.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"

namespace velmora::EventsUpcomingRules {

bool recurs(const AppointmentModel& appointment) {
  // A recurrence id of 0 counts the same as no id at all.
  return appointment.hasRecurrenceRule() || (appointment.recurrenceId && *appointment.recurrenceId != 0);
}

std::vector<UpcomingOccurrence> buildUpcomingOccurrences(const std::vector<AppointmentModel>& appointments,
                                                         const ZoneTime& now, int limit) {
  // Each occurrence keeps the length of its source appointment. For example, a 10:00 to 11:30
  // series gives every generated start an end 90 minutes later.
  const ZoneTime horizon = AppDate::addDays(now, 90);
  std::vector<UpcomingOccurrence> occurrences;
  for (const auto& appointment : appointments) {
    const auto duration =
        appointment.end.microsecondsSinceEpoch() - appointment.start.microsecondsSinceEpoch();
    if (recurs(appointment)) {
      // Series starts come from generateOccurrences, between now and 90 days ahead, at most 100
      // per appointment.
      for (const ZoneTime& start : generateOccurrences(appointment, now, horizon, 100)) {
        occurrences.push_back(
            {appointment, start,
             AppTime::fromMicrosecondsSinceEpoch(start.microsecondsSinceEpoch() + duration)});
      }
    } else if (!(appointment.end < now)) {
      occurrences.push_back({appointment, appointment.start, appointment.end});
    }
  }
  // A stable sort keeps the input order for equal starts.
  std::stable_sort(occurrences.begin(), occurrences.end(),
                   [](const auto& a, const auto& b) { return a.start < b.start; });
  // A negative limit acts as 0 and yields an empty list. For example, 8 occurrences with limit 5
  // keep the 5 soonest.
  if (occurrences.size() > static_cast<std::size_t>(std::max(limit, 0)))
    occurrences.resize(std::max(limit, 0));
  return occurrences;
}

std::optional<QColor> parseColor(const std::optional<QString>& hex) {
  // A missing colour gives none; otherwise the result is whatever tryHexToColor returns for the
  // text.
  if (!hex) return std::nullopt;
  return ColorSuperUtils::tryHexToColor(*hex);
}

QString dayLabel(const AppLocalizations& l10n, const ZoneTime& start, const ZoneTime& now) {
  const int64_t days = AppDate::calendarDayDifference(start, now);
  // Zero or fewer calendar days, as calendarDayDifference counts them, shows "Today". A start 3
  // days ahead builds "In " + "3" + " days".
  if (days <= 0) return dashboardText(l10n, "Heute", "Today", "Aujourd’hui", "Oggi");
  if (days == 1) return dashboardText(l10n, "Morgen", "Tomorrow", "Demain", "Domani");
  return dashboardText(l10n, "In ", "In ", "Dans ", "Tra ") + QString::number(days) +
         dashboardText(l10n, " Tagen", " days", " jours", " giorni");
}

UpcomingEventRow toRow(const AppLocalizations& l10n, const UpcomingOccurrence& occurrence,
                       const ZoneTime& now, const std::vector<RoomModel>& rooms,
                       const std::vector<AddressModel>& addresses) {
  const AppointmentModel& appointment = occurrence.appointment;
  // The locale is read once and used for all three skeleton calls.
  const QString locale = DashboardFormat::localeOf(l10n);
  UpcomingEventRow row;
  row.title = shownServerText(appointment.name.trimmed());
  // A blank name, after trimming, falls back to the word "Appointment".
  if (row.title.isEmpty())
    row.title = dashboardText(l10n, "Termin", "Appointment", "Rendez-vous", "Appuntamento");
  row.dayLabel = dayLabel(l10n, occurrence.start, now);
  // The date always comes first, then " • ", then either the all-day text or "start – end" in
  // hours and minutes.
  row.dateTimeText =
      DashboardFormat::skeleton(occurrence.start, QStringLiteral("yMd"), locale) + QStringLiteral(" • ");
  if (appointment.fullDay) {
    row.dateTimeText += dashboardText(l10n, "Ganztägig", "All day", "Toute la journée", "Tutto il giorno");
  } else {
    row.dateTimeText += DashboardFormat::skeleton(occurrence.start, QStringLiteral("Hm"), locale) +
                        QStringLiteral(" – ") +
                        DashboardFormat::skeleton(occurrence.end, QStringLiteral("Hm"), locale);
  }
  QStringList location;
  // The location is found only through the appointment's room. The address name, then the room
  // name, are added when not blank, giving for example "Hall • Room 2". Without a matching room
  // the location stays empty.
  const auto room =
      std::find_if(rooms.begin(), rooms.end(), [&](const auto& r) { return r.id == appointment.roomId; });
  if (room != rooms.end()) {
    const auto address =
        std::find_if(addresses.begin(), addresses.end(), [&](const auto& a) { return a.id == room->adrId; });
    if (address != addresses.end() && !address->name.trimmed().isEmpty())
      location << shownServerText(address->name.trimmed());
    if (!room->name.trimmed().isEmpty()) location << shownServerText(room->name.trimmed());
  }
  row.locationText = location.join(QStringLiteral(" • "));
  row.color = parseColor(appointment.colorHex);
  row.recurring = recurs(appointment);
  return row;
}

}  // namespace velmora::EventsUpcomingRules

namespace velmora {
namespace {

// Plain text keeps server text from being read as rich text. The Ignored horizontal policy lets
// the layout narrow the label below its text width, and the tooltip still holds the full text.
QLabel* upcomingElidedLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  label->setToolTip(serverToolTip(text));
  label->setMinimumWidth(20);
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  return label;
}

// One row is a coloured bar beside a column: the title line (title, repeat icon for a series, day
// pill), the date and time line, and a location line only when there is a location. A row without
// a colour takes a fixed colour in dark themes and the scheme's primary colour otherwise.
QWidget* buildUpcomingRow(const UpcomingEventRow& row, QWidget* parent) {
  const AppTheme& theme = currentTheme();
  const QColor color =
      row.color.value_or(theme.isDark() ? QColor(0x0D, 0xA8, 0xFF) : theme.colorScheme.primary);
  auto* box = new QWidget(parent);
  box->setObjectName(QStringLiteral("upcomingEventRow"));
  auto* line = new QHBoxLayout(box);
  line->setContentsMargins(0, 6, 0, 6);
  line->setSpacing(12);
  auto* bar = new QFrame(box);
  bar->setFixedSize(5, 58);
  // HexArgb keeps the alpha of a colour parsed from "#AARRGGBB" in the style sheet.
  bar->setStyleSheet(QStringLiteral("background:%1;border-radius:2px;").arg(color.name(QColor::HexArgb)));
  line->addWidget(bar, 0, Qt::AlignTop);
  auto* column = new QVBoxLayout;
  column->setContentsMargins(0, 1, 0, 0);
  column->setSpacing(4);
  auto* head = new QHBoxLayout;
  head->setSpacing(6);
  auto* title = upcomingElidedLabel(row.title, box);
  title->setObjectName(QStringLiteral("upcomingEventTitle"));
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  head->addWidget(title, 1);
  if (row.recurring) {
    auto* repeat = new QLabel(box);
    repeat->setObjectName(QStringLiteral("upcomingEventRepeat"));
    repeat->setPixmap(AppIcons::icon(0xE514).pixmap(16, 16));
    head->addWidget(repeat);
  }
  auto* pill = new QLabel(row.dayLabel, box);
  pill->setObjectName(QStringLiteral("upcomingEventDay"));
  QColor fill = theme.colorScheme.surfaceContainerHighest;
  // The pill has a translucent surface fill (alpha 140) and a border in the row colour at alpha
  // 70. Its text uses the row colour without alpha, since name() gives "#RRGGBB".
  fill.setAlpha(140);
  QColor border = color;
  border.setAlpha(70);
  pill->setStyleSheet(
      QStringLiteral("QLabel{background:%1;border:1px solid %2;border-radius:11px;padding:0 10px;"
                     "color:%3;font-weight:bold;font-size:11px;}")
          .arg(fill.name(QColor::HexArgb), border.name(QColor::HexArgb), color.name()));
  pill->setFixedHeight(22);
  pill->setAlignment(Qt::AlignCenter);
  pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  head->addSpacing(6);
  head->addWidget(pill);
  column->addLayout(head);
  auto* when = upcomingElidedLabel(row.dateTimeText, box);
  when->setObjectName(QStringLiteral("upcomingEventWhen"));
  column->addWidget(when);
  if (!row.locationText.isEmpty()) {
    auto* where = upcomingElidedLabel(row.locationText, box);
    where->setObjectName(QStringLiteral("upcomingEventWhere"));
    column->addWidget(where);
  }
  line->addLayout(column, 1);
  return box;
}

}  // namespace

// Top to bottom: the row list, the empty text, the failure panel, then a stretch that pushes them
// up. A retry asks to reload the events module in this tenant's scope.
EventsUpcoming::EventsUpcoming(platform::ProviderContainer* container, int64_t tenantId, int limit,
                               QWidget* parent)
    : QWidget(parent),
      container_(container),
      tenantId_(tenantId),
      limit_(limit),
      binding_(
          this, [this] { refresh(); }, container) {
  setObjectName(QStringLiteral("eventsUpcoming"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  list_ = new QVBoxLayout;
  list_->setSpacing(0);
  outer->addLayout(list_);
  empty_ = new QLabel(this);
  empty_->setObjectName(QStringLiteral("eventsUpcomingEmpty"));
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setFixedHeight(120);
  outer->addWidget(empty_);
  failure_ = new LoadFailurePanel(this);
  failure_->setFixedHeight(160);
  connect(failure_, &LoadFailurePanel::retryRequested, this,
          [this] { retryModuleLoad(TenantScope(container_, tenantId_), BootModule::events); });
  outer->addWidget(failure_);
  outer->addStretch(1);
  // The rows draw in the theme's colours: a switch to other colours builds them again once it is in
  // force (not on each palette change while it is applied, when other widgets are still being gone
  // through).
  connect(&AppThemeManager::instance(), &AppThemeManager::themeChanged, this,
          [this, drawnIn = currentTheme().colorScheme]() mutable {
            if (currentTheme().colorScheme == drawnIn) return;
            drawnIn = currentTheme().colorScheme;
            binding_.rebuild();
          });
  binding_.rebuild();
}

void EventsUpcoming::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Every text is localized, so a language change rebuilds the whole card.
  if (event->type() == QEvent::LanguageChange) binding_.rebuild();
}

void EventsUpcoming::refresh() {
  const auto appointments = binding_.watch(appointmentNotifierProvider(tenantId_));
  const auto rooms = binding_.watch(roomNotifierProvider(tenantId_));
  const auto addresses = binding_.watch(addressNotifierProvider(tenantId_));
  const AppLocalizations* l10n = binding_.watch(appLocalizationsProvider);
  // Without localizations, the card keeps whatever it showed before.
  if (!l10n) return;
  // The appointments could not be loaded: not "no upcoming events".
  failed_ = binding_.watch(moduleLoadFailureProvider(BootModule::events)(tenantId_))
                .contains(QString::fromLatin1(kEventsAppointmentsList));
  // The events start that is still running reports what it loads; the button waits for it. (Only a
  // start that runs already is watched: the card does not start the module.)
  const auto& boot = eventsBootstrapProvider(tenantId_);
  const bool loading = container_->exists(boot) && binding_.watch(boot).isLoading();
  // The failure panel's retry state depends on this: it waits only when a failure is on record and
  // the events start is still loading.
  const bool starting = failed_ && loading;
  failure_->setTexts(l10n->eventsAppointmentsLoadFailed(), l10n->loadRetry(), !starting);
  // now is read once, so the occurrence filter and the day labels use the same moment.
  const ZoneTime now = AppTime::now();
  // rows_ is cleared before the failure path, so rows() stays empty while the failure panel shows.
  rows_.clear();
  if (failed_) {
    rebuildRows();
    return;
  }
  for (const auto& occurrence : EventsUpcomingRules::buildUpcomingOccurrences(appointments, now, limit_)) {
    rows_.push_back(EventsUpcomingRules::toRow(*l10n, occurrence, now, rooms, addresses));
  }
  // While the appointments (re)load, no rows yet is not "no upcoming events": the place stays blank.
  empty_->setText(loading && rows_.empty()
                      ? QString()
                      : dashboardText(*l10n, "Keine anstehenden Ereignisse", "No upcoming events",
                                      "Aucun événement à venir", "Nessun evento in arrivo"));
  rebuildRows();
}

void EventsUpcoming::rebuildRows() {
  // The old rows go now and the new ones take their places in this turn, so a theme switch or a
  // new list shows in one frame rather than old rows first, new ones later. (Nothing of a row is
  // ever on the stack here: rows only show text.)
  while (QLayoutItem* item = list_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  // Dividers go only between rows, each with 6 px above and below; three rows get two dividers.
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (i > 0) {
      auto* divider = new QFrame(this);
      divider->setObjectName(QStringLiteral("upcomingEventDivider"));
      divider->setFixedHeight(1);
      divider->setStyleSheet(QStringLiteral("background:%1;")
                                 .arg(currentTheme().colorScheme.outlineVariant.name(QColor::HexArgb)));
      list_->addSpacing(6);
      list_->addWidget(divider);
      list_->addSpacing(6);
    }
    list_->addWidget(buildUpcomingRow(rows_[i], this));
  }
  // While loading with no rows, the empty label is visible but its text is blank. The failure
  // panel replaces both the rows and the empty text.
  empty_->setVisible(rows_.empty() && !failed_);
  failure_->setVisible(failed_);
  if (isVisible()) {
    // Shown and laid out now; a widget being shown asks to be painted by a posted event, which
    // would come only after the window's next frame: those requests are made now as well.
    for (int i = 0; i < list_->count(); ++i)
      if (QWidget* widget = list_->itemAt(i)->widget()) widget->show();
    // Activating the layout now gives the new rows their geometry before the posted paint requests
    // are delivered.
    layout()->activate();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
  }
}

}  // namespace velmora
