#pragma once

#include <optional>

#include <QList>
#include <QPointer>

#include "modules/documents/models/result_document_model.h"
#include "shared/controls/super_context_menu/models/super_context_menu_action.h"

namespace velmora {

class AppLocalizations;
class DocumentResultView;

enum class DocumentListContextAction {
  import = 0,
  createEmptyDocument = 1,
  createFromTemplate = 2,
  open = 3,
  openLocalDocumentLocation = 4,
  copy = 5,
  rename = 6,
  download = 7,
  viewOnline = 8,
  copyDownloadLink = 9,
  deleteDocument = 10,
};

// The entries of the document list's menu, in order: import, blank document and from template on
// any spot; the document's own entries only on a row. The web display entry tells whether the
// row's document is shown on the web; delete is drawn in the error colour.
QList<SuperContextMenuAction<DocumentListContextAction>> documentListContextActions(
    const AppLocalizations& l10n, const std::optional<ResultDocumentModel>& item);

// The menu of the document list: a chosen entry selects its row (when on one) and runs the view's
// command of that entry.
class DocumentContextMenuDataSource final
    : public SuperContextMenuDataSource<ResultDocumentModel, DocumentListContextAction> {
 public:
  explicit DocumentContextMenuDataSource(DocumentResultView* view);

  QList<SuperContextMenuAction<DocumentListContextAction>> actionsForContext(
      const std::optional<ResultDocumentModel>& item) override;
  void onActionSelected(const std::optional<ResultDocumentModel>& item,
                        DocumentListContextAction action) override;

 private:
  QPointer<DocumentResultView> view_;
};

}  // namespace velmora
