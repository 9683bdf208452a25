/*
 * Shows localized modal dialogs for syncing documents and turns the button that closes them into a
 * result. Each dialog's buttons are described by a label, an integer result and a "filled" flag;
 * syncDialogOptions turns them into action buttons that close the dialog with that integer, and
 * syncDialogText makes one label per paragraph. Small coroutines only await showAppDialog and map
 * the returned QVariant: to a DocumentConflictChoice, to a yes/no where 1 means yes, or to
 * nothing. DocumentSyncDialogChoices binds these dialogs to one parent widget and reads the
 * localizations afresh for every dialog.
 */
#include "modules/documents/presentation/sync/document_sync_dialogs.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/utils/localized_text.h"
#include "shared/components/app_buttons.h"
#include "shared/components/elided_label.h"
#include "shared/dialogs/app_dialog.h"
#include "shared/extensions/text_style_extensions.h"

namespace velmora {

namespace {

// One action button: the label, the integer the dialog closes with when it is clicked, and whether
// it is drawn filled and made the default.
struct SyncDialogButton {
  QString label;
  // For conflict dialogs this is a DocumentConflictChoice cast to int; for confirmations 0 means
  // cancel and 1 means confirm.
  int value = 0;
  bool filled = false;
};

// Built outside the coroutines: g++ 12 mishandles lambdas that capture coroutine locals.
AppDialogOptions syncDialogOptions(const QString& title, const QList<SyncDialogButton>& buttons) {
  AppDialogOptions options;
  options.title = title;
  // The button list is captured by value, so the builder still has it when the dialog builds its
  // actions later.
  options.actionsBuilder = [buttons](AppDialog& dialog) {
    QList<QWidget*> widgets;
    for (const SyncDialogButton& b : buttons) {
      QPushButton* button = b.filled ? createFilledButton(b.label, &dialog, UIRegion::dialog)
                                     : createTextButton(b.label, &dialog, UIRegion::dialog);
      const int value = b.value;
      // The dialog is passed as the context object, so Qt drops the connection when the dialog is
      // destroyed; the value is copied so each button closes with its own result.
      QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, value] { dialog.pop(value); });
      if (b.filled) button->setDefault(true);
      widgets.push_back(button);
    }
    return widgets;
  };
  return options;
}

// Each paragraph becomes its own elided label in a column with no margins and 8 px between labels.
DialogContentBuilder syncDialogText(const QStringList& paragraphs) {
  return [paragraphs](AppDialog& dialog) -> QWidget* {
    auto* box = new QWidget(&dialog);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (const QString& paragraph : paragraphs) {
      auto* text = new ElidedLabel(paragraph, 1000, box);
      // A fixed object name lets style sheets and lookups find the message labels.
      text->setObjectName(QStringLiteral("dialogMessage"));
      text->setTextStyle(VelmoraTextStylesX::textStyle(&dialog, UITextRole::body, UIRegion::dialog));
      column->addWidget(text);
    }
    return box;
  };
}

// An invalid QVariant yields no value; any other result is read as an int.
std::optional<int> syncDialogValue(const QVariant& result) {
  if (!result.isValid()) return std::nullopt;
  return result.toInt();
}

// The coroutines only await the dialog; everything else is built by the plain functions below.
QCoro::Task<std::optional<DocumentConflictChoice>> syncDialogChoice(QWidget* context, DialogContentBuilder content,
                                                                    AppDialogOptions options) {
  // The int is cast back without checking, so it must be one of the DocumentConflictChoice values
  // the buttons were given.
  const auto value = syncDialogValue(co_await showAppDialog(context, std::move(content), std::move(options)));
  if (!value) co_return std::nullopt;
  co_return static_cast<DocumentConflictChoice>(*value);
}

QCoro::Task<bool> syncDialogConfirm(QWidget* context, DialogContentBuilder content, AppDialogOptions options) {
  const auto value = syncDialogValue(co_await showAppDialog(context, std::move(content), std::move(options)));
  // Only 1 confirms; a 0 from Cancel or no value at all both give false.
  co_return value == 1;
}

