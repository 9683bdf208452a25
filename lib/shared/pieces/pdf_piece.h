#pragma once

#include <functional>

class QAbstractScrollArea;
class QIODevice;
class QPdfDocument;
class QPdfView;
class QWidget;

namespace velmora {

// The PDF viewer, in a library of its own that is loaded the first time a PDF is to be shown
// (pdfPiece() in shared/pieces/piece_library.h): the program starts without the PDF libraries.
// The application library reaches it through this interface only; the document and the view it
// gets back are handles it keeps, hands back here, or shows to tests.

enum class PdfStatus { pending, ready, failed };

struct PdfViewer {
  // The view as the widget it is (a scroll area), to place and style.
  QAbstractScrollArea* area = nullptr;
  QPdfView* view = nullptr;
  QPdfDocument* document = nullptr;
};

class PdfPiece {
 public:
  virtual ~PdfPiece() = default;
  // A document and its view, both children of `parent`: the pages one below the other, fitted to
  // the width, without margins or spacing. `statusChanged` is called when the document is ready or
  // failed, for as long as the document lives.
  virtual PdfViewer viewer(QWidget* parent, std::function<void(PdfStatus)> statusChanged) = 0;
  // Starts reading the document from `bytes` (open, readable while the document reads): its
  // status right after.
  virtual PdfStatus load(QPdfDocument* document, QIODevice* bytes) = 0;
  // The view lets go of its document (before the document goes).
  virtual void detach(QPdfView* view) = 0;
};

}  // namespace velmora
