#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QString>

#include "platform/state/notifier.h"

namespace velmora {

// One user-visible error text with its running id.
struct ErrorEvent {
  QString message;
  int64_t id = 0;
  // False for an error its caller shows itself (with an action of its own): logged, not shown twice.
  bool shown = true;

  bool operator==(const ErrorEvent&) const = default;
};

// Publishes user-visible error texts, shortened as any server text shown (core/utils/server_text).
// Every call gives a new event (ids 0, 1, 2, ...), so listeners see two equal messages in a row
// as two events.
class ErrorBus : public platform::Notifier<std::optional<ErrorEvent>> {
 public:
  std::optional<ErrorEvent> build() override { return std::nullopt; }
  void show(const QString& message);
  // An error the caller shows itself: it reaches the error log but is not shown again.
  void record(const QString& message);

 private:
  int64_t counter_ = 0;
};

// The published events in order, at most the last 200.
class ErrorLogNotifier : public platform::Notifier<std::vector<ErrorEvent>> {
 public:
  static constexpr std::size_t kCapacity = 200;
  std::vector<ErrorEvent> build() override { return {}; }
  void add(const ErrorEvent& event);
};

}  // namespace velmora
