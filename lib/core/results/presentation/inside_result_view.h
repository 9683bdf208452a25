#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QAbstractListModel>
#include <QMimeData>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "core/generated/app_localizations.h"
#include "core/results/generic_result_view_state.h"
#include "core/results/presentation/result_tile_builder.h"
#include "core/results/result_model.h"
#include "shared/controls/super_context_menu/controller/super_context_menu_controller.h"
#include "shared/layout/empty_selection_placeholder.h"

class QListView;
class QVBoxLayout;

namespace velmora {

class ElidedLabel;

// What a row of a result list carries while it is dragged: the hit's id as text (for any
// receiver) and the hit itself (std::any of the list's item type).
class ResultDragMimeData : public QMimeData {
  Q_OBJECT
 public:
  static constexpr const char* kIdFormat = "application/x-velmora-result-id";
  ResultDragMimeData(const QString& id, std::any item);
  const std::any& item() const { return item_; }

 private:
  std::any item_;
};

// The rows of a result list as a model: one row per item (pointers into the list's own items),
// the title as display text, the subtitle and the id in their roles, and whether the row is the
// selected one. Nothing is computed per row until a view asks for it.
class ResultListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { SubtitleRole = Qt::UserRole + 1, IdRole, SelectedRole };

  explicit ResultListModel(QObject* parent = nullptr);

  void setItems(std::vector<const ResultModel*> items, int selectedRow);
  const ResultModel* itemAt(int row) const;
  int selectedRow() const { return selectedRow_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  std::vector<const ResultModel*> items_;
  int selectedRow_ = -1;
};

// The part of InsideResultView that does not depend on the item type: header, divider, the list
// of painted rows (a list view over ResultListModel, uniform row heights) or the placeholder, and
// the mouse handling of the rows. See InsideResultView.
class InsideResultViewBase : public QWidget {
  Q_OBJECT
 public:
  // The header: "Suchergebnisse" while searching, else the title, else "Ordner" (in the table's
  // language; German without a table).
  static QString headerTextFor(bool isSearchActive, const QString& headerTitle, const AppLocalizations* l10n);
  // The placeholder of an empty list: the search one while searching, else the one of the node type.
  static EmptySelectionPlaceholder::Options placeholderFor(bool isSearchActive,
                                                           const std::optional<QString>& emptySearchTitle,
                                                           ResultNodeType nodeType,
                                                           const AppLocalizations* l10n);

  ElidedLabel* header() const { return header_; }
  int rowCount() const { return model_->rowCount(); }
  // The list of rows (hidden while the placeholder shows); clicks go to its viewport.
  QListView* listView() const { return list_; }
  ResultListModel* model() const { return model_; }
  // Where row `index` is, in the list's viewport.
  QRect rowRect(int index) const;
  // Whether row `index` is drawn as selected.
  bool isRowSelected(int index) const { return model_->selectedRow() == index && index >= 0; }
  // The placeholder while the list is empty, else null.
  EmptySelectionPlaceholder* placeholder() const { return placeholder_; }
  // The area around the placeholder that answers right clicks; null without menu or with rows
  // (then the list's space below the last row answers them).
  QWidget* emptyArea() const { return emptyArea_; }

 protected:
  explicit InsideResultViewBase(QWidget* parent);

  struct Content {
    QString header;
    std::vector<const ResultModel*> items;
    int selectedIndex = -1;
    EmptySelectionPlaceholder::Options placeholder;
    bool draggable = false;
    bool doubleTap = false;
    bool contextMenu = false;
  };
  // Replaces what the view shows.
  void display(Content content);

  virtual void itemTapped(int index) = 0;
  virtual void itemDoubleTapped(int index) = 0;
  // `index` none: the empty area.
  virtual void contextMenuAt(std::optional<int> index, QPoint globalPos) = 0;
  virtual QMimeData* dragDataFor(int index) = 0;

 private:
  class List;
  class TileDelegate;
  class ContextRegion;
  friend class List;
  friend class ContextRegion;

  void clearPlaceholder();
  void startDrag(int index, QPoint grabPos);

