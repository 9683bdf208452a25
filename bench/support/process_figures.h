#pragma once
// Figures of the running process read from /proc: how long ago it started, and a size line of its
// status (VmRSS, VmHWM), the proportional set size.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <fstream>
#include <string>

#include <time.h>
#include <unistd.h>

namespace velmora::bench {

// Milliseconds since the process started, as the kernel counts them.
inline double processAgeMs() {
  std::ifstream stat("/proc/self/stat");
  std::string field;
  for (int i = 0; i < 22 && stat >> field; ++i) {
  }
  const double startTicks = std::stod(field);
  std::ifstream uptimeFile("/proc/uptime");
  double uptime = 0;
  uptimeFile >> uptime;
  return (uptime - startTicks / sysconf(_SC_CLK_TCK)) * 1000.0;
}

// The monotonic clock in nanoseconds (the same in every process of the machine).
inline long long monotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Processor time of the whole process (all its threads) in milliseconds.
inline double processCpuMs() {
  timespec used{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
  return static_cast<double>(used.tv_sec) * 1000.0 + static_cast<double>(used.tv_nsec) / 1e6;
}

// The status line's size in kB ("VmRSS:", "VmHWM:"), or -1.
inline long statusKb(const QByteArray& key) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(key)) return line.mid(key.size()).trimmed().split(' ').first().toLong();
  return -1;
}

// The process's proportional set size in kB (its own pages plus its share of those it shares with
// other processes, such as the Qt libraries), or -1.
inline long pssKb() {
  QFile rollup(QStringLiteral("/proc/self/smaps_rollup"));
  if (!rollup.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : rollup.readAll().split('\n'))
    if (line.startsWith("Pss:")) return line.mid(4).trimmed().split(' ').first().toLong();
  return -1;
}

}  // namespace velmora::bench
