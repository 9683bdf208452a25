#pragma once

#include "shared/controls/super_context_menu/models/super_context_menu_action.h"

#include <QFont>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QMenu;
class QWidget;

namespace velmora {

// Menu geometry.
struct ContextMenuMetrics {
  static constexpr double kMinWidth = 140;
  static constexpr double kMaxWidth = 320;
  static constexpr double kCaptionExtra = 20 + 24;  // padding and icon with its gap
  static constexpr int kEntryHeight = 32;
  static constexpr int kHorizontalPadding = 10;
  static constexpr int kIconSize = 16;
  static constexpr int kIconGap = 8;
};

// Width of a menu: the fixed width when given, else the widest caption (each at most 320) plus 44,
// never below 140; always within 140..320.
double contextMenuWidth(const QList<double>& captionWidths, std::optional<double> fixedWidth);

// One entry as shown; the data source's action reduced to what the menu needs.
struct ContextMenuEntry {
  QString label;
  std::optional<char32_t> icon;
  std::optional<QColor> iconColor;
  bool enabled = true;
};

// Shows entries as a popup menu at a global position and reports the chosen index (none when the
// menu was dismissed). Widgets go through SuperContextMenuController.
class ContextMenuPresenter : public QObject {
  Q_OBJECT
 public:
  static QCoro::Task<std::optional<int>> show(QWidget* context, QPoint globalPos,
                                              QList<ContextMenuEntry> entries,
                                              std::optional<double> fixedWidth);
  // The menu currently open through a presenter (tests use it to choose an entry).
  static QMenu* openMenu();

 signals:
  void closed(std::optional<int> chosen);
};

// One opening of a context menu for a data source; create one per opening.
template <typename Item, typename A>
class SuperContextMenuController {
 public:
  explicit SuperContextMenuController(std::shared_ptr<SuperContextMenuDataSource<Item, A>> dataSource,
                                      std::optional<double> menuWidth = std::nullopt)
      : dataSource_(std::move(dataSource)), menuWidth_(menuWidth) {}

  // The applicable actions, in the data source's order.
  static QList<SuperContextMenuAction<A>> filterActions(const QList<SuperContextMenuAction<A>>& actions,
                                                        bool hasItem) {
    QList<SuperContextMenuAction<A>> result;
    for (const auto& action : actions)
      if (action.isVisible && contextMenuTargetFits(action.target, hasItem)) result.append(action);
    return result;
  }

  // Shows the menu (nothing when no action applies) and completes when it closed.
  QCoro::Task<void> open(QWidget* context, QPoint globalPos, std::optional<Item> item) {
    auto source = dataSource_;
    if (!source) co_return;
    const auto actions = filterActions(source->actionsForContext(item), item.has_value());
    if (actions.isEmpty()) co_return;
    QList<ContextMenuEntry> entries;
    for (const auto& action : actions)
      entries.append({action.label, action.icon, action.iconColor, action.enabled});
    const auto chosen = co_await ContextMenuPresenter::show(context, globalPos, entries, menuWidth_);
    if (!chosen || *chosen < 0 || *chosen >= actions.size()) co_return;
    const auto& action = actions[*chosen];
    if (action.enabled) source->onActionSelected(item, action.id);
  }

 private:
  std::shared_ptr<SuperContextMenuDataSource<Item, A>> dataSource_;
  std::optional<double> menuWidth_;
};

}  // namespace velmora
