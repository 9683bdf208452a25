#pragma once

#include <QTableView>

namespace velmora {

// A read-only data grid of a dashboard card: horizontal lines only, columns filling the width,
// no selection, fixed row heights, text cut with an ellipsis.
QTableView* createDashboardTable(QWidget* parent, int headerHeight, int rowHeight);

}  // namespace velmora
