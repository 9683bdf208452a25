#pragma once

#include <cstdint>
#include <memory>

#include <QList>
#include <QPointer>
#include <QWidget>

#include "platform/state/consumer_binding.h"
#include "platform/state/providers.h"
#include "shared/controls/super_commandbar/controller/super_commandbar_controller.h"

class QVBoxLayout;

namespace velmora {

class AppLocalizations;

enum class DocumentDrawerCommandKey { addFolder = 0, renameFolder = 1, removeFolder = 2 };
enum class DocumentMainCommandKey {
  addFile = 0,
  openFile = 1,
  removeFile = 2,
  renameFile = 3,
  copyFile = 4,
  inProgress = 8,
};
// The entries of the add action's split menu.
enum class DocumentAddMenuId { importDocuments = 1, blankDocument = 2, fromTemplate = 3 };

// What may be done now in the tenant's documents tab.
extern const platform::ProviderFamily<bool, int64_t> canAddDocumentProvider;
extern const platform::ProviderFamily<bool, int64_t> canRenameFolderProvider;
extern const platform::ProviderFamily<bool, int64_t> canDeleteFolderProvider;
extern const platform::ProviderFamily<bool, int64_t> canAddFolderProvider;
extern const platform::ProviderFamily<bool, int64_t> canOpenDocumentProvider;
extern const platform::ProviderFamily<bool, int64_t> canRenameDocumentProvider;
extern const platform::ProviderFamily<bool, int64_t> canDeleteDocumentProvider;
extern const platform::ProviderFamily<bool, int64_t> canCopyDocumentProvider;

// "Neuer Ordner", enabled as given.
QList<CommandBarActionPtr> createDocumentDrawerCommandBarActions(const AppLocalizations& l10n,
                                                                 bool canAddFolder);

// The enabled states of the main bar's actions at creation.
struct DocumentMainCommandBarEnabled {
  bool addFile = false;
  bool openFile = false;
  bool removeFile = false;
  bool renameFile = false;
  bool copyFile = false;
};
QList<CommandBarActionPtr> createDocumentMainCommandBarActions(const AppLocalizations& l10n,
                                                               const DocumentMainCommandBarEnabled& enabled);

// The tenant's bar controllers; rebuilt on a change of language, disposed with their entry.
extern const platform::ProviderFamily<std::shared_ptr<SuperCommandBarController>, int64_t>
    documentDrawerCommandBarControllerProvider;
extern const platform::ProviderFamily<std::shared_ptr<SuperCommandBarController>, int64_t>
    documentMainCommandBarControllerProvider;

// One of the two bars of the active tenant; an empty box without one.
class DocumentCommandBar : public QWidget {
  Q_OBJECT
 public:
  DocumentCommandBar(platform::ProviderContainer* container, bool drawer, QWidget* parent = nullptr);
  SuperCommandBarController* controller() const { return shown_.get(); }

 private:
  void refresh();

  bool drawer_;
  QVBoxLayout* layout_ = nullptr;
  QPointer<QWidget> content_;
  std::shared_ptr<SuperCommandBarController> shown_;
  platform::ConsumerBinding binding_;
};

}  // namespace velmora
