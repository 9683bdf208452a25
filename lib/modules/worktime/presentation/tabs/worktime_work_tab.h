#pragma once

#include <cstdint>

#include <QFrame>
#include <QWidget>

#include "platform/state/consumer_binding.h"

class QBarSet;
class QBoxLayout;
class QLabel;
class QValueAxis;
class QScrollArea;

namespace velmora {

class WorktimeDoughnut;
class WorktimeLinearGauge;
class WorktimeTabFrame;
struct WorkMonthOverview;

// One month of the work tab: the booked hours against the target, and a gauge of the ratio.
class WorktimeProgressCard : public QFrame {
  Q_OBJECT
 public:
  WorktimeProgressCard(const WorkMonthOverview& month, const class AppLocalizations& l10n,
                       QWidget* parent = nullptr);
  WorktimeLinearGauge* gauge() const { return gauge_; }
  QLabel* balanceLabel() const { return balance_; }

 private:
  WorktimeLinearGauge* gauge_ = nullptr;
  QLabel* balance_ = nullptr;
};

// The work tab: the year doughnut and the current week's columns side by side (one above the other
// when narrow), then one card per month of the selected year, latest first.
class WorkTimeWorkTab : public QWidget {
  Q_OBJECT
 public:
  explicit WorkTimeWorkTab(platform::ProviderContainer* container, QWidget* parent = nullptr);
  WorktimeTabFrame* frame() const { return frame_; }
  WorktimeDoughnut* yearDoughnut() const { return yearDoughnut_; }
  QLabel* yearBalanceLabel() const { return yearBalance_; }
  QLabel* previousYearLabel() const { return previousYear_; }
  QBarSet* weekBars() const { return weekBars_; }
  QValueAxis* weekAxis() const { return weekAxis_; }
  // The week legend's values: required, worked, balance.
  QList<QLabel*> weekLegend() const { return weekLegend_; }
  QList<WorktimeProgressCard*> monthCards() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refresh();
  void placeYearAndWeek();

  platform::ProviderContainer* container_;
  WorktimeTabFrame* frame_ = nullptr;
  QBoxLayout* yearAndWeek_ = nullptr;
  WorktimeDoughnut* yearDoughnut_ = nullptr;
  QLabel* yearBalance_ = nullptr;
  QLabel* previousYear_ = nullptr;
  QBarSet* weekBars_ = nullptr;
  QValueAxis* weekAxis_ = nullptr;
  QList<QLabel*> weekLegend_;
  QScrollArea* months_ = nullptr;
  QWidget* built_ = nullptr;
  platform::ConsumerBinding binding_;
};

}  // namespace velmora
