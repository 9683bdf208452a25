/*
 * Builds the QTableView that dashboard cards use for tabular data. The parent owns the table, and
 * the caller supplies the header and row heights in pixels.
 */
#include "features/dashboard/presentations/dashboard_table.h"

#include <QHeaderView>

namespace velmora {

QTableView* createDashboardTable(QWidget* parent, int headerHeight, int rowHeight) {
  auto* table = new QTableView(parent);
  // Tab leaves the table for the next control (the arrow keys move between its rows): the keyboard
  // is not caught in a dashboard card.
  table->setTabKeyNavigation(false);
  table->setShowGrid(false);
  // Rows cannot be selected or edited; the table only displays values.
  table->setSelectionMode(QAbstractItemView::NoSelection);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // StrongFocus still lets the table take focus by Tab or click, so the arrow keys can scroll its
  // rows.
  table->setFocusPolicy(Qt::StrongFocus);
  table->setTextElideMode(Qt::ElideRight);
  table->setWordWrap(false);
  table->verticalHeader()->hide();
  // A fixed vertical header gives every row exactly rowHeight pixels, even though the header
  // itself is hidden.
  table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table->verticalHeader()->setDefaultSectionSize(rowHeight);
  table->horizontalHeader()->setFixedHeight(headerHeight);
  table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Stretch splits the width evenly among all columns, so none scrolls off to the side.
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  table->horizontalHeader()->setHighlightSections(false);
  // The palette(mid) lines under items and header sections follow the current palette.
  table->setStyleSheet(
      QStringLiteral("QTableView{border:none;font-size:12px;}"
                     "QTableView::item{padding:0 8px;border-bottom:1px solid palette(mid);}"
                     "QHeaderView::section{font-size:12px;font-weight:600;padding:0 8px;"
                     "border:none;border-bottom:1px solid palette(mid);}"));
  return table;
}

}  // namespace velmora