// The dialog's result is ignored; the task only ends once the dialog is closed.
QCoro::Task<void> syncDialogShow(QWidget* context, DialogContentBuilder content, AppDialogOptions options) {
  co_await showAppDialog(context, std::move(content), std::move(options));
}

}  // namespace

QCoro::Task<std::optional<DocumentConflictChoice>> showConflictDialogWhenOpenDocument(QWidget* context,
                                                                                      const AppLocalizations& l10n) {
  const QString title = localizedText(l10n, QStringLiteral("Dokument wurde geändert"),
                                      QStringLiteral("Document was changed"), QStringLiteral("Le document a été modifié"),
                                      QStringLiteral("Il documento è stato modificato"));
  const QString text = localizedText(
      l10n, QStringLiteral("Die lokale Datei enthält Änderungen und kann nicht automatisch synchronisiert werden."),
      QStringLiteral("The local file contains changes and cannot be synchronized automatically."),
      QStringLiteral("The local file contains changes and cannot be synchronized automatically."),
      QStringLiteral("The local file contains changes and cannot be synchronized automatically."));
  // Four choices, each button holding its enum value as int; "upload my version" is the filled
  // default.
  const QList<SyncDialogButton> buttons = {
      {localizedText(l10n, QStringLiteral("Abbrechen"), QStringLiteral("Cancel"), QStringLiteral("Cancel"),
                     QStringLiteral("Cancel")),
       static_cast<int>(DocumentConflictChoice::cancel)},
      {localizedText(l10n, QStringLiteral("Lokal behalten"), QStringLiteral("Keep local"), QStringLiteral("Keep local"),
                     QStringLiteral("Keep local")),
       static_cast<int>(DocumentConflictChoice::keepDraft)},
      {localizedText(l10n, QStringLiteral("Server-Version übernehmen"), QStringLiteral("Use server version"),
                     QStringLiteral("Use server version"), QStringLiteral("Use server version")),
       static_cast<int>(DocumentConflictChoice::useServer)},
      {localizedText(l10n, QStringLiteral("Meine Version hochladen"), QStringLiteral("Upload my version"),
                     QStringLiteral("Upload my version"), QStringLiteral("Upload my version")),
       static_cast<int>(DocumentConflictChoice::uploadLocal), true}};
  return syncDialogChoice(context, syncDialogText({text}), syncDialogOptions(title, buttons));
}

QCoro::Task<std::optional<DocumentConflictChoice>> showDocumentSaveDialog(QWidget* context,
                                                                          const AppLocalizations& l10n,
                                                                          std::optional<QString> lastEditorName) {
  // A missing or blank editor name falls back to a localized "another person"; for example "  "
  // becomes "another person", while a non-blank name is used untrimmed.
  const QString name = lastEditorName && !lastEditorName->trimmed().isEmpty()
                           ? *lastEditorName
                           : localizedText(l10n, QStringLiteral("einer anderen Person"), QStringLiteral("another person"),
                                           QStringLiteral("une autre personne"), QStringLiteral("un’altra persona"));
  const QString title = localizedText(l10n, QStringLiteral("Dokument überschreiben?"), QStringLiteral("Overwrite document?"),
                                      QStringLiteral("Overwrite document?"), QStringLiteral("Overwrite document?"));
  // The German and English sentences are built separately because the name sits in the middle; the
  // English one is then used for the other two languages.
  const QString de = QStringLiteral("Die letzte Änderung an diesem Dokument wurde von ") + name +
                     QStringLiteral(" vorgenommen.\n\nMöchten Sie Ihre Änderungen jetzt hochladen und die Serverversion "
                                    "überschreiben oder den Upload später durchführen?");
  const QString en = QStringLiteral("The last change to this document was made by ") + name +
                     QStringLiteral(".\n\nDo you want to upload your changes now and overwrite the server version, or "
                                    "upload them later?");
  // "Later" keeps the draft, "Overwrite now" uploads the local version and is the default.
  const QList<SyncDialogButton> buttons = {
      {localizedText(l10n, QStringLiteral("Später"), QStringLiteral("Later"), QStringLiteral("Later"),
                     QStringLiteral("Later")),
       static_cast<int>(DocumentConflictChoice::keepDraft)},
      {localizedText(l10n, QStringLiteral("Jetzt überschreiben"), QStringLiteral("Overwrite now"),
                     QStringLiteral("Overwrite now"), QStringLiteral("Overwrite now")),
       static_cast<int>(DocumentConflictChoice::uploadLocal), true}};
  const QString text = localizedText(l10n, de, en, en, en);
  // Splitting at the blank line gives two labels; a name that itself holds "\n\n" would split into
  // more.
  return syncDialogChoice(context, syncDialogText(text.split(QStringLiteral("\n\n"))), syncDialogOptions(title, buttons));
}

