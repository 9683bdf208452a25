/*
 * Shows the preview of one document beside its details. DocumentPreviewPane switches a stacked
 * widget between empty, loading, error and content pages. showDocument asks
 * DocumentPreviewController for the document's address; addressReady builds a FileViewerWidget
 * inside a PreviewFrame, and failed shows the error page with a retry. The viewer fetches its
 * bytes through paneFetch, which reaches the scope's HTTP client only while the scope is still
 * alive. Large and details modes size the frame from the scroll area's height and show or hide the
 * information grid, whose seven rows fillInfo fills from the document and retranslate labels in
 * the current language.
 */
#include "modules/documents/presentation/preview/document_preview_pane.h"

#include "platform/state/scope_handle.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QLabel>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include <qcoro/qcoronetworkreply.h>

#include "core/providers/app_localizations_provider.h"
#include "core/providers/http_client_provider.h"
#include "core/utils/app_time.h"
#include "core/utils/localized_text.h"
#include "core/utils/server_text.h"
#include "core/widgets/load_failure_panel.h"
#include "modules/documents/presentation/preview/file_viewer_widget.h"
#include "modules/documents/state/document_infra_providers.h"
#include "modules/documents/state/document_preview_controller.h"
#include "platform/state/provider_container.h"
#include "shared/theme/app_fonts.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"

namespace velmora {

// The box around the viewer: pictures in a rounded media frame, everything else on a white page
// of A4 proportions with a soft shadow. It centres the frame within its own area, limited to the
// largest size it is given.
class PreviewFrame : public QWidget {
 public:
  // Width over height of the page frame; place() fits the largest rectangle of this ratio into the
  // area it is given.
  static constexpr qreal kPageAspect = 0.707106781188095;
  // Used as text colour on the white page so notices stay readable in a dark theme too.
  static constexpr QColor kInkOnPage{0x44, 0x47, 0x4E};

  explicit PreviewFrame(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("previewFrame")); }

  // Takes the viewer into this frame as its parent and positions it at once, so it never shows at
  // its old place or size.
  void setViewer(FileViewerWidget* viewer, DocumentPreviewFrame frame) {
    viewer_ = viewer;
    frame_ = frame;
    if (viewer_) viewer_->setParent(this);
    if (viewer_ && frame_ == DocumentPreviewFrame::page) {
      // Its notices stand on the white page in either theme: dark ink.
      QPalette palette = viewer_->palette();
      palette.setColor(QPalette::WindowText, kInkOnPage);
      viewer_->setPalette(palette);
    }
    place();
    if (viewer_) viewer_->show();
  }
  void setLimit(QSize limit) {
    limit_ = limit;
    place();
  }
  DocumentPreviewFrame frame() const { return frame_; }
  QRect frameRect() const { return frameRect_; }

 protected:
  void resizeEvent(QResizeEvent*) override { place(); }
  void paintEvent(QPaintEvent*) override {
    // Nothing is drawn before place() has produced a non-empty rectangle, for instance while the
    // widget has no size yet.
    if (frameRect_.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (frame_ == DocumentPreviewFrame::page) {
      // A blurred shadow drawn as a few widening, fading layers, 8 below the page.
      for (int i = 9; i >= 1; --i) {
        // Inner layers get the most alpha: i = 9 gives int(64/9*1/5) = 1, i = 1 gives
        // int(64/9*9/5) = 12. The layers are drawn from the widest inwards, so the shadow darkens
        // towards the page.
        painter.setBrush(QColor(0, 0, 0, int(64.0 / 9.0 * (10 - i) / 5.0)));
        painter.drawRoundedRect(QRectF(frameRect_).translated(0, 8).adjusted(-i, -i, i, i), 4 + i, 4 + i);
      }
      painter.setBrush(Qt::white);
      painter.drawRoundedRect(frameRect_, 4, 4);
    } else {
      painter.setBrush(currentTheme().colorScheme.surfaceDim);
      painter.drawRoundedRect(frameRect_, 12, 12);
    }
  }

 private:
  // Computes frameRect_ from the widget's size capped by limit_, keeps page frames at kPageAspect,
  // centres the result, then fits the viewer to it.
  void place() {
    QSize area = size().boundedTo(limit_);
    if (frame_ == DocumentPreviewFrame::page) {
      // An area of 300 by 400 gives 400 * 0.707 = 282, which fits, so the page becomes 282 by 400.
      // An area of 300 by 200 gives 141, also fitting, so it becomes 141 by 200. Only when the
      // height-derived width exceeds the area's width is the height cut to width / kPageAspect
      // instead.
      const int widthForHeight = int(area.height() * kPageAspect);
      if (widthForHeight <= area.width()) {
        area.setWidth(widthForHeight);
      } else {
        area.setHeight(int(area.width() / kPageAspect));
      }
    }
    frameRect_ = QRect(QPoint((width() - area.width()) / 2, (height() - area.height()) / 2), area);
    if (viewer_) {
      viewer_->setGeometry(frameRect_);
      // The same radii that paintEvent draws, so the masked viewer's corners line up with the
      // painted frame.
      const qreal radius = frame_ == DocumentPreviewFrame::page ? 4 : 12;
      QPainterPath path;
      path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(frameRect_.size())), radius, radius);
      // The mask clips the viewer's own painting to the rounded shape; without it the viewer's
      // square corners would cover the frame's rounded ones.
      viewer_->setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
    update();
  }

