#pragma once

#include <optional>

#include <qcoro/qcorotask.h>
#include <QDate>

#include "modules/key_management/presentation/form/form_widgets/key_grid_rows.h"

class QWidget;

namespace velmora {

// A day between `first` and `last`, starting at `initial`; nothing when cancelled. A click on a
// day (or Enter) chooses it.
QCoro::Task<std::optional<QDate>> showKeyDatePicker(QWidget* context, QDate initial, QDate first, QDate last);

// A range of days between `first` and `last`: the start in the left calendar, the end in the
// right one; nothing when cancelled. An end before the start is taken as the start.
QCoro::Task<std::optional<GridDateRange>> showKeyDateRangePicker(QWidget* context,
                                                                 std::optional<GridDateRange> initial,
                                                                 QDate first, QDate last);

}  // namespace velmora
