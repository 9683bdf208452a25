#pragma once
// Figures of the running process read from /proc: how long ago it started, and a size line of its
// status (VmRSS, VmHWM).

#include <QByteArray>
#include <QFile>
#include <QString>

#include <fstream>
#include <string>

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

// The status line's size in kB ("VmRSS:", "VmHWM:"), or -1.
inline long statusKb(const QByteArray& key) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(key)) return line.mid(key.size()).trimmed().split(' ').first().toLong();
  return -1;
}

}  // namespace velmora::bench
