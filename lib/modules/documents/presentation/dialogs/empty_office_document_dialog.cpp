/*
 * Builds the two blank-document questions as ready-made dialog parts and hands them to small
 * coroutines that show them through showAppDialog and turn the popped QVariant into a typed
 * answer. The type dialog pops the chosen OfficeDocumentType as an int. The name dialog pops the
 * trimmed text, or an invalid QVariant when that text is empty. The public overloads first compute
 * the localized titles and labels, then pass the finished parts by value, so the coroutines own
 * only builders whose captures are plain copies. Cancel in either dialog pops with no argument.
 */
#include "modules/documents/presentation/dialogs/empty_office_document_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/utils/localized_text.h"
#include "modules/documents/helper/empty_office_document_helper.h"
#include "shared/components/app_buttons.h"
#include "shared/dialogs/app_dialog.h"

namespace velmora {

namespace {

// Keeps the content builder and the options together so one function can prepare both and the
// asker can move them into showAppDialog as a pair.
struct DialogParts {
  DialogContentBuilder content;
  AppDialogOptions options;
};

// autoDefault is off so this button does not become a default button when it takes focus.
// Capturing the dialog by reference holds because the connection's context is the dialog, so the
// connection ends with it.
QPushButton* cancelButton(AppDialog& dialog, const QString& text) {
  QPushButton* cancel = createTextButton(text, &dialog, UIRegion::dialog);
  cancel->setAutoDefault(false);
  QObject::connect(cancel, &QPushButton::clicked, &dialog, [&dialog] { dialog.pop(); });
  return cancel;
}

// Built outside the coroutines: g++ 12 mishandles lambdas that capture coroutine locals.
QString documentTypeTitle(const AppLocalizations& l10n) {
  return localizedText(l10n, "Dokumenttyp auswählen", "Select document type", "Sélectionner le type de document",
                       "Seleziona il tipo di documento");
}

QString documentNameTitle(const AppLocalizations& l10n) {
  return localizedText(l10n, "Dokumentname", "Document name", "Nom du document", "Nome del documento");
}

// The cancel text is captured by value because the builders run only later, when showAppDialog
// builds the dialog, after this function's locals are gone.
DialogParts typeDialog(const AppLocalizations& l10n, const QString& title) {
  const QString cancel = localizedText(l10n, "Abbrechen", "Cancel", "Annuler", "Annulla");
  DialogParts parts;
  parts.options.title = title;
  parts.options.actionsBuilder = [cancel](AppDialog& dialog) {
    return QList<QWidget*>{cancelButton(dialog, cancel)};
  };
  parts.content = [](AppDialog& dialog) -> QWidget* {
    auto* box = new QWidget(&dialog);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The array's order is the buttons' top-to-bottom order. The captions are fixed Latin-1
    // literals and are not localized.
    const std::pair<OfficeDocumentType, const char*> types[] = {
        {OfficeDocumentType::word, "Word"},
        {OfficeDocumentType::excel, "Excel"},
        {OfficeDocumentType::powerpoint, "PowerPoint"}};
    for (const auto& [type, caption] : types) {
      QPushButton* button = createOutlinedButton(QString::fromLatin1(caption), box, UIRegion::dialog);
      button->setAutoDefault(false);
      column->addWidget(button);
      // type = type copies the structured binding's value into the lambda. The enum is popped as
      // an int, and askType casts it back.
      QObject::connect(button, &QPushButton::clicked, &dialog,
                       [&dialog, type = type] { dialog.pop(static_cast<int>(type)); });
    }
    return box;
  };
  return parts;
}

// field is a shared pointer to a QPointer so that submit, built before any widget exists, can
// later reach the QLineEdit that the content builder creates. If the edit has been destroyed, the
// QPointer reads null and submit treats the text as empty.
DialogParts nameDialog(const AppLocalizations& l10n, OfficeDocumentType type, const QString& title,
                       const QString& label) {
  const QString cancel = localizedText(l10n, "Abbrechen", "Cancel", "Annuler", "Annulla");
  const QString create = localizedText(l10n, "Erstellen", "Create", "Créer", "Crea");
  const QString ending = EmptyOfficeDocumentHelper::ending(type);
  auto field = std::make_shared<QPointer<QLineEdit>>();
  // One function serves both the create button and Return in the field. isPopped keeps a second
  // quick submit, such as Return followed by a click, from popping the dialog a second time.
  std::function<void(AppDialog&)> submit = [field](AppDialog& dialog) {
    if (dialog.isPopped()) return;  // one submit only
    QLineEdit* edit = *field;
    const QString text = edit ? edit->text().trimmed() : QString();
    // Whitespace-only input such as "   " trims to empty and pops an invalid QVariant, so askName
    // answers nullopt just as it does on cancel.
    dialog.pop(text.isEmpty() ? QVariant() : QVariant(text));
  };
  DialogParts parts;
  parts.options.title = title;
  parts.options.actionsBuilder = [cancel, create, submit](AppDialog& dialog) {
    QPushButton* ok = createFilledButton(create, &dialog, UIRegion::dialog);
    ok->setAutoDefault(false);
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&dialog, submit] { submit(dialog); });
    return QList<QWidget*>{cancelButton(dialog, cancel), ok};
  };
  parts.content = [field, label, ending, submit](AppDialog& dialog) -> QWidget* {
    auto* box = new QWidget(&dialog);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* caption = new QLabel(label, box);
    caption->setTextFormat(Qt::PlainText);
    column->addWidget(caption);
    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    auto* edit = new QLineEdit(box);
    edit->setObjectName(QStringLiteral("documentNameField"));
    edit->setAccessibleName(label);
    caption->setBuddy(edit);
    row->addWidget(edit, 1);
    auto* suffix = new QLabel(ending, box);
    suffix->setObjectName(QStringLiteral("documentNameEnding"));
    suffix->setTextFormat(Qt::PlainText);
    row->addWidget(suffix);
    column->addLayout(row);
    *field = edit;
    QObject::connect(edit, &QLineEdit::returnPressed, &dialog, [&dialog, submit] { submit(dialog); });
    // Focus is set on the next event-loop turn, after the dialog has been laid out and shown. The
    // timer's context is the edit, and the guard also skips the call if the edit is already gone.
    QPointer<QLineEdit> guard(edit);
    QTimer::singleShot(0, edit, [guard] {
      if (guard) guard->setFocus(Qt::OtherFocusReason);
    });
    return box;
  };
  return parts;
}

