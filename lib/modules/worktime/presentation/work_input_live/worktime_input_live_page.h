#pragma once

#include <cstdint>
#include <memory>

#include <qcoro/qcorotask.h>
#include <QWidget>

#include "platform/state/consumer_binding.h"

class QLabel;
class QPushButton;
class QStackedLayout;

namespace velmora::platform {
class ClockTimer;
}

namespace velmora {

class LoadFailurePanel;

class TimerMonitorCard;
class WorktimeLiveControls;

// The live capture of the active tenant: the timer card with the day's rings against the required
// hours, the chosen project, the running work and break durations and the controls. While shown it
// updates its durations once a second from the application clock; hidden it does nothing.
class WorkingInputLiveContent : public QWidget {
  Q_OBJECT
 public:
  explicit WorkingInputLiveContent(platform::ProviderContainer* container, QWidget* parent = nullptr);
  ~WorkingInputLiveContent() override;

  // One tick of the second timer: the durations and rings follow the clock.
  void tick();
  bool isTicking() const;

  QPushButton* projectButton() const { return project_; }
  QLabel* workLabel() const { return work_; }
  QLabel* breakLabel() const { return break_; }
  TimerMonitorCard* card() const { return card_; }
  WorktimeLiveControls* controls() const { return controls_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void elideProject();
  void refresh();
  void updateDurations();
  void openProjectChooser();

  platform::ProviderContainer* container_;
  int64_t tenant_ = 0;
  bool mayWrite_ = false;
  QStackedLayout* stack_ = nullptr;
  QWidget* busy_ = nullptr;
  QWidget* empty_ = nullptr;
  LoadFailurePanel* error_ = nullptr;
  QWidget* content_ = nullptr;
  TimerMonitorCard* card_ = nullptr;
  QPushButton* project_ = nullptr;
  QString projectText_;
  QLabel* work_ = nullptr;
  QLabel* break_ = nullptr;
  WorktimeLiveControls* controls_ = nullptr;
  std::unique_ptr<platform::ClockTimer> timer_;
  platform::ConsumerBinding binding_;
};

// The live capture on a page of its own with a top bar ("Zeit erfassen") and a close button.
class WorkingInputLivePage : public QWidget {
  Q_OBJECT
 public:
  explicit WorkingInputLivePage(platform::ProviderContainer* container, QWidget* parent = nullptr);
  WorkingInputLiveContent* content() const { return content_; }

 private:
  WorkingInputLiveContent* content_ = nullptr;
};

// Opens the project chooser of the live timer for the tenant; switching while a recording runs
// books the running recording first.
QCoro::Task<void> openLiveProjectChooser(QWidget* context, platform::ProviderContainer* container,
                                         int64_t tenantId);

}  // namespace velmora
