/*
 * Shows short yes/no and one-button message dialogs through showAppDialog. Each public coroutine
 * pairs a content builder, which makes one elided body label, with options whose actions builder
 * makes the buttons and connects each click to pop the dialog with a value. The coroutines then
 * read the QVariant the dialog completes with: true or false come from the buttons, and the
 * callers treat an invalid value as a close without any button.
 */
#include "shared/dialogs/confirmation_dialog.h"

#include <QPushButton>

#include "shared/components/app_buttons.h"
#include "shared/components/elided_label.h"
#include "shared/dialogs/app_dialog.h"
#include "shared/extensions/text_style_extensions.h"

namespace velmora {

namespace {

// Built outside the coroutine: g++ 12 mishandles lambdas that capture coroutine locals.
AppDialogOptions confirmationOptions(const QString& title, const QString& cancelLabel,
                                     const QString& confirmLabel,
                                     ConfirmationDefault defaultButton = ConfirmationDefault::confirm) {
  AppDialogOptions options;
  options.title = title;
  // The lambda copies the labels and the default choice by value because the options outlive this
  // call; showAppDialog runs the builder later, when it builds the dialog.
  options.actionsBuilder = [cancelLabel, confirmLabel, defaultButton](AppDialog& dialog) {
    // One button is the suggested answer: it is filled, Enter presses it and it has the focus (the
    // dialog gives the focus to its default button).
    const bool cancelSuggested = defaultButton == ConfirmationDefault::cancel;
    // Example: with defaultButton cancel, cancel becomes the filled button and confirm a text
    // button; with confirm, the default argument, the two roles swap.
    QPushButton* cancel = cancelSuggested ? createFilledButton(cancelLabel, &dialog, UIRegion::dialog)
                                          : createTextButton(cancelLabel, &dialog, UIRegion::dialog);
    QPushButton* confirm = cancelSuggested ? createTextButton(confirmLabel, &dialog, UIRegion::dialog)
                                           : createFilledButton(confirmLabel, &dialog, UIRegion::dialog);
    // Cancel pops false and confirm pops true, so a valid result always means that a button was
    // pressed.
    QObject::connect(cancel, &QPushButton::clicked, &dialog, [&dialog] { dialog.pop(false); });
    QObject::connect(confirm, &QPushButton::clicked, &dialog, [&dialog] { dialog.pop(true); });
    (cancelSuggested ? cancel : confirm)->setDefault(true);
    return QList<QWidget*>{cancel, confirm};
  };
  return options;
}

AppDialogOptions messageOptions(const QString& title, const QString& okLabel) {
  AppDialogOptions options;
  options.title = title;
  options.actionsBuilder = [okLabel](AppDialog& dialog) {
    QPushButton* ok = createFilledButton(okLabel, &dialog, UIRegion::dialog);
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&dialog] { dialog.pop(true); });
    ok->setDefault(true);
    return QList<QWidget*>{ok};
  };
  return options;
}

DialogContentBuilder messageContent(const QString& message) {
  return [message](AppDialog& dialog) -> QWidget* {
    auto* text = new ElidedLabel(message, 1000, &dialog);
    text->setObjectName(QStringLiteral("dialogMessage"));
    text->setTextStyle(VelmoraTextStylesX::textStyle(&dialog, UITextRole::body, UIRegion::dialog));
    return text;
  };
}

}  // namespace

QCoro::Task<bool> showConfirmationDialog(QWidget* context, const QString& title, const QString& message,
                                         const QString& cancelLabel, const QString& confirmLabel,
                                         ConfirmationDefault defaultButton) {
  // Both builders come from the plain functions above, so the coroutine itself makes no lambdas.
  const QVariant result = co_await showAppDialog(
      context, messageContent(message), confirmationOptions(title, cancelLabel, confirmLabel, defaultButton));
  // The isValid check turns a dismissal into false, the same as the cancel button.
  co_return result.isValid() && result.toBool();
}

QCoro::Task<std::optional<bool>> showConfirmationChoice(QWidget* context, const QString& title,
                                                        const QString& message, const QString& cancelLabel,
                                                        const QString& confirmLabel) {
  const QVariant result = co_await showAppDialog(context, messageContent(message),
                                                 confirmationOptions(title, cancelLabel, confirmLabel));
  // Unlike showConfirmationDialog, a dismissal here gives nullopt, so callers can tell it apart
  // from cancel. This variant always makes confirm the default button, through
  // confirmationOptions' default argument.
  if (!result.isValid()) co_return std::nullopt;
  co_return result.toBool();
}

QCoro::Task<void> showMessageDialog(QWidget* context, const QString& title, const QString& message,
                                    const QString& okLabel) {
  // The task is stored and then awaited by move. The answer is dropped because pressing the single
  // button and dismissing the dialog both just end the message.
  auto shown = showAppDialog(context, messageContent(message), messageOptions(title, okLabel));
  const QVariant answer = co_await std::move(shown);
  (void)answer;
}

}  // namespace velmora
