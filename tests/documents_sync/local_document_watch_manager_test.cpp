// The working-copy watcher in virtual time: the grace period after a watch starts, the debounce of
// bursts, replacing and disposing watches, and an editor that saves by replacing the file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/utils/app_time.h"
#include "modules/documents/sync/local_document_watch_manager.h"
#include "platform/time/clock.h"

namespace velmora {
namespace {

// Directory events delivered when the test says so.
class ScriptedWatchSource final : public DirectoryWatchSource {
 public:
  // Handle handed to the manager. Destroying it erases its directory's handlers, so a disposed
  // watch leaves handlers empty and later events for that directory go nowhere.
  struct Live final : DirectoryWatch {
    ScriptedWatchSource* owner;
    QString directory;
    explicit Live(ScriptedWatchSource* o, QString d) : owner(o), directory(std::move(d)) {}
    ~Live() override { owner->handlers.erase(directory); }
  };
  bool isSupported() const override { return supported; }
  // Throws for failDirectory to simulate a watch that cannot start. The second argument is
  // ignored, and a later watch of the same directory overwrites the stored handlers.
  std::unique_ptr<DirectoryWatch> watch(const QString& directory, const QString&, Handlers h) override {
    if (failDirectory == directory) throw std::runtime_error("no such directory");
    handlers[directory] = std::move(h);
    return std::make_unique<Live>(this, directory);
  }
  // Does nothing when no watch is registered for the directory.
  void emitEvent(const QString& directory, const QString& path) {
    const auto it = handlers.find(directory);
    if (it != handlers.end()) it->second.onEvent(path);
  }
  bool supported = true;
  QString failDirectory;
  std::map<QString, Handlers> handlers;
};

// SetUp writes "v1" so the watched file exists before any watch starts.
class WatchManagerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    file_ = dir_.filePath(QStringLiteral("Bericht.docx"));
    writeWatchedFile("v1");
  }
  void writeWatchedFile(const QByteArray& bytes) {
    QFile f(file_);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // Shared because the manager keeps the source alive alongside the test, which scripts events
  // through it.
  std::shared_ptr<ScriptedWatchSource> source_ = std::make_shared<ScriptedWatchSource>();
  // Virtual time: advance() fires the manager's timers and activeTimers() counts those still
  // pending.
  platform::FakeClock clock_;
  QTemporaryDir dir_;
  QString file_;
  // Each report as (file, completed).
  std::vector<std::pair<QString, bool>> calls_;
  LocalDocumentWatchManager::OnChanged record_ = [this](const QString& f, bool completed) {
    calls_.emplace_back(f, completed);
  };
};

// Time line: events at 0 and 2999 ms fall in the grace period and never produce a report. At 7999
// the watch is ready. Events at 7999, 8999 and 9999 each restart a 2000 ms debounce, so the single
// report comes at 11999.
TEST_F(WatchManagerFixture, IgnoresTheGracePeriodAndUploadsOnceAfterABurst) {
  LocalDocumentWatchManager manager(source_, &clock_);
  manager.watch(7, file_, record_);
  // Writes of the opening itself.
  source_->emitEvent(dir_.path(), file_);
  // An event at 2999 ms still counts as opening writes, so the grace period is at least 3000 ms.
  clock_.advance(2999);
  source_->emitEvent(dir_.path(), file_);
  clock_.advance(5000);
  EXPECT_TRUE(calls_.empty());
  ASSERT_TRUE(manager.isReady(7));

  // Three writes 1 s apart: one report, 2 s after the last.
  for (int i = 0; i < 3; ++i) {
    source_->emitEvent(dir_.path(), file_);
    clock_.advance(1000);
  }
  EXPECT_TRUE(calls_.empty());
  clock_.advance(999);
  EXPECT_TRUE(calls_.empty());
  clock_.advance(1);
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0], std::make_pair(file_, false));
}

