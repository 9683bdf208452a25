#pragma once

#include <QList>
#include <memory>

#include "core/shell/app_message/app_message.h"
#include "platform/state/notifier.h"
#include "platform/state/notifier_provider.h"
#include "shared/utils/delayed_calls.h"

namespace velmora {

struct ShowMessageOptions {
  std::optional<QString> title{};
  std::optional<QString> actionLabel{};
  AppMessageAction onAction{};
  bool persistent = false;
};

// The in-app messages shown, oldest first. Every module writes here; the overlay shows the last three.
class AppMessageBus : public platform::Notifier<QList<AppMessage>> {
 public:
  explicit AppMessageBus(std::shared_ptr<DelayedCalls> timers = DelayedCalls::qtTimers());

  QList<AppMessage> build() override { return {}; }

  // Both return the id of the message shown (for a later dismiss), -1 when nothing was shown.
  int show(const QString& message, std::chrono::milliseconds duration, AppMessageType type,
           const ShowMessageOptions& options = {});
  void info(const QString& message, std::chrono::milliseconds duration = std::chrono::seconds(4),
            std::optional<QString> title = std::nullopt);
  void success(const QString& message, std::chrono::milliseconds duration = std::chrono::seconds(4),
               std::optional<QString> title = std::nullopt);
  void warning(const QString& message, std::chrono::milliseconds duration = std::chrono::seconds(5),
               bool persistent = true);
  int error(const QString& message, std::chrono::milliseconds duration = std::chrono::seconds(6),
            std::optional<QString> title = std::nullopt, std::optional<QString> actionLabel = std::nullopt,
            AppMessageAction onAction = nullptr, bool persistent = true);
  void dismiss(int id);

  int showProgress(const QString& message, std::optional<QString> title, int total);
  void updateProgress(int id, int current, std::optional<QString> detail, const QString& message,
                      std::optional<QString> title, int total);
  // Turns the progress message into a final notice. When the user already closed it, a warning or
  // an error outcome is shown as a new message so it is not lost; a success or info outcome is not.
  void finishProgress(int id, const QString& message, std::optional<QString> title, AppMessageType type);

  // Where the dismissals of timed messages are scheduled from now on (tests put virtual time here).
  void setTimers(std::shared_ptr<DelayedCalls> timers) { timers_ = std::move(timers); }

  // The messages now shown (empty before the first build).
  const QList<AppMessage>& messages() const { return state(); }

 private:
  int append(AppMessage message);
  void scheduleDismiss(int id, std::chrono::milliseconds after);

  std::shared_ptr<DelayedCalls> timers_;
  int nextId_ = 0;
};

inline const platform::NotifierProvider<AppMessageBus> appMessageBusProvider(
    [] { return std::make_shared<AppMessageBus>(); }, {.name = "appMessageBusProvider", .keepAlive = true});

}  // namespace velmora
