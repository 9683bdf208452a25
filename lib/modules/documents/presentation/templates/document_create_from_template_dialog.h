#pragma once

#include <cstdint>
#include <optional>

#include <QWidget>

#include <qcoro/qcorotask.h>

#include "modules/documents/models/document_model.h"
#include "platform/state/consumer_binding.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace velmora {

class LoadFailurePanel;

class AppDialog;
class AppLocalizations;

// The two steps of making a document from a template: choose one of the root folder's templates,
// then name the new document, which is created in the target folder.
class DocumentCreateFromTemplateContent : public QWidget {
  Q_OBJECT
 public:
  DocumentCreateFromTemplateContent(AppDialog* dialog, platform::ProviderContainer* container,
                                    int64_t tenantId, int64_t targetFolderId, int64_t rootFolderId,
                                    QWidget* parent = nullptr);

  int step() const { return step_; }
  QListWidget* templateList() const { return list_; }
  QLineEdit* nameField() const { return name_; }

 private:
  void refresh();
  void selectTemplate(int row);
  void goToStep(int step);
  QCoro::Task<void> create();

  AppDialog* dialog_;
  platform::ProviderContainer* container_;
  int64_t tenantId_;
  int64_t targetFolderId_;
  int64_t rootFolderId_;
  int step_ = 1;
  bool creating_ = false;
  std::vector<DocumentModel> templates_;
  std::optional<DocumentModel> selected_;
  QLabel* title_ = nullptr;
  QLabel* caption_ = nullptr;
  QStackedWidget* steps_ = nullptr;
  QStackedWidget* listStack_ = nullptr;
  QLabel* listMessage_ = nullptr;
  LoadFailurePanel* listFailure_ = nullptr;
  QListWidget* list_ = nullptr;
  QLabel* chosenTitle_ = nullptr;
  QLabel* chosenCaption_ = nullptr;
  QLabel* nameLabel_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLabel* suffix_ = nullptr;
  QPushButton* back_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* next_ = nullptr;
  QPushButton* create_ = nullptr;
  platform::ConsumerBinding binding_;
};

class DocumentCreateFromTemplateDialog {
 public:
  // Completes when the dialog has closed.
  static QCoro::Task<void> show(QWidget* context, platform::ProviderContainer* container, int64_t tenantId,
                                int64_t targetFolderId, int64_t rootFolderId);
  // For the command of the documents tab: the folder selected in the tenant's tree and its root
  // folder; without a selected folder the hint to pick one first.
  static QCoro::Task<void> showForSelectedFolder(QWidget* context, platform::ProviderContainer* container,
                                                 int64_t tenantId);
};

// The title of a template in lists ("Unbenannte Vorlage" when it has no name).
QString templateTitle(const AppLocalizations& l10n, const DocumentModel& document);

}  // namespace velmora