  QVBoxLayout* column_ = nullptr;
  ElidedLabel* header_ = nullptr;
  QListView* list_ = nullptr;
  TileDelegate* delegate_ = nullptr;
  ResultListModel* model_ = nullptr;
  QWidget* placeholderArea_ = nullptr;
  EmptySelectionPlaceholder* placeholder_ = nullptr;
  QWidget* emptyArea_ = nullptr;
  bool draggable_ = false;
  bool doubleTap_ = false;
  bool contextMenu_ = false;
};

// Draws a result list: the header, a divider, then the items as painted rows of tiles (drawn by
// ResultTileBuilder) with a divider between rows, or the empty placeholder. While a search is
// active the search hits take the place of the node's content. A tap calls onItemTap, a double tap
// onItemDoubleTap (when given); rows can be dragged out when `draggable`; with a context-menu data
// source a right click on a row or on the empty space opens its menu. T is a kind of hit, A the
// data source's action id.
template <class T, class A = int>
class InsideResultView final : public InsideResultViewBase {
 public:
  struct Config {
    GenericResultViewState<T> state;
    bool isSearchActive = false;
    std::optional<QString> emptySearchTitle;
    bool draggable = false;
    std::vector<T> searchResults;
    std::function<void(const T&)> onItemTap;
    std::function<void(const T&)> onItemDoubleTap;
    std::optional<T> selectedItem;
    std::shared_ptr<SuperContextMenuDataSource<T, A>> contextMenuDataSource;
    const AppLocalizations* l10n = nullptr;  // the language of the texts; German when none
  };

  explicit InsideResultView(Config config, QWidget* parent = nullptr) : InsideResultViewBase(parent) {
    setConfig(std::move(config));
  }

  const Config& config() const { return config_; }

  void setConfig(Config config) {
    config_ = std::move(config);
    const std::vector<T>& items = shownItems();
    Content content;
    content.header = headerTextFor(config_.isSearchActive, config_.state.headerTitle(), config_.l10n);
    content.items.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
      content.items.push_back(&items[i]);
      if (config_.selectedItem && content.selectedIndex < 0 && config_.selectedItem->id == items[i].id)
        content.selectedIndex = static_cast<int>(i);
    }
    content.placeholder = placeholderFor(config_.isSearchActive, config_.emptySearchTitle,
                                         config_.state.resultNodeType(), config_.l10n);
    content.draggable = config_.draggable;
    content.doubleTap = static_cast<bool>(config_.onItemDoubleTap);
    content.contextMenu = config_.contextMenuDataSource != nullptr;
    display(std::move(content));
  }

  // The items shown: the search hits while searching, else the state's results.
  const std::vector<T>& shownItems() const {
    return config_.isSearchActive ? config_.searchResults : config_.state.results();
  }

 protected:
  void itemTapped(int index) override {
    if (auto item = itemAt(index); item && config_.onItemTap) config_.onItemTap(*item);
  }
  void itemDoubleTapped(int index) override {
    if (auto item = itemAt(index); item && config_.onItemDoubleTap) config_.onItemDoubleTap(*item);
  }
  void contextMenuAt(std::optional<int> index, QPoint globalPos) override {
    auto source = config_.contextMenuDataSource;
    if (!source) return;
    std::optional<T> item = index ? itemAt(*index) : std::nullopt;
    if (index && !item) return;
    // One controller per opening; the task runs until the menu closed.
    [](std::shared_ptr<SuperContextMenuDataSource<T, A>> s, QPointer<QWidget> context, QPoint pos,
       std::optional<T> it) -> QCoro::Task<void> {
      SuperContextMenuController<T, A> controller(s);
      co_await controller.open(context, pos, it);
    }(source, this, globalPos, std::move(item));
  }
  QMimeData* dragDataFor(int index) override {
    auto item = itemAt(index);
    if (!item) return nullptr;
    return new ResultDragMimeData(item->id, std::any(*item));
  }

 private:
  std::optional<T> itemAt(int index) const {
    const std::vector<T>& items = shownItems();
    if (index < 0 || static_cast<size_t>(index) >= items.size()) return std::nullopt;
    return items[static_cast<size_t>(index)];
  }

  Config config_;
};

}  // namespace velmora
