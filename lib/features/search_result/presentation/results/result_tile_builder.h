#pragma once

#include <QRect>

#include "modules/search/models/result_model.h"

class QPainter;
class QWidget;

namespace velmora {

// Draws the tile of one hit in a result list: the title and, when not empty, the subtitle below
// it, each on one line with an ellipsis, as plain text; a selected tile is highlighted. Tiles are
// painted, not widgets, and all have the same height, so that a list of 100,000 hits lays out and
// paints only the rows in view. The list handles taps, double taps, drags and context menus.
class ResultTileBuilder {
 public:
  // The height of every tile in logical pixels.
  static int tileHeight();
  // Paints the tile of `item` into `rect`; `context` (may be null) gives the device class.
  static void paint(QPainter* painter, const QRect& rect, const ResultModel& item, bool selected,
                    const QWidget* context);
};

}  // namespace velmora
