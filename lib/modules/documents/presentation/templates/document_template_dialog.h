#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include <QWidget>

#include <qcoro/qcorotask.h>

#include "modules/documents/models/document_model.h"
#include "platform/state/consumer_binding.h"
#include "shared/controls/super_context_menu/models/super_context_menu_action.h"

class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace velmora {

class AppDialog;
class AppLocalizations;
class LoadFailurePanel;

enum class DocumentTemplateAction { open = 0, rename = 1, download = 2, duplicate = 3, link = 4, remove = 5 };

// The entries of a template's context menu; `link` only with a callback for it.
QList<SuperContextMenuAction<DocumentTemplateAction>> documentTemplateContextActions(
    const AppLocalizations& l10n, bool withLink);

// The templates of a root folder with their commands (context menu, Enter and double click open).
class DocumentTemplateContent : public QWidget {
  Q_OBJECT
 public:
  DocumentTemplateContent(platform::ProviderContainer* container, int64_t tenantId, int64_t rootFolderId,
                          QWidget* parent = nullptr);
  QListWidget* list() const { return list_; }
  // Opens the context menu of the row at the global position.
  void openMenu(int row, QPoint globalPos);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh();
  QCoro::Task<void> run(DocumentTemplateAction action, DocumentModel document);

  platform::ProviderContainer* container_;
  int64_t tenantId_;
  int64_t rootFolderId_;
  std::vector<DocumentModel> templates_;
  QStackedWidget* stack_ = nullptr;
  QLabel* message_ = nullptr;
  LoadFailurePanel* failure_ = nullptr;
  QListWidget* list_ = nullptr;
  platform::ConsumerBinding binding_;
};

// Which further root folders of the tenant offer a template; saved with one command.
class TemplateShareContent : public QWidget {
  Q_OBJECT
 public:
  TemplateShareContent(AppDialog* dialog, platform::ProviderContainer* container, int64_t tenantId,
                       DocumentModel document, QWidget* parent = nullptr);
  QListWidget* list() const { return list_; }

 private:
  void refresh();
  QCoro::Task<void> save();

  AppDialog* dialog_;
  platform::ProviderContainer* container_;
  int64_t tenantId_;
  DocumentModel template_;
  std::vector<int64_t> selection_;  // in the order chosen
  bool initialised_ = false;
  bool saving_ = false;
  QLabel* title_ = nullptr;
  QLabel* name_ = nullptr;
  QLabel* help_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  QLabel* message_ = nullptr;
  LoadFailurePanel* failure_ = nullptr;
  QListWidget* list_ = nullptr;
  QLabel* count_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* save_ = nullptr;
  platform::ConsumerBinding binding_;
};

// The template dialog of a root folder; completes when it has closed.
QCoro::Task<void> showDocumentTemplateDialog(QWidget* context, platform::ProviderContainer* container,
                                             int64_t rootFolderId, int64_t tenantId, QString rootFolderName);

class TemplateShareDialog {
 public:
  static QCoro::Task<void> show(QWidget* context, platform::ProviderContainer* container, int64_t tenantId,
                                DocumentModel document);
};

}  // namespace velmora