  // A QPointer, so a viewer deleted by the pane leaves this null instead of dangling.
  QPointer<FileViewerWidget> viewer_;
  DocumentPreviewFrame frame_ = DocumentPreviewFrame::page;
  // Unlimited by default; the pane narrows it to 360 wide in details mode.
  QSize limit_{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
  QRect frameRect_;
};

namespace {

QLabel* paneLabel(QWidget* parent, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(alignment);
  return label;
}

// Strong focus so Tab reaches these auto-raised buttons, which the scroll area relies on to scroll
// them into view.
QToolButton* paneIconButton(QWidget* parent, uint32_t codePoint, int size = 20) {
  auto* button = new QToolButton(parent);
  button->setProperty(ButtonVariant::kProperty, ButtonVariant::kIcon);
  button->setIcon(AppIcons::icon(codePoint));
  button->setIconSize(QSize(size, size));
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::StrongFocus);
  return button;
}

// Chooses the locale used to format dates in the information rows.
QString paneLocale(const AppLocalizations& l10n) {
  switch (languageOf(l10n)) {
    case AppLanguage::en:
      return QStringLiteral("en_GB");
    case AppLanguage::fr:
      return QStringLiteral("fr_CH");
    case AppLanguage::it:
      return QStringLiteral("it_CH");
    case AppLanguage::de:
      break;
  }
  // German, and any language value not listed above, falls back to de_CH.
  return QStringLiteral("de_CH");
}

// The bytes at an address on the file service, through the scope's routed HTTP client.
FileViewerWidget::Fetch paneFetch(platform::ProviderContainer& scope) {
  // A scope handle rather than the container's address is kept, so a fetch started after the scope
  // has gone finds no owner and returns nothing.
  const platform::ScopeHandle alive(&scope);
  return [alive](QString address) -> QCoro::Task<std::optional<QByteArray>> {
    // The captures may go while this waits: only locals are used after the first await.
    const platform::ScopeHandle handle = alive;
    platform::ProviderContainer* owner = handle.container();
    if (!owner) co_return std::nullopt;
    std::shared_ptr<RoutedHttpClient> http;
    try {
      http = co_await owner->future(httpClientProvider);
    } catch (...) {
      co_return std::nullopt;
    }
    // The scope is checked again after the await, because it may have ended while the client was
    // being obtained.
    if (!http || !handle) co_return std::nullopt;
    // The reply is owned here and deleted when the coroutine ends, whichever way it leaves.
    std::unique_ptr<QNetworkReply> reply(http->get(QNetworkRequest(QUrl(address))));
    co_await qCoro(reply.get()).waitForFinished();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Any network error or any status other than 200 (a 404, but also a 204) yields no bytes.
    if (reply->error() != QNetworkReply::NoError || status != 200) co_return std::nullopt;
    co_return reply->readAll();
  };
}

}  // namespace

