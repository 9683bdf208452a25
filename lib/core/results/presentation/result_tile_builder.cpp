/*
 * Paints the rows of result lists. paint uses the painter installed through setPainter when there
 * is one, otherwise the plain tile. The plain tile draws an optional rounded highlight, then hands
 * an inset area to paintTexts, which stacks the title and the optional subtitle. The installed
 * painter lives in one function-local static, so setPainter changes every later paint call in
 * every list.
 */
#include "core/results/presentation/result_tile_builder.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "core/utils/server_text.h"
#include "shared/extensions/text_style_extensions.h"
#include "shared/theme/app_theme.h"

namespace velmora {

namespace {
// Created on first use; while the std::function is empty, no custom painter is installed and paint
// falls back to paintPlain.
ResultTilePainter& installedTilePainter() {
  static ResultTilePainter painter;
  return painter;
}
}  // namespace

int ResultTileBuilder::tileHeight() {
  return 48;
}

void ResultTileBuilder::setPainter(ResultTilePainter painter) {
  installedTilePainter() = std::move(painter);
}

void ResultTileBuilder::paint(QPainter* painter, const QRect& rect, const ResultModel& item, bool selected,
                              const QWidget* context) {
  // An installed painter runs between save and restore, so a pen, font or render hint it changes
  // does not leak into the next row.
  if (const ResultTilePainter& installed = installedTilePainter()) {
    painter->save();
    installed(painter, rect, item, selected, context);
    painter->restore();
    return;
  }
  paintPlain(painter, rect, item, selected, context);
}

void ResultTileBuilder::paintPlain(QPainter* painter, const QRect& rect, const ResultModel& item,
                                   bool selected, const QWidget* context) {
  const auto& colors = currentTheme().colorScheme;
  painter->save();
  if (selected) {
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The highlight is inset 4 px sideways and 2 px vertically with 8 px corners, so a 300x48 row
    // at (0,0) is filled from (4,2) to (296,46).
    path.addRoundedRect(QRectF(rect).adjusted(4, 2, -4, -2), 8, 8);
    painter->fillPath(path, colors.primaryContainer);
  }
  // The texts sit 12 px in from the sides and 6 px from the top and bottom, so a 48 px row leaves
  // a 36 px high text area.
  const QRect area = rect.adjusted(12, 6, -12, -6);
  paintTexts(painter, area, item.title, item.subtitle, selected, context);
  painter->restore();
}

void ResultTileBuilder::paintTexts(QPainter* painter, const QRect& area, const QString& title,
                                   const QString& subtitle, bool selected, const QWidget* context,
                                   std::optional<QColor> titleColor) {
  const auto& colors = currentTheme().colorScheme;
  const TextStyle titleStyle = VelmoraTextStylesX::textStyle(context, UITextRole::body, UIRegion::resultView);
  const QFont titleFont = titleStyle.toFont();
  const QFontMetrics titleMetrics(titleFont);
  painter->setFont(titleFont);
  // The title colour is chosen in this order: selection colour first, then titleColor, then the
  // style's own colour, then onSurface.
  painter->setPen(selected ? colors.onPrimaryContainer
                           : titleColor.value_or(titleStyle.color.value_or(colors.onSurface)));
  const bool withSubtitle = !subtitle.isEmpty();
  // Without a subtitle the title is centred in the whole area; with one, the title takes a single
  // line height at the top.
  const QRect titleRect(area.left(), area.top(), area.width(),
                        withSubtitle ? titleMetrics.height() : area.height());
  // drawText with a plain string never interprets markup.
  painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                    titleMetrics.elidedText(shownServerText(title), Qt::ElideRight, titleRect.width()));
  if (!withSubtitle) return;
  const TextStyle subtitleStyle = VelmoraTextStylesX::textStyle(
      context, UITextRole::label, UIRegion::resultView, colors.onSurfaceVariant);
  const QFont subtitleFont = subtitleStyle.toFont();
  const QFontMetrics subtitleMetrics(subtitleFont);
  painter->setFont(subtitleFont);
  painter->setPen(selected ? colors.onPrimaryContainer : colors.onSurfaceVariant);
  // The subtitle starts 2 px below the title's rectangle and is one line of its own font high.
  const QRect subtitleRect(area.left(), titleRect.bottom() + 2, area.width(), subtitleMetrics.height());
  painter->drawText(
      subtitleRect, Qt::AlignLeft | Qt::AlignVCenter,
      subtitleMetrics.elidedText(shownServerText(subtitle), Qt::ElideRight, subtitleRect.width()));
}

}  // namespace velmora
