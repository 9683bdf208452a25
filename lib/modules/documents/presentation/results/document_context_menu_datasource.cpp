/*
 * Builds the entries of the document list's menu and sends a chosen entry back to the result view.
 * documentListContextActions() builds the whole list anew on every call, in a fixed order and with
 * labels in the current language. The data source fills it using the view's texts and passes each
 * selection to the view's runContextAction(). The view is held through a QPointer, so once it is
 * destroyed the menu is empty and a selection does nothing.
 */
#include "modules/documents/presentation/results/document_context_menu_datasource.h"

#include "core/utils/localized_text.h"
#include "modules/documents/presentation/results/document_result_view.h"
#include "shared/theme/app_theme.h"

namespace velmora {

QList<SuperContextMenuAction<DocumentListContextAction>> documentListContextActions(
    const AppLocalizations& l10n, const std::optional<ResultDocumentModel>& item) {
  using A = DocumentListContextAction;
  QList<SuperContextMenuAction<A>> actions;
  // Appends one entry; the colour defaults to none, so only an entry that is given one gets a
  // tinted icon.
  const auto add = [&actions](A id, ContextMenuTarget target, QString label, char32_t icon,
                              std::optional<QColor> color = std::nullopt) {
    SuperContextMenuAction<A> action;
    action.id = id;
    action.target = target;
    action.label = std::move(label);
    action.icon = icon;
    action.iconColor = color;
    actions.push_back(std::move(action));
  };
  // Entries marked always appear on any spot of the list; itemOnly entries appear only on a row.
  const ContextMenuTarget always = ContextMenuTarget::always;
  const ContextMenuTarget onRow = ContextMenuTarget::itemOnly;
  add(A::import, always,
      localizedText(l10n, "Dokument importieren", "Import document", "Importer un document",
                    "Importa documento"),
      0xE695);
  add(A::createEmptyDocument, always,
      localizedText(l10n, "Leeres Dokument", "Blank document", "Document vierge", "Documento vuoto"), 0xE047);
  add(A::createFromTemplate, always,
      localizedText(l10n, "Dokument aus Vorlage erstellen", "Create document from template",
                    "Créer un document à partir d’un modèle", "Crea documento da modello"),
      0xE0B9);
  add(A::open, onRow, localizedText(l10n, "Öffnen", "Open", "Ouvrir", "Apri"), 0xF05F9);
  add(A::openLocalDocumentLocation, onRow,
      localizedText(l10n, "Lokale Datei anzeigen", "Show local file", "Afficher le fichier local",
                    "Mostra file locale"),
      0xE2A4);
  add(A::copy, onRow, localizedText(l10n, "Kopieren", "Copy", "Copier", "Copia"), 0xEF7F);
  add(A::rename, onRow, localizedText(l10n, "Umbenennen", "Rename", "Renommer", "Rinomina"), 0xE20B);
  add(A::download, onRow, localizedText(l10n, "Herunterladen", "Download", "Télécharger", "Scarica"), 0xE201);
  // With no row, or with a row whose document has no pdf flag or a false one, the label reads
  // "disabled". The entry keeps the same id either way, and its command toggles the setting.
  const bool webShown = item && item->model().pdf.value_or(false);
  add(A::viewOnline, onRow,
      webShown ? localizedText(l10n, "Web-Darstellung (aktiviert)", "Web display (enabled)",
                               "Affichage web (activé)", "Visualizzazione web (attivata)")
               : localizedText(l10n, "Web-Darstellung (deaktiviert)", "Web display (disabled)",
                               "Affichage web (désactivé)", "Visualizzazione web (disattivata)"),
      0xE366);
  add(A::copyDownloadLink, onRow,
      localizedText(l10n, "Download-Link kopieren", "Copy download link", "Copier le lien de téléchargement",
                    "Copia link di download"),
      0xE380);
  // The theme is read each time the list is built, so after a theme switch the next menu uses the
  // new error colour.
  add(A::deleteDocument, onRow, localizedText(l10n, "Löschen", "Delete", "Supprimer", "Elimina"), 0xE1B9,
      currentTheme().colorScheme.error);
  return actions;
}

DocumentContextMenuDataSource::DocumentContextMenuDataSource(DocumentResultView* view) : view_(view) {}

QList<SuperContextMenuAction<DocumentListContextAction>> DocumentContextMenuDataSource::actionsForContext(
    const std::optional<ResultDocumentModel>& item) {
  // Without a live view there is nothing to run the commands, so no entries are offered.
  if (!view_) return {};
  return documentListContextActions(view_->texts(), item);
}

void DocumentContextMenuDataSource::onActionSelected(const std::optional<ResultDocumentModel>& item,
                                                     DocumentListContextAction action) {
  if (view_) view_->runContextAction(action, item);
}

}  // namespace velmora
