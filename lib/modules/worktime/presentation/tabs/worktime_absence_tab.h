#pragma once

#include <QWidget>

#include "platform/state/consumer_binding.h"

class QLabel;

namespace velmora {

class WorktimeDoughnut;
class WorktimeTabFrame;

// The absence tab: the absence hours of the selected year by kind (a doughnut with the total in
// its centre), then the absence periods.
class WorktimeAbsenceTab : public QWidget {
  Q_OBJECT
 public:
  explicit WorktimeAbsenceTab(platform::ProviderContainer* container, QWidget* parent = nullptr);
  WorktimeTabFrame* frame() const { return frame_; }
  WorktimeDoughnut* doughnut() const { return doughnut_; }
  QLabel* centreTotalLabel() const { return centreTotal_; }
  QLabel* totalLine() const { return totalLine_; }
  QWidget* content() const { return built_; }

 private:
  void refresh();

  platform::ProviderContainer* container_;
  WorktimeTabFrame* frame_ = nullptr;
  WorktimeDoughnut* doughnut_ = nullptr;
  QLabel* centreTotal_ = nullptr;
  QLabel* totalLine_ = nullptr;
  QWidget* built_ = nullptr;
  platform::ConsumerBinding binding_;
};

}  // namespace velmora
