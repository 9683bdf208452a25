#pragma once

#include <QString>
#include <optional>
#include <qcorotask.h>

class QWidget;

namespace velmora {

enum class SaveFailedDecision { retry = 0, keepRunning = 1, discard = 2 };

struct SaveFailedDialogTexts {
  QString title;
  QString message;
  QString detail;
  QString keepRunningLabel;
  QString discardLabel;
  QString retryLabel;
};

// Asks what to do after saving failed; nothing when the user dismisses the dialog. Choosing
// discard asks once more ("Wirklich beenden?"); only "Trotzdem beenden" there answers discard.
QCoro::Task<std::optional<SaveFailedDecision>> showSaveFailedDialog(QWidget* context,
                                                                    const SaveFailedDialogTexts& texts);

}  // namespace velmora
