/*
 * Provides, for each tenant id, the worktime drawer tree: four selectable nodes titled in the
 * current language, with the selected node type kept in the notifier's state. build watches the
 * localizations, so a language change builds a new controller but keeps the type already selected.
 * setSelectedNode records a new selection, and worktimeRouteNameFor maps a type to its route name.
 */
#include "modules/worktime/presentation/providers/worktime_tree_ui_provider.h"

#include "core/providers/app_localizations_provider.h"
#include "shared/theme/app_theme.h"

namespace velmora {

namespace {

SuperTreeNode worktimeTreeNode(int64_t id, WorktimeTreeNodeType type, const QString& title, char32_t icon) {
  SuperTreeNode node;
  node.id = id;
  node.type = static_cast<int>(type);
  node.title = title;
  node.icon = icon;
  node.iconColor = currentTheme().colorScheme.primary;
  node.isSelectable = true;
  return node;
}

}  // namespace

WorktimeTreeUiState WorktimeTreeUi::build() {
  const AppLocalizations& l10n = *ref().watch(appLocalizationsProvider);
  // The custom deleter calls deleteLater, so the controller is destroyed from the event loop
  // rather than at whatever point the last shared_ptr is dropped.
  auto controller = std::shared_ptr<SuperTreeviewController>(
      new SuperTreeviewController, [](SuperTreeviewController* c) { c->deleteLater(); });
  // The selection call below relies on the order of this list, not on the node ids.
  controller->initializeNodes({
      worktimeTreeNode(1, WorktimeTreeNodeType::input, l10n.worktimeTabCapture(), 0xE8B5),
      worktimeTreeNode(2, WorktimeTreeNodeType::work, l10n.worktimeTabWork(), 0xE8F9),
      worktimeTreeNode(3, WorktimeTreeNodeType::holiday, l10n.worktimeTabHoliday(), 0xEB3E),
      worktimeTreeNode(4, WorktimeTreeNodeType::absence, l10n.worktimeTabAbsence(), 0xE614),
  });
  // A rebuild (another language) keeps the node the user is on; a new tree starts on the entries.
  WorktimeTreeNodeType selected = WorktimeTreeNodeType::input;
  try {
    if (const auto previous = state().selectedType) selected = *previous;
  } catch (const platform::ProviderDisposedError&) {
    // The first build: nothing was selected yet.
  }
  controller->expandByIndexRoots(0);
  // The enum value is used as the index of the node under its parent, so WorktimeTreeNodeType's
  // order must follow the list above.
  controller->selectByIndexParent(static_cast<int>(selected), false);
  return {controller, selected};
}

void WorktimeTreeUi::setSelectedNode(const SuperTreeNode& node) {
  // Selections that arrive after the notifier is disposed are ignored. copyWith keeps the current
  // controller and replaces only the type.
  if (!mounted()) return;
  setState(state().copyWith(static_cast<WorktimeTreeNodeType>(node.type)));
}

QString worktimeRouteNameFor(WorktimeTreeNodeType type) {
  switch (type) {
    case WorktimeTreeNodeType::work:
      return QStringLiteral("worktime_work");
    case WorktimeTreeNodeType::holiday:
      return QStringLiteral("worktime_holiday");
    case WorktimeTreeNodeType::absence:
      return QStringLiteral("worktime_absence");
    case WorktimeTreeNodeType::input:
      break;
  }
  // input, and any value outside the enum, leads to worktime_actions.
  return QStringLiteral("worktime_actions");
}

const platform::NotifierProviderFamily<WorktimeTreeUi, int64_t> worktimeTreeUiProvider(
    platform::ProviderOptions{.name = "worktimeTreeUiProvider"});

}  // namespace velmora
