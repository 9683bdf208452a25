#pragma once

#include <QString>
#include <optional>
#include <qcorotask.h>

class QWidget;

namespace velmora {

// A single text field with "Abbrechen" and "OK": the trimmed text, or nothing when it is empty
// or the dialog was cancelled.
QCoro::Task<std::optional<QString>> showCustomInputDialog(QWidget* context, const QString& title,
                                                          const QString& content = QString());

}  // namespace velmora
