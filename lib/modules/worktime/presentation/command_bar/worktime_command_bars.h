#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QList>
#include <QPointer>
#include <QWidget>

#include "modules/worktime/models/worktime_overviews.h"
#include "modules/worktime/models/worktime_tree_node_type.h"
#include "platform/state/consumer_binding.h"
#include "platform/state/providers.h"
#include "shared/controls/super_commandbar/controller/super_commandbar_controller.h"

class QVBoxLayout;

namespace velmora {

class AppLocalizations;

enum class WorktimeDrawerCommandKey { addHour };
enum class WorktimeMainCommandKey {
  addAbsence,
  addHoliday,
  dayToday,
  dayNext,
  dayPrevious,
  dayLabel,
  currentWeek,
  nextWeek,
  previousWeek,
  weekLabel,
  toggleDayWeek,
  previousYear,
  nextYear,
  yearLabel,
};

// The drawer bar: "add hour".
QList<CommandBarActionPtr> createWorktimeDrawerCommandBarActions(const AppLocalizations& l10n);

// What the main bar's actions act on.
struct WorktimeMainCommandBarContext {
  platform::ProviderContainer* container = nullptr;
  int64_t tenantId = 0;
  ZoneTime selectedDate;
  WorktimeEntryViewModeType mode = WorktimeEntryViewModeType::day;
  std::optional<ZoneTime> selectedYear;  // of the work, holiday or absence tab
  QString locale;                        // ICU locale of the labels
};

// The main bar's actions for the tab of `type` (the entries tab for none).
QList<CommandBarActionPtr> createWorktimeMainCommandBarActions(const AppLocalizations& l10n,
                                                               std::optional<WorktimeTreeNodeType> type,
                                                               const WorktimeMainCommandBarContext& context);

// The labels the entries actions show for a date and mode, and the year label.
QString worktimeDayActionLabel(const ZoneTime& date, const QString& locale);
QString worktimeYearActionLabel(const AppLocalizations& l10n, const ZoneTime& year);

// The controllers of a tenant's bars, disposed when nothing watches them.
extern const platform::ProviderFamily<std::shared_ptr<SuperCommandBarController>, int64_t>
    worktimeDrawerCommandBarControllerProvider;
extern const platform::ProviderFamily<std::shared_ptr<SuperCommandBarController>, int64_t>
    worktimeMainCommandBarControllerProvider;

// The ICU locale of the application (the picked language, else the system's).
QString worktimeLocaleName(platform::ProviderContainer& container);

// Renders one of the two bars of the active tenant and attaches the add actions to the dialogs.
class WorktimeCommandBar : public QWidget {
  Q_OBJECT
 public:
  WorktimeCommandBar(platform::ProviderContainer* container, bool drawer, QWidget* parent = nullptr);
  SuperCommandBarController* controller() const { return shown_.get(); }

 private:
  void refresh();
  void attach();

  platform::ProviderContainer* container_;
  bool drawer_;
  QVBoxLayout* layout_ = nullptr;
  QPointer<QWidget> content_;
  std::shared_ptr<SuperCommandBarController> shown_;
  int64_t tenant_ = 0;
  platform::ConsumerBinding binding_;
};

QWidget* createWorktimeDrawerCommandBar(platform::ProviderContainer* container, QWidget* parent = nullptr);
QWidget* createWorktimeMainCommandBar(platform::ProviderContainer* container, QWidget* parent = nullptr);

}  // namespace velmora
