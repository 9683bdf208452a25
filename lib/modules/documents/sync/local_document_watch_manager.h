#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "modules/documents/sync/directory_watch_source.h"

namespace velmora::platform {
class Clock;
class ClockTimer;
}  // namespace velmora::platform

namespace velmora {

// Watches the working copies that are open in external applications and reports every settled
// change: events in the first 3 s of a watch are ignored (the writes of the opening itself), and a
// change is reported 2 s after the last event for the file, when the file then exists.
// All timing runs on the given clock (AppTime::clock() by default).
class LocalDocumentWatchManager {
 public:
  // `editCompleted` is true only for the last report when a watch is disposed with finalising.
  using OnChanged = std::function<void(const QString& file, bool editCompleted)>;

  static constexpr int kStartDelayMs = 3000;
  static constexpr int kDebounceMs = 2000;

  explicit LocalDocumentWatchManager(std::shared_ptr<DirectoryWatchSource> source = DirectoryWatchSource::fileSystem(),
                                     platform::Clock* clock = nullptr);
  ~LocalDocumentWatchManager();
  LocalDocumentWatchManager(const LocalDocumentWatchManager&) = delete;
  LocalDocumentWatchManager& operator=(const LocalDocumentWatchManager&) = delete;

  // Replaces an earlier watch of the same document (without finalising).
  void watch(int64_t documentId, const QString& file, OnChanged onChanged);
  void disposeDocument(int64_t documentId, bool finalize = false);
  void disposeAll(bool finalize = false);

  bool isWatching(int64_t documentId) const;
  bool isReady(int64_t documentId) const;
  bool hasPendingChange(int64_t documentId) const;

 private:
  struct Entry;
  void onEvent(int64_t documentId, const QString& path);
  void onSettled(int64_t documentId);
  void retire(std::unique_ptr<platform::ClockTimer> timer);

  std::shared_ptr<DirectoryWatchSource> source_;
  platform::Clock& clock_;
  std::map<int64_t, std::unique_ptr<Entry>> entries_;
  int firingDepth_ = 0;
  std::vector<std::unique_ptr<platform::ClockTimer>> retired_;
};

}  // namespace velmora
