#pragma once

#include <cstdint>
#include <vector>

#include "modules/worktime/models/hours_model.h"

#include <QWidget>

#include "platform/state/consumer_binding.h"

class QLabel;
class QListWidget;
class QStackedLayout;

namespace velmora {

class DayDateNavigatorWidget;
class WeekDateNavigatorWidget;
class YearDateNavigatorWidget;
class WorkingInputLiveContent;
class TimerMonitorCard;

enum class WorktimeTab { entries, work, holiday, absence };

// The entries tab: the live capture (today) or the totals against the required hours above the
// navigator of the selected day or week and its entries. Enter opens an entry, Delete deletes it
// after asking.
class WorktimeEntriesTab : public QWidget {
  Q_OBJECT
 public:
  explicit WorktimeEntriesTab(platform::ProviderContainer* container, QWidget* parent = nullptr);
  WorkingInputLiveContent* liveContent() const { return live_; }
  TimerMonitorCard* totalsCard() const { return totals_; }
  // Opens the selected entry in the form (Enter, double click).
  void editCurrent();
  // Asks, then deletes the selected entry (Delete key); a locked entry is refused with the reason.
  void deleteCurrent();
  QListWidget* entries() const { return entries_; }
  DayDateNavigatorWidget* dayNavigator() const { return day_; }
  WeekDateNavigatorWidget* weekNavigator() const { return week_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh();
  const HourModel* currentHour() const;

  platform::ProviderContainer* container_;
  int64_t tenant_ = 0;
  std::vector<HourModel> shown_;
  WorkingInputLiveContent* live_ = nullptr;
  TimerMonitorCard* totals_ = nullptr;
  DayDateNavigatorWidget* day_ = nullptr;
  WeekDateNavigatorWidget* week_ = nullptr;
  QListWidget* entries_ = nullptr;
  QLabel* empty_ = nullptr;
  platform::ConsumerBinding binding_;
};

// The work, holiday and absence tabs: the navigator of the selected year above the tab's content.
class WorktimeYearTab : public QWidget {
  Q_OBJECT
 public:
  WorktimeYearTab(WorktimeTab tab, platform::ProviderContainer* container, QWidget* parent = nullptr);
  YearDateNavigatorWidget* navigator() const { return navigator_; }

 private:
  void refresh();

  WorktimeTab tab_;
  platform::ProviderContainer* container_;
  int64_t tenant_ = 0;
  YearDateNavigatorWidget* navigator_ = nullptr;
  QLabel* summary_ = nullptr;
  platform::ConsumerBinding binding_;
};

QWidget* createWorktimeTab(WorktimeTab tab, platform::ProviderContainer* container);

}  // namespace velmora