QCoro::Task<bool> DocumentSyncOverviewConfirmationDialogs::showSyncConfirmDialog(QWidget* context,
                                                                                 const AppLocalizations& l10n,
                                                                                 DocumentConflictChoice choice,
                                                                                 std::optional<QString> lastEditor) {
  // Every choice other than uploadLocal gets the "use server version" title, text and button.
  const bool upload = choice == DocumentConflictChoice::uploadLocal;
  const QString title =
      upload ? localizedText(l10n, QStringLiteral("Server-Version überschreiben?"), QStringLiteral("Overwrite server version?"),
                             QStringLiteral("Overwrite server version?"), QStringLiteral("Overwrite server version?"))
             : localizedText(l10n, QStringLiteral("Server-Version übernehmen?"), QStringLiteral("Use server version?"),
                             QStringLiteral("Use server version?"), QStringLiteral("Use server version?"));
  const QString text =
      upload ? localizedText(l10n, QStringLiteral("Ihre lokale Version wird hochgeladen und ersetzt die aktuelle Server-Version."),
                             QStringLiteral("Your local version will be uploaded and replace the current server version."),
                             QStringLiteral("Your local version will be uploaded and replace the current server version."),
                             QStringLiteral("Your local version will be uploaded and replace the current server version."))
             : localizedText(l10n, QStringLiteral("Die lokale Arbeitskopie wird entfernt und beim nächsten Öffnen neu geladen."),
                             QStringLiteral("The local working copy will be removed and downloaded again the next time it is opened."),
                             QStringLiteral("The local working copy will be removed and downloaded again the next time it is opened."),
                             QStringLiteral("The local working copy will be removed and downloaded again the next time it is opened."));
  // Without a known editor the line reads, for example, "Last edited: -".
  const QString lastEdited = localizedText(l10n, QStringLiteral("Zuletzt bearbeitet:"), QStringLiteral("Last edited:"),
                                           QStringLiteral("Last edited:"), QStringLiteral("Last edited:")) +
                             QLatin1Char(' ') + lastEditor.value_or(QStringLiteral("-"));
  const QString confirm = upload ? localizedText(l10n, QStringLiteral("Hochladen"), QStringLiteral("Upload"),
                                                 QStringLiteral("Upload"), QStringLiteral("Upload"))
                                 : localizedText(l10n, QStringLiteral("Übernehmen"), QStringLiteral("Apply"),
                                                 QStringLiteral("Apply"), QStringLiteral("Apply"));
  // Cancel closes with 0 and the confirm button with 1, which syncDialogConfirm turns into false
  // and true.
  const QList<SyncDialogButton> buttons = {
      {localizedText(l10n, QStringLiteral("Abbrechen"), QStringLiteral("Cancel"), QStringLiteral("Cancel"),
                     QStringLiteral("Cancel")),
       0},
      {confirm, 1, true}};
  // The action text and the last-editor line are shown as two separate paragraphs.
  return syncDialogConfirm(context, syncDialogText({text, lastEdited}), syncDialogOptions(title, buttons));
}

