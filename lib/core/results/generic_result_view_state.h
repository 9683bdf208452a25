#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "core/results/result_node_type.h"

namespace velmora {

// The content of one module result list (a member group, a document folder): the title above it,
// its items, which kind of node it shows (for the empty placeholder) and the selected item. T is
// a kind of search hit (ResultModel with `id` and `toString()`). Immutable: change it with
// copyWith. The items are shared between copies (a group may hold a million persons): copying the
// state, or changing only its selection, never copies them.
template <class T>
class GenericResultViewState {
 public:
  // What copyWith changes; a field left empty keeps its value. `selectedItem` holding an empty
  // optional clears the selection.
  struct Changes {
    std::optional<bool> hasLoadedOnce{};
    std::optional<QString> headerTitle{};
    std::optional<std::vector<T>> results{};
    std::optional<ResultNodeType> resultNodeType{};
    std::optional<std::optional<T>> selectedItem{};
    std::optional<int64_t> activeNodeId{};
  };

  GenericResultViewState() = default;
  GenericResultViewState(bool hasLoadedOnce, QString headerTitle, std::vector<T> results,
                         ResultNodeType resultNodeType, std::optional<T> selectedItem, int64_t activeNodeId)
      : hasLoadedOnce_(hasLoadedOnce),
        headerTitle_(std::move(headerTitle)),
        results_(std::make_shared<const std::vector<T>>(std::move(results))),
        resultNodeType_(resultNodeType),
        selectedItem_(std::move(selectedItem)),
        activeNodeId_(activeNodeId) {}

  bool hasLoadedOnce() const { return hasLoadedOnce_; }
  const QString& headerTitle() const { return headerTitle_; }
  const std::vector<T>& results() const { return *results_; }
  ResultNodeType resultNodeType() const { return resultNodeType_; }
  const std::optional<T>& selectedItem() const { return selectedItem_; }
  int64_t activeNodeId() const { return activeNodeId_; }

  GenericResultViewState copyWith(Changes changes) const {
    GenericResultViewState next = *this;
    if (changes.hasLoadedOnce) next.hasLoadedOnce_ = *changes.hasLoadedOnce;
    if (changes.headerTitle) next.headerTitle_ = std::move(*changes.headerTitle);
    if (changes.results) next.results_ = std::make_shared<const std::vector<T>>(std::move(*changes.results));
    if (changes.resultNodeType) next.resultNodeType_ = *changes.resultNodeType;
    if (changes.selectedItem) next.selectedItem_ = std::move(*changes.selectedItem);
    if (changes.activeNodeId) next.activeNodeId_ = *changes.activeNodeId;
    return next;
  }

  bool operator==(const GenericResultViewState& other) const {
    return hasLoadedOnce_ == other.hasLoadedOnce_ && headerTitle_ == other.headerTitle_ &&
           resultNodeType_ == other.resultNodeType_ && selectedItem_ == other.selectedItem_ &&
           activeNodeId_ == other.activeNodeId_ &&
           (results_ == other.results_ || *results_ == *other.results_);
  }

  // "GenericResultViewState(hasLoadedOnce: true, headerTitle: …, results: […], resultNodeType: …,
  // selectedItem: …, activeNodeId: 7)"
  QString toString() const {
    QStringList items;
    for (const T& item : *results_) items << item.toString();
    return QStringLiteral("GenericResultViewState(hasLoadedOnce: ") +
           (hasLoadedOnce_ ? QStringLiteral("true") : QStringLiteral("false")) +
           QStringLiteral(", headerTitle: ") + headerTitle_ + QStringLiteral(", results: [") +
           items.join(QStringLiteral(", ")) + QStringLiteral("], resultNodeType: ") +
           resultNodeTypeName(resultNodeType_) + QStringLiteral(", selectedItem: ") +
           (selectedItem_ ? selectedItem_->toString() : QStringLiteral("null")) +
           QStringLiteral(", activeNodeId: ") + QString::number(activeNodeId_) + QLatin1Char(')');
  }

 private:
  bool hasLoadedOnce_ = false;
  QString headerTitle_;
  static const std::shared_ptr<const std::vector<T>>& noResults() {
    static const auto none = std::make_shared<const std::vector<T>>();
    return none;
  }

  std::shared_ptr<const std::vector<T>> results_ = noResults();
  ResultNodeType resultNodeType_ = ResultNodeType::none;
  std::optional<T> selectedItem_;
  int64_t activeNodeId_ = 0;
};

}  // namespace velmora
