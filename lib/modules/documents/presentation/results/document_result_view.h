#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QWidget>

#include "features/search_result/presentation/results/inside_result_view.h"
#include "modules/documents/presentation/results/document_result_view_provider.h"
#include "platform/state/consumer_binding.h"
#include "platform/state/provider_subscription.h"

class QLabel;
class QStackedLayout;

namespace velmora {

class SuperCommandBarController;

// The documents of the folder selected in the tree. A click selects a document (the location
// follows on desktop devices: the detail of the document, or the tab's root when nothing is
// selected); a double click or Enter opens it as a working copy. The main bar's commands act on
// the selection.
class DocumentResultView : public QWidget {
  Q_OBJECT
 public:
  using ListView = InsideResultView<ResultDocumentModel>;

  explicit DocumentResultView(platform::ProviderContainer* container, QWidget* parent = nullptr);

  ListView* resultView() const { return list_; }
  QLabel* messageLabel() const { return message_; }

  // The commands of the main bar, on the tenant's selection.
  QCoro::Task<void> openSelected();
  QCoro::Task<void> copySelected();
  QCoro::Task<void> renameSelected();
  QCoro::Task<void> deleteSelected();
  QCoro::Task<void> showInProgress();

 private:
  void refresh();
  void select(const ResultDocumentModel& item);
  void followSelection(const std::optional<ResultDocumentModel>& selected);
  void registerCallbacks(std::shared_ptr<SuperCommandBarController> controller);
  std::optional<DocumentModel> selectedDocument(bool reportMissing);

  platform::ProviderContainer* container_;
  int64_t tenantId_ = 0;
  QStackedLayout* stack_ = nullptr;
  QWidget* busy_ = nullptr;
  QLabel* message_ = nullptr;
  ListView* list_ = nullptr;
  std::optional<ResultViewKey> key_;
  std::weak_ptr<SuperCommandBarController> registeredBar_;
  platform::ProviderSubscription selectionSubscription_;
  std::optional<std::optional<int64_t>> lastSelection_;
  platform::ConsumerBinding binding_;
};

}  // namespace velmora
