#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QWidget>

#include "core/results/presentation/inside_result_view.h"
#include "modules/documents/presentation/results/document_context_menu_datasource.h"
#include "modules/documents/presentation/results/document_result_view_provider.h"
#include "platform/state/consumer_binding.h"
#include "platform/state/provider_subscription.h"

class QLabel;
class QMimeData;
class QStackedLayout;

namespace velmora {

class LoadFailurePanel;
class SuperCommandBarController;

// The documents of the folder selected in the tree. A click selects a document (the location
// follows on desktop devices: the detail of the document, or the tab's root when nothing is
// selected); a double click or Enter opens it as a working copy. The main bar's commands act on
// the selection; a right click or the menu key opens the list's menu; files dropped from the
// desktop are imported into the selected folder.
class DocumentResultView : public QWidget {
  Q_OBJECT
 public:
  using ListView = InsideResultView<ResultDocumentModel, DocumentListContextAction>;

  explicit DocumentResultView(platform::ProviderContainer* container, QWidget* parent = nullptr);

  ListView* resultView() const { return list_; }
  // Shown in place of the list while it, or the tree it belongs to, could not be loaded.
  LoadFailurePanel* failurePanel() const { return failure_; }

  // The commands of the main bar, on the tenant's selection.
  QCoro::Task<void> openSelected();
  QCoro::Task<void> copySelected();
  QCoro::Task<void> renameSelected();
  QCoro::Task<void> deleteSelected();
  QCoro::Task<void> showInProgress();
  // Type and name asked, then the blank Office document is created in the selected folder.
  QCoro::Task<void> createBlankDocument();
  // Files picked in the native dialog, imported into the selected folder.
  QCoro::Task<void> importFiles();
  // The files imported one after the other into the selected folder; a name that is no valid
  // file name is reported and skipped.
  QCoro::Task<void> importPaths(QStringList paths);
  // The same for the tenant's selected folder, without a view: the one that asked may be gone
  // (a row chosen from the menu opens its detail, which builds a new list).
  static QCoro::Task<void> importPathsInto(platform::ProviderContainer* container, int64_t tenantId,
                                           QStringList paths);
  QCoro::Task<void> downloadSelected();
  QCoro::Task<void> toggleWebDisplaySelected();
  QCoro::Task<void> copyDownloadLinkSelected();
  QCoro::Task<void> showLocalFileSelected();
  // The add action's "from template" entry.
  void createFromTemplate();

  // A menu entry chosen on `item` (none: on the empty space).
  void runContextAction(DocumentListContextAction action, const std::optional<ResultDocumentModel>& item);
  const AppLocalizations& texts() const;
  // Whether files dragged from the desktop are over the list now.
  bool isDropHighlighted() const { return dropHighlighted_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void refresh();
  void select(const ResultDocumentModel& item);
  void followSelection(const std::optional<ResultDocumentModel>& selected);
  void registerCallbacks(std::shared_ptr<SuperCommandBarController> controller);
  std::optional<DocumentModel> selectedDocument(bool reportMissing);
  // The folder selected in the tree; without one, "Bitte zuerst einen Zielordner auswählen."
  std::optional<int64_t> targetFolder();
  static std::optional<int64_t> targetFolderIn(platform::ProviderContainer* container, int64_t tenantId);
  static bool acceptsDrop(const QMimeData* mime);
  void setDropHighlighted(bool on);

  platform::ProviderContainer* container_;
  int64_t tenantId_ = 0;
  QStackedLayout* stack_ = nullptr;
  QWidget* busy_ = nullptr;
  LoadFailurePanel* failure_ = nullptr;
  std::function<void()> retry_;
  ListView* list_ = nullptr;
  QWidget* dropFrame_ = nullptr;
  bool dropHighlighted_ = false;
  std::shared_ptr<DocumentContextMenuDataSource> menu_;
  std::optional<ResultViewKey> key_;
  std::weak_ptr<SuperCommandBarController> registeredBar_;
  platform::ProviderSubscription selectionSubscription_;
  std::optional<std::optional<int64_t>> lastSelection_;
  platform::ConsumerBinding binding_;
};

}  // namespace velmora
