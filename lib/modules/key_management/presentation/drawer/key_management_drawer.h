#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QAbstractListModel>
#include <QListView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

#include "core/utils/active_data_view_mode.h"
#include "core/utils/shared_list.h"
#include "modules/key_management/models/key_distribution.h"
#include "modules/key_management/models/key_model.h"
#include "platform/state/consumer_binding.h"
#include "shared/controls/super_context_menu/models/super_context_menu_action.h"
#include "modules/key_management/presentation/widgets/key_row_list_model.h"

class QLabel;
class QStackedLayout;
class QToolButton;

namespace velmora {

class AppLocalizations;
class LoadFailurePanel;
class SuperCommandBarController;

// One tile of the drawer: a key set with its counts and how it is shown.
struct KeyTileRow {
  KeyModel key;
  KeyDistributionCounts counts;
  bool selected = false;
  bool muted = false;
  bool operator==(const KeyTileRow&) const = default;
};

// The tiles the drawer shows for a state: the key sets visible in the view mode, sorted by
// number (plain, case-sensitive), with their counts; in allData a key set is muted when inactive
// or when it has distributions and none is open.
std::vector<KeyTileRow> keyTileRows(const std::vector<KeyModel>& keys,
                                    const std::vector<KeyDistribution>& distributions,
                                    const std::optional<KeyModel>& selectedKey, ActiveDataViewMode mode);

class KeyTileModel : public KeyRowListModel<KeyTileRow> {
 public:
  using KeyRowListModel::KeyRowListModel;
  QVariant data(const QModelIndex& index, int role) const override;
};

// Paints a key-set tile: number (struck through when muted), description, counts "open / total",
// highlighted when selected.
class KeyItemTile : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  static constexpr int kSpacing = 6;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

enum class KeyTileAction { newDistribution, edit, toggleActive, remove };

// The tile's context menu.
class KeyTileContextMenuDataSource : public SuperContextMenuDataSource<KeyModel, KeyTileAction> {
 public:
  KeyTileContextMenuDataSource(const AppLocalizations& l10n, SharedList<KeyDistribution> distributions,
                               std::function<void(const KeyModel&, KeyTileAction)> onSelected);
  void onActionSelected(const std::optional<KeyModel>& item, KeyTileAction actionId) override;
  QList<SuperContextMenuAction<KeyTileAction>> actionsForContext(
      const std::optional<KeyModel>& item) override;

 private:
  const AppLocalizations& l10n_;
  SharedList<KeyDistribution> distributions_;
  std::function<void(const KeyModel&, KeyTileAction)> onSelected_;
};

// What the drawer's actions do. Each takes the active tenant first and does nothing without one;
// failed commands are not reported and leave the state as it was.
namespace key_drawer_handlers {
QCoro::Task<void> addKeySet(QPointer<QWidget> context, platform::ProviderContainer* container);
QCoro::Task<void> editKeySet(QPointer<QWidget> context, platform::ProviderContainer* container, KeyModel key);
QCoro::Task<void> deleteKeySet(QPointer<QWidget> context, platform::ProviderContainer* container,
                               KeyModel key);
QCoro::Task<void> toggleKeySetActive(platform::ProviderContainer* container, KeyModel key);
void newDistributionFor(platform::ProviderContainer* container, const KeyModel& key);
}  // namespace key_drawer_handlers

// The drawer of the key-management tab: the "key sets" header (clears the selection, expands and
// collapses) above one tile per key set.
class KeyManagementDrawer : public QWidget {
  Q_OBJECT
 public:
  explicit KeyManagementDrawer(platform::ProviderContainer* container, QWidget* parent = nullptr);

  QListView* tileList() const { return list_; }
  KeyTileModel* tileModel() const { return model_; }
  QWidget* header() const { return header_; }
  QToolButton* expandButton() const { return expand_; }
  bool isExpanded() const { return expanded_; }
  // Shown in place of the key sets while they could not be loaded.
  LoadFailurePanel* failurePanel() const { return failure_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh();
  void attachCommandBar();
  void setExpanded(bool expanded);
  void selectRow(int row);
  // Selects the key set (none: all), once an open form with typed data may be left.
  void chooseKey(const std::optional<KeyModel>& key);
  void openMenu(int row, QPoint globalPos);

  platform::ProviderContainer* container_;
  QStackedLayout* stack_ = nullptr;
  QWidget* busy_ = nullptr;
  LoadFailurePanel* failure_ = nullptr;
  QWidget* content_ = nullptr;
  QWidget* header_ = nullptr;
  QLabel* headerLabel_ = nullptr;
  QToolButton* expand_ = nullptr;
  QListView* list_ = nullptr;
  KeyTileModel* model_ = nullptr;
  bool expanded_ = true;
  bool headerHighlighted_ = false;
  int64_t tenant_ = 0;
  SharedList<KeyDistribution> distributions_;
  std::shared_ptr<SuperCommandBarController> attachedBar_;
  platform::ConsumerBinding binding_;
};

}  // namespace velmora