DocumentPreviewPane::DocumentPreviewPane(platform::ProviderContainer& scope, QWidget* parent)
    : QWidget(parent),
      scope_(scope),
      binding_(
          this, [this] { retranslate(); }, &scope) {
  setObjectName(QStringLiteral("documentPreviewPane"));
  const platform::ScopeHandle alive(&scope);
  // The controller gets a factory for the repository instead of the repository itself; it yields a
  // null repository when the scope has ended, when the provider throws, or when the scope ends
  // while waiting.
  controller_ = new DocumentPreviewController(
      [alive]() -> QCoro::Task<std::shared_ptr<DocumentRepository>> {
        const platform::ScopeHandle handle = alive;
        platform::ProviderContainer* owner = handle.container();
        if (!owner) co_return std::shared_ptr<DocumentRepository>();
        try {
          auto pending = owner->future(documentRepositoryProvider);
          std::shared_ptr<DocumentRepository> repository = co_await std::move(pending);
          if (handle) co_return repository;
        } catch (...) {
        }
        co_return std::shared_ptr<DocumentRepository>();
      },
      this);
  // The tenant and document ids carried by both signals are not used here; the pane shows whatever
  // address or failure arrives.
  connect(controller_, &DocumentPreviewController::addressReady, this,
          [this](qint64, qint64, const QString& address) { showAddress(address); });
  connect(controller_, &DocumentPreviewController::failed, this,
          [this](qint64, qint64, const QString&) { showError(); });

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  pages_ = new QStackedWidget(this);
  outer->addWidget(pages_);

  empty_ = new QWidget(pages_);
  pages_->addWidget(empty_);

  loading_ = new QWidget(pages_);
  loading_->setObjectName(QStringLiteral("previewLoading"));
  auto* loadingLayout = new QVBoxLayout(loading_);
  auto* busy = new QProgressBar(loading_);
  busy->setRange(0, 0);
  busy->setTextVisible(false);
  busy->setFixedSize(120, 4);
  setThemedStyleSheet(busy, progressBarStyleSheet);
  loadingLayout->addStretch();
  loadingLayout->addWidget(busy, 0, Qt::AlignCenter);
  loadingLayout->addStretch();
  pages_->addWidget(loading_);

  error_ = new QWidget(pages_);
  error_->setObjectName(QStringLiteral("previewError"));
  auto* errorLayout = new QVBoxLayout(error_);
  errorLayout->setContentsMargins(16, 16, 16, 16);
  auto* errorIcon = paneLabel(error_, Qt::AlignCenter);
  errorIcon->setPixmap(
      AppIcons::pixmap(0xF12D, 42, currentTheme().colorScheme.onSurfaceVariant, devicePixelRatioF()));
  errorTitle_ = paneLabel(error_, Qt::AlignCenter);
  errorText_ = new LoadFailurePanel(error_);
  errorText_->setObjectName(QStringLiteral("previewFailure"));
  // Does nothing after clear() has reset the tenant; otherwise it asks again for the document the
  // pane last requested.
  connect(errorText_, &LoadFailurePanel::retryRequested, this, [this] {
    if (!tenantId_) return;
    pages_->setCurrentWidget(loading_);
    controller_->request(*tenantId_, documentId_);
  });
  errorLayout->addStretch();
  errorLayout->addWidget(errorIcon);
  errorLayout->addSpacing(12);
  errorLayout->addWidget(errorTitle_);
  errorLayout->addSpacing(6);
  errorLayout->addWidget(errorText_);
  errorLayout->addStretch();
  pages_->addWidget(error_);

  content_ = new QWidget(pages_);
  content_->setObjectName(QStringLiteral("previewContent"));
  auto* contentLayout = new QVBoxLayout(content_);
  contentLayout->setContentsMargins(0, 0, 0, 0);
  contentLayout->setSpacing(0);
  bar_ = new QWidget(content_);
  auto* barLayout = new QHBoxLayout(bar_);
  barLayout->setContentsMargins(12, 8, 12, 0);
  barTitle_ = paneLabel(bar_);
  barTitle_->setFont(AppFonts::scaled(barTitle_->font(), 1.25));
  largeButton_ = paneIconButton(bar_, 0xE6FF);
  largeButton_->setObjectName(QStringLiteral("largePreviewButton"));
  detailsButton_ = paneIconButton(bar_, 0xF48F);
  detailsButton_->setObjectName(QStringLiteral("detailsButton"));
  for (QToolButton* button : {largeButton_, detailsButton_}) button->setCheckable(true);
  connect(largeButton_, &QToolButton::clicked, this, [this] { setMode(Mode::large); });
  connect(detailsButton_, &QToolButton::clicked, this, [this] { setMode(Mode::details); });
  barLayout->addWidget(barTitle_);
  barLayout->addStretch(1);
  barLayout->addWidget(largeButton_);
  barLayout->addWidget(detailsButton_);
  contentLayout->addWidget(bar_);

  scroll_ = new QScrollArea(content_);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // No Tab stop of its own (it has no frame to show the focus on): Tab goes to the buttons inside,
  // and the area scrolls to the one that takes the focus.
  scroll_->setFocusPolicy(Qt::NoFocus);
  auto* column = new QWidget(scroll_);
  auto* columnLayout = new QVBoxLayout(column);
  columnLayout->setSpacing(16);
  frame_ = new PreviewFrame(column);
  columnLayout->addWidget(frame_);

  info_ = new QWidget(column);
  info_->setObjectName(QStringLiteral("documentInfoPanel"));
  info_->setMaximumWidth(620);
  auto* infoLayout = new QGridLayout(info_);
  infoLayout->setContentsMargins(0, 0, 0, 0);
  infoLayout->setHorizontalSpacing(8);
  infoLayout->setVerticalSpacing(8);
  infoLayout->setColumnMinimumWidth(0, 120);
  infoLayout->setColumnStretch(1, 1);
  infoHeading_ = paneLabel(info_);
  QFont headingFont = infoHeading_->font();
  headingFont.setWeight(QFont::Bold);
  infoHeading_->setFont(headingFont);
  // The heading spans all three columns; row 1 is a 2-pixel spacer, which is why the information
  // rows start at grid row 2.
  infoLayout->addWidget(infoHeading_, 0, 0, 1, 3);
  infoLayout->setRowMinimumHeight(1, 2);
  // Seven rows, in the order retranslate's labels and fillInfo's values expect: id, file type,
  // content type, created, modified, owner, modified by.
  for (int i = 0; i < 7; ++i) {
    InfoRow row;
    row.label = paneLabel(info_, Qt::AlignLeft | Qt::AlignTop);
    row.label->setFixedWidth(120);
    QFont labelFont = row.label->font();
    labelFont.setWeight(QFont::DemiBold);
    row.label->setFont(labelFont);
    row.value = paneLabel(info_, Qt::AlignLeft | Qt::AlignTop);
    row.value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The id, the file type and the content type are single words ("application/octet-stream"):
    // on one line, never broken at a hyphen onto a line the row has no room for. Names and
    // dates wrap.
    row.value->setWordWrap(i > 2);
    row.value->setObjectName(QStringLiteral("infoValue%1").arg(i));
    infoLayout->addWidget(row.label, i + 2, 0);
    infoLayout->addWidget(row.value, i + 2, 1);
    // Only the id row has a copy button, placed in the third column.
    if (i == 0) {
      row.copy = paneIconButton(info_, 0xE190, 16);
      row.copy->setObjectName(QStringLiteral("copyDocumentIdButton"));
      connect(row.copy, &QToolButton::clicked, this, [this] {
        const QString value = rows_.front().value->text();
        // The "-" placeholder for an unknown id is never put on the clipboard.
        if (value != QLatin1String("-")) QApplication::clipboard()->setText(value);
      });
      infoLayout->addWidget(row.copy, i + 2, 2);
    }
    rows_.push_back(row);
  }
  columnLayout->addWidget(info_, 0, Qt::AlignHCenter);
  columnLayout->addStretch();
  scroll_->setWidget(column);
  contentLayout->addWidget(scroll_, 1);
  pages_->addWidget(content_);

  pages_->setCurrentWidget(empty_);
  // Called only after every label and all seven rows exist, since retranslate, the binding's
  // callback, writes to each of them.
  binding_.rebuild();
  // Sets the buttons' checked state and the first layout; the pane starts in details mode.
  setMode(Mode::details);
}

