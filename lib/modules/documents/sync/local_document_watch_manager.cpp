/*
 * Keeps one watch per document id, each subscribed to its file's folder through a
 * DirectoryWatchSource. Events are ignored until a start timer marks the watch ready. Each later
 * event for the file restarts a debounce timer, so the callback runs once after the events stop.
 * Callbacks look up their entry by id each time they run, so a watch that was replaced or disposed
 * is simply not found. A timer disposed while a callback is running is kept in retired_ until the
 * outermost callback returns.
 */
#include "modules/documents/sync/local_document_watch_manager.h"

#include <QFileInfo>
#include <exception>

#include "core/logging/app_logger.h"
#include "core/utils/app_time.h"
#include "platform/time/clock.h"

namespace velmora {

namespace {

QString watchComparablePath(const QString& path) {
  QString out = path;
  // Only backslashes become slashes, so backslash separators from a watcher still match; case and
  // relative segments are compared as given.
  out.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return out;
}

}  // namespace

struct LocalDocumentWatchManager::Entry {
  QString file;
  OnChanged onChanged;
  bool ready = false;
  std::unique_ptr<platform::ClockTimer> startTimer;
  std::unique_ptr<platform::ClockTimer> debounceTimer;
  std::unique_ptr<DirectoryWatch> subscription;
};

LocalDocumentWatchManager::LocalDocumentWatchManager(std::shared_ptr<DirectoryWatchSource> source,
                                                     platform::Clock* clock)
    : source_(std::move(source)), clock_(clock ? *clock : AppTime::clock()) {}

// Disposal here does not finalise, so no callback runs from the destructor.
LocalDocumentWatchManager::~LocalDocumentWatchManager() { disposeAll(false); }

void LocalDocumentWatchManager::watch(int64_t documentId, const QString& file, OnChanged onChanged) {
  // Any earlier watch of this id is dropped first; with an unsupported source the document ends up
  // unwatched.
  disposeDocument(documentId, false);
  if (!source_ || !source_->isSupported()) return;

  auto entry = std::make_unique<Entry>();
  entry->file = file;
  entry->onChanged = std::move(onChanged);
  entry->startTimer = clock_.createTimer();
  entry->startTimer->setSingleShot(true);
  // The callbacks capture the id, not the entry, and look it up when they fire.
  entry->startTimer->setCallback([this, documentId] {
    const auto it = entries_.find(documentId);
    if (it != entries_.end()) it->second->ready = true;
  });
  entry->startTimer->start(kStartDelayMs);
  // The entry is stored before subscribing, so an event that arrives during source_->watch finds
  // it, and it is ignored because the watch is not ready.
  Entry& stored = *entries_.emplace(documentId, std::move(entry)).first->second;

  try {
    // The folder is subscribed with the file named as the one of interest; onEvent still filters
    // by path.
    const QString directory = QFileInfo(file).absolutePath();
    stored.subscription = source_->watch(
        directory, file,
        {.onEvent = [this, documentId](const QString& path) { onEvent(documentId, path); },
         .onError =
             [documentId](const QString& message) {
               AppLogger::warning(QStringLiteral("Document file watching failed"),
                                  {.data = {{QStringLiteral("documentId"), QVariant::fromValue<qint64>(documentId)},
                                            {QStringLiteral("message"), message}},
                                   .source = QStringLiteral("LocalDocumentWatchManager/watch")});
             }});
  } catch (const std::exception& error) {
    // A failed subscription removes the entry and its timer, so isWatching reports false.
    disposeDocument(documentId, false);
    AppLogger::error(QStringLiteral("Could not start document file watching"),
                     {.data = {{QStringLiteral("documentId"), QVariant::fromValue<qint64>(documentId)}},
                      .source = QStringLiteral("LocalDocumentWatchManager/watch"),
                      .error = QString::fromUtf8(error.what())});
  }
}

void LocalDocumentWatchManager::onEvent(int64_t documentId, const QString& path) {
  const auto it = entries_.find(documentId);
  if (it == entries_.end()) return;
  Entry& entry = *it->second;
  // Events for other files in the folder, and events before the start delay has elapsed, are
  // dropped.
  if (watchComparablePath(path) != watchComparablePath(entry.file)) return;
  if (!entry.ready) return;
  if (!entry.debounceTimer) {
    // The debounce timer is created at the first accepted event; hasPendingChange reads its state.
    entry.debounceTimer = clock_.createTimer();
    entry.debounceTimer->setSingleShot(true);
    entry.debounceTimer->setCallback([this, documentId] { onSettled(documentId); });
  }
  // Example: events at 5.0 s and 6.5 s after watch() give one report, at 8.5 s.
  entry.debounceTimer->start(kDebounceMs);  // restarts a pending one
}

void LocalDocumentWatchManager::onSettled(int64_t documentId) {
  const auto it = entries_.find(documentId);
  if (it == entries_.end()) return;
  // The file and callback are copied because the callback may erase the entry that holds them.
  const QString file = it->second->file;
  const OnChanged callback = it->second->onChanged;
  if (!callback || !QFileInfo::exists(file)) return;
  // The callback may dispose this watch (and with it the timer that is firing now).
  ++firingDepth_;
  try {
    callback(file, false);
  } catch (...) {
    AppLogger::error(QStringLiteral("Document file watching failed"),
                     {.data = {{QStringLiteral("documentId"), QVariant::fromValue<qint64>(documentId)}},
                      .source = QStringLiteral("LocalDocumentWatchManager/watch")});
  }
  // Retired timers are freed only when the outermost callback ends, so a nested call does not free
  // a timer that is still firing.
  if (--firingDepth_ == 0) retired_.clear();
}

void LocalDocumentWatchManager::retire(std::unique_ptr<platform::ClockTimer> timer) {
  if (!timer) return;
  timer->stop();
  // When no callback is running, the timer is freed as this function returns.
  if (firingDepth_ > 0) {
    retired_.push_back(std::move(timer));  // freed once the firing callback has returned
  }
}

void LocalDocumentWatchManager::disposeDocument(int64_t documentId, bool finalize) {
  const auto it = entries_.find(documentId);
  if (it == entries_.end()) return;
  std::unique_ptr<Entry> entry = std::move(it->second);
  // The entry leaves the map first, so lookups made during the finalising call find it gone.
  entries_.erase(it);
  retire(std::move(entry->startTimer));
  retire(std::move(entry->debounceTimer));
  entry->subscription.reset();
  // Finalising reports once more, with editCompleted true, and only when the file still exists.
  if (finalize && entry->onChanged && QFileInfo::exists(entry->file)) {
    ++firingDepth_;
    entry->onChanged(entry->file, true);
    if (--firingDepth_ == 0) retired_.clear();
  }
}

void LocalDocumentWatchManager::disposeAll(bool finalize) {
  while (!entries_.empty()) disposeDocument(entries_.begin()->first, finalize);
}

bool LocalDocumentWatchManager::isWatching(int64_t documentId) const { return entries_.count(documentId) > 0; }

bool LocalDocumentWatchManager::isReady(int64_t documentId) const {
  const auto it = entries_.find(documentId);
  return it != entries_.end() && it->second->ready;
}

bool LocalDocumentWatchManager::hasPendingChange(int64_t documentId) const {
  const auto it = entries_.find(documentId);
  return it != entries_.end() && it->second->debounceTimer && it->second->debounceTimer->isActive();
}

}  // namespace velmora
