/*
 * Builds and shows the folder permissions dialog and keeps it from closing over unsaved edits.
 * showFolderRightsDialog assembles a page with a draggable title row (the folder name, elided, and
 * a close button) above a FolderRightsContent. It wraps that page in an AppDialog that a click
 * outside does not dismiss, and completes once the dialog's result arrives.
 * FolderRightsNavigationGuard hands UnsavedChangesGuard three callbacks: whether the content has
 * unsaved changes, the warning text, and the localizations, each read from the container when it
 * is called. The close button goes through the guard's requestClose instead of closing the dialog
 * itself.
 */
#include "modules/documents/presentation/folder_rights/folder_rights_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/providers/app_localizations_provider.h"
#include "core/utils/localized_text.h"
#include "core/utils/server_text.h"
#include "modules/documents/presentation/folder_rights/folder_rights_content.h"
#include "platform/state/provider_container.h"
#include "shared/components/app_buttons.h"
#include "shared/components/elided_label.h"
#include "shared/dialogs/app_dialog.h"
#include "shared/extensions/text_style_extensions.h"

namespace velmora {

FolderRightsNavigationGuard::FolderRightsNavigationGuard(AppDialog* dialog, FolderRightsContent* content,
                                                         platform::ProviderContainer* container)
    : UnsavedChangesGuard(
          dialog,
          [content = QPointer<FolderRightsContent>(content)] { return content && content->hasChanges(); },
          [container] {
            // Read from the provider when the guard asks, so the warning follows the language
            // current at that moment rather than the one at construction.
            return localizedText(
                *container->read(appLocalizationsProvider),
                "Die Änderungen an den Ordnerberechtigungen wurden noch nicht gespeichert.",
                "The folder permission changes have not been saved yet.",
                "Les modifications des autorisations du dossier n’ont pas encore été enregistrées.",
                "Le modifiche alle autorizzazioni della cartella non sono ancora state salvate.");
          },
          [container]() -> const AppLocalizations& { return *container->read(appLocalizationsProvider); }) {}

QCoro::Task<void> showFolderRightsDialog(QWidget* context, platform::ProviderContainer* container,
                                         int64_t tenantId, DocumentFolder folder) {
  // The builder captures this reference, so the localizations are read once, when the dialog is
  // opened.
  const AppLocalizations& l10n = *container->read(appLocalizationsProvider);
  // Both pointers are filled in by the builder below and used after the dialog is constructed, so
  // they are only valid once the builder has run.
  FolderRightsContent* content = nullptr;
  QToolButton* close = nullptr;
  const DialogContentBuilder build = [&](AppDialog& dialog) -> QWidget* {
    auto* page = new QWidget(&dialog);
    page->setObjectName(QStringLiteral("folderRightsDialog"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // The dialog's own title row: dragged to move the dialog, with its close button.
    auto* headerRow = new QWidget(page);
    headerRow->setObjectName(QStringLiteral("folderRightsHeader"));
    auto* header = new QHBoxLayout(headerRow);
    header->setContentsMargins(0, 0, 0, 0);
    // The header row doubles as the drag area, because the dialog declares that its content
    // carries its own title bar.
    makeDialogDragHandle(headerRow);
    auto* title = new QLabel(localizedText(l10n, "Rechte für den Ordner: ", "Permissions for folder: ",
                                           "Autorisations du dossier : ", "Autorizzazioni per la cartella: "),
                             page);
    title->setTextFormat(Qt::PlainText);
    VelmoraTextStylesX::apply(title, UITextRole::title, UIRegion::dialog);
    header->addWidget(title);
    // Given stretch 1 so that a long folder name, not the title or the close button, gives up room
    // and is elided.
    auto* name = new ElidedLabel(shownServerText(folder.name), 1, page);
    name->setObjectName(QStringLiteral("folderRightsFolderName"));
    name->setTextStyle(VelmoraTextStylesX::textStyle(page, UITextRole::body, UIRegion::dialog));
    header->addWidget(name, 1, Qt::AlignVCenter);
    close = createIconButton(0xE16A, localizedText(l10n, "Schließen", "Close", "Fermer", "Chiudi"), page, 20);
    close->setObjectName(QStringLiteral("folderRightsClose"));
    header->addWidget(close, 0, Qt::AlignVCenter);
    column->addWidget(headerRow);
    // The content is parented to the page, so it lives and dies with the dialog.
    content = new FolderRightsContent(container, tenantId, folder.id, page);
    column->addWidget(content, 1);
    return page;
  };
  AppDialogOptions options;
  // A click outside must not close the dialog past the unsaved-changes check.
  options.barrierDismissible = false;
  options.contentHasTitleBar = true;
  auto* dialog = new AppDialog(context, build, options);
  dialog->setObjectName(QStringLiteral("folderRightsAppDialog"));
  dialog->setMinimumWidth(560);
  // Keeps the height the dialog already has unless it is under 480: a height of 300 becomes 480, a
  // height of 600 stays 600.
  dialog->resize(560, std::max(dialog->height(), 480));
  // The guard is parented to the dialog through its base, so it is only reachable while the dialog
  // exists.
  auto* guard = new FolderRightsNavigationGuard(dialog, content, container);
  QObject::connect(close, &QToolButton::clicked, guard, [guard] {
    // The close request runs as its own task; its result is not awaited here, and the guard
    // decides whether the dialog really closes.
    auto task = guard->requestClose();
    (void)task;
  });
  // The result is fetched before open() and awaited afterwards, so this task completes only once
  // the dialog has closed.
  auto pending = dialog->result();
  dialog->open();
  co_await std::move(pending);
}

}  // namespace velmora
