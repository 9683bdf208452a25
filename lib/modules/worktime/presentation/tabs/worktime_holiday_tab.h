#pragma once

#include "modules/worktime/presentation/tabs/worktime_time_off_tab.h"

class QLabel;

namespace velmora {

// The holiday tab: the entitlement of the selected balance year against what is taken and planned
// (a doughnut with the balance in its centre), then the holiday periods.
class WorktimeHolidayTab : public WorktimeTimeOffTab {
  Q_OBJECT
 public:
  explicit WorktimeHolidayTab(platform::ProviderContainer* container, QWidget* parent = nullptr);
  // The remaining hours and days in the doughnut's centre.
  QLabel* remainingHoursLabel() const { return remainingHours_; }
  QLabel* remainingDaysLabel() const { return remainingDays_; }

 private:
  void refresh() override;

  QLabel* remainingHours_ = nullptr;
  QLabel* remainingDays_ = nullptr;
};

}  // namespace velmora
