#pragma once

#include <optional>

#include <qcoro/qcorotask.h>

#include "modules/key_management/models/key_model.h"

class QWidget;

namespace velmora {

// The key-set dialog: a new key set, or the given one changed; none when cancelled.
QCoro::Task<std::optional<KeyModel>> showAddKeyDialog(QWidget* context);
QCoro::Task<std::optional<KeyModel>> showEditKeyDialog(QWidget* context, KeyModel key, int minimumAmount);

}  // namespace velmora
