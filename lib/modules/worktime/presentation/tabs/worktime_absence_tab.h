#pragma once

#include "modules/worktime/presentation/tabs/worktime_time_off_tab.h"

class QLabel;

namespace velmora {

// The absence tab: the absence hours of the selected year by kind (a doughnut with the total in
// its centre), then the absence periods.
class WorktimeAbsenceTab : public WorktimeTimeOffTab {
  Q_OBJECT
 public:
  explicit WorktimeAbsenceTab(platform::ProviderContainer* container, QWidget* parent = nullptr);
  QLabel* centreTotalLabel() const { return centreTotal_; }
  QLabel* totalLine() const { return totalLine_; }

 private:
  void refresh() override;

  QLabel* centreTotal_ = nullptr;
  QLabel* totalLine_ = nullptr;
};

}  // namespace velmora
