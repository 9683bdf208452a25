/*
 * Builds the work-time command bars of a tenant: a drawer bar with one add action, and a main bar
 * whose actions depend on the selected tree tab. The small factories fill SuperCommandbarAction
 * values, and createWorktimeMainCommandBarActions assembles them for a tab. The two provider
 * families create one controller per tenant, set its actions, and listen to the year, date, mode
 * and permission providers so labels, visibility and enabled state change in place.
 * WorktimeCommandBar watches the active tenant and the matching controller provider and swaps its
 * content widget when the controller changes. One event-loop turn later it binds the add actions
 * to the entry dialogs.
 */
#include "modules/worktime/presentation/command_bar/worktime_command_bars.h"

#include <QLocale>
#include <QVBoxLayout>

#include "core/providers/app_localizations_provider.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/utils/app_locale_resolution.h"
#include "core/utils/app_time.h"
#include "core/utils/localized_text.h"
#include "core/widgets/circular_progress_indicator.h"
#include "modules/worktime/domain/worktime_date_labels.h"
#include "modules/worktime/presentation/providers/worktime_tree_ui_provider.h"
#include "modules/worktime/presentation/worktime_add_dialogs.h"
#include "modules/worktime/presentation/worktime_texts.h"
#include "modules/worktime/state/worktime_derived_providers.h"
#include "platform/state/provider_container.h"
#include "shared/controls/super_commandbar/super_commandbar.h"
#include "shared/controls/super_commandbar/templates/content_command_bar_template.h"

