#pragma once

#include <cstdint>
#include <vector>

#include <QAbstractTableModel>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "modules/documents/models/document_folder_root_tenant_options.h"
#include "platform/state/consumer_binding.h"

class QLabel;
class QStackedWidget;
class QTableView;

namespace velmora {

class AppLocalizations;
class LoadFailurePanel;

// The candidate tenants of a root folder: the parish and a box telling whether it shares the folder.
class TenantSharedModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  using Toggle = std::function<void(const DocumentFolderRootTenantOptions& option, bool shared)>;
  explicit TenantSharedModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  void setTexts(const AppLocalizations* l10n);
  void setOptions(const std::vector<DocumentFolderRootTenantOptions>& options);
  void setToggle(Toggle toggle) { toggle_ = std::move(toggle); }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  const AppLocalizations* l10n_ = nullptr;
  std::vector<DocumentFolderRootTenantOptions> options_;
  Toggle toggle_;
};

// The share list of a root folder; each box is saved as soon as it changes.
class TenantSharedContent : public QWidget {
  Q_OBJECT
 public:
  TenantSharedContent(platform::ProviderContainer* container, int64_t tenantId, int64_t rootFolderId,
                      QWidget* parent = nullptr);
  QTableView* list() const { return list_; }

 private:
  void refresh();

  platform::ProviderContainer* container_;
  int64_t tenantId_;
  int64_t rootFolderId_;
  QStackedWidget* stack_ = nullptr;
  QLabel* message_ = nullptr;
  LoadFailurePanel* failure_ = nullptr;
  QTableView* list_ = nullptr;
  TenantSharedModel* model_ = nullptr;
  platform::ConsumerBinding binding_;
};

// The dialog of the parishes that may see the root folder; completes when it has closed.
QCoro::Task<void> showTenantSharedDialog(QWidget* context, platform::ProviderContainer* container,
                                         int64_t rootFolderId, QString rootFolderTitle, int64_t tenantId);

}  // namespace velmora
