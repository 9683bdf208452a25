#pragma once

#include <QDateTime>
#include <QString>
#include <chrono>

namespace velmora {

// The 60 s during which a requested confirmation code stays current.
struct ConfirmationCodeCooldown {
  QDateTime sentAt;

  static constexpr std::chrono::milliseconds kLifetime{60000};

  std::chrono::milliseconds remaining(const QDateTime& now) const {
    const qint64 left = kLifetime.count() - sentAt.msecsTo(now);
    return std::chrono::milliseconds(left < 0 ? 0 : left);
  }
  bool isExpired(const QDateTime& now) const { return remaining(now).count() == 0; }
  // Rounded up to whole seconds: "01:00", "00:01", "00:00".
  QString formattedRemaining(const QDateTime& now) const {
    const qint64 ms = remaining(now).count();
    const qint64 secs = (ms + 999) / 1000;
    return QStringLiteral("%1:%2")
        .arg(secs / 60, 2, 10, QLatin1Char('0'))
        .arg(secs % 60, 2, 10, QLatin1Char('0'));
  }
};

}  // namespace velmora
