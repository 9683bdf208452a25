/*
 * Builds the viewer for one address, whose kind (picture, PDF or none) is fixed at construction
 * from the content type and the address. A stacked layout holds the loading, no-preview and
 * failure labels plus the picture or PDF view, and the current page follows state_; each real
 * change of state emits stateChanged() once. The constructor starts load(), which awaits the fetch
 * and passes the bytes to showBytes(). That either decodes the picture or gives a buffer to the
 * PDF piece, whose answer comes back at once or later through the callback set in the constructor;
 * both paths end in showPdfStatus().
 */
#include "modules/documents/presentation/preview/file_viewer_widget.h"

#include <QAbstractScrollArea>
#include <QBuffer>
#include <QLabel>
#include <QStackedLayout>

#include "core/utils/localized_text.h"
#include "shared/controls/zoomable_image_view.h"
#include "shared/pieces/pdf_piece.h"
#include "shared/pieces/piece_library.h"
#include "shared/theme/app_theme.h"

namespace velmora {
namespace {

// All three notice labels look the same: centred, wrapped plain text, so a translation or a file
// name is never read as markup, with a 24-pixel margin on every side.
QLabel* viewerNotice(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  label->setContentsMargins(24, 24, 24, 24);
  return label;
}

}  // namespace

FileViewerWidget::FileViewerWidget(QString address, QString contentType, Fetch fetch, QWidget* parent)
    : QWidget(parent),
      address_(std::move(address)),
      contentType_(std::move(contentType)),
      kind_(DocumentPreviewRules::kindFor(contentType_, address_)) {
  setObjectName(QStringLiteral("fileViewer"));
  stack_ = new QStackedLayout(this);
  stack_->setContentsMargins(0, 0, 0, 0);
  loading_ = viewerNotice(this);
  loading_->setText(QStringLiteral("…"));
  notice_ = viewerNotice(this);
  notice_->setObjectName(QStringLiteral("noPreviewNotice"));
  failure_ = viewerNotice(this);
  failure_->setObjectName(QStringLiteral("viewerFailure"));
  stack_->addWidget(loading_);
  stack_->addWidget(notice_);
  stack_->addWidget(failure_);
  // Only the picture and PDF kinds add a fourth page to the stack; the none kind keeps just the
  // three labels.
  switch (kind_) {
    case DocumentPreviewKind::image:
      image_ = new ZoomableImageView(this);
      image_->setObjectName(QStringLiteral("imageViewer"));
      stack_->addWidget(image_);
      break;
    case DocumentPreviewKind::pdf: {
      // Without the PDF viewer (its library could not be loaded) the file shows the failure notice.
      pdfPiece_ = pdfPiece();
      // pdf_ then stays null as well, so showBytes() turns whatever the fetch returns into the
      // failure page.
      if (!pdfPiece_) break;
      const PdfViewer viewer = pdfPiece_->viewer(this, [this](PdfStatus status) { showPdfStatus(status); });
      pdf_ = viewer.document;
      pdfView_ = viewer.view;
      pdfArea_ = viewer.area;
      pdfArea_->setObjectName(QStringLiteral("pdfViewer"));
      // Its frame is the focus border below, drawn only while the view has the keyboard.
      pdfArea_->setFrameShape(QFrame::StyledPanel);
      {
        // The scroll area's Dark and Base roles are white in either theme, like the pages it
        // shows.
        QPalette palette = pdfArea_->palette();
        palette.setColor(QPalette::Dark, Qt::white);
        palette.setColor(QPalette::Base, Qt::white);
        pdfArea_->setPalette(palette);
      }
      // The arrow and page keys scroll the pages: the view shows when it has the keyboard. The
      // pages are white in either theme, so the border takes the light theme's colour.
      setThemedStyleSheet(pdfArea_, [](const AppTheme&) {
        // Static: the colour is computed on the first call and reused for every later theme
        // change.
        static const QColor onPage = buildLightTheme().colorScheme.primary;
        return QStringLiteral("QPdfView { border: 2px solid transparent; }"
                              "QPdfView:focus { border-color: %1; }")
            .arg(onPage.name());
      });
      stack_->addWidget(pdfArea_);
      break;
    }
    case DocumentPreviewKind::none:
      break;
  }
  // The none kind fetches nothing and counts as shown at once; state_ is set directly, so no
  // stateChanged is emitted for it.
  if (kind_ == DocumentPreviewKind::none) {
    stack_->setCurrentWidget(notice_);
    state_ = State::shown;
  } else {
    stack_->setCurrentWidget(loading_);
    // The returned task is not kept; load() itself checks whether the viewer still exists after
    // its await.
    load(std::move(fetch));
  }
}

// pdfView_ is set only when pdfPiece_ was found, so pdfPiece_ is never null when detach runs.
FileViewerWidget::~FileViewerWidget() {
  // The view lets go of the document before the document goes.
  if (pdfView_) pdfPiece_->detach(pdfView_);
}

QString FileViewerWidget::noPreviewText(const AppLocalizations& l10n) {
  return localizedText(l10n, QStringLiteral("Keine Vorschau verfügbar.\nDatei kann heruntergeladen werden."),
                       QStringLiteral("No preview is available.\nThe file can be downloaded."),
                       QStringLiteral("Aucun aperçu disponible.\nLe fichier peut être téléchargé."),
                       QStringLiteral("Nessuna anteprima disponibile.\nIl file può essere scaricato."));
}

void FileViewerWidget::retranslate(const AppLocalizations& l10n) {
  notice_->setText(noPreviewText(l10n));
  failure_->setText(localizedText(l10n, QStringLiteral("Die Datei konnte nicht angezeigt werden."),
                                  QStringLiteral("The file could not be displayed."),
                                  QStringLiteral("Le fichier n’a pas pu être affiché."),
                                  QStringLiteral("Non è stato possibile visualizzare il file.")));
}

// A repeated state emits nothing, for example a second failure after the first.
void FileViewerWidget::setState(State state) {
  if (state_ == state) return;
  state_ = state;
  emit stateChanged();
}

QCoro::Task<void> FileViewerWidget::load(Fetch fetch) {
  // The viewer can be destroyed while the fetch is pending; the guard stops the coroutine before
  // it touches any freed member.
  QPointer<FileViewerWidget> self(this);
  std::optional<QByteArray> bytes;
  // An empty fetch leaves bytes empty and ends on the failure page, just like a fetch that returns
  // none.
  if (fetch) {
    auto task = fetch(address_);
    bytes = co_await std::move(task);
  }
  if (!self) co_return;
  if (!bytes) {
    stack_->setCurrentWidget(failure_);
    setState(State::failed);
    co_return;
  }
  showBytes(*bytes);
}

void FileViewerWidget::showBytes(const QByteArray& bytes) {
  // QImage::fromData detects the format from the bytes themselves; undecodable data gives a null
  // image and the failure page.
  if (kind_ == DocumentPreviewKind::image) {
    const QImage picture = QImage::fromData(bytes);
    if (picture.isNull()) {
      stack_->setCurrentWidget(failure_);
      setState(State::failed);
      return;
    }
    image_->setImage(picture);
    stack_->setCurrentWidget(image_);
    setState(State::shown);
    return;
  }
  // The only kind left here is PDF, because the none kind never loads; a null document means the
  // PDF piece was missing.
  if (!pdf_) {
    stack_->setCurrentWidget(failure_);
    setState(State::failed);
    return;
  }
  // The buffer has the viewer as parent, so it stays alive as long as the document may read from
  // it.
  pdfBytes_ = new QBuffer(this);
  pdfBytes_->setData(bytes);
  pdfBytes_->open(QIODevice::ReadOnly);
  // Asynchronous: the viewer's callback tells the end when it is not known at once.
  showPdfStatus(pdfPiece_->load(pdf_, pdfBytes_));
}

void FileViewerWidget::showPdfStatus(PdfStatus status) {
  // Any other status leaves the page and the state as they are, so the loading label stays until
  // the callback reports ready or failed.
  if (status == PdfStatus::ready) {
    stack_->setCurrentWidget(pdfArea_);
    setState(State::shown);
  } else if (status == PdfStatus::failed) {
    stack_->setCurrentWidget(failure_);
    setState(State::failed);
  }
}

}  // namespace velmora
