#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/logging/app_logger.h"
#include "core/utils/app_time.h"
#include "platform/time/clock.h"

// What every harness shares: a fixed set-up made once per process, and checks that stop the run.
namespace velmora::fuzz {

// Once per process: an application object, the application zone, a clock that stands still (so
// a run depends on its input alone) and no log lines on the console.
inline void setUpOnce() {
  static const bool done = [] {
    static int argc = 1;
    static char name[] = "velmora-fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    AppTime::initialize();
    static platform::FakeClock clock(QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC));
    AppTime::setClock(&clock);
    AppLogger::setConsoleMirror(false);
    return true;
  }();
  (void)done;
}

inline QByteArray bytesOf(const uint8_t* data, size_t size) {
  return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

inline QString textOf(const uint8_t* data, size_t size) {
  return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// A property the reader promises that does not hold: a finding, like a crash.
[[noreturn]] inline void fail(const char* what, const QString& detail = {}) {
  std::fprintf(stderr, "fuzz check failed: %s\n%s\n", what,
               qUtf8Printable(QString(detail).replace(QChar(0), QStringLiteral("\\0"))));
  std::abort();
}

}  // namespace velmora::fuzz

#define FUZZ_CHECK(condition, detail)                              \
  do {                                                             \
    if (!(condition)) ::velmora::fuzz::fail(#condition, (detail)); \
  } while (false)
