#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace velmora {

// A live subscription to changes in one directory; destroying it ends the subscription.
class DirectoryWatch {
 public:
  virtual ~DirectoryWatch() = default;
};

// Where directory events come from: the file system in the application, a scripted source in tests.
class DirectoryWatchSource {
 public:
  struct Handlers {
    std::function<void(const QString& path)> onEvent;     // the path that changed
    std::function<void(const QString& message)> onError;  // the subscription keeps running
  };

  virtual ~DirectoryWatchSource() = default;
  // Whether this platform can watch directories at all.
  virtual bool isSupported() const = 0;
  // Starts watching `directory`, with a particular interest in `file` inside it. Throws
  // std::runtime_error when the directory cannot be watched.
  virtual std::unique_ptr<DirectoryWatch> watch(const QString& directory, const QString& file, Handlers handlers) = 0;

  // QFileSystemWatcher on the directory and the file. It reports the file's path whenever the file
  // changes in place or the entry in the directory changes (an editor that saves by writing a new
  // file and renaming it over the old one, or by deleting and re-creating it), and keeps watching
  // the new file after such a replacement.
  static std::shared_ptr<DirectoryWatchSource> fileSystem();
};

}  // namespace velmora
