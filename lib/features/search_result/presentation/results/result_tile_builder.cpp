/*
 * Builds the widget for one result item: an installed factory gets the first try, and when none is
 * set or it returns null, a PlainResultTile with the title and an optional subtitle is made. The
 * factory is a single function-local static shared by all callers, so setFactory changes every
 * tile built afterwards, not those already shown.
 */
#include "features/search_result/presentation/results/result_tile_builder.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "shared/components/elided_label.h"
#include "shared/extensions/text_style_extensions.h"
#include "shared/theme/app_theme.h"

namespace velmora {

namespace {
ResultTileFactory& installedTileFactory() {
  // Empty until setFactory assigns one, so build() falls back to plainTile by default.
  static ResultTileFactory factory;
  return factory;
}
}  // namespace

QWidget* ResultTileBuilder::build(const ResultModel& item, bool selected, QWidget* parent) {
  const ResultTileFactory& factory = installedTileFactory();
  if (factory) {
    if (QWidget* tile = factory(item, selected, parent)) return tile;
  }
  return plainTile(item, selected, parent);
}

void ResultTileBuilder::setFactory(ResultTileFactory factory) { installedTileFactory() = std::move(factory); }

QWidget* ResultTileBuilder::plainTile(const ResultModel& item, bool selected, QWidget* parent) {
  return new PlainResultTile(item, selected, parent);
}

PlainResultTile::PlainResultTile(const ResultModel& item, bool selected, QWidget* parent)
    : QWidget(parent), selected_(selected) {
  setObjectName(QStringLiteral("resultTile"));
  // The dynamic selected property lets style sheets match the tile by its selection.
  setProperty("selected", selected);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 8, 12, 8);
  column->setSpacing(2);
  title_ = new ElidedLabel(item.title, 1, this);
  title_->setTextStyle(VelmoraTextStylesX::textStyle(this, UITextRole::body, UIRegion::resultView));
  column->addWidget(title_);
  if (!item.subtitle.isEmpty()) {
    subtitle_ = new ElidedLabel(item.subtitle, 1, this);
    subtitle_->setTextStyle(VelmoraTextStylesX::textStyle(this, UITextRole::label, UIRegion::resultView,
                                                          currentTheme().colorScheme.onSurfaceVariant));
    column->addWidget(subtitle_);
  }
}

void PlainResultTile::paintEvent(QPaintEvent*) {
  // Unselected tiles paint nothing, so the row's own background shows through.
  if (!selected_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  // Inset 4 at the sides and 2 at top and bottom, so the highlight sits inside the row and clear
  // of the dividers.
  path.addRoundedRect(QRectF(rect()).adjusted(4, 2, -4, -2), 8, 8);
  painter.fillPath(path, currentTheme().colorScheme.primaryContainer);
}

}  // namespace velmora