DocumentPreviewPane::~DocumentPreviewPane() = default;

bool DocumentPreviewPane::isLoadingShown() const {
  return pages_->currentWidget() == loading_;
}
bool DocumentPreviewPane::isErrorShown() const {
  return pages_->currentWidget() == error_;
}
bool DocumentPreviewPane::isContentShown() const {
  return pages_->currentWidget() == content_;
}

void DocumentPreviewPane::retranslate() {
  // Watched, so a change of language calls retranslate again through the binding.
  const AppLocalizations& l10n = *binding_.watch(appLocalizationsProvider);
  errorTitle_->setText(
      localizedText(l10n, QStringLiteral("Vorschau nicht verfügbar"), QStringLiteral("Preview unavailable"),
                    QStringLiteral("Aperçu indisponible"), QStringLiteral("Anteprima non disponibile")));
  errorText_->setTexts(localizedText(l10n, QStringLiteral("Das Dokument konnte nicht geladen werden."),
                                     QStringLiteral("The document could not be loaded."),
                                     QStringLiteral("Le document n’a pas pu être chargé."),
                                     QStringLiteral("Non è stato possibile caricare il documento.")),
                       localizedText(l10n, QStringLiteral("Erneut versuchen"), QStringLiteral("Retry"),
                                     QStringLiteral("Réessayer"), QStringLiteral("Riprova")));
  barTitle_->setText(localizedText(l10n, QStringLiteral("Dokumentvorschau"),
                                   QStringLiteral("Document preview"), QStringLiteral("Aperçu du document"),
                                   QStringLiteral("Anteprima documento")));
  const QString large = localizedText(l10n, QStringLiteral("Große Vorschau"), QStringLiteral("Large preview"),
                                      QStringLiteral("Grand aperçu"), QStringLiteral("Anteprima grande"));
  const QString details =
      localizedText(l10n, QStringLiteral("Details anzeigen"), QStringLiteral("Show details"),
                    QStringLiteral("Afficher les détails"), QStringLiteral("Mostra dettagli"));
  largeButton_->setToolTip(large);
  largeButton_->setAccessibleName(large);
  detailsButton_->setToolTip(details);
  detailsButton_->setAccessibleName(details);
  infoHeading_->setText(localizedText(l10n, QStringLiteral("Informationen"), QStringLiteral("Information"),
                                      QStringLiteral("Informations"), QStringLiteral("Informazioni")));
  // One entry per row of rows_, each giving the German, English, French and Italian text in the
  // order localizedText takes them.
  const QStringList labels[] = {
      {QStringLiteral("Dokument-ID"), QStringLiteral("Document ID"), QStringLiteral("ID du document"),
       QStringLiteral("ID documento")},
      {QStringLiteral("Dateityp"), QStringLiteral("File type"), QStringLiteral("Type de fichier"),
       QStringLiteral("Tipo di file")},
      {QStringLiteral("Content-Type"), QStringLiteral("Content type"), QStringLiteral("Type de contenu"),
       QStringLiteral("Tipo di contenuto")},
      {QStringLiteral("Erstellt"), QStringLiteral("Created"), QStringLiteral("Créé"),
       QStringLiteral("Creato")},
      {QStringLiteral("Geändert"), QStringLiteral("Modified"), QStringLiteral("Modifié"),
       QStringLiteral("Modificato")},
      {QStringLiteral("Besitzer"), QStringLiteral("Owner"), QStringLiteral("Propriétaire"),
       QStringLiteral("Proprietario")},
      {QStringLiteral("Geändert von"), QStringLiteral("Modified by"), QStringLiteral("Modifié par"),
       QStringLiteral("Modificato da")},
  };
  for (size_t i = 0; i < rows_.size(); ++i)
    rows_[i].label->setText(localizedText(l10n, labels[i][0], labels[i][1], labels[i][2], labels[i][3]));
  if (rows_.front().copy) {
    const QString copy = localizedText(l10n, QStringLiteral("Kopieren"), QStringLiteral("Copy"),
                                       QStringLiteral("Copier"), QStringLiteral("Copia"));
    rows_.front().copy->setToolTip(copy);
    rows_.front().copy->setAccessibleName(copy);
  }
  if (viewer_) viewer_->retranslate(l10n);
  // Refilled because the dates and placeholders depend on the locale taken from the language.
  fillInfo();
}

