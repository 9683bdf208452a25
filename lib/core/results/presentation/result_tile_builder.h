#pragma once

#include <functional>
#include <optional>

#include <QColor>
#include <QRect>
#include <QString>

#include "core/results/result_model.h"

class QPainter;
class QWidget;

namespace velmora {

// Paints the tile of one hit into its row rectangle (see ResultTileBuilder::paint).
using ResultTilePainter = std::function<void(QPainter* painter, const QRect& rect, const ResultModel& item,
                                             bool selected, const QWidget* context)>;

// Draws the tile of one hit in a result list: the title and, when not empty, the subtitle below
// it, each on one line with an ellipsis, as plain text; a selected tile is highlighted. Tiles are
// painted, not widgets, and all have the same height, so that a list of 100,000 hits lays out and
// paints only the rows in view. The list handles taps, double taps, drags and context menus.
class ResultTileBuilder {
 public:
  // The height of every tile in logical pixels.
  static int tileHeight();
  // Paints the tile of `item` into `rect` with the painter in force; `context` (may be null)
  // gives the device class.
  static void paint(QPainter* painter, const QRect& rect, const ResultModel& item, bool selected,
                    const QWidget* context);
  // Replaces the tile of every result list from now on (the search result pages install theirs,
  // which keeps the uniform tile height); an empty painter restores the plain tile.
  static void setPainter(ResultTilePainter painter);
  // The plain tile: title and, when not empty, subtitle.
  static void paintPlain(QPainter* painter, const QRect& rect, const ResultModel& item, bool selected,
                         const QWidget* context);
  // The texts of a tile within `area`: the title and, when not empty, the subtitle below it, each
  // on one line with an ellipsis, as plain text. The title takes `titleColor` (without one, the
  // colour of its text style) unless the tile is selected.
  static void paintTexts(QPainter* painter, const QRect& area, const QString& title, const QString& subtitle,
                         bool selected, const QWidget* context,
                         std::optional<QColor> titleColor = std::nullopt);
};

}  // namespace velmora