// Editor lock and owner files in the same directory are not the watched file. A path written with
// backslashes still matches it.
TEST_F(WatchManagerFixture, IgnoresOtherFilesAndComparesSeparatorsLoosely) {
  LocalDocumentWatchManager manager(source_, &clock_);
  manager.watch(7, file_, record_);
  // 3000 ms after watch() the grace period is over, as in the tests below.
  clock_.advance(3000);
  source_->emitEvent(dir_.path(), dir_.filePath(QStringLiteral("~$Bericht.docx")));
  source_->emitEvent(dir_.path(), dir_.filePath(QStringLiteral(".~lock.Bericht.docx#")));
  clock_.advance(5000);
  EXPECT_TRUE(calls_.empty());
  QString windowsStyle = file_;
  windowsStyle.replace(QLatin1Char('/'), QLatin1Char('\\'));
  source_->emitEvent(dir_.path(), windowsStyle);
  clock_.advance(2000);
  EXPECT_EQ(calls_.size(), 1u);
}

// When the debounce ends and the file does not exist, nothing is reported. A later event once the
// file is back starts a new debounce and reports.
TEST_F(WatchManagerFixture, ASettledChangeOfAVanishedFileIsNotReported) {
  LocalDocumentWatchManager manager(source_, &clock_);
  manager.watch(7, file_, record_);
  clock_.advance(3000);
  source_->emitEvent(dir_.path(), file_);
  ASSERT_TRUE(QFile::remove(file_));
  clock_.advance(2000);
  EXPECT_TRUE(calls_.empty());
  // Re-created (delete-and-write editors): the next event reports it.
  writeWatchedFile("v2");
  source_->emitEvent(dir_.path(), file_);
  clock_.advance(2000);
  EXPECT_EQ(calls_.size(), 1u);
}

// disposeDocument cancels the pending debounce timer and destroys the directory watch.
// disposeAll(true) reports once with completed set, even without an event and inside the grace
// period, and then ends the watch.
TEST_F(WatchManagerFixture, DisposingCancelsAndFinalisingReportsCompletion) {
  LocalDocumentWatchManager manager(source_, &clock_);
  manager.watch(7, file_, record_);
  clock_.advance(3000);
  source_->emitEvent(dir_.path(), file_);
  manager.disposeDocument(7);
  EXPECT_EQ(clock_.activeTimers(), 0);
  EXPECT_TRUE(source_->handlers.empty());
  clock_.advance(5000);
  EXPECT_TRUE(calls_.empty());

  manager.watch(7, file_, record_);
  manager.disposeAll(true);
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_TRUE(calls_[0].second);
  EXPECT_FALSE(manager.isWatching(7));
}

// Time line: first watch at 0, event at 3000, second watch at 3000. The old callback is never
// called and its pending change is dropped. The event right after the new watch is in its grace
// period. The event at 6000, 3000 ms after the new watch, is reported at 8000.
TEST_F(WatchManagerFixture, ANewWatchOfTheSameDocumentReplacesTheOldOne) {
  LocalDocumentWatchManager manager(source_, &clock_);
  std::vector<QString> first;
  manager.watch(7, file_, [&](const QString& f, bool) { first.push_back(f); });
  clock_.advance(3000);
  source_->emitEvent(dir_.path(), file_);
  manager.watch(7, file_, record_);  // grace period starts again, pending change dropped
  source_->emitEvent(dir_.path(), file_);
  clock_.advance(2500);
  EXPECT_TRUE(first.empty());
  EXPECT_TRUE(calls_.empty());
  clock_.advance(500);
  source_->emitEvent(dir_.path(), file_);
  clock_.advance(2000);
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(calls_.size(), 1u);
}