// An invalid result means no value was popped, so the question was dismissed. Any valid value is
// the int popped by one of the type buttons.
QCoro::Task<std::optional<OfficeDocumentType>> askType(QWidget* context, DialogParts parts) {
  const QVariant result = co_await showAppDialog(context, std::move(parts.content), std::move(parts.options));
  if (!result.isValid()) co_return std::nullopt;
  co_return static_cast<OfficeDocumentType>(result.toInt());
}

// As in askType, an invalid result means no name. A valid one is the already trimmed, non-empty
// text.
QCoro::Task<std::optional<QString>> askName(QWidget* context, DialogParts parts) {
  const QVariant result = co_await showAppDialog(context, std::move(parts.content), std::move(parts.options));
  if (!result.isValid()) co_return std::nullopt;
  co_return result.toString();
}

}  // namespace

QCoro::Task<std::optional<OfficeDocumentType>> showOfficeDocumentTypeDialog(QWidget* context,
                                                                            const AppLocalizations& l10n) {
  return showOfficeDocumentTypeDialog(context, l10n, documentTypeTitle(l10n));
}

QCoro::Task<std::optional<OfficeDocumentType>> showOfficeDocumentTypeDialog(QWidget* context,
                                                                            const AppLocalizations& l10n,
                                                                            QString title) {
  // The dialog is built before the coroutine starts: it takes only the finished parts.
  return askType(context, typeDialog(l10n, title));
}

QCoro::Task<std::optional<QString>> showEmptyOfficeDocumentNameDialog(QWidget* context,
                                                                      const AppLocalizations& l10n,
                                                                      OfficeDocumentType type) {
  return showEmptyOfficeDocumentNameDialog(context, l10n, type, documentNameTitle(l10n),
                                           localizedText(l10n, "Name", "Name", "Nom", "Nome"));
}

QCoro::Task<std::optional<QString>> showEmptyOfficeDocumentNameDialog(QWidget* context,
                                                                      const AppLocalizations& l10n,
                                                                      OfficeDocumentType type, QString title,
                                                                      QString label) {
  return askName(context, nameDialog(l10n, type, title, label));
}

}  // namespace velmora
