#pragma once

#include <cstdint>
#include <optional>

#include <QString>

#include "platform/state/notifier.h"
#include "platform/state/notifier_provider.h"

namespace velmora {

// An outcome message of the work-time logic for the in-app message overlay (info, success and
// warning; errors go to the error bus). The logic cannot reach the overlay itself, so it publishes
// here and the main shell passes each notice on.
struct WorktimeNotice {
  enum class Kind { info, success, warning };
  int64_t id = 0;
  Kind kind = Kind::info;
  QString text;
  bool persistent = false;
  bool operator==(const WorktimeNotice&) const = default;
};

// The last notice; every call gives a new one (running id), so two equal texts are two notices.
class WorktimeNotices : public platform::Notifier<std::optional<WorktimeNotice>> {
 public:
  std::optional<WorktimeNotice> build() override { return std::nullopt; }
  void info(const QString& text) { publish(WorktimeNotice::Kind::info, text, false); }
  void success(const QString& text) { publish(WorktimeNotice::Kind::success, text, false); }
  void warning(const QString& text, bool persistent) { publish(WorktimeNotice::Kind::warning, text, persistent); }

 private:
  void publish(WorktimeNotice::Kind kind, const QString& text, bool persistent) {
    setState(WorktimeNotice{++counter_, kind, text, persistent});
  }
  int64_t counter_ = 0;
};

inline const platform::NotifierProvider<WorktimeNotices> worktimeNoticesProvider(
    platform::ProviderOptions{.name = "worktimeNoticesProvider", .keepAlive = true});

}  // namespace velmora
