#include "modules/worktime/presentation/tabs/worktime_tabs.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "core/providers/app_localizations_provider.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/utils/app_date.h"
#include "core/utils/app_time.h"
#include "core/utils/localized_text.h"
#include "core/utils/server_text.h"
#include "modules/worktime/presentation/command_bar/worktime_command_bars.h"
#include "modules/worktime/presentation/widgets/date_navigator_widgets.h"
#include "modules/worktime/presentation/widgets/timer_monitor_card.h"
#include "modules/worktime/presentation/work_input_live/worktime_input_live_page.h"
#include "modules/worktime/presentation/worktime_add_dialogs.h"
#include "modules/worktime/state/worktime_derived_providers.h"
#include "modules/worktime/state/worktime_stores.h"
#include "platform/state/provider_container.h"

namespace velmora {

namespace {

int64_t tabTenant(platform::ConsumerBinding& binding) {
  const auto session = binding.watch(sessionManagerProvider);
  const auto* value = session.valueOrNull();
  return value && !session.hasError() ? value->activeTenantId : 0;
}

QString tabEntryText(const HourModel& hour) {
  QString text =
      shortenedText(hour.projectArticleName.isEmpty() ? hour.projectName : hour.projectArticleName, 120);
  const auto start = HourModel::formatTimeOfDay(hour.startTime);
  const auto end = HourModel::formatTimeOfDay(hour.endTime);
  if (start && end && (hour.startTime->count() != 0 || hour.endTime->count() != 0))
    text += QStringLiteral("  ") + *start + QStringLiteral(" - ") + *end;
  text += QStringLiteral("  ") + AppTime::doubleHoursToFormatted(hour.workHours, true);
  return text;
}

QString tabLanguage(const AppLocalizations& l10n) {
  switch (languageOf(l10n)) {
    case AppLanguage::en:
      return QStringLiteral("en");
    case AppLanguage::fr:
      return QStringLiteral("fr");
    case AppLanguage::it:
      return QStringLiteral("it");
    case AppLanguage::de:
      break;
  }
  return QStringLiteral("de");
}

}  // namespace

WorktimeEntriesTab::WorktimeEntriesTab(platform::ProviderContainer* container, QWidget* parent)
    : QWidget(parent),
      container_(container),
      binding_(
          this, [this] { refresh(); }, container) {
  setObjectName(QStringLiteral("worktimeEntriesTab"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 12, 16, 12);
  column->setSpacing(12);
  live_ = new WorkingInputLiveContent(container, this);
  column->addWidget(live_);
  totals_ = new TimerMonitorCard(QString(), nullptr, this);
  totals_->setObjectName(QStringLiteral("worktimeTotalsCard"));
  column->addWidget(totals_);
  const auto dateNotifier = [this]() -> SelectedWorktimeEntryDate& {
    return container_->notifier(selectedWorktimeEntryDateProvider(tenant_));
  };
  day_ = new DayDateNavigatorWidget(
      {[dateNotifier] { dateNotifier().previousDay(); }, [dateNotifier] { dateNotifier().nextDay(); },
       [dateNotifier] { dateNotifier().goToToday(); }},
      this);
  day_->setObjectName(QStringLiteral("worktimeDayNavigator"));
  week_ = new WeekDateNavigatorWidget(
      {[dateNotifier] { dateNotifier().previousWeek(); }, [dateNotifier] { dateNotifier().nextWeek(); },
       [dateNotifier] { dateNotifier().goToToday(); }},
      this);
  week_->setObjectName(QStringLiteral("worktimeWeekNavigator"));
  column->addWidget(day_);
  column->addWidget(week_);
  entries_ = new QListWidget(this);
  entries_->setObjectName(QStringLiteral("worktimeEntriesList"));
  entries_->setUniformItemSizes(true);
  entries_->installEventFilter(this);
  connect(entries_, &QListWidget::itemActivated, this, [this] { editCurrent(); });
  column->addWidget(entries_, 1);
  empty_ = new QLabel(this);
  empty_->setObjectName(QStringLiteral("worktimeEntriesEmpty"));
  empty_->setTextFormat(Qt::PlainText);
  empty_->setAlignment(Qt::AlignCenter);
  column->addWidget(empty_, 1);
  binding_.rebuild();
}

void WorktimeEntriesTab::refresh() {
  tenant_ = tabTenant(binding_);
  if (tenant_ == 0) return;
  const AppLocalizations& l10n = *binding_.watch(appLocalizationsProvider);
  const ZoneTime date = binding_.watch(selectedWorktimeEntryDateProvider(tenant_));
  const bool week = binding_.watch(worktimeEntryViewModeProvider(tenant_)) == WorktimeEntryViewModeType::week;
  day_->setVisible(!week);
  week_->setVisible(week);
  (void)binding_.watch(appLocaleProvider);
  const QString language = tabLanguage(l10n);
  day_->setLanguage(language, worktimeLocaleName(*container_));
  week_->setLanguage(language, worktimeLocaleName(*container_));
  day_->setDate(date);
  week_->setDate(date);
  const std::vector<HourModel> hours = week ? binding_.watch(hoursForSelectedWeekProvider(tenant_))
                                            : binding_.watch(hoursForSelectedDayProvider(tenant_));
  // Above the entries: the live capture on today (when the user may see it), else the totals.
  const WorktimeAuthorizations rights = binding_.watch(worktimeAuthorizationsProvider(tenant_));
  const bool liveShown = !week && rights.startStop != WorktimeAuthorizationLevel::none &&
                         AppDate::isSameDay(date, AppTime::now());
  live_->setVisible(liveShown);
  totals_->setVisible(!liveShown);
  (void)binding_.watch(requiredHoursProvider(tenant_));
  RequiredHours& required = container_->notifier(requiredHoursProvider(tenant_));
  if (week) {
    const ZoneTime monday = AppDate::startOfWeek(date);
    totals_->setTitle(localizedText(l10n, QStringLiteral("KW "), QStringLiteral("CW "),
                                    QStringLiteral("Sem. "), QStringLiteral("Sett. ")) +
                      QString::number(AppDate::getWeekInYear(monday)));
    totals_->setDurations(
        binding_.watch(selectedWeekEntryTotalsProvider(tenant_)).total,
        AppTime::doubleHoursToDuration(totalEffectiveRequiredHours(required.getForWeek(monday))));
  } else {
    const auto day = required.getByDate(date);
    totals_->setTitle(localizedText(l10n, QStringLiteral("Arbeitszeit"), QStringLiteral("Working hours"),
                                    QStringLiteral("Temps de travail"), QStringLiteral("Ore lavorative")));
    totals_->setDurations(
        binding_.watch(selectedDayEntryTotalsProvider(tenant_)).total,
        day ? AppTime::doubleHoursToDuration(day->effectiveRequiredHours()) : Duration::zero());
  }
  shown_ = hours;
  entries_->clear();
  for (const HourModel& hour : hours) {
    auto* item = new QListWidgetItem(tabEntryText(hour), entries_);
    item->setData(Qt::UserRole, QVariant::fromValue<qint64>(hour.id));
    item->setToolTip(serverToolTip(hour.comment));
  }
  empty_->setText(localizedText(l10n, QStringLiteral("Für diesen Tag wurden noch keine Stunden eingetragen"),
                                QStringLiteral("No hours have been entered for this day yet"),
                                QStringLiteral("Aucune heure n’a encore été saisie pour ce jour"),
                                QStringLiteral("Non sono ancora state inserite ore per questo giorno")));
  entries_->setVisible(!hours.empty());
  empty_->setVisible(hours.empty());
}

const HourModel* WorktimeEntriesTab::currentHour() const {
  const int row = entries_->currentRow();
  return row >= 0 && row < static_cast<int>(shown_.size()) ? &shown_[static_cast<size_t>(row)] : nullptr;
}

bool WorktimeEntriesTab::eventFilter(QObject* watched, QEvent* event) {
  if (watched == entries_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    deleteCurrent();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void WorktimeEntriesTab::editCurrent() {
  const HourModel* hour = currentHour();
  if (!hour || tenant_ == 0) return;
  auto task = openWorktimeEditDialog(window(), container_, tenant_, *hour);
  (void)task;
}

void WorktimeEntriesTab::deleteCurrent() {
  const HourModel* hour = currentHour();
  if (!hour || tenant_ == 0) return;
  auto task = deleteWorktimeEntry(window(), container_, tenant_, *hour);
  (void)task;
}

WorktimeYearTab::WorktimeYearTab(WorktimeTab tab, platform::ProviderContainer* container, QWidget* parent)
    : QWidget(parent),
      tab_(tab),
      container_(container),
      binding_(
          this, [this] { refresh(); }, container) {
  setObjectName(tab == WorktimeTab::work      ? QStringLiteral("worktimeWorkTab")
                : tab == WorktimeTab::holiday ? QStringLiteral("worktimeHolidayTab")
                                              : QStringLiteral("worktimeAbsenceTab"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 12, 16, 12);
  const auto step = [this](bool forward) {
    if (tenant_ == 0) return;
    QCoro::Task<void> task = [&]() -> QCoro::Task<void> {
      switch (tab_) {
        case WorktimeTab::holiday:
          return forward ? container_->notifier(selectedHolidayYearProvider(tenant_)).nextYear()
                         : container_->notifier(selectedHolidayYearProvider(tenant_)).previousYear();
        case WorktimeTab::absence:
          return forward ? container_->notifier(selectedAbsenceYearProvider(tenant_)).nextYear()
                         : container_->notifier(selectedAbsenceYearProvider(tenant_)).previousYear();
        default:
          return forward ? container_->notifier(selectedWorkOverviewYearProvider(tenant_)).nextYear()
                         : container_->notifier(selectedWorkOverviewYearProvider(tenant_)).previousYear();
      }
    }();
    (void)task;
  };
  navigator_ = new YearDateNavigatorWidget({[step] { step(false); }, [step] { step(true); }, {}}, this);
  navigator_->setObjectName(QStringLiteral("worktimeYearNavigator"));
  column->addWidget(navigator_);
  summary_ = new QLabel(this);
  summary_->setObjectName(QStringLiteral("worktimeYearSummary"));
  summary_->setTextFormat(Qt::PlainText);
  summary_->setAlignment(Qt::AlignCenter);
  column->addWidget(summary_, 1);
  binding_.rebuild();
}

void WorktimeYearTab::refresh() {
  tenant_ = tabTenant(binding_);
  if (tenant_ == 0) return;
  ZoneTime year = AppTime::now();
  switch (tab_) {
    case WorktimeTab::holiday: {
      const auto value = binding_.watch(selectedHolidayYearProvider(tenant_));
      if (const ZoneTime* selected = value.valueOrNull()) year = *selected;
      break;
    }
    case WorktimeTab::absence:
      year = binding_.watch(selectedAbsenceYearProvider(tenant_));
      break;
    default:
      year = binding_.watch(selectedWorkOverviewYearProvider(tenant_));
      break;
  }
  navigator_->setDate(year);
}

QWidget* createWorktimeTab(WorktimeTab tab, platform::ProviderContainer* container) {
  if (tab == WorktimeTab::entries) return new WorktimeEntriesTab(container);
  return new WorktimeYearTab(tab, container);
}

}  // namespace velmora
