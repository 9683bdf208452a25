#pragma once

#include <functional>

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

class QWidget;

namespace velmora {

class AppDialog;
class AppLocalizations;

// "Ungespeicherte Änderungen verwerfen?" with `message`, "Verwerfen" and "Abbrechen": true when
// the user discards, false for "Abbrechen" and any other way out of the question. Enter keeps the
// changes: "Abbrechen" is the default button.
QCoro::Task<bool> confirmDiscardChanges(QWidget* context, const AppLocalizations& l10n,
                                        const QString& message);
// The message for a form that says nothing more specific.
QString unsavedChangesMessage(const AppLocalizations& l10n);

// What the fields of `form` hold now (texts, ticks, choices); the function tells whether any of
// them differs later. Taken once the form is filled.
std::function<bool()> fieldChangesSince(QWidget* form);

// A form that stays in a page (not in a dialog of its own) says here whether it holds typed data:
// whatever replaces it (another record chosen, a command, a switch of parish, the sign-out) asks
// through leaveFormsThen first. `hasChanges` is asked only while `form` lives.
void watchUnsavedChanges(QWidget* form, std::function<bool()> hasChanges,
                         std::function<const AppLocalizations&()> l10n);

// Which forms a way out replaces: those on the screen (a command of the page), every form of the
// window, also on tabs not shown (a switch of parish, the sign-out), the forms shown inside the
// context itself (a panel that closes), or every form of the window together with its open dialogs
// that hold typed data (quitting the application).
enum class LeavingForms { shown, all, inside, everything };

// Asks before the forms of `context`'s window that hold typed data are replaced: true when they may
// go (nothing typed, or the user discards it). While the question shows, every further way out is
// refused (false).
QCoro::Task<bool> confirmLeavingForms(QWidget* context, LeavingForms which = LeavingForms::shown);
// Whether a form of `context`'s window holds typed data (the question would come).
bool formsHoldChanges(QWidget* context, LeavingForms which = LeavingForms::shown);
// Whether the window of `context` holds typed data that would be lost with it: a form or dialog
// with changes (as for quitting), or an open dialog of the window whose text fields hold text
// (one that does not tell its changes itself, a name being entered for instance).
bool windowHoldsTypedData(QWidget* context);
// Runs `leave` once the forms may go (at once when nothing was typed), else `stay`; neither runs
// when `context` is gone meanwhile.
void leaveFormsThen(QWidget* context, std::function<void()> leave, std::function<void()> stay = {},
                    LeavingForms which = LeavingForms::shown);

// Asks before a dialog that holds typed data closes: Escape, the window's close, the ✕ of the
// dialog's title row and a close button of its content (through requestClose) come here. Without changes the
// dialog closes at once; on discard it closes after the current frame; on "Abbrechen" it stays as it was.
class UnsavedChangesGuard : public QObject {
  Q_OBJECT
 public:
  UnsavedChangesGuard(AppDialog* dialog, std::function<bool()> hasChanges, std::function<QString()> message,
                      std::function<const AppLocalizations&()> l10n);

  // Closes the dialog, asking first when there are unsaved changes.
  QCoro::Task<void> requestClose();
  bool isAsking() const { return asking_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<AppDialog> dialog_;
  std::function<bool()> hasChanges_;
  std::function<QString()> message_;
  std::function<const AppLocalizations&()> l10n_;
  bool asking_ = false;
};

}  // namespace velmora
