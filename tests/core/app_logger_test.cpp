#include <gtest/gtest.h>

#include <vector>

#include "core/logging/app_logger.h"
#include "core/utils/app_time.h"
#include "platform/time/clock.h"

namespace velmora {
namespace {

// Records what reaches the debug console while the application clock is a virtual one.
class AppLoggerClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppTime::setClock(&clock_);
    AppLogger::attachDebugSink(this, [this](const DebugLogEntry& e) { entries_.push_back(e); });
  }
  void TearDown() override {
    AppLogger::detachDebugSink(this);
    AppTime::setClock(nullptr);
  }

  platform::FakeClock clock_;
  std::vector<DebugLogEntry> entries_;
};

// Every record carries the application clock's now, as Zurich wall-clock time, whatever the
// level, the source and the computer's own zone; the system clock is never read.
TEST_F(AppLoggerClockTest, RecordsAreStampedWithTheApplicationClock) {
  struct Case {
    const char* name;
    QDateTime utc;
    QString wallClock;  // in Zurich
    int offsetSeconds;
  };
  const Case cases[] = {
      {"winter", QDateTime(QDate(2025, 1, 15), QTime(11, 0), Qt::UTC), "2025-01-15T12:00:00.000", 3600},
      {"summer", QDateTime(QDate(2025, 7, 1), QTime(22, 30, 15, 250), Qt::UTC), "2025-07-02T00:30:15.250",
       7200},
      // 02:30 occurs twice on 26 October 2025; the two records keep their own instants.
      {"overlap, first", QDateTime(QDate(2025, 10, 26), QTime(0, 30), Qt::UTC), "2025-10-26T02:30:00.000",
       7200},
      {"overlap, second", QDateTime(QDate(2025, 10, 26), QTime(1, 30), Qt::UTC), "2025-10-26T02:30:00.000",
       3600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    entries_.clear();
    clock_.setNow(c.utc);
    AppLogger::info(QStringLiteral("info"), {.sourceType = LogSourceType::system});
    AppLogger::warning(QStringLiteral("warning"), {.sourceType = LogSourceType::service});
    AppLogger::error(QStringLiteral("error"), {.sourceType = LogSourceType::system});
    ASSERT_EQ(entries_.size(), 3u);
    for (const DebugLogEntry& entry : entries_) {
      SCOPED_TRACE(entry.message.toStdString());
      EXPECT_EQ(entry.timestamp.toMSecsSinceEpoch(), c.utc.toMSecsSinceEpoch());
      EXPECT_EQ(entry.timestamp.timeZone().id(), QByteArray("Europe/Zurich"));
      EXPECT_EQ(entry.timestamp.offsetFromUtc(), c.offsetSeconds);
      EXPECT_EQ(entry.timestamp.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")), c.wallClock);
    }
  }

  // Time moves only when the clock does.
  entries_.clear();
  clock_.setNow(QDateTime(QDate(2025, 3, 1), QTime(8, 0), Qt::UTC));
  AppLogger::info(QStringLiteral("before"), {.sourceType = LogSourceType::system});
  clock_.advance(90'000);
  AppLogger::info(QStringLiteral("after"), {.sourceType = LogSourceType::system});
  ASSERT_EQ(entries_.size(), 2u);
  EXPECT_EQ(entries_[0].timestamp.msecsTo(entries_[1].timestamp), 90'000);
}

}  // namespace
}  // namespace velmora
