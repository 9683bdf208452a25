#pragma once

#include <qcorotask.h>
#include <QString>
#include <optional>

class QWidget;

namespace velmora {

// Which button Enter presses: the confirm button, or the cancel button where confirming destroys
// something (discarding typed data).
enum class ConfirmationDefault { confirm, cancel };

// true for the confirm button; false for cancel and for any other dismissal.
QCoro::Task<bool> showConfirmationDialog(QWidget* context, const QString& title, const QString& message,
                                         const QString& cancelLabel = QStringLiteral("Abbrechen"),
                                         const QString& confirmLabel = QStringLiteral("OK"),
                                         ConfirmationDefault defaultButton = ConfirmationDefault::confirm);

// The same question telling the cancel button apart from a dismissal: true for confirm, false for
// cancel, none when dismissed (Escape, the window's close, a click beside the dialog).
QCoro::Task<std::optional<bool>> showConfirmationChoice(QWidget* context, const QString& title,
                                                        const QString& message, const QString& cancelLabel,
                                                        const QString& confirmLabel);

// A message with one button (`okLabel`), which Enter presses; completes when the dialog closes.
QCoro::Task<void> showMessageDialog(QWidget* context, const QString& title, const QString& message,
                                    const QString& okLabel);

}  // namespace velmora
