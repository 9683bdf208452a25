/*
 * Keeps typed data from being lost when forms are replaced or dialogs close. A form registers by
 * getting a child UnsavedChangesWatch named "unsavedChangesWatch". changedForm later finds these
 * children by name under a context or its main window and asks each for changes.
 * confirmLeavingForms and leaveFormsThen ask through confirmDiscardChanges, and a file-wide flag
 * refuses further ways out while a question shows. UnsavedChangesGuard routes a dialog's Escape,
 * Close and ✕ into requestClose, and it also registers a watch so that quitting sees the dialog's
 * changes.
 */
#include "shared/dialogs/unsaved_changes_guard.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

#include "core/utils/localized_text.h"
#include "platform/router/after_frame.h"
#include "shared/dialogs/app_dialog.h"
#include "shared/dialogs/confirmation_dialog.h"

namespace velmora {

QCoro::Task<bool> confirmDiscardChanges(QWidget* context, const AppLocalizations& l10n,
                                        const QString& message) {
  const QString title =
      localizedText(l10n, "Ungespeicherte Änderungen verwerfen?", "Discard unsaved changes?",
                    "Ignorer les modifications non enregistrées ?", "Ignorare le modifiche non salvate?");
  const QString cancel = localizedText(l10n, "Abbrechen", "Cancel", "Annuler", "Annulla");
  const QString discard = localizedText(l10n, "Verwerfen", "Discard", "Ignorer", "Ignora");
  // Cancel is the default button, so Enter keeps the changes.
  auto asked = showConfirmationDialog(context, title, message, cancel, discard, ConfirmationDefault::cancel);
  co_return co_await std::move(asked);
}

QString unsavedChangesMessage(const AppLocalizations& l10n) {
  return localizedText(
      l10n, "Die Änderungen wurden noch nicht gespeichert.", "The changes have not been saved yet.",
      "Les modifications n’ont pas encore été enregistrées.", "Le modifiche non sono ancora state salvate.");
}

namespace {

// Walks every descendant widget in findChildren order and records one string per field. A line
// edit or plain text edit gives its text, a combo box its index, and a checkable button its
// checked state; other widgets add nothing. Comparing two lists therefore catches edits and also a
// change in the number of fields.
QStringList fieldValues(const QWidget* form) {
  QStringList values;
  for (const QWidget* field : form->findChildren<QWidget*>()) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(field)) {
      values << edit->text();
    } else if (const auto* area = qobject_cast<const QPlainTextEdit*>(field)) {
      values << area->toPlainText();
    } else if (const auto* box = qobject_cast<const QComboBox*>(field)) {
      values << QString::number(box->currentIndex());
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(field);
               button && button->isCheckable()) {
      // A bool passed to QString::number gives "1" or "0".
      values << QString::number(button->isChecked());
    }
  }
  return values;
}

}  // namespace

namespace {

// Tells for the form it belongs to whether it holds typed data.
// A dialog's form (`inDialog`) counts only for quitting, and only while its dialog shows.
class UnsavedChangesWatch : public QObject {
 public:
  // Parented to the form, so the watch dies with it and hasChanges is never asked after the form
  // is gone. The object name set below is what changedForm searches for.
  UnsavedChangesWatch(QWidget* form, std::function<bool()> hasChanges,
                      std::function<const AppLocalizations&()> l10n, bool inDialog = false)
      : QObject(form),
        form_(form),
        hasChanges_(std::move(hasChanges)),
        l10n_(std::move(l10n)),
        inDialog_(inDialog) {
    setObjectName(QStringLiteral("unsavedChangesWatch"));
  }
  QWidget* form() const { return form_; }
  // An empty function counts as no changes.
  bool hasChanges() const { return hasChanges_ && hasChanges_(); }
  const AppLocalizations& l10n() const { return l10n_(); }
  bool inDialog() const { return inDialog_; }