void DocumentPreviewPane::showDocument(int64_t tenantId, const std::optional<DocumentModel>& document,
                                       int64_t documentId, const QString& ending,
                                       const QString& contentType) {
  const bool sameDocument = tenantId_ == tenantId && documentId_ == documentId;
  document_ = document;
  ending_ = ending;
  contentType_ = contentType;
  // For the same tenant and document while a request is pending or a viewer is shown, only the
  // details are refreshed and nothing reloads. After a failure neither holds, so asking for the
  // same document again starts a new load.
  if (sameDocument && (controller_->isPending() || viewer_)) {
    fillInfo();
    return;
  }
  tenantId_ = tenantId;
  documentId_ = documentId;
  // The old viewer is deleted at once, so no stale file stays in the frame while the new address
  // loads.
  if (viewer_) delete viewer_.data();
  setMode(Mode::details);
  fillInfo();
  pages_->setCurrentWidget(loading_);
  controller_->request(tenantId, documentId);
}

void DocumentPreviewPane::clear() {
  // The pending request is cancelled first so a late answer cannot fill the emptied pane.
  controller_->cancel();
  // With no tenant the retry button does nothing, and with id 0 and no document fillInfo shows "-"
  // in every row.
  tenantId_.reset();
  documentId_ = 0;
  document_.reset();
  if (viewer_) delete viewer_.data();
  pages_->setCurrentWidget(empty_);
}

