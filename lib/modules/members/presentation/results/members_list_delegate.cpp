/*
 * Paints each member row itself: the current style draws the item background with its text
 * removed, then the title and, if there is one, a smaller subtitle go inside a 16-by-6-pixel
 * inset. The model supplies the title through DisplayRole and the subtitle through
 * MembersListModel::SubtitleRole. Every row is kRowHeight tall, whatever its content.
 */
#include "modules/members/presentation/results/members_list_delegate.h"

#include <QApplication>
#include <QPainter>

#include "modules/members/presentation/results/members_list_model.h"

namespace velmora {

QSize MembersListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  // The width falls back to 200 while the option has no width yet. The height never depends on the
  // row, which the view's uniform item sizes rely on.
  return {option.rect.width() > 0 ? option.rect.width() : 200, kRowHeight};
}

void MembersListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem background = option;
  initStyleOption(&background, index);
  // The text is cleared so the style draws only the selection and hover background, not a second
  // copy of the title under the painted one.
  background.text.clear();
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, widget);

  const bool selected = option.state & QStyle::State_Selected;
  const QPalette& palette = option.palette;
  // Example: a 300-pixel-wide row of height 48 gives a text area of 268 by 36 pixels, starting 16
  // pixels in and 6 pixels down.
  const QRect area = option.rect.adjusted(16, 6, -16, -6);
  const QString title = index.data(Qt::DisplayRole).toString();
  const QString subtitle = index.data(MembersListModel::SubtitleRole).toString();

  painter->save();
  QFont titleFont = option.font;
  titleFont.setPixelSize(14);
  painter->setFont(titleFont);
  painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
  const QFontMetrics titleMetrics(titleFont);
  const QRect titleRect(area.left(), area.top(), area.width(), titleMetrics.height());
  // drawText with a plain string never interprets markup.
  painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                    titleMetrics.elidedText(title, Qt::ElideRight, titleRect.width()));
  if (!subtitle.isEmpty()) {
    QFont subtitleFont = option.font;
    subtitleFont.setPixelSize(12);
    painter->setFont(subtitleFont);
    painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::PlaceholderText));
    const QFontMetrics subtitleMetrics(subtitleFont);
    const QRect subtitleRect(area.left(), titleRect.bottom() + 2, area.width(), subtitleMetrics.height());
    painter->drawText(subtitleRect, Qt::AlignLeft | Qt::AlignVCenter,
                      subtitleMetrics.elidedText(subtitle, Qt::ElideRight, subtitleRect.width()));
  }
  painter->restore();
}

}  // namespace velmora
