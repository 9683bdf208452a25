/*
 * Builds the command bar of the events calendar page and keeps it in step with the tenant's
 * calendar controller. `eventsMainCommandBarActions` makes six actions whose callbacks look up the
 * tenant's calendar controller when pressed and call it. The per-tenant provider builds a
 * `SuperCommandBarController` from these actions. It watches the localizations and mirrors the
 * calendar's view and shown date back into the bar after each calendar signal.
 * `EventsMainCommandBar` shows the active tenant's bar, or a progress indicator while there is no
 * tenant.
 */
#include "modules/events/presentation/main/events_main_commandbar.h"

#include <QTimer>
#include <QVBoxLayout>

#include "core/providers/app_localizations_provider.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/utils/app_time.h"
#include "core/utils/localized_text.h"
#include "core/widgets/circular_progress_indicator.h"
#include "modules/events/domain/event_calendar_items.h"
#include "modules/events/presentation/events_texts.h"
#include "modules/events/state/events_calendar_controller.h"
#include "platform/state/provider_container.h"
#include "shared/controls/super_commandbar/super_commandbar.h"
#include "shared/controls/super_commandbar/templates/content_command_bar_template.h"

namespace velmora {

namespace {

using MainKey = EventContentCommandKey;

// Every action starts out as a left-section button; callers change the type or section afterwards
// where needed.
SuperCommandbarAction eventsBarButton(MainKey key, const QString& label, char32_t icon,
                                      CommandBarPriority priority, int order, double importance) {
  SuperCommandbarAction action;
  action.key = key;
  action.label = label;
  action.icon = icon;
  action.type = CommandBarActionType::button;
  action.section = CommandBarSectionAlignment::left;
  action.priority = priority;
  action.order = order;
  action.importance = importance;
  return action;
}

// Reads the controller afresh each time, so each callback gets the tenant's controller as it is
// when pressed.
std::shared_ptr<EventsCalendarController> eventsCalendarOf(platform::ProviderContainer* container,
                                                           int64_t tenantId) {
  return container->read(calendarControllerProvider(tenantId));
}

// The date picker shows the shown day (or today) for the current view.
void showDateOnPicker(SuperCommandBarController& bar, const EventsCalendarController& calendar,
                      AppLanguage language) {
  // Does nothing on a disposed bar or on a bar without the date-picker action.
  if (bar.isDisposed() || !bar.getActionByKey(MainKey::calendarDatePicker)) return;
  // When the calendar has no shown date, today's date is used.
  const QDate day = calendar.displayDateOr(AppTime::now().date());
  bar.updateDatePickerSelected(MainKey::calendarDatePicker, AppTime::fromWallClock(day),
                               eventLocaleName(language), commandBarDateViewOf(calendar.view()));
}

}  // namespace

// Agenda has no matching picker view and falls through to `schedule`; any value not listed does
// the same.
CommandBarDateView commandBarDateViewOf(CalendarViewType view) {
  switch (view) {
    case CalendarViewType::day:
      return CommandBarDateView::day;
    case CalendarViewType::week:
      return CommandBarDateView::week;
    case CalendarViewType::workWeek:
      return CommandBarDateView::workWeek;
    case CalendarViewType::month:
      return CommandBarDateView::month;
    case CalendarViewType::agenda:
      break;
  }
  return CommandBarDateView::schedule;
}

QList<CommandBarActionPtr> eventsMainCommandBarActions(const AppLocalizations& l10n,
                                                       platform::ProviderContainer* container,
                                                       int64_t tenantId) {
  // The language is needed for the view dropdown's entry labels.
  const AppLanguage language = languageOf(l10n);

  SuperCommandbarAction add =
      eventsBarButton(MainKey::newAppointmentButton, events_texts::newAppointment(l10n), 0xe047,
                      CommandBarPriority::neverOverflow, 0, 400);
  add.isPrimary = true;
  add.onPressed = [container, tenantId] {
    const auto calendar = eventsCalendarOf(container, tenantId);
    // When the calendar names a day, the new appointment starts on that day; otherwise it starts
    // now. The end is left unset here.
    const std::optional<QDate> day = calendar->newAppointmentDay(AppTime::now().date());
    CalendarOpenRequest request;
    request.start = day ? AppTime::fromWallClock(*day) : AppTime::now();
    calendar->openAppointmentEditor(request);
  };

  SuperCommandbarAction today = eventsBarButton(MainKey::todayButton, events_texts::today(l10n), 0xe66a,
                                                CommandBarPriority::sometimesOverflow, 0, 400);
  // The jump to today is queued with a zero timer, and only a weak reference is held, so a
  // controller gone by then is skipped.
  today.onPressed = [container, tenantId] {
    // After the current frame, as a tap's own handling ends first.
    QTimer::singleShot(
        0, [weak = std::weak_ptr<EventsCalendarController>(eventsCalendarOf(container, tenantId))] {
          if (auto calendar = weak.lock()) calendar->setDisplayDate(AppTime::now().date());
        });
  };

  SuperCommandbarAction previous = eventsBarButton(MainKey::prevButton, events_texts::previous(l10n), 0xe15e,
                                                   CommandBarPriority::sometimesOverflow, 1, 200);
  // Previous and next share a group and sit at orders 1 and 2 with the same importance.
  previous.groupId = QStringLiteral("nav_group");
  previous.showTextOnCommandbar = false;
  previous.onPressed = [container, tenantId] {
    eventsCalendarOf(container, tenantId)->backward(AppTime::now().date());
  };

  SuperCommandbarAction next = eventsBarButton(MainKey::nextButton, events_texts::next(l10n), 0xe15f,
                                               CommandBarPriority::sometimesOverflow, 2, 200);
  next.groupId = QStringLiteral("nav_group");
  next.showTextOnCommandbar = false;
  next.onPressed = [container, tenantId] {
    eventsCalendarOf(container, tenantId)->forward(AppTime::now().date());
  };

  // The first label is today's month in German with the "yMMMM" pattern; the provider then sets
  // the picker's date with the active language through `showDateOnPicker`.
  SuperCommandbarAction picker =
      eventsBarButton(MainKey::calendarDatePicker,
                      formatEventDate(AppTime::now().date(), QStringLiteral("yMMMM"), AppLanguage::de),
                      0xe23e, CommandBarPriority::sometimesOverflow, 3, 1);
  picker.type = CommandBarActionType::datePicker;
  picker.onDatePicked = [container, tenantId](const ZoneTime& picked) {
    eventsCalendarOf(container, tenantId)->pickDate(picked.date());
  };

  SuperCommandbarAction mode =
      eventsBarButton(MainKey::calendarModeDropdown, events_texts::calendarView(l10n), 0xe125,
                      CommandBarPriority::sometimesOverflow, 2, 1000);
  mode.type = CommandBarActionType::dropdown;
  mode.section = CommandBarSectionAlignment::center;
  QList<CommandBarDropdownItem> entries;
  // Each entry's id is the view's enum value, which lets `onDropdownChanged` cast it back.
  for (CalendarViewType view : {CalendarViewType::day, CalendarViewType::week, CalendarViewType::workWeek,
                                CalendarViewType::month, CalendarViewType::agenda})
    entries.push_back(
        {static_cast<int>(view), calendarViewTypeLabel(view, language), calendarViewTypeIcon(view)});
  mode.dropdownItems = entries;
  // Week is only the starting choice; the provider replaces it at once with the calendar's current
  // view.
  mode.dropdownSelectedId = static_cast<int>(CalendarViewType::week);
  mode.onDropdownChanged = [container, tenantId](int id) {
    // Ids below 0 or above agenda's value are ignored. This relies on the views being numbered
    // from 0 up to agenda.
    if (id < 0 || id > static_cast<int>(CalendarViewType::agenda)) return;
    eventsCalendarOf(container, tenantId)->setView(static_cast<CalendarViewType>(id));
  };

  return {makeCommandBarAction(add),  makeCommandBarAction(today),  makeCommandBarAction(previous),
          makeCommandBarAction(next), makeCommandBarAction(picker), makeCommandBarAction(mode)};
}

const platform::ProviderFamily<std::shared_ptr<SuperCommandBarController>, int64_t>
    eventsCommandBarControllerProvider(
        [](platform::Ref& ref, const int64_t& tenantArg) {
          const int64_t tenantId = tenantArg;
          // The localizations are watched, so the bar is built again when they change.
          const AppLocalizations& l10n = *ref.watch(appLocalizationsProvider);
          const AppLanguage language = languageOf(l10n);
          platform::ProviderContainer* container = &ref.container();
          // The deleter disposes the bar first and leaves the actual deletion to the Qt event
          // loop, which keeps a bar whose events are still pending from being deleted on the spot.
          std::shared_ptr<SuperCommandBarController> bar(new SuperCommandBarController(),
                                                         [](SuperCommandBarController* c) {
                                                           c->dispose();
                                                           c->deleteLater();
                                                         });
          bar->setActions(eventsMainCommandBarActions(l10n, container, tenantId));
          const std::shared_ptr<EventsCalendarController> calendar =
              ref.read(calendarControllerProvider(tenantId));
          // The new bar starts from the calendar's current view and date instead of the defaults
          // in the actions.
          bar->updateDropdownSelectedId(MainKey::calendarModeDropdown, static_cast<int>(calendar->view()));
          showDateOnPicker(*bar, *calendar, language);
          // The bar follows the calendar, after the current frame.
          const std::weak_ptr<SuperCommandBarController> weakBar = bar;
          const std::weak_ptr<EventsCalendarController> weakCalendar = calendar;
          const auto follow = [weakBar, weakCalendar, language] {
            // Each signal queues one update for after the current event processing. Each update
            // reads the calendar's state at that moment, so several signals in one step end in the
            // same bar state.
            QTimer::singleShot(0, [weakBar, weakCalendar, language] {
              const auto b = weakBar.lock();
              const auto c = weakCalendar.lock();
              if (!b || !c || b->isDisposed()) return;
              b->updateDropdownSelectedId(MainKey::calendarModeDropdown, static_cast<int>(c->view()));
              showDateOnPicker(*b, *c, language);
            });
          };
          // The connections live on this parentless object. Deleting it when the provider is
          // disposed cuts them, so the calendar's signals no longer reach this bar.
          auto* context = new QObject;
          QObject::connect(calendar.get(), &EventsCalendarController::viewChanged, context, follow);
          QObject::connect(calendar.get(), &EventsCalendarController::displayDateChanged, context, follow);
          QObject::connect(calendar.get(), &EventsCalendarController::selectedDateChanged, context, follow);
          ref.onDispose([context] { delete context; });
          return bar;
        },
        platform::ProviderOptions{.name = "eventsCommandBarControllerProvider"});

EventsMainCommandBar::EventsMainCommandBar(platform::ProviderContainer* container, QWidget* parent)
    : QWidget(parent),
      binding_(
          this, [this] { refresh(); }, container) {
  setObjectName(QStringLiteral("eventsMainCommandBar"));
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  // Runs `refresh` once in the constructor, so the widget has content before any watched value
  // changes.
  binding_.rebuild();
}

void EventsMainCommandBar::refresh() {
  const int64_t tenant = watchActiveTenantId(binding_);
  std::shared_ptr<SuperCommandBarController> controller;
  // A tenant id of 0 means there is no active tenant; the controller then stays null and the
  // progress indicator is shown.
  if (tenant != 0) controller = binding_.watch(eventsCommandBarControllerProvider(tenant));
  // The content is rebuilt only when the controller changes or there is no content yet.
  if (controller == shown_ && content_) return;
  shown_ = controller;
  // The old content is deleted later, on the event loop, because this can run while that content
  // is still handling an event.
  if (content_) content_->deleteLater();
  if (!controller) {
    content_ = new CircularProgressIndicator(18, this);
    layout_->addWidget(content_, 0, Qt::AlignCenter);
    return;
  }
  // A new controller gets a new bar widget wrapped in the page's command-bar template.
  content_ = new ContentCommandBarTemplate(new SuperCommandbar(controller.get()), this);
  layout_->addWidget(content_);
}

}  // namespace velmora
