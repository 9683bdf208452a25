#pragma once

#include <QWidget>

#include "platform/state/consumer_binding.h"

class QLabel;

namespace velmora {

class WorktimeDoughnut;
class WorktimeTabFrame;

// The holiday tab: the entitlement of the selected balance year against what is taken and planned
// (a doughnut with the balance in its centre), then the holiday periods.
class WorktimeHolidayTab : public QWidget {
  Q_OBJECT
 public:
  explicit WorktimeHolidayTab(platform::ProviderContainer* container, QWidget* parent = nullptr);
  WorktimeTabFrame* frame() const { return frame_; }
  WorktimeDoughnut* doughnut() const { return doughnut_; }
  // The remaining hours and days in the doughnut's centre.
  QLabel* remainingHoursLabel() const { return remainingHours_; }
  QLabel* remainingDaysLabel() const { return remainingDays_; }
  QWidget* content() const { return built_; }

 private:
  void refresh();

  platform::ProviderContainer* container_;
  WorktimeTabFrame* frame_ = nullptr;
  WorktimeDoughnut* doughnut_ = nullptr;
  QLabel* remainingHours_ = nullptr;
  QLabel* remainingDays_ = nullptr;
  QWidget* built_ = nullptr;
  platform::ConsumerBinding binding_;
};

}  // namespace velmora