namespace velmora {

namespace {

constexpr char32_t kIconAdd = 0xE047;
constexpr char32_t kIconToday = 0xE66A;
constexpr char32_t kIconBack = 0xE15E;
constexpr char32_t kIconForward = 0xE15F;
constexpr char32_t kIconWeek = 0xE125;
constexpr char32_t kIconView = 0xE123;

using Key = WorktimeMainCommandKey;

// Base of every action: a left-aligned button. Callers then override the type, group, section or
// visibility as needed.
SuperCommandbarAction button(CommandBarKey key, const QString& label, std::optional<char32_t> icon,
                             double importance, int order,
                             CommandBarPriority priority = CommandBarPriority::sometimesOverflow) {
  SuperCommandbarAction action;
  action.key = key;
  action.label = label;
  action.icon = icon;
  action.importance = importance;
  action.order = order;
  action.priority = priority;
  action.type = CommandBarActionType::button;
  action.section = CommandBarSectionAlignment::left;
  return action;
}

// Back and forward arrows get importance 200 and a shared group id so they stay with their label;
// only the icon is shown on the bar.
SuperCommandbarAction navButton(CommandBarKey key, const QString& label, char32_t icon, int order,
                                const char* group) {
  SuperCommandbarAction action = button(key, label, icon, 200, order);
  action.groupId = QString::fromLatin1(group);
  action.showTextOnCommandbar = false;
  return action;
}

// A label rather than a button. Order 3 places it after the back (1) and forward (2) arrows of the
// same group, and it shows no icon.
SuperCommandbarAction textAction(CommandBarKey key, const QString& label, const char* group) {
  SuperCommandbarAction action = button(key, label, std::nullopt, 200, 3);
  action.type = CommandBarActionType::text;
  action.groupId = QString::fromLatin1(group);
  action.showIconOnCommandbar = false;
  return action;
}

// Add actions get importance 1000, never overflow and are marked primary. Their press callback is
// not set here; WorktimeCommandBar::attach sets it later.
SuperCommandbarAction addAction(CommandBarKey key, const QString& label, int order) {
  SuperCommandbarAction action = button(key, label, kIconAdd, 1000, order, CommandBarPriority::neverOverflow);
  action.isPrimary = true;
  return action;
}

void runTask(QCoro::Task<void> task) {
  (void)task;
}

// Back, forward and year label for the work, holiday and absence tabs, all in "year_group". The
// caller decides what back and forward do.
QList<CommandBarActionPtr> yearActions(const AppLocalizations& l10n, const ZoneTime& year,
                                       std::function<void()> previous, std::function<void()> next) {
  SuperCommandbarAction back =
      navButton(Key::previousYear, worktimeText(l10n, "Zurück", "Back", "Retour", "Indietro"), kIconBack, 1,
                "year_group");
  back.onPressed = std::move(previous);
  SuperCommandbarAction forward =
      navButton(Key::nextYear, worktimeText(l10n, "Vor", "Forward", "Suivant", "Avanti"), kIconForward, 2,
                "year_group");
  forward.onPressed = std::move(next);
  return {
      makeCommandBarAction(back), makeCommandBarAction(forward),
      makeCommandBarAction(textAction(Key::yearLabel, worktimeYearActionLabel(l10n, year), "year_group"))};
}

}  // namespace

QString worktimeLocaleName(platform::ProviderContainer& container) {
  return resolveAppLocale(container.read(appLocaleProvider)).name();
}

QString worktimeDayActionLabel(const ZoneTime& date, const QString& locale) {
  return WorktimeDateLabels::formatSkeleton(date, QStringLiteral("yMMMMEEEEd"), locale);
}

// The localised prefix followed by the year number; the trailing space in each prefix separates
// the two.
QString worktimeYearActionLabel(const AppLocalizations& l10n, const ZoneTime& year) {
  return worktimeText(l10n, "Jahr ", "Year ", "Année ", "Anno ") + QString::number(year.year());
}

QList<CommandBarActionPtr> createWorktimeDrawerCommandBarActions(const AppLocalizations& l10n) {
  SuperCommandbarAction add =
      addAction(WorktimeDrawerCommandKey::addHour,
                worktimeText(l10n, "Stundeneintrag hinzufügen", "Add hour entry",
                             "Ajouter une saisie d'heures", "Aggiungi registrazione ore"),
                1);
  add.isCollapsible = true;
  return {makeCommandBarAction(add)};
}

QList<CommandBarActionPtr> createWorktimeMainCommandBarActions(const AppLocalizations& l10n,
                                                               std::optional<WorktimeTreeNodeType> type,
                                                               const WorktimeMainCommandBarContext& context) {
  platform::ProviderContainer* container = context.container;
  const int64_t tenant = context.tenantId;
  // With no selected year, for example while the holiday year has no value, the label shows the
  // year of the current time.
  const ZoneTime year = context.selectedYear.value_or(AppTime::now());
  // No selected tab is handled as the entries tab.
  switch (type.value_or(WorktimeTreeNodeType::input)) {
    case WorktimeTreeNodeType::work:
      // The work tab has only year navigation. It steps through the notifier of
      // selectedWorkOverviewYearProvider, while holiday and absence step through their actions
      // providers.
      return yearActions(
          l10n, year,
          [container, tenant] {
            runTask(container->notifier(selectedWorkOverviewYearProvider(tenant)).previousYear());
          },
          [container, tenant] {
            runTask(container->notifier(selectedWorkOverviewYearProvider(tenant)).nextYear());
          });
    case WorktimeTreeNodeType::holiday: {
      // The holiday and absence tabs put their add action first (order 0), followed by the three
      // year actions.
      QList<CommandBarActionPtr> actions{makeCommandBarAction(
          addAction(Key::addHoliday,
                    worktimeText(l10n, "Ferieneintrag hinzufügen", "Add holiday entry",
                                 "Ajouter une saisie de vacances", "Aggiungi registrazione ferie"),
                    0))};
      actions += yearActions(
          l10n, year,
          [container, tenant] { runTask(container->read(holidayActionsProvider(tenant))->previousYear()); },
          [container, tenant] { runTask(container->read(holidayActionsProvider(tenant))->nextYear()); });
      return actions;
    }
    case WorktimeTreeNodeType::absence: {
      QList<CommandBarActionPtr> actions{makeCommandBarAction(
          addAction(Key::addAbsence,
                    worktimeText(l10n, "Absenzeneintrag hinzufügen", "Add absence entry",
                                 "Ajouter une saisie d'absence", "Aggiungi registrazione assenza"),
                    0))};
      actions += yearActions(
          l10n, year,
          [container, tenant] { runTask(container->read(absenceActionsProvider(tenant))->previousYear()); },
          [container, tenant] { runTask(container->read(absenceActionsProvider(tenant))->nextYear()); });
      return actions;
    }
    // The entries tab leaves the switch and gets the day and week actions below.
    case WorktimeTreeNodeType::input:
      break;
  }

  // All day and week actions are always created and only their visibility follows the mode. This
  // lets the view-mode listener switch them by key without rebuilding the bar.
  const bool day = context.mode == WorktimeEntryViewModeType::day;
  // The notifier is looked up on each press, not when the bar is built; the captured container
  // must outlive the actions.
  const auto date = [container, tenant]() -> SelectedWorktimeEntryDate& {
    return container->notifier(selectedWorktimeEntryDateProvider(tenant));
  };
  SuperCommandbarAction today =
      button(Key::dayToday, worktimeText(l10n, "Heute", "Today", "Aujourd'hui", "Oggi"), kIconToday, 400, 0,
             CommandBarPriority::neverOverflow);
  today.onPressed = [date] { date().goToToday(); };
  today.isVisible = day;
  SuperCommandbarAction previousDay =
      navButton(Key::dayPrevious, worktimeText(l10n, "Zurück", "Back", "Retour", "Indietro"), kIconBack, 1,
                "nav_group");
  previousDay.onPressed = [date] { date().previousDay(); };
  previousDay.isVisible = day;
  SuperCommandbarAction nextDay = navButton(
      Key::dayNext, worktimeText(l10n, "Vor", "Forward", "Suivant", "Avanti"), kIconForward, 2, "nav_group");
  nextDay.onPressed = [date] { date().nextDay(); };
  nextDay.isVisible = day;
  SuperCommandbarAction dayLabel =
      textAction(Key::dayLabel, worktimeDayActionLabel(context.selectedDate, context.locale), "nav_group");
  dayLabel.isVisible = day;

  SuperCommandbarAction currentWeek =
      button(Key::currentWeek,
             worktimeText(l10n, "Aktuelle Woche", "Current week", "Semaine en cours", "Settimana corrente"),
             kIconWeek, 400, 0, CommandBarPriority::neverOverflow);
  // Uses the same goToToday as the day view's Today button, so in week mode the selected date
  // becomes today's date.
  currentWeek.onPressed = [date] { date().goToToday(); };
  currentWeek.isVisible = !day;
  SuperCommandbarAction previousWeek =
      navButton(Key::previousWeek, worktimeText(l10n, "Zurück", "Back", "Retour", "Indietro"), kIconBack, 1,
                "nav_group");
  previousWeek.onPressed = [date] { date().previousWeek(); };
  previousWeek.isVisible = !day;
  SuperCommandbarAction nextWeek = navButton(
      Key::nextWeek, worktimeText(l10n, "Vor", "Forward", "Suivant", "Avanti"), kIconForward, 2, "nav_group");
  nextWeek.onPressed = [date] { date().nextWeek(); };
  nextWeek.isVisible = !day;
  SuperCommandbarAction weekLabel = textAction(
      Key::weekLabel, WorktimeDateLabels::weekRangeLabel(context.selectedDate, context.locale), "nav_group");
  weekLabel.isVisible = !day;

  // Dropdown with id 0 for day and 1 for week. A pick writes the mode provider, and the main
  // controller provider's mode listener then flips visibility and the selected id.
  SuperCommandbarAction toggle =
      button(Key::toggleDayWeek, worktimeText(l10n, "Ansicht", "View", "Vue", "Vista"), kIconView, 200, 4);
  toggle.type = CommandBarActionType::dropdown;
  toggle.groupId = QStringLiteral("nav_group");
  toggle.section = CommandBarSectionAlignment::center;
  toggle.dropdownItems = QList<CommandBarDropdownItem>{
      {0, worktimeText(l10n, "Tag", "Day", "Jour", "Giorno"), std::nullopt},
      {1, worktimeText(l10n, "Woche", "Week", "Semaine", "Settimana"), std::nullopt},
  };
  toggle.dropdownSelectedId = day ? 0 : 1;
  toggle.onDropdownChanged = [container, tenant](int id) {
    container->notifier(worktimeEntryViewModeProvider(tenant))
        .set(id == 1 ? WorktimeEntryViewModeType::week : WorktimeEntryViewModeType::day);
  };
  // Day actions first, then week actions, then the toggle. Hidden actions stay in the controller,
  // so getActionByKey still finds them after a mode switch.
  return {
      makeCommandBarAction(today),    makeCommandBarAction(previousDay), makeCommandBarAction(nextDay),
      makeCommandBarAction(dayLabel), makeCommandBarAction(currentWeek), makeCommandBarAction(previousWeek),
      makeCommandBarAction(nextWeek), makeCommandBarAction(weekLabel),   makeCommandBarAction(toggle)};
}

namespace {

// The deleter defers deletion with deleteLater, so the last release frees the controller only once
// control returns to the event loop. The dispose hook holds a weak pointer: it does not keep the
// controller alive and only disposes it if something still holds it.
std::shared_ptr<SuperCommandBarController> newController(platform::Ref& ref) {
  auto controller = std::shared_ptr<SuperCommandBarController>(
      new SuperCommandBarController, [](SuperCommandBarController* c) { c->deleteLater(); });
  ref.onDispose([weak = std::weak_ptr<SuperCommandBarController>(controller)] {
    if (auto c = weak.lock()) c->dispose();
  });
  return controller;
}

// Applies a provider's flag as the enabled state of an action while the controller lives.
void followEnabled(platform::Ref& ref, const platform::ProviderFamily<bool, int64_t>& flag, int64_t tenant,
                   const std::shared_ptr<SuperCommandBarController>& controller, CommandBarKey key) {
  // fireImmediately applies the current flag at once. The key check turns the listener into a
  // no-op for controllers without the action, such as the main bar on the work tab, which has no
  // add-holiday action.
  ref.listen(
      flag(tenant),
      [weak = std::weak_ptr<SuperCommandBarController>(controller), key](const bool*, const bool& next) {
        auto c = weak.lock();
        if (c && !c->isDisposed() && c->getActionByKey(key)) c->setActionEnabled(key, next);
      },
      platform::ListenOptions{.fireImmediately = true});
}

}  // namespace

// Watches the localisations, so a change there makes the provider build a new controller with
// freshly labelled actions.
const platform::ProviderFamily<std::shared_ptr<SuperCommandBarController>, int64_t>
    worktimeDrawerCommandBarControllerProvider(
        [](platform::Ref& ref, const int64_t& tenant) {
          const AppLocalizations& l10n = *ref.watch(appLocalizationsProvider);
          auto controller = newController(ref);
          controller->setActions(createWorktimeDrawerCommandBarActions(l10n));
          followEnabled(ref, canAddHourProvider, tenant, controller, WorktimeDrawerCommandKey::addHour);
          return controller;
        },
        {.name = "worktimeDrawerCommandBarControllerProvider"});

const platform::ProviderFamily<std::shared_ptr<SuperCommandBarController>, int64_t>
    worktimeMainCommandBarControllerProvider(
        [](platform::Ref& ref, const int64_t& tenant) {
          const AppLocalizations& l10n = *ref.watch(appLocalizationsProvider);
          // The tab is watched, so switching tabs builds a new controller with that tab's actions.
          // The year, date and mode are only read and then followed by listeners, which update the
          // existing actions in place.
          const std::optional<WorktimeTreeNodeType> type =
              ref.watch(worktimeTreeUiProvider(tenant)).selectedType;
          platform::ProviderContainer* container = &ref.container();
          auto controller = newController(ref);
          const std::weak_ptr<SuperCommandBarController> weak = controller;

          WorktimeMainCommandBarContext context;
          context.container = container;
          context.tenantId = tenant;
          // Read once when the controller is built; the date listener reuses this copy for every
          // later label.
          context.locale = worktimeLocaleName(*container);
          const QString locale = context.locale;
          const AppLocalizations* texts = &l10n;
          // Replaces the year label with a copy carrying the new text. It does nothing when the
          // controller is gone, is disposed, or has no year label.
          const auto setYearLabel = [weak, texts](const ZoneTime& year) {
            auto c = weak.lock();
            if (!c || c->isDisposed() || !c->getActionByKey(Key::yearLabel)) return;
            c->replaceAction(c->getActionByKey(Key::yearLabel)
                                 ->copyWithPtr({.label = worktimeYearActionLabel(*texts, year)}));
          };
          switch (type.value_or(WorktimeTreeNodeType::input)) {
            case WorktimeTreeNodeType::work:
              context.selectedYear = ref.read(selectedWorkOverviewYearProvider(tenant));
              controller->setActions(createWorktimeMainCommandBarActions(l10n, type, context));
              ref.listen(selectedWorkOverviewYearProvider(tenant),
                         [setYearLabel](const ZoneTime*, const ZoneTime& next) { setYearLabel(next); });
              break;
            case WorktimeTreeNodeType::absence:
              context.selectedYear = ref.read(selectedAbsenceYearProvider(tenant));
              controller->setActions(createWorktimeMainCommandBarActions(l10n, type, context));
              ref.listen(selectedAbsenceYearProvider(tenant),
                         [setYearLabel](const ZoneTime*, const ZoneTime& next) { setYearLabel(next); });
              break;
            case WorktimeTreeNodeType::holiday: {
              // The holiday year is an asynchronous value. Without a value, the context keeps no
              // year and the label shows the current year; the listener falls back the same way to
              // AppTime::now().
              const auto year = ref.read(selectedHolidayYearProvider(tenant));
              if (const ZoneTime* value = year.valueOrNull()) context.selectedYear = *value;
              controller->setActions(createWorktimeMainCommandBarActions(l10n, type, context));
              ref.listen(selectedHolidayYearProvider(tenant), [setYearLabel](const auto*, const auto& next) {
                setYearLabel(next.valueOrNull() ? *next.valueOrNull() : AppTime::now());
              });
              break;
            }
            case WorktimeTreeNodeType::input: {
              context.selectedDate = ref.read(selectedWorktimeEntryDateProvider(tenant));
              context.mode = ref.read(worktimeEntryViewModeProvider(tenant));
              controller->setActions(createWorktimeMainCommandBarActions(l10n, type, context));
              // Both the day and week labels are updated on every date change, whichever is
              // visible, so a later mode switch already shows the right text. Both keys exist on
              // the entries tab, where this listener is added.
              ref.listen(selectedWorktimeEntryDateProvider(tenant), [weak, locale](const ZoneTime*,
                                                                                   const ZoneTime& next) {
                auto c = weak.lock();
                if (!c || c->isDisposed()) return;
                c->replaceAction(c->getActionByKey(Key::dayLabel)
                                     ->copyWithPtr({.label = worktimeDayActionLabel(next, locale)}));
                c->replaceAction(
                    c->getActionByKey(Key::weekLabel)
                        ->copyWithPtr({.label = WorktimeDateLabels::weekRangeLabel(next, locale)}));
              });
              // Mirrors the visibility rules of createWorktimeMainCommandBarActions: day actions
              // for day, week actions for week, and dropdown id 0 or 1 to match.
              ref.listen(
                  worktimeEntryViewModeProvider(tenant),
                  [weak](const WorktimeEntryViewModeType*, const WorktimeEntryViewModeType& next) {
                    auto c = weak.lock();
                    if (!c || c->isDisposed()) return;
                    const bool day = next == WorktimeEntryViewModeType::day;
                    for (Key key : {Key::dayToday, Key::dayPrevious, Key::dayNext, Key::dayLabel})
                      c->replaceAction(c->getActionByKey(key)->copyWithPtr({.isVisible = day}));
                    for (Key key : {Key::currentWeek, Key::previousWeek, Key::nextWeek, Key::weekLabel})
                      c->replaceAction(c->getActionByKey(key)->copyWithPtr({.isVisible = !day}));
                    c->updateDropdownSelectedId(Key::toggleDayWeek, day ? 0 : 1);
                  });
              break;
            }
          }
          // Called for every tab. Where the bar lacks these add actions, the key check inside
          // followEnabled makes the listener do nothing.
          followEnabled(ref, canAddHolidayProvider, tenant, controller, Key::addHoliday);
          followEnabled(ref, canAddAbsenceProvider, tenant, controller, Key::addAbsence);
          return controller;
        },
        {.name = "worktimeMainCommandBarControllerProvider"});

// binding_ calls refresh whenever something it watched changes. The first rebuild runs only after
// layout_ exists, because refresh adds widgets to it.
WorktimeCommandBar::WorktimeCommandBar(platform::ProviderContainer* container, bool drawer, QWidget* parent)
    : QWidget(parent),
      container_(container),
      drawer_(drawer),
      binding_(
          this, [this] { refresh(); }, container) {
  setObjectName(drawer ? QStringLiteral("worktimeDrawerCommandBar")
                       : QStringLiteral("worktimeMainCommandBar"));
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  binding_.rebuild();
}

void WorktimeCommandBar::refresh() {
  // Tenant 0 means no active tenant: no controller provider is watched and a placeholder is shown
  // instead.
  const int64_t tenant = watchActiveTenantId(binding_);
  std::shared_ptr<SuperCommandBarController> controller;
  if (tenant != 0) {
    controller = binding_.watch(drawer_ ? worktimeDrawerCommandBarControllerProvider(tenant)
                                        : worktimeMainCommandBarControllerProvider(tenant));
  }
  // The same controller with existing content needs nothing redone, so the bar widget and its
  // attached callbacks stay as they are.
  if (controller == shown_ && content_) return;
  shown_ = controller;
  tenant_ = tenant;
  // The old content is deleted later, after the new content has taken its place in the layout.
  if (content_) content_->deleteLater();
  if (!controller) {
    // Without a controller, the drawer shows an empty widget and the main bar shows a size-18
    // progress spinner.
    if (drawer_) {
      content_ = new QWidget(this);
      layout_->addWidget(content_);
    } else {
      content_ = new CircularProgressIndicator(18, this);
      layout_->addWidget(content_, 0, Qt::AlignCenter);
    }
    return;
  }
  content_ = new ContentCommandBarTemplate(new SuperCommandbar(controller.get()), this);
  layout_->addWidget(content_);
  // The add actions open the entry form; attached once per controller, after this frame.
  QPointer<WorktimeCommandBar> self(this);
  // Deferred to the next event-loop turn. The check skips attaching if the widget is gone or
  // another controller has been shown meanwhile, so callbacks reach only the current controller.
  QTimer::singleShot(0, this, [self, weak = std::weak_ptr<SuperCommandBarController>(controller)] {
    if (self && weak.lock() == self->shown_) self->attach();
  });
}

// Binds each add action to openWorktimeAddDialog with its entry type: work for the drawer's
// add-hour action, holiday and absence for the main bar. An action missing on the current tab is
// skipped.
void WorktimeCommandBar::attach() {
  if (!shown_ || shown_->isDisposed()) return;
  platform::ProviderContainer* container = container_;
  const int64_t tenant = tenant_;
  QPointer<WorktimeCommandBar> self(this);
  // The callbacks capture a QPointer, so a press after the widget is destroyed does nothing. The
  // dialog opens on this widget's window.
  const auto opener = [self, container, tenant](HourEntryType type) {
    return [self, container, tenant, type] {
      if (!self) return;
      auto task = openWorktimeAddDialog(self->window(), container, tenant, type);
      (void)task;
    };
  };
  if (drawer_) {
    if (shown_->getActionByKey(WorktimeDrawerCommandKey::addHour))
      shown_->setCallbackOnAction(WorktimeDrawerCommandKey::addHour, opener(HourEntryType::work), this);
    return;
  }
  if (shown_->getActionByKey(Key::addHoliday))
    shown_->setCallbackOnAction(Key::addHoliday, opener(HourEntryType::holiday), this);
  if (shown_->getActionByKey(Key::addAbsence))
    shown_->setCallbackOnAction(Key::addAbsence, opener(HourEntryType::absence), this);
}

QWidget* createWorktimeDrawerCommandBar(platform::ProviderContainer* container, QWidget* parent) {
  return new WorktimeCommandBar(container, true, parent);
}

QWidget* createWorktimeMainCommandBar(platform::ProviderContainer* container, QWidget* parent) {
  return new WorktimeCommandBar(container, false, parent);
}

}  // namespace velmora