void DocumentPreviewPane::showAddress(const QString& address) {
  if (viewer_) delete viewer_.data();
  // The viewer starts as a child of the frame; setViewer then positions and masks it.
  auto* viewer = new FileViewerWidget(address, contentType_, paneFetch(scope_), frame_);
  viewer_ = viewer;
  viewer->retranslate(*binding_.watch(appLocalizationsProvider));
  // The frame kind follows the content type: pictures get the media frame and everything else the
  // page.
  frame_->setViewer(viewer, DocumentPreviewRules::frameFor(contentType_));
  pages_->setCurrentWidget(content_);
  // Run after the content page is current so the frame is sized from the visible viewport.
  layoutContent();
}

void DocumentPreviewPane::showError() {
  if (viewer_) delete viewer_.data();
  pages_->setCurrentWidget(error_);
}

void DocumentPreviewPane::fillInfo() {
  // Read, not watched: retranslate already calls this method whenever the language changes.
  const AppLocalizations& l10n = *scope_.read(appLocalizationsProvider);
  const QString locale = paneLocale(l10n);
  auto text = [](const std::optional<QString>& value) {
    const QString trimmed = value.value_or(QString()).trimmed();
    // Absent, empty and whitespace-only values all show as "-".
    return trimmed.isEmpty() ? QStringLiteral("-") : shownServerText(trimmed);
  };
  auto instant = [&](const std::optional<ZoneTime>& value) {
    return value ? DocumentPreviewRules::formatInstant(AppTime::inAppZone(*value), locale)
                 : QStringLiteral("-");
  };
  // The id of a loaded document wins over documentId_. With no document but documentId_ 42 the row
  // shows 42; with neither it shows "-".
  const bool known = documentId_ != 0 || document_.has_value();
  rows_[0].value->setText(known ? QString::number(document_ ? document_->id : documentId_)
                                : QStringLiteral("-"));
  rows_[1].value->setText(text(ending_));
  rows_[2].value->setText(text(contentType_));
  rows_[3].value->setText(document_ ? instant(document_->createdAtUtc()) : QStringLiteral("-"));
  rows_[4].value->setText(document_ ? instant(document_->updatedAtUtc()) : QStringLiteral("-"));
  rows_[5].value->setText(document_ ? text(document_->createdUserName) : QStringLiteral("-"));
  rows_[6].value->setText(document_ ? text(document_->changedUserName) : QStringLiteral("-"));
  // The copy button is only enabled when a real id is shown.
  if (rows_[0].copy) rows_[0].copy->setEnabled(rows_[0].value->text() != QLatin1String("-"));
}

void DocumentPreviewPane::setMode(Mode mode) {
  mode_ = mode;
  largeButton_->setChecked(mode == Mode::large);
  detailsButton_->setChecked(mode == Mode::details);
  info_->setVisible(mode == Mode::details);
  // The frame's height depends on the mode, so the layout is redone on every switch.
  layoutContent();
}

void DocumentPreviewPane::layoutContent() {
  // The bar title only shows while the pane is at most kNarrowWidth wide.
  const bool narrow = width() <= kNarrowWidth;
  barTitle_->setVisible(narrow);
  const int available = scroll_->viewport()->height();
  // The frame's parent is the column built in the constructor, whose layout is a QVBoxLayout.
  auto* columnLayout = static_cast<QVBoxLayout*>(frame_->parentWidget()->layout());
  if (mode_ == Mode::large) {
    columnLayout->setContentsMargins(12, 12, 12, 12);
    // Fills the viewport less the 12 + 12 margins and is never below 120: a viewport of 500 gives
    // 476, one of 100 gives 120.
    frame_->setFixedHeight(std::max(120, available - 24));
    frame_->setLimit(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
  } else {
    columnLayout->setContentsMargins(24, 16, 24, 24);
    // Leaves about 260 for the information panel, kept between 180 and 460: a viewport of 600
    // gives 340, 300 gives 180 and 900 gives 460.
    const int height = std::clamp(available - 260, 180, 460);
    frame_->setFixedHeight(height);
    frame_->setLimit(QSize(360, height));
  }
}

void DocumentPreviewPane::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The frame's size derives from the viewport height, so it is recomputed on every resize.
  layoutContent();
}

}  // namespace velmora
