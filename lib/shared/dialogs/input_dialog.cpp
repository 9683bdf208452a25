/*
 * Asks for one line of text in an app dialog and yields it trimmed. It yields nothing when the
 * text is empty or the dialog is cancelled. buildInputDialog makes a content builder that creates
 * the field and an actions builder for the two buttons. Both share one submit function and a
 * shared pointer to the field, which the content builder fills. Submit is reached by OK or by
 * Return in the field, and it pops with the text or with an invalid value when the text is empty.
 */
#include "shared/dialogs/input_dialog.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "shared/components/app_buttons.h"
#include "shared/dialogs/app_dialog.h"

namespace velmora {

namespace {

struct InputDialogParts {
  DialogContentBuilder content;
  AppDialogOptions options;
};

// Built outside the coroutine: g++ 12 mishandles lambdas that capture coroutine locals.
InputDialogParts buildInputDialog(const QString& title, const QString& content, const QString& label) {
  // The field is created by the content builder and read by the actions; both run while the
  // dialog is built, before it is shown.
  auto field = std::make_shared<QPointer<QLineEdit>>();
  // Submit captures the shared pointer rather than the field, so it sees the field the content
  // builder stores later. Being a QPointer, the field reads as null once it is destroyed, which
  // gives an empty text.
  std::function<void(AppDialog&)> submit = [field](AppDialog& dialog) {
    if (dialog.isPopped()) return;  // one submit only
    QLineEdit* edit = *field;
    const QString text = edit ? edit->text().trimmed() : QString();
    if (edit) edit->clearFocus();
    // Example: typing "  abc " pops "abc"; typing only spaces pops an invalid QVariant, and the
    // coroutine turns that into nullopt.
    dialog.pop(text.isEmpty() ? QVariant() : QVariant(text));
  };
  InputDialogParts parts;
  parts.options.title = title;
  parts.options.actionsBuilder = [submit](AppDialog& dialog) {
    QPushButton* cancel = createTextButton(QStringLiteral("Abbrechen"), &dialog, UIRegion::dialog);
    QPushButton* ok = createFilledButton(QStringLiteral("OK"), &dialog, UIRegion::dialog);
    // With auto-default off, neither button takes Return as a default, so Return reaches the
    // dialog's logic only through the field's returnPressed.
    cancel->setAutoDefault(false);
    ok->setAutoDefault(false);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, [&dialog] {
      if (QWidget* focused = dialog.focusWidget()) focused->clearFocus();
      dialog.pop();
    });
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&dialog, submit] { submit(dialog); });
    return QList<QWidget*>{cancel, ok};
  };
  parts.content = [field, content, label, submit](AppDialog& dialog) -> QWidget* {
    auto* edit = new QLineEdit(content, &dialog);
    edit->setObjectName(QStringLiteral("inputDialogField"));
    if (!label.isEmpty()) {
      edit->setPlaceholderText(label);
      edit->setAccessibleName(label);
    }
    *field = edit;
    QObject::connect(edit, &QLineEdit::returnPressed, &dialog, [&dialog, submit] { submit(dialog); });
    QPointer<QLineEdit> guard(edit);
    // The zero timer sets the focus after the current build has finished. The timer's context and
    // the guard both drop the call if the field is destroyed first.
    QTimer::singleShot(0, edit, [guard] {
      if (guard) guard->setFocus(Qt::OtherFocusReason);
    });
    return edit;
  };
  return parts;
}

}  // namespace

QCoro::Task<std::optional<QString>> showCustomInputDialog(QWidget* context, const QString& title,
                                                          const QString& content, const QString& label) {
  InputDialogParts parts = buildInputDialog(title, content, label);
  const QVariant result = co_await showAppDialog(context, std::move(parts.content), std::move(parts.options));
  // An invalid result covers cancel as well as an empty submit.
  if (!result.isValid()) co_return std::nullopt;
  co_return result.toString();
}

}  // namespace velmora
