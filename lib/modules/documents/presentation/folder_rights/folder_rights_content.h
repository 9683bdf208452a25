#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QAbstractTableModel>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "modules/documents/models/folder_rights_state.h"
#include "modules/documents/state/documents_by_folder_provider.h"
#include "platform/state/consumer_binding.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableView;

namespace velmora {

class AppLocalizations;
class LoadFailurePanel;

// The rows of one permissions grid (users or roles) as the state holds them; a ticked or unticked
// box is handed to `onToggle` and shows once the state has taken it.
class FolderRightsGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum class Kind { users, roles };
  using Toggle = std::function<void(int row, FolderRightsColumn column, bool ticked)>;

  explicit FolderRightsGridModel(Kind kind, QObject* parent = nullptr);

  void setTexts(const AppLocalizations* l10n);
  void setState(const FolderRightsState& state);
  void setToggle(Toggle toggle) { toggle_ = std::move(toggle); }
  Kind kind() const { return kind_; }
  // The column of a box, or none for a text column.
  std::optional<FolderRightsColumn> boxColumn(int column) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  std::vector<int64_t> idsOf(const FolderRightsState& state) const;

  Kind kind_;
  const AppLocalizations* l10n_ = nullptr;
  FolderRightsState state_;
  Toggle toggle_;
};

// The permissions of one folder: the three save buttons over the users and roles grids. Edits
// live in the folder's rights state until one of the buttons saves them.
class FolderRightsContent : public QWidget {
  Q_OBJECT
 public:
  FolderRightsContent(platform::ProviderContainer* container, int64_t tenantId, int64_t folderId,
                      QWidget* parent = nullptr);

  // Whether the page holds changes that are not saved.
  bool hasChanges() const;
  QTableView* userGrid() const { return userGrid_; }
  QTableView* roleGrid() const { return roleGrid_; }
  QTabWidget* tabs() const { return tabs_; }

 private:
  void refresh();
  QCoro::Task<void> toggleUser(int row, FolderRightsColumn column, bool ticked);
  void toggleRole(int row, FolderRightsColumn column, bool ticked);
  enum class ApplyKind { overwrite, propagate, save };
  QCoro::Task<void> confirmAndSave(ApplyKind kind);
  void publishResult(const FolderRightsApplyResult& result, bool propagated);
  const AppLocalizations& texts() const;

  platform::ProviderContainer* container_;
  DocumentStoreKey key_;
  QStackedWidget* stack_ = nullptr;
  QLabel* message_ = nullptr;
  LoadFailurePanel* failure_ = nullptr;
  QPushButton* overwrite_ = nullptr;
  QPushButton* propagate_ = nullptr;
  QPushButton* save_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QTableView* userGrid_ = nullptr;
  QTableView* roleGrid_ = nullptr;
  FolderRightsGridModel* users_ = nullptr;
  FolderRightsGridModel* roles_ = nullptr;
  bool hasChanges_ = false;
  platform::ConsumerBinding binding_;
};

}  // namespace velmora