// Grace periods run per watch: document 8, watched at 1000, is still in its grace period at 3000
// while document 7 is ready, so only 7 reports.
TEST_F(WatchManagerFixture, WatchesOfDifferentDocumentsAreIndependent) {
  const QString other = dir_.filePath(QStringLiteral("other/Plan.xlsx"));
  ASSERT_TRUE(QDir().mkpath(QFileInfo(other).absolutePath()));
  QFile f(other);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  LocalDocumentWatchManager manager(source_, &clock_);
  std::vector<int64_t> reported;
  manager.watch(7, file_, [&](const QString&, bool) { reported.push_back(7); });
  clock_.advance(1000);
  manager.watch(8, other, [&](const QString&, bool) { reported.push_back(8); });
  clock_.advance(2000);  // 7 ready, 8 not yet
  source_->emitEvent(dir_.path(), file_);
  source_->emitEvent(QFileInfo(other).absolutePath(), other);
  clock_.advance(2000);
  EXPECT_EQ(reported, std::vector<int64_t>{7});
}

// Disposing from inside the callback must not disturb the manager: the report is delivered once
// and the watch is gone afterwards.
TEST_F(WatchManagerFixture, ACallbackMayEndItsOwnWatch) {
  LocalDocumentWatchManager manager(source_, &clock_);
  manager.watch(7, file_, [&](const QString& f, bool c) {
    record_(f, c);
    manager.disposeDocument(7);
  });
  clock_.advance(3000);
  source_->emitEvent(dir_.path(), file_);
  clock_.advance(2000);
  EXPECT_EQ(calls_.size(), 1u);
  EXPECT_FALSE(manager.isWatching(7));
}

// The exception from the source does not escape watch(). It leaves no watch and no timer, and an
// unsupported source likewise starts no watch.
TEST_F(WatchManagerFixture, StartFailuresAndUnsupportedPlatformsLeaveNoWatch) {
  source_->failDirectory = dir_.path();
  LocalDocumentWatchManager manager(source_, &clock_);
  manager.watch(7, file_, record_);
  EXPECT_FALSE(manager.isWatching(7));
  EXPECT_EQ(clock_.activeTimers(), 0);

  source_->failDirectory.clear();
  source_->supported = false;
  manager.watch(7, file_, record_);
  EXPECT_FALSE(manager.isWatching(7));
}

// The real file-system source with editors that save in place and by replacing the file. The
// events come from the operating system; the timing is still virtual.
class WatchManagerOnDisk : public WatchManagerFixture {
 protected:
  // qWaitFor keeps the event loop running for up to 20000 ms but the virtual clock stands still,
  // so no debounce can fire while waiting.
  bool waitForPendingChange(LocalDocumentWatchManager& manager) {
    // Waits for the operating system's notification, never for a timer of ours.
    return QTest::qWaitFor([&] { return manager.hasPendingChange(7); }, 20000);
  }
  // Writes a temporary file in the same directory and renames it over the copy, so the watched
  // path ends up naming a new file.
  void replaceLikeAnEditor(const QByteArray& bytes) {
    const QString temp = dir_.filePath(QStringLiteral(".~Bericht.docx.tmp"));
    QFile t(temp);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write(bytes);
    t.close();
    ASSERT_EQ(::rename(QFile::encodeName(temp).constData(), QFile::encodeName(file_).constData()), 0);
  }
};

// Each round must give exactly one more report after 2000 ms, so the watch still follows the path
// after every replacement. A final save in place is the fourth report, not marked completed.
TEST_F(WatchManagerOnDisk, FollowsTheFileAcrossReplacingSaves) {
  LocalDocumentWatchManager manager(DirectoryWatchSource::fileSystem(), &clock_);
  manager.watch(7, file_, record_);
  clock_.advance(3000);

  for (int round = 0; round < 3; ++round) {
    replaceLikeAnEditor("replaced " + QByteArray::number(round));
    ASSERT_TRUE(waitForPendingChange(manager)) << "round " << round;
    clock_.advance(2000);
    ASSERT_EQ(calls_.size(), static_cast<size_t>(round + 1));
  }
  // After the replacements, a save in place is still seen.
  writeWatchedFile("in place");
  ASSERT_TRUE(waitForPendingChange(manager));
  clock_.advance(2000);
  EXPECT_EQ(calls_.size(), 4u);
  EXPECT_EQ(calls_.back(), std::make_pair(file_, false));
}

}  // namespace
}  // namespace velmora
