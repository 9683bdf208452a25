#pragma once

#include <QString>
#include <qcorotask.h>

class QWidget;

namespace velmora {

// true for the confirm button; false for cancel and for any other dismissal.
QCoro::Task<bool> showConfirmationDialog(QWidget* context, const QString& title, const QString& message,
                                         const QString& cancelLabel = QStringLiteral("Abbrechen"),
                                         const QString& confirmLabel = QStringLiteral("OK"));

}  // namespace velmora
