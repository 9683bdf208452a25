/*
 * Keeps the shown in-app messages as the notifier's state, oldest first. Each change copies the
 * list, edits the copy and hands it whole to setState, so listeners see every append, edit and
 * removal as a new list. append gives each message an increasing id and its creation time. Timed
 * messages are closed later by a callback scheduled through the DelayedCalls timers. Progress
 * messages stay open while they run, and finishProgress turns them into a final notice that either
 * stays or closes after four seconds. The public writers check mounted() first and change nothing
 * on an unmounted bus, returning -1 where an id is due.
 */
#include "core/shell/app_message/app_message_provider.h"

#include <algorithm>

#include "core/utils/app_time.h"
#include "core/utils/server_text.h"

namespace velmora {

// The header's default already gives Qt timers, but a null pointer passed on purpose also falls
// back to them, so scheduleDismiss has timers after construction.
AppMessageBus::AppMessageBus(std::shared_ptr<DelayedCalls> timers) : timers_(std::move(timers)) {
  if (!timers_) timers_ = DelayedCalls::qtTimers();
}

// Does not check mounted() itself, so its callers do. Ids start at 0, grow by one per message and
// are not reused within one bus.
int AppMessageBus::append(AppMessage message) {
  // Messages often carry a server's text (an error, a file name): a card shows a few lines of it.
  message.message = shownServerText(message.message);
  message.id = nextId_++;
  message.createdAt = AppTime::now();
  QList<AppMessage> next = state();
  next.append(message);
  setState(std::move(next));
  return message.id;
}

void AppMessageBus::scheduleDismiss(int id, std::chrono::milliseconds after) {
  // The timer holds the bus weakly: after a reset the old bus is gone and the timer does nothing.
  std::weak_ptr<platform::Notifier<QList<AppMessage>>> weak = keepSelf();
  timers_->callAfter(after, [weak, id] {
    auto self = weak.lock();
    // A bus that is no longer mounted when the timer fires is skipped too. If the id was already
    // closed by the user, dismiss finds nothing to remove.
    if (!self || !self->mounted()) return;
    static_cast<AppMessageBus*>(self.get())->dismiss(id);
  });
}

int AppMessageBus::show(const QString& message, std::chrono::milliseconds duration, AppMessageType type,
                        const ShowMessageOptions& options) {
  // Returns -1 before any state change, as the header promises.
  if (!mounted()) return -1;
  AppMessage m;
  m.message = message;
  m.title = options.title;
  m.type = type;
  m.actionLabel = options.actionLabel;
  m.onAction = options.onAction;
  // A message with an action stays until it is closed, even when persistent is false, so the user
  // has time to click it. Only messages with neither persistent nor an action get a timer:
  // show("x", 4s, info, {}) closes after 4 s, while the same call with onAction set does not.
  m.persistent = options.persistent || static_cast<bool>(options.onAction);
  m.duration = duration;
  const int id = append(std::move(m));
  if (!options.persistent && !options.onAction) scheduleDismiss(id, duration);
  return id;
}

// The id is dropped: info and success messages are only ever closed by their timer or by the user.
void AppMessageBus::info(const QString& message, std::chrono::milliseconds duration, std::optional<QString> title) {
  show(message, duration, AppMessageType::info, {.title = std::move(title)});
}

void AppMessageBus::success(const QString& message, std::chrono::milliseconds duration,
                            std::optional<QString> title) {
  show(message, duration, AppMessageType::success, {.title = std::move(title)});
}

// The header defaults persistent to true, so a warning gets a dismiss timer only when false is
// passed.
void AppMessageBus::warning(const QString& message, std::chrono::milliseconds duration, bool persistent) {
  show(message, duration, AppMessageType::warning, {.persistent = persistent});
}

int AppMessageBus::error(const QString& message, std::chrono::milliseconds duration, std::optional<QString> title,
                         std::optional<QString> actionLabel, AppMessageAction onAction, bool persistent) {
  return show(message, duration, AppMessageType::error,
       {.title = std::move(title),
        .actionLabel = std::move(actionLabel),
        .onAction = std::move(onAction),
        .persistent = persistent});
}

// Ids are unique, so at most one message goes. An unknown id still sets a list equal to the old
// one.
void AppMessageBus::dismiss(int id) {
  if (!mounted()) return;
  QList<AppMessage> next = state();
  next.removeIf([id](const AppMessage& m) { return m.id == id; });
  setState(std::move(next));
}

// Persistent, so no timer is scheduled; the 4 s duration is only stored. The progress starts at 0
// of total. The returned id is what updateProgress and finishProgress take.
int AppMessageBus::showProgress(const QString& message, std::optional<QString> title, int total) {
  if (!mounted()) return -1;
  AppMessage m;
  m.message = message;
  m.title = std::move(title);
  m.type = AppMessageType::info;
  m.persistent = true;
  m.duration = std::chrono::seconds(4);
  m.progress = AppMessageProgress{0, total, std::nullopt};
  return append(std::move(m));
}

// The title is replaced as given, so nullopt clears an earlier one. An id no longer in the list
// changes nothing, since setState is reached only for a match.
void AppMessageBus::updateProgress(int id, int current, std::optional<QString> detail, const QString& message,
                                   std::optional<QString> title, int total) {
  if (!mounted()) return;
  QList<AppMessage> next = state();
  for (AppMessage& m : next) {
    if (m.id != id) continue;
    m.message = shownServerText(message);
    m.title = std::move(title);
    if (detail) detail = shownServerText(*detail);
    m.progress = AppMessageProgress{current, total, std::move(detail)};
    setState(std::move(next));
    return;
  }
}

void AppMessageBus::finishProgress(int id, const QString& message, std::optional<QString> title,
                                   AppMessageType type) {
  if (!mounted()) return;
  // Warnings and errors stay until the user closes them; success and info notices get a 4 s timer
  // at the end.
  const bool keep = type == AppMessageType::warning || type == AppMessageType::error;
  QList<AppMessage> next = state();
  const auto it = std::find_if(next.begin(), next.end(), [id](const AppMessage& m) { return m.id == id; });
  if (it == next.end()) {
    // The user closed the progress card; an outcome that needs attention still reaches them.
    if (keep) show(message, std::chrono::seconds(4), type, {.title = std::move(title), .persistent = true});
    return;
  }
  it->message = shownServerText(message);
  it->title = std::move(title);
  it->type = type;
  // The action and the progress are dropped so the card becomes a plain notice.
  it->actionLabel.reset();
  it->onAction = nullptr;
  it->progress.reset();
  it->duration = std::chrono::seconds(4);
  it->persistent = keep;
  setState(std::move(next));
  if (!keep) scheduleDismiss(id, std::chrono::seconds(4));
}

}  // namespace velmora
