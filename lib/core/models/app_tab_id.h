#pragma once

#include <QString>

namespace velmora {

// The module tabs, in table order. The navigation state keeps them per tenant; the shell's tab
// table (icons, labels, views) is keyed by them.
enum class AppTabId { dashboard, members, events, documents, worktime, keyManagement };

// Where a tab starts when nothing inside it was visited yet.
inline QString appTabLocation(AppTabId id) {
  switch (id) {
    case AppTabId::dashboard:
      return QStringLiteral("/dashboard");
    case AppTabId::members:
      return QStringLiteral("/members");
    case AppTabId::events:
      return QStringLiteral("/events");
    case AppTabId::documents:
      return QStringLiteral("/documents");
    case AppTabId::worktime:
      return QStringLiteral("/worktime");
    case AppTabId::keyManagement:
      return QStringLiteral("/key-management");
  }
  return {};
}

}  // namespace velmora
