#include "modules/documents/presentation/preview/file_viewer_widget.h"

#include <QBuffer>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QStackedLayout>

#include "core/utils/localized_text.h"
#include "shared/controls/zoomable_image_view.h"
#include "shared/theme/app_theme.h"

namespace velmora {
namespace {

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
  switch (kind_) {
    case DocumentPreviewKind::image:
      image_ = new ZoomableImageView(this);
      image_->setObjectName(QStringLiteral("imageViewer"));
      stack_->addWidget(image_);
      break;
    case DocumentPreviewKind::pdf:
      pdf_ = new QPdfDocument(this);
      pdfView_ = new QPdfView(this);
      pdfView_->setObjectName(QStringLiteral("pdfViewer"));
      pdfView_->setPageMode(QPdfView::PageMode::MultiPage);
      pdfView_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
      // The page fills the page frame: no margin and no grey desk around it.
      pdfView_->setDocumentMargins(QMargins(0, 0, 0, 0));
      pdfView_->setPageSpacing(0);
      // Its frame is the focus border below, drawn only while the view has the keyboard.
      pdfView_->setFrameShape(QFrame::StyledPanel);
      {
        QPalette palette = pdfView_->palette();
        palette.setColor(QPalette::Dark, Qt::white);
        palette.setColor(QPalette::Base, Qt::white);
        pdfView_->setPalette(palette);
      }
      // The arrow and page keys scroll the pages: the view shows when it has the keyboard. The
      // pages are white in either theme, so the border takes the light theme's colour.
      setThemedStyleSheet(pdfView_, [](const AppTheme&) {
        static const QColor onPage = buildLightTheme().colorScheme.primary;
        return QStringLiteral("QPdfView { border: 2px solid transparent; }"
                              "QPdfView:focus { border-color: %1; }")
            .arg(onPage.name());
      });
      pdfView_->setDocument(pdf_);
      stack_->addWidget(pdfView_);
      connect(pdf_, &QPdfDocument::statusChanged, this, [this](QPdfDocument::Status status) {
        if (status == QPdfDocument::Status::Ready) {
          stack_->setCurrentWidget(pdfView_);
          setState(State::shown);
        } else if (status == QPdfDocument::Status::Error) {
          stack_->setCurrentWidget(failure_);
          setState(State::failed);
        }
      });
      break;
    case DocumentPreviewKind::none:
      break;
  }
  if (kind_ == DocumentPreviewKind::none) {
    stack_->setCurrentWidget(notice_);
    state_ = State::shown;
  } else {
    stack_->setCurrentWidget(loading_);
    load(std::move(fetch));
  }
}

FileViewerWidget::~FileViewerWidget() {
  // The view lets go of the document before the document goes.
  if (pdfView_) pdfView_->setDocument(nullptr);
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

void FileViewerWidget::setState(State state) {
  if (state_ == state) return;
  state_ = state;
  emit stateChanged();
}

QCoro::Task<void> FileViewerWidget::load(Fetch fetch) {
  QPointer<FileViewerWidget> self(this);
  std::optional<QByteArray> bytes;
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
  pdfBytes_ = new QBuffer(this);
  pdfBytes_->setData(bytes);
  pdfBytes_->open(QIODevice::ReadOnly);
  pdf_->load(pdfBytes_);  // asynchronous: statusChanged tells the end
  if (pdf_->status() == QPdfDocument::Status::Ready) {
    stack_->setCurrentWidget(pdfView_);
    setState(State::shown);
  } else if (pdf_->status() == QPdfDocument::Status::Error) {
    stack_->setCurrentWidget(failure_);
    setState(State::failed);
  }
}

}  // namespace velmora