QCoro::Task<bool> DocumentSyncOverviewConfirmationDialogs::showFinishWorkDialog(QWidget* context,
                                                                                const AppLocalizations& l10n) {
  const QString title = localizedText(l10n, QStringLiteral("Arbeit beenden?"), QStringLiteral("Finish work?"),
                                      QStringLiteral("Finish work?"), QStringLiteral("Finish work?"));
  const QString text = localizedText(
      l10n,
      QStringLiteral("Nicht synchronisierte Änderungen gehen verloren. Möchten Sie die lokale Arbeitskopie wirklich entfernen?"),
      QStringLiteral("Unsynchronized changes will be lost. Are you sure you want to remove the local working copy?"),
      QStringLiteral("Unsynchronized changes will be lost. Are you sure you want to remove the local working copy?"),
      QStringLiteral("Unsynchronized changes will be lost. Are you sure you want to remove the local working copy?"));
  const QList<SyncDialogButton> buttons = {
      {localizedText(l10n, QStringLiteral("Abbrechen"), QStringLiteral("Cancel"), QStringLiteral("Cancel"),
                     QStringLiteral("Cancel")),
       0},
      {localizedText(l10n, QStringLiteral("Arbeit beenden"), QStringLiteral("Finish work"), QStringLiteral("Finish work"),
                     QStringLiteral("Finish work")),
       1, true}};
  // True only when the filled "finish work" button closed the dialog.
  return syncDialogConfirm(context, syncDialogText({text}), syncDialogOptions(title, buttons));
}

QCoro::Task<void> DocumentSyncOverviewConfirmationDialogs::showFailedDialog(QWidget* context,
                                                                           const AppLocalizations& l10n,
                                                                           QString documentName) {
  const QString title = localizedText(l10n, QStringLiteral("Synchronisierung fehlgeschlagen"),
                                      QStringLiteral("Synchronization failed"), QStringLiteral("Synchronization failed"),
                                      QStringLiteral("Synchronization failed"));
  // The name comes first, for example "Report.docx could not be synchronized."
  const QString text =
      documentName + localizedText(l10n, QStringLiteral(" konnte nicht synchronisiert werden."),
                                   QStringLiteral(" could not be synchronized."), QStringLiteral(" could not be synchronized."),
                                   QStringLiteral(" could not be synchronized."));
  // A single OK button; its value is not read.
  return syncDialogShow(context, syncDialogText({text}), syncDialogOptions(title, {{QStringLiteral("OK"), 1, true}}));
}

// The texts are passed as a function so that each dialog uses the localization current when it
// opens, not the one at construction.
DocumentSyncDialogChoices::DocumentSyncDialogChoices(QWidget* context, std::function<const AppLocalizations&()> texts,
                                                     std::function<bool()> shown)
    : context_(context), texts_(std::move(texts)), shown_(std::move(shown)) {}

QCoro::Task<std::optional<DocumentConflictChoice>> DocumentSyncDialogChoices::chooseWhenOpening(DocumentModel) {
  return showConflictDialogWhenOpenDocument(context_.data(), texts_());
}

QCoro::Task<std::optional<DocumentConflictChoice>> DocumentSyncDialogChoices::chooseWhenSaving(
    DocumentModel, std::optional<QString> lastEditorName) {
  return showDocumentSaveDialog(context_.data(), texts_(), lastEditorName);
}

QCoro::Task<bool> DocumentSyncDialogChoices::confirmSync(DocumentSyncItem item, DocumentConflictChoice choice) {
  // With no document on the item, the editor stays empty and the confirmation shows "-".
  const auto editor = item.document ? item.document->lastEditorUserName() : std::nullopt;
  return DocumentSyncOverviewConfirmationDialogs::showSyncConfirmDialog(context_.data(), texts_(), choice, editor);
}

QCoro::Task<bool> DocumentSyncDialogChoices::confirmFinishWork(DocumentSyncItem) {
  return DocumentSyncOverviewConfirmationDialogs::showFinishWorkDialog(context_.data(), texts_());
}

QCoro::Task<void> DocumentSyncDialogChoices::showSyncFailed(QString documentName) {
  // With no check given the failure is always shown; when the check returns false the dialog is
  // skipped.
  if (shown_ && !shown_()) co_return;
  auto showing = DocumentSyncOverviewConfirmationDialogs::showFailedDialog(context_.data(), texts_(), documentName);
  // Awaited so that the caller resumes only after the failure dialog has been closed.
  co_await std::move(showing);
}

}  // namespace velmora
