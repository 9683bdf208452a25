#pragma once

#include <functional>

#include <QWidget>

#include "modules/search/models/result_model.h"

class QLabel;

namespace velmora {

class ElidedLabel;

// Makes the tile of one hit in a result list. The list itself handles taps, double taps, drags
// and context menus on the row around the tile, so a tile only draws the hit.
using ResultTileFactory = std::function<QWidget*(const ResultModel& item, bool selected, QWidget* parent)>;

class ResultTileBuilder {
 public:
  // The tile for `item` from the factory in force.
  static QWidget* build(const ResultModel& item, bool selected, QWidget* parent);
  // Replaces the tile of every result list from now on (the search result pages install theirs);
  // an empty factory restores the plain tile.
  static void setFactory(ResultTileFactory factory);
  // The plain tile: title and, when not empty, subtitle; a selected tile is highlighted.
  static QWidget* plainTile(const ResultModel& item, bool selected, QWidget* parent);
};

// The plain tile.
class PlainResultTile : public QWidget {
  Q_OBJECT
 public:
  PlainResultTile(const ResultModel& item, bool selected, QWidget* parent = nullptr);

  bool isSelected() const { return selected_; }
  ElidedLabel* titleLabel() const { return title_; }
  ElidedLabel* subtitleLabel() const { return subtitle_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool selected_ = false;
  ElidedLabel* title_ = nullptr;
  ElidedLabel* subtitle_ = nullptr;
};

}  // namespace velmora
