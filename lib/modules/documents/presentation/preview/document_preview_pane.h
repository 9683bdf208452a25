#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <optional>

#include "modules/documents/models/document_model.h"
#include "modules/documents/presentation/preview/file_viewer_widget.h"
#include "platform/state/consumer_binding.h"

class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace velmora {

class LoadFailurePanel;

class AppLocalizations;
class DocumentPreviewController;
class PreviewFrame;

namespace platform {
class ProviderContainer;
}

// The preview of the selected document: its file in a viewer by type and the information panel
// (identifier, type, dates, owner), in a large or a details layout. The shell puts it in its
// preview slot and calls showDocument() when the selection changes; the preview address is asked
// for after a short pause, so running through a list loads only the document the user stops at.
class DocumentPreviewPane : public QWidget {
  Q_OBJECT
 public:
  enum class Mode { large, details };
  static constexpr int kNarrowWidth = 600;

  explicit DocumentPreviewPane(platform::ProviderContainer& scope, QWidget* parent = nullptr);
  ~DocumentPreviewPane() override;

  // Shows the document of the tenant; `ending` and `contentType` as the route gives them (the
  // document may be none: the panel then shows "-"). A different document starts in details mode.
  void showDocument(int64_t tenantId, const std::optional<DocumentModel>& document, int64_t documentId,
                    const QString& ending, const QString& contentType);
  // Shows nothing and drops a pending request.
  void clear();

  Mode mode() const { return mode_; }
  void setMode(Mode mode);

  DocumentPreviewController& controller() const { return *controller_; }
  // The viewer of the current address, null while none is shown.
  FileViewerWidget* viewer() const { return viewer_; }
  bool isLoadingShown() const;
  bool isErrorShown() const;
  bool isContentShown() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void retranslate();
  void showAddress(const QString& address);
  void showError();
  void fillInfo();
  void layoutContent();

  platform::ProviderContainer& scope_;
  DocumentPreviewController* controller_ = nullptr;
  Mode mode_ = Mode::details;
  std::optional<int64_t> tenantId_;
  int64_t documentId_ = 0;
  std::optional<DocumentModel> document_;
  QString ending_;
  QString contentType_;

  QStackedWidget* pages_ = nullptr;
  QWidget* empty_ = nullptr;
  QWidget* loading_ = nullptr;
  QWidget* error_ = nullptr;
  QLabel* errorTitle_ = nullptr;
  LoadFailurePanel* errorText_ = nullptr;
  QWidget* content_ = nullptr;
  QWidget* bar_ = nullptr;
  QLabel* barTitle_ = nullptr;
  QToolButton* largeButton_ = nullptr;
  QToolButton* detailsButton_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  PreviewFrame* frame_ = nullptr;
  QPointer<FileViewerWidget> viewer_;
  QWidget* info_ = nullptr;
  QLabel* infoHeading_ = nullptr;
  struct InfoRow {
    QLabel* label = nullptr;
    QLabel* value = nullptr;
    QToolButton* copy = nullptr;
  };
  std::vector<InfoRow> rows_;

  platform::ConsumerBinding binding_;  // declared last: it goes first
};

}  // namespace velmora
