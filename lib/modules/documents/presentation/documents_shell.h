#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QPointer>
#include <QWidget>

#include "core/shell/module_descriptor.h"
#include "modules/documents/models/document_model.h"
#include "platform/router/route.h"
#include "platform/state/consumer_binding.h"

class QStackedLayout;

namespace velmora {

// How the documents tab lays out by window width: from 900 on, a document's detail shows inside
// the tab's page (drawer, list, bars); below, the detail alone fills the window.
struct DocumentsLayout {
  static constexpr int kWideWindowWidth = 900;
  static constexpr int kCompactWindowWidth = 600;
  static bool showsShell(int windowWidth, bool isRoot) { return isRoot || windowWidth >= kWideWindowWidth; }
};

// What the detail location names: the document id (0 when the text is not a number), its ending,
// its content type (the "ct" parameter, else from the ending) and the document when the
// navigation carried it.
struct DocumentDetailArgs {
  int64_t documentId = 0;
  QString ending;
  QString contentType;
  std::optional<DocumentModel> document;

  static DocumentDetailArgs fromRoute(const platform::RouteState& state);
};

// The content type for a file ending: images, PDF, else "application/octet-stream".
QString documentContentTypeForEnding(const QString& ending);


// The main view of the documents tab: an icon while the selected folder has no documents, a hint to
// pick a document at the root, and otherwise the detail.
class DocumentsShell : public QWidget {
  Q_OBJECT
 public:
  DocumentsShell(QWidget* child, bool isRoot, platform::ProviderContainer* container,
                 QWidget* parent = nullptr);
  QWidget* child() const { return child_; }

 private:
  void refresh();

  QPointer<QWidget> child_;
  bool isRoot_;
  QStackedLayout* stack_ = nullptr;
  QWidget* empty_ = nullptr;
  QWidget* selectHint_ = nullptr;
  QWidget* noTenant_ = nullptr;
  platform::ConsumerBinding binding_;
};

// The page of the detail location; follows the window across the 900 breakpoint. Escape leads back
// to the list.
class DocumentsDetailRoutePage : public QWidget {
  Q_OBJECT
 public:
  DocumentsDetailRoutePage(std::function<QWidget*()> detail, ModuleDescriptor::FrameFactory frame,
                           platform::ProviderContainer* container, QWidget* parent = nullptr);
  bool showsShell() const { return wide_.value_or(false); }

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void follow();

  std::function<QWidget*()> detail_;
  ModuleDescriptor::FrameFactory frame_;
  platform::ProviderContainer* container_;
  std::optional<bool> wide_;
  QPointer<QWidget> content_;
  QPointer<QWidget> watchedWindow_;
};

// "/documents" ("documents_result") and "/documents/:id/:ext" ("documents_detail").
std::vector<platform::Route> documentRoutes(platform::ProviderContainer* container,
                                            const ModuleDescriptor::FrameFactory& frame);

// The documents module: its widget-free core, routes, drawer, bars and list.
ModuleDescriptor documentsModule();

}  // namespace velmora
