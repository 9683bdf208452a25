#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QWidget>

#include "core/utils/zone_time.h"
#include "platform/state/consumer_binding.h"

class QLabel;
class QPushButton;
class QStackedLayout;

namespace velmora::platform {
class ClockTimer;
}

namespace velmora {

class WorktimeLiveControls;

// The work-time card of the dashboard: today's work, the current timer with its state, the break,
// the chosen project, the controls and the way to the work-time module. While a recording exists it
// follows the clock every second; otherwise it only looks again when the day changes.
class WorktimeDashboardCard : public QWidget {
  Q_OBJECT
 public:
  WorktimeDashboardCard(platform::ProviderContainer* container, int64_t tenantId, QWidget* parent = nullptr);
  ~WorktimeDashboardCard() override;

  void tick();
  // The ticker mode: off, the one-second timer changes nothing.
  void setTickerEnabled(bool enabled) { tickerEnabled_ = enabled; }

  QLabel* totalLabel() const { return total_; }
  QLabel* timerLabel() const { return timer_; }
  QLabel* breakLabel() const { return break_; }
  QLabel* statusLabel() const { return status_; }
  QLabel* warningLabel() const { return warning_; }
  QPushButton* openButton() const { return open_; }

 private:
  void refresh();
  void updateValues();

  platform::ProviderContainer* container_;
  int64_t tenantId_;
  bool tickerEnabled_ = true;
  bool hasRecording_ = false;
  std::optional<ZoneTime> lastTick_;
  QStackedLayout* stack_ = nullptr;
  QWidget* empty_ = nullptr;
  QLabel* notEnabled_ = nullptr;
  QWidget* busy_ = nullptr;
  QWidget* errorBox_ = nullptr;
  QLabel* errorText_ = nullptr;
  QPushButton* retry_ = nullptr;
  bool retryBootstrap_ = false;
  QWidget* content_ = nullptr;
  QLabel* totalCaption_ = nullptr;
  QLabel* total_ = nullptr;
  QLabel* timerCaption_ = nullptr;
  QLabel* timer_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* breakCaption_ = nullptr;
  QLabel* break_ = nullptr;
  QLabel* project_ = nullptr;
  QLabel* warning_ = nullptr;
  WorktimeLiveControls* controls_ = nullptr;
  QPushButton* open_ = nullptr;
  std::unique_ptr<platform::ClockTimer> ticker_;
  platform::ConsumerBinding binding_;
};

}  // namespace velmora
