// The PDF viewer of the program (see lib/shared/pieces/pdf_piece.h), loaded on first use.
#include <QPdfDocument>
#include <QPdfView>

#include "shared/pieces/pdf_piece.h"

namespace velmora {
namespace {

// Ready and Error are final states; any other status counts as pending.
PdfStatus statusOf(QPdfDocument::Status status) {
  switch (status) {
    case QPdfDocument::Status::Ready:
      return PdfStatus::ready;
    case QPdfDocument::Status::Error:
      return PdfStatus::failed;
    default:
      return PdfStatus::pending;
  }
}

class Pdf final : public PdfPiece {
 public:
  // The document is a child of parent, so it lives as long as the view's parent does.
  PdfViewer viewer(QWidget* parent, std::function<void(PdfStatus)> statusChanged) override {
    auto* document = new QPdfDocument(parent);
    auto* view = new QPdfView(parent);
    view->setPageMode(QPdfView::PageMode::MultiPage);
    view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    view->setDocumentMargins(QMargins(0, 0, 0, 0));
    view->setPageSpacing(0);
    view->setDocument(document);
    // With the document as the connection's context, the connection ends when the document does.
    // Only final states reach the callback, and only when one was given.
    QObject::connect(document, &QPdfDocument::statusChanged, document,
                     [changed = std::move(statusChanged)](QPdfDocument::Status status) {
                       const PdfStatus shown = statusOf(status);
                       if (shown != PdfStatus::pending && changed) changed(shown);
                     });
    return {view, view, document};
  }

  // This is the status straight after load. A pending result is followed by a final one through
  // the viewer's callback.
  PdfStatus load(QPdfDocument* document, QIODevice* bytes) override {
    document->load(bytes);
    return statusOf(document->status());
  }

  // Leaves the view showing no document.
  void detach(QPdfView* view) override { view->setDocument(nullptr); }
};

}  // namespace
}  // namespace velmora

extern "C" Q_DECL_EXPORT void* velmora_pdf_piece_v1() {
  static velmora::Pdf pdf;
  return static_cast<velmora::PdfPiece*>(&pdf);
}
