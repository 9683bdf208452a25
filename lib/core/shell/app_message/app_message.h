/*
 * Describes one app message and its optional progress: type, text, title, creation time, optional
 * action, lifetime and progress counters. The card renders it, and the overlay compares messages
 * to decide whether an existing card needs a new one.
 */
#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <optional>

#include <qcorotask.h>

#include "core/utils/zone_time.h"

namespace velmora {

enum class AppMessageType { info, success, warning, error };

struct AppMessageProgress {
  // For example, current 3 and total 10 give a value of 0.3 and the label "3 / 10"; current above
  // total gives a value above 1.
  int current = 0;
  int total = 0;
  std::optional<QString> detail;

  // current / total, 0 when total is 0 or less (not clamped).
  double value() const { return total <= 0 ? 0.0 : static_cast<double>(current) / total; }
  // "3 / 10"
  QString label() const { return QStringLiteral("%1 / %2").arg(current).arg(total); }

  bool operator==(const AppMessageProgress&) const = default;
};

using AppMessageAction = std::function<QCoro::Task<void>()>;

struct AppMessage {
  int id = 0;
  QString message;
  std::optional<QString> title;
  AppMessageType type = AppMessageType::info;
  ZoneTime createdAt;
  std::optional<QString> actionLabel;
  AppMessageAction onAction;
  bool persistent = false;
  std::chrono::milliseconds duration{4000};
  std::optional<AppMessageProgress> progress;

  // A card shows an action button only when both label and callback are present.
  bool hasAction() const { return actionLabel.has_value() && static_cast<bool>(onAction); }

  // Callbacks compare by presence only.
  bool operator==(const AppMessage& o) const {
    // createdAt is compared by its microsecond count, so two messages that are equal in every
    // field but hold callbacks with different targets still compare equal.
    return id == o.id && message == o.message && title == o.title && type == o.type &&
           createdAt.microsecondsSinceEpoch() == o.createdAt.microsecondsSinceEpoch() &&
           actionLabel == o.actionLabel && static_cast<bool>(onAction) == static_cast<bool>(o.onAction) &&
           persistent == o.persistent && duration == o.duration && progress == o.progress;
  }
};

}  // namespace velmora