 private:
  QWidget* form_;
  std::function<bool()> hasChanges_;
  std::function<const AppLocalizations&()> l10n_;
  bool inDialog_;
};

// The main window of `context`: a popup or a dialog leads to the window it belongs to.
QWidget* formsWindow(QWidget* context) {
  // Example: for a popup opened from a dialog of the main window, window() gives the popup, then
  // the parent's window() gives the dialog, then the main window, which has no parent and ends the
  // loop.
  QWidget* window = context ? context->window() : nullptr;
  while (window && window->parentWidget()) window = window->parentWidget()->window();
  return window;
}

UnsavedChangesWatch* changedForm(QWidget* context, LeavingForms which) {
  // The inside kind searches only the context's own descendants; every other kind searches the
  // whole main window.
  QWidget* within = which == LeavingForms::inside ? context : formsWindow(context);
  if (!within) return nullptr;
  for (QObject* child : within->findChildren<QObject*>(QStringLiteral("unsavedChangesWatch"))) {
    auto* watch = dynamic_cast<UnsavedChangesWatch*>(child);
    if (!watch) continue;
    // Watches of dialogs count only for everything, the quitting case.
    if (watch->inDialog() && which != LeavingForms::everything) continue;
    // A form on a tab not shown counts for the ways that replace every form; a dialog only while it shows.
    const bool hiddenCounts =
        which == LeavingForms::all || (which == LeavingForms::everything && !watch->inDialog());
    // Example: shown and inside skip every hidden form. all counts hidden page forms, since
    // dialogs were already skipped above. everything counts hidden page forms but a dialog only
    // while it is visible.
    if (!hiddenCounts && !watch->form()->isVisible()) continue;
    // The first watch that has changes is returned, and the rest are not asked.
    if (watch->hasChanges()) return watch;
  }
  return nullptr;
}

// Shared by every window. It is set while a leave question shows so that a second way out cannot
// open a second question.
bool askingToLeave = false;

QCoro::Task<void> leaveFormsAsked(QPointer<QWidget> context, std::function<void()> leave,
                                  std::function<void()> stay, LeavingForms which) {
  auto asked = confirmLeavingForms(context, which);
  const bool go = co_await std::move(asked);
  // The context is a QPointer, so neither callback runs if the widget was destroyed while the
  // question showed.
  if (!context) co_return;
  if (go && leave) leave();
  if (!go && stay) stay();
}

}  // namespace

void watchUnsavedChanges(QWidget* form, std::function<bool()> hasChanges,
                         std::function<const AppLocalizations&()> l10n) {
  // The watch is owned by the form through its QObject parent, so the pointer is not kept.
  new UnsavedChangesWatch(form, std::move(hasChanges), std::move(l10n));
}

bool formsHoldChanges(QWidget* context, LeavingForms which) {
  return changedForm(context, which) != nullptr;
}

QCoro::Task<bool> confirmLeavingForms(QWidget* context, LeavingForms which) {
  // A question is already showing, so this way out is refused without asking.
  if (askingToLeave) co_return false;
  UnsavedChangesWatch* changed = changedForm(context, which);
  if (!changed) co_return true;
  askingToLeave = true;
  const AppLocalizations& l10n = changed->l10n();
  // Over the window, not over a form of a tab that does not show.
  QWidget* over = changed->form()->isVisible() ? changed->form() : formsWindow(context);
  auto asked = confirmDiscardChanges(over, l10n, unsavedChangesMessage(l10n));
  const bool discard = co_await std::move(asked);
  // Cleared after either answer, so the next way out can ask again.
  askingToLeave = false;
  co_return discard;
}

bool windowHoldsTypedData(QWidget* context) {
  if (formsHoldChanges(context, LeavingForms::everything)) return true;
  QWidget* window = formsWindow(context);
  if (!window) return false;
  // Besides the registered watches, any visible AppDialog under the window that has not popped
  // counts as typed data. It does so when one of its visible, enabled, writable line or text
  // fields holds text that is not blank.
  for (const AppDialog* dialog : window->findChildren<AppDialog*>()) {
    if (!dialog->isVisible() || dialog->isPopped()) continue;
    for (const QLineEdit* edit : dialog->findChildren<QLineEdit*>())
      if (edit->isVisible() && edit->isEnabled() && !edit->isReadOnly() && !edit->text().trimmed().isEmpty())
        return true;
    for (const QPlainTextEdit* area : dialog->findChildren<QPlainTextEdit*>())
      if (area->isVisible() && area->isEnabled() && !area->isReadOnly() &&
          !area->toPlainText().trimmed().isEmpty())
        return true;
  }
  return false;
}

