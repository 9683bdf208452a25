#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "modules/documents/state/document_preview_controller.h"

class QAbstractScrollArea;
class QBuffer;
class QLabel;
class QPdfDocument;
class QPdfView;
class QStackedLayout;

namespace velmora {

class AppLocalizations;
class PdfPiece;
enum class PdfStatus;
class ZoomableImageView;

// The viewer of one preview address: a picture in the pan-and-zoom viewer, a PDF in the PDF
// viewer, or a notice that there is no preview. It loads the file from the address itself; one
// that cannot be loaded shows the viewer's failure notice. A new address needs a new viewer.
class FileViewerWidget : public QWidget {
  Q_OBJECT
 public:
  // The bytes at an address, or none when they cannot be had.
  using Fetch = std::function<QCoro::Task<std::optional<QByteArray>>(QString address)>;
  enum class State { loading, shown, failed };

  FileViewerWidget(QString address, QString contentType, Fetch fetch, QWidget* parent = nullptr);
  ~FileViewerWidget() override;

  const QString& address() const { return address_; }
  DocumentPreviewKind kind() const { return kind_; }
  State state() const { return state_; }

  ZoomableImageView* imageView() const { return image_; }
  QPdfView* pdfView() const { return pdfView_; }
  QPdfDocument* pdfDocument() const { return pdf_; }
  QLabel* noticeLabel() const { return notice_; }

  void retranslate(const AppLocalizations& l10n);

  static QString noPreviewText(const AppLocalizations& l10n);

 signals:
  void stateChanged();

 private:
  QCoro::Task<void> load(Fetch fetch);
  void showBytes(const QByteArray& bytes);
  void setState(State state);
  void showPdfStatus(PdfStatus status);

  QString address_;
  QString contentType_;
  DocumentPreviewKind kind_;
  State state_ = State::loading;
  QStackedLayout* stack_ = nullptr;
  QLabel* loading_ = nullptr;
  QLabel* notice_ = nullptr;
  QLabel* failure_ = nullptr;
  ZoomableImageView* image_ = nullptr;
  // The PDF viewer's piece, document and view (the view as a scroll area too); null without it.
  PdfPiece* pdfPiece_ = nullptr;
  QPdfView* pdfView_ = nullptr;
  QAbstractScrollArea* pdfArea_ = nullptr;
  QPdfDocument* pdf_ = nullptr;
  QBuffer* pdfBytes_ = nullptr;
};

}  // namespace velmora
