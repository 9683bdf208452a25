#pragma once

#include <cstdint>
#include <functional>

#include <qcoro/qcorotask.h>
#include <QWidget>

#include "platform/state/consumer_binding.h"

class QPushButton;
class QHBoxLayout;

namespace velmora {

// Start, pause, resume and clock out of a tenant's live timer. One action runs at a time: while
// it runs both buttons are inactive. A failed clock-out asks whether to retry, keep or discard the
// recording; keeping it changes nothing.
class WorktimeLiveControls : public QWidget {
  Q_OBJECT
 public:
  WorktimeLiveControls(platform::ProviderContainer* container, int64_t tenantId,
                       bool hideWithoutRecording = false, std::function<void()> onCompleted = {},
                       QWidget* parent = nullptr);

  bool isBusy() const { return busy_; }
  QPushButton* mainButton() const { return main_; }
  QPushButton* clockOutButton() const { return clockOut_; }

 private:
  void refresh();
  void render();
  void pressMain();
  void pressClockOut();
  QCoro::Task<void> guarded(std::function<QCoro::Task<void>()> action);
  QCoro::Task<void> runMain();
  QCoro::Task<void> runClockOut();
  void completed();

  platform::ProviderContainer* container_;
  int64_t tenantId_;
  bool hideWithoutRecording_;
  std::function<void()> onCompleted_;
  bool busy_ = false;
  QWidget* row_ = nullptr;
  QPushButton* clockOut_ = nullptr;
  QPushButton* main_ = nullptr;
  platform::ConsumerBinding binding_;
};

}  // namespace velmora
