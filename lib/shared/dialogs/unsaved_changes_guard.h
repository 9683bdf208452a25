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
// the user discards, false for "Abbrechen" and any other way out of the question.
QCoro::Task<bool> confirmDiscardChanges(QWidget* context, const AppLocalizations& l10n,
                                        const QString& message);
// The message for a form that says nothing more specific.
QString unsavedChangesMessage(const AppLocalizations& l10n);

// What the fields of `form` hold now (texts, ticks, choices); the function tells whether any of
// them differs later. Taken once the form is filled.
std::function<bool()> fieldChangesSince(QWidget* form);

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