void leaveFormsThen(QWidget* context, std::function<void()> leave, std::function<void()> stay,
                    LeavingForms which) {
  // The task is dropped without being awaited; leave or stay runs from the coroutine once the
  // question is answered.
  auto task = leaveFormsAsked(QPointer<QWidget>(context), std::move(leave), std::move(stay), which);
  (void)task;
}

std::function<bool()> fieldChangesSince(QWidget* form) {
  const QPointer<QWidget> watched(form);
  // The snapshot is taken now, and each call of the returned function rebuilds the list and
  // compares. Example: a field edited from "abc" to "abd" and back to "abc" compares equal again,
  // so it reports no changes.
  const QStringList before = fieldValues(form);
  // Once the form is destroyed, the QPointer is null and the function reports no changes.
  return [watched, before] { return watched && fieldValues(watched) != before; };
}

UnsavedChangesGuard::UnsavedChangesGuard(AppDialog* dialog, std::function<bool()> hasChanges,
                                         std::function<QString()> message,
                                         std::function<const AppLocalizations&()> l10n)
    : QObject(dialog),
      dialog_(dialog),
      hasChanges_(std::move(hasChanges)),
      message_(std::move(message)),
      l10n_(std::move(l10n)) {
  // The guard filters the dialog's own events; eventFilter compares watched against parent(),
  // which is this dialog.
  dialog->installEventFilter(this);
  // Quitting the application asks for the dialog's typed data too.
  const QPointer<UnsavedChangesGuard> self(this);
  // Checks the guard through a QPointer because the watch and the guard are separate children of
  // the dialog. A dialog that has already popped counts as unchanged.
  const auto changed = [self] {
    return self && self->dialog_ && !self->dialog_->isPopped() && self->hasChanges_ && self->hasChanges_();
  };
  new UnsavedChangesWatch(dialog, changed, l10n_, true);
  // The dialog's own ✕ in its title row closes through the same question.
  if (auto* close = dialog->findChild<QToolButton*>(QStringLiteral("dialogClose"))) {
    // Removes the ✕'s connections to the dialog so a click no longer closes it directly, then
    // routes the click through requestClose.
    QObject::disconnect(close, &QToolButton::clicked, dialog, nullptr);
    connect(close, &QToolButton::clicked, this, [this] {
      auto task = requestClose();
      (void)task;
    });
  }
}

bool UnsavedChangesGuard::eventFilter(QObject* watched, QEvent* event) {
  // Only key presses and closes matter; other events also come while the dialog is torn down.
  const bool escape =
      event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel);
  // Everything other than Escape and Close goes to the base filter.
  if (!escape && event->type() != QEvent::Close) return QObject::eventFilter(watched, event);
  // Once the dialog has popped, its close passes through so that teardown is not held up.
  if (watched != parent() || !dialog_ || dialog_->isPopped()) return QObject::eventFilter(watched, event);
  // Ignoring the Close event and returning true keeps the dialog open while requestClose decides.
  event->ignore();
  auto task = requestClose();
  (void)task;
  return true;
}

QCoro::Task<void> UnsavedChangesGuard::requestClose() {
  // A second Escape or close while the question shows does nothing.
  if (asking_ || !dialog_) co_return;
  const QPointer<AppDialog> dialog = dialog_;
  // With no changes, or no function to ask, the dialog pops at once.
  if (!hasChanges_ || !hasChanges_()) {
    dialog->pop();
    co_return;
  }
  asking_ = true;
  const QPointer<UnsavedChangesGuard> self(this);
  auto asked = confirmDiscardChanges(dialog, l10n_(), message_());
  const bool discard = co_await std::move(asked);
  // If the guard or the dialog was destroyed during the question, nothing more is touched, asking_
  // included.
  if (!self || !dialog) co_return;
  asking_ = false;
  if (!discard) co_return;
  // On discard the pop is deferred through runAfterFrame with the dialog as context, and the
  // QPointer check skips it if the dialog is gone by then.
  platform::runAfterFrame(dialog, [dialog] {
    if (dialog) dialog->pop();
  });
}

}  // namespace velmora
