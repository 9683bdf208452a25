#pragma once

#include <QAbstractTableModel>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "modules/documents/models/document_conflict_choice.h"
#include "modules/documents/models/document_sync_models.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace velmora {

class AppLocalizations;
class LoadFailurePanel;
class DocumentSyncChoices;
class DocumentWorkingCopyActions;

// The rows of the "In Arbeit" overview: document, status, locally modified, modified on server.
class DocumentSyncOverviewModel final : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit DocumentSyncOverviewModel(std::function<const AppLocalizations&()> texts, QObject* parent = nullptr);

  void setItems(std::vector<DocumentSyncItem> items);
  const std::vector<DocumentSyncItem>& items() const { return items_; }
  std::optional<int> rowOf(int64_t documentId) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  static QString statusText(const AppLocalizations& l10n, DocumentSyncState state);

 private:
  std::function<const AppLocalizations&()> texts_;
  std::vector<DocumentSyncItem> items_;
};

// The overview of a tenant's working copies with their state and what can be done with each.
class DocumentSyncOverview final : public QWidget {
  Q_OBJECT
 public:
  struct Dependencies {
    int64_t tenantId = 0;
    // Loads the tenant's status afresh (the sync status provider in the application).
    std::function<QCoro::Task<DocumentSyncStatus>()> load;
    std::shared_ptr<DocumentWorkingCopyActions> actions;
    std::shared_ptr<DocumentSyncChoices> choices;
    std::function<const AppLocalizations&()> texts;
  };

  explicit DocumentSyncOverview(Dependencies dependencies, QWidget* parent = nullptr);

  QSize sizeHint() const override;

  // Reloads the list, keeping `selectDocumentId` (else the current row) selected.
  QCoro::Task<void> reload(std::optional<int64_t> selectDocumentId = std::nullopt);

  DocumentSyncOverviewModel* model() const { return model_; }
  QTableView* table() const { return table_; }
  std::optional<DocumentSyncItem> selectedItem() const;
  void selectDocument(int64_t documentId);
  QPushButton* actionButton(const QString& objectName) const;

  // Row actions on the selected copy.
  QCoro::Task<void> openSelected();
  QCoro::Task<void> finishSelected();
  QCoro::Task<void> revealSelected();
  QCoro::Task<void> syncSelected(DocumentConflictChoice choice);

 signals:
  void reloaded();

 private:
  void updateSummary(const DocumentSyncStatus& status);
  void updateActions();

  Dependencies deps_;
  DocumentSyncOverviewModel* model_ = nullptr;
  QTableView* table_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  QLabel* empty_ = nullptr;
  LoadFailurePanel* error_ = nullptr;
  QList<QLabel*> pills_;
  QPushButton* open_ = nullptr;
  QPushButton* finish_ = nullptr;
  QPushButton* reveal_ = nullptr;
  QPushButton* useServer_ = nullptr;
  QPushButton* uploadLocal_ = nullptr;
  QLabel* upToDate_ = nullptr;
  bool busy_ = false;
};

// Shows the overview of the tenant's working copies in a dialog.
QCoro::Task<void> showDocumentSyncOverviewDialog(QWidget* context, DocumentSyncOverview::Dependencies dependencies);

}  // namespace velmora
