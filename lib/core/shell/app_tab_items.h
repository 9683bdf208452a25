/*
 * Holds the constant table of the application's tabs and the lookups into it. A tab is found by
 * its id through its position in the table, and by branch index or by module key through a linear
 * search. The label that is shown is chosen separately: a switch over the id passes the text in
 * four languages to localizedText.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "core/models/app_tab_id.h"
#include "core/utils/localized_text.h"

namespace velmora {

// One row of the tab table: constant data only. A module's views (drawer, command bars, result
// view) come from its descriptor (core/shell/module_descriptor.h), not from this table.
struct AppTabItem {
  // tabById indexes the table by this enum's value, so each row must sit at the position of its
  // own id.
  AppTabId id = AppTabId::dashboard;
  QString location;
  // The glyph codes the rail draws: selectedIcon for the selected destination, icon for all
  // others.
  std::uint32_t icon = 0;
  std::uint32_t selectedIcon = 0;
  QString label;
  // Also the key that permissions are checked against, the suffix of the rail button's object name
  // and the key of the tab's shell controller. "dashboard" is shown without any permission.
  QString permissionKey;
  // Matched against the router's current branch. Each row has its own value, so tabByBranchIndex
  // finds at most one row.
  int branchIndex = 0;
  // Empty for tabs without a drawer, here the dashboard and worktime.
  QString drawerStorageKey;
  QStringList toolbarButtonTooltips;
};

// The constant table, in screen order.
inline const std::vector<AppTabItem>& appTabItems() {
  // A function-local static, built once on the first call and kept for the program's life.
  static const std::vector<AppTabItem> items = {
      {AppTabId::dashboard, appTabLocation(AppTabId::dashboard), 0xF2D4, 0xE4F0, QStringLiteral("Dashboard"),
       QStringLiteral("dashboard"), 0, {}, {}},
      {AppTabId::members, appTabLocation(AppTabId::members), 0xE488, 0xE486, QStringLiteral("Mitglieder"),
       QStringLiteral("personendaten"), 1, QStringLiteral("member_drawer_view"), {}},
      {AppTabId::events, appTabLocation(AppTabId::events), 0xF02F, 0xE23E, QStringLiteral("Events"),
       QStringLiteral("raumverwaltung"), 2, QStringLiteral("event_drawer_view"), {}},
      {AppTabId::documents, appTabLocation(AppTabId::documents), 0xEFAE, 0xE1BF, QStringLiteral("Dokumente"),
       QStringLiteral("dokumentverwaltung"), 3, QStringLiteral("document_drawer_view"),
       {QStringLiteral("Hochladen"), QStringLiteral("Dokumente suchen")}},
      {AppTabId::worktime, appTabLocation(AppTabId::worktime), 0xF44A, 0xE662, QStringLiteral("Worktime"),
       QStringLiteral("zembra"), 4, {}, {}},
      {AppTabId::keyManagement, appTabLocation(AppTabId::keyManagement), 0xF0624, 0xF052B, QStringLiteral("Schlüssel"),
       QStringLiteral("schluesselverwaltung"), 5, QStringLiteral("key_management_drawer"), {}},
  };
  return items;
}

// The table's item (every id has one).
inline const AppTabItem& tabById(AppTabId id) { return appTabItems()[static_cast<std::size_t>(id)]; }

// Null for -1 or for any branch without a row, such as 6.
inline const AppTabItem* tabByBranchIndex(int index) {
  for (const auto& item : appTabItems())
    if (item.branchIndex == index) return &item;
  return nullptr;
}

// The item whose module key is `key`, or none.
inline const AppTabItem* getTabForAction(const QString& key) {
  // Null for an unknown key; the first row with a matching permissionKey wins.
  for (const auto& item : appTabItems())
    if (item.permissionKey == key) return &item;
  return nullptr;
}

// The shown label in the table's language.
inline QString localizedTabLabel(const AppLocalizations& l10n, AppTabId id) {
  // Picks the German, English, French or Italian text through localizedText, in that order of
  // arguments.
  switch (id) {
    case AppTabId::dashboard:
      return localizedText(l10n, QStringLiteral("Dashboard"), QStringLiteral("Dashboard"),
                           QStringLiteral("Tableau de bord"), QStringLiteral("Dashboard"));
    case AppTabId::members:
      return localizedText(l10n, QStringLiteral("Mitglieder"), QStringLiteral("Members"), QStringLiteral("Membres"),
                           QStringLiteral("Membri"));
    case AppTabId::events:
      return localizedText(l10n, QStringLiteral("Events"), QStringLiteral("Events"), QStringLiteral("Événements"),
                           QStringLiteral("Eventi"));
    case AppTabId::documents:
      return localizedText(l10n, QStringLiteral("Dokumente"), QStringLiteral("Documents"),
                           QStringLiteral("Documents"), QStringLiteral("Documenti"));
    case AppTabId::worktime:
      return localizedText(l10n, QStringLiteral("Arbeitszeit"), QStringLiteral("Worktime"),
                           QStringLiteral("Temps de travail"), QStringLiteral("Orario di lavoro"));
    case AppTabId::keyManagement:
      return localizedText(l10n, QStringLiteral("Schlüssel"), QStringLiteral("Keys"), QStringLiteral("Clés"),
                           QStringLiteral("Chiavi"));
  }
  // Reached only for a value outside the enum, since the switch names every tab.
  return {};
}

}  // namespace velmora
