#pragma once

#include <qcorotask.h>
#include <QString>
#include <optional>

class QWidget;

namespace velmora {

// A single text field with "Abbrechen" and "OK": the trimmed text, or nothing when it is empty
// or the dialog was cancelled. `label` names the field (shown in it while it is empty).
QCoro::Task<std::optional<QString>> showCustomInputDialog(QWidget* context, const QString& title,
                                                          const QString& content = QString(),
                                                          const QString& label = QString());

}  // namespace velmora
