/*
 * Each test drives a DocumentPreviewPane that is built on first use on the fixture's scope. SetUp
 * swaps the app clock for a FakeClock, so the preview pause elapses only when a test calls
 * advance. Checks read the fake backend's recorded calls and HTTP requests to see whether a
 * preview ticket was asked, and for which id, and whether the file was fetched. Each PreviewCase
 * row ties a document id to its ending, content type, expected viewer kind and screenshot name.
 * The last two tests check the content-type rules and the zoomable image view without using the
 * pane.
 */
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
// The preview of a selected document against the fake backend: the pause before the address is
// asked for runs on virtual time, moving on cancels the pending request, and the PDF and the
// picture served by the fake file service show in the real viewers. Screenshots for looking at.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QToolButton>
#include <QWheelEvent>

#include "core/utils/app_time.h"
#include "documents_test_fixture.h"
#include "modules/documents/presentation/preview/document_preview_pane.h"
#include "modules/documents/presentation/preview/file_viewer_widget.h"
#include "modules/documents/state/document_preview_controller.h"
#include "platform/time/clock.h"
#include "shared/controls/zoomable_image_view.h"
#include "shared/theme/app_theme.h"
#include "support/run_task.h"
#include "support/screenshots.h"
#include "testing/fake_backend/fake_backend.h"

namespace velmora::test {
namespace {

// One previewable document: the id used both for the repository lookup and for the pane, the
// ending and content type handed to showDocument, the viewer kind expected once loading ends, and
// the stem of its screenshot file names.
struct PreviewCase {
  int64_t id;
  const char* ending;
  const char* contentType;
  DocumentPreviewKind kind;
  const char* shot;
};

// These ids name documents that the fake backend serves under tenant 101. The first test asserts
// that the file service returns a one-page PDF for 101 and a 96 by 64 picture for 103.
const PreviewCase kPdf{101, "pdf", "application/pdf", DocumentPreviewKind::pdf, "pdf"};
const PreviewCase kPng{103, "png", "image/png", DocumentPreviewKind::image, "image"};

class PreviewTest : public DocumentsFixture {
 protected:
  // The fake clock is installed only after sign-in has settled. From then on, every AppTime-based
  // wait moves only when a test calls clock_.advance.
  void SetUp() override {
    DocumentsFixture::SetUp();
    signIn();
    ASSERT_TRUE(settledSession().hasValue());
    AppTime::setClock(&clock_);
  }
  // Destroys the pane while clock_ is still installed, then detaches the clock, so the pane never
  // outlives the clock that timed it.
  void TearDown() override {
    pane_.reset();
    AppTime::setClock(nullptr);
    DocumentsFixture::TearDown();
  }

  // Builds the pane on first use and reuses it afterwards, so successive show calls within a test
  // reach the same pane. Resetting pane_ makes the next call build a fresh one at 900 by 720.
  DocumentPreviewPane& pane() {
    if (!pane_) {
      pane_ = std::make_unique<DocumentPreviewPane>(scope());
      pane_->resize(900, 720);
      pane_->show();
    }
    return *pane_;
  }
  // Loads the document through the repository under tenant 101 and fails the test if it is not
  // found. It then hands the document to the pane, which only starts the pause.
  void show(const PreviewCase& c) {
    const auto document = run(repository().queryDocumentById(101, c.id));
    ASSERT_TRUE(document.isSuccess());
    pane().showDocument(101, document.data(), c.id, QString::fromLatin1(c.ending),
                        QString::fromLatin1(c.contentType));
  }
  // Ids of every preview-ticket query the backend recorded with a query payload, in call order.
  // Tests compare this list with a one-element vector to prove a single request for the right
  // document and none for a dropped one.
  std::vector<int64_t> previewRequests() {
    std::vector<int64_t> ids;
    for (const auto& call : backend().calls())
      if (call.action() == communicator::DOC_QUERY_PREVIEW_TICKET && call.query)
        ids.push_back(call.query->getid());
    return ids;
  }
  // What reached the file service (the sign-in's requests to the authentication service aside).
  std::vector<fake::RecordedHttpRequest> fileRequests() {
    std::vector<fake::RecordedHttpRequest> out;
    // rfind with position 0 is a prefix test: it keeps only paths that start with /api/files/.
    for (const auto& request : backend().recorder().httpRequests())
      if (request.path.rfind("/api/files/", 0) == 0) out.push_back(request);
    return out;
  }
  // Pumps events until a viewer exists and has left the loading state, and returns false if
  // pumpUntil gives up. A failed viewer counts as shown too.
  bool viewerShown() {
    return pumpUntil(
        [&] { return pane().viewer() && pane().viewer()->state() != FileViewerWidget::State::loading; });
  }
  // Looks up the info label by the object name infoValue followed by the row number, so row 0 is
  // infoValue0.
  QString infoValue(int row) {
    return pane().findChild<QLabel*>(QStringLiteral("infoValue%1").arg(row))->text();
  }
  QToolButton* button(const char* name) { return pane().findChild<QToolButton*>(QString::fromLatin1(name)); }

  platform::FakeClock clock_;
  std::unique_ptr<DocumentPreviewPane> pane_;
};

TEST_F(PreviewTest, PdfAndPictureFromTheFileServiceAfterThePause) {
  for (const PreviewCase& c : {kPdf, kPng}) {
    SCOPED_TRACE(c.shot);
    // Without this clear, the second case would still see the first case's ticket request and file
    // GET, and the equality and size checks below would fail.
    backend().recorder().clear();
    show(c);
    EXPECT_TRUE(pane().isLoadingShown());
    // One millisecond short of the pause, nothing may have been asked. The single millisecond
    // after that must trigger exactly one ticket request, which pins the pause to exactly
    // kPauseMs.
    clock_.advance(DocumentPreviewController::kPauseMs - 1);
    EXPECT_TRUE(previewRequests().empty()) << "asked before the pause ended";
    clock_.advance(1);
    ASSERT_TRUE(viewerShown());
    FileViewerWidget* viewer = pane().viewer();
    ASSERT_EQ(viewer->state(), FileViewerWidget::State::shown);
    EXPECT_EQ(viewer->kind(), c.kind);
    EXPECT_EQ(previewRequests(), std::vector<int64_t>{c.id});
    const auto gets = fileRequests();
    // Exactly one GET reaches the file service, so the viewer fetches the file once from the
    // ticket's address.
    ASSERT_EQ(gets.size(), 1u);
    EXPECT_EQ(gets[0].method, "GET");
    if (c.kind == DocumentPreviewKind::pdf) {
      ASSERT_TRUE(viewer->pdfView() && viewer->pdfView()->isVisible());
      EXPECT_EQ(viewer->pdfDocument()->pageCount(), 1);
    } else {
      ASSERT_TRUE(viewer->imageView() && viewer->imageView()->isVisible());
      EXPECT_EQ(viewer->imageView()->image().size(), QSize(96, 64));
    }
    // Rows 0 to 2 echo the id, ending and content type passed to showDocument. Row 5 holds a name
    // from the fake data, row 6 shows a dash, and row 3 must not be a dash, so it was filled.
    EXPECT_EQ(infoValue(0), QString::number(c.id));
    EXPECT_EQ(infoValue(1), QString::fromLatin1(c.ending));
    EXPECT_EQ(infoValue(2), QString::fromLatin1(c.contentType));
    EXPECT_EQ(infoValue(5), QStringLiteral("Anna Muster"));
    EXPECT_EQ(infoValue(6), QStringLiteral("-"));
    EXPECT_NE(infoValue(3), QStringLiteral("-"));
  }
}

TEST_F(PreviewTest, MovingOnCancelsThePendingPreview) {
  show(kPdf);
  clock_.advance(200);
  show(kPng);  // the user moved on before the pause ended
  // The second show restarts the pause. At 200 + kPauseMs - 1 ms the PDF's pause would long have
  // ended, so the empty list proves its timer was dropped, and one millisecond later only the
  // PNG's ticket is asked.
  clock_.advance(DocumentPreviewController::kPauseMs - 1);
  EXPECT_TRUE(previewRequests().empty());
  clock_.advance(1);
  ASSERT_TRUE(viewerShown());
  EXPECT_EQ(pane().viewer()->kind(), DocumentPreviewKind::image);
  EXPECT_EQ(previewRequests(), std::vector<int64_t>{kPng.id});

  // Leaving the document list drops a pending request too.
  show(kPdf);
  // clear runs before the pause ends and must drop the pending PDF request. Ten full pauses later
  // the only ticket is still the PNG's, and neither the loading view nor a viewer remains.
  pane().clear();
  clock_.advance(10 * DocumentPreviewController::kPauseMs);
  EXPECT_EQ(previewRequests(), std::vector<int64_t>{kPng.id});
  EXPECT_FALSE(pane().isLoadingShown());
  EXPECT_EQ(pane().viewer(), nullptr);
}

TEST_F(PreviewTest, FailuresAndFilesWithoutPreview) {
  // A docx: the notice on the page, and the file itself is never fetched.
  const auto document = run(repository().queryDocumentById(101, 100));
  pane().showDocument(101, document.data(), 100, QStringLiteral("docx"),
                      QStringLiteral("application/octet-stream"));
  // A docx ending with a generic content type has no preview kind. After the pause, the viewer
  // shows a notice instead of fetching the file.
  clock_.advance(DocumentPreviewController::kPauseMs);
  ASSERT_TRUE(viewerShown());
  EXPECT_EQ(pane().viewer()->kind(), DocumentPreviewKind::none);
  EXPECT_TRUE(pane().viewer()->noticeLabel()->isVisible());
  EXPECT_EQ(pane().viewer()->noticeLabel()->text(),
            QStringLiteral("Keine Vorschau verfügbar.\nDatei kann heruntergeladen werden."));
  EXPECT_TRUE(fileRequests().empty());

  // No address: the error view, with its texts.
  fake::ActionFault refused;
  refused.errorCode = communicator::DATA_NOT_FOUND;
  refused.errorMessage = "Dokument nicht gefunden.";
  backend().faults().setActionFault(communicator::DOC_QUERY_PREVIEW_TICKET, refused);
  show(kPng);
  clock_.advance(DocumentPreviewController::kPauseMs);
  ASSERT_TRUE(pumpUntil([&] { return pane().isErrorShown(); }));
  QStringList shown;
  for (QLabel* label : pane().findChildren<QLabel*>())
    if (label->isVisible()) shown << label->text();
  EXPECT_TRUE(shown.contains(QStringLiteral("Vorschau nicht verfügbar")));
  EXPECT_TRUE(shown.contains(QStringLiteral("Das Dokument konnte nicht geladen werden.")));
  backend().faults().clearActionFault(communicator::DOC_QUERY_PREVIEW_TICKET);

  // An address whose file the file service does not have: the viewer's failure notice.
  const auto budget = run(repository().queryDocumentById(101, 102));
  pane().showDocument(101, budget.data(), 102, QStringLiteral("pdf"), QStringLiteral("application/pdf"));
  clock_.advance(DocumentPreviewController::kPauseMs);
  ASSERT_TRUE(viewerShown());
  EXPECT_EQ(pane().viewer()->state(), FileViewerWidget::State::failed);
  EXPECT_TRUE(pane().isContentShown());
}

TEST_F(PreviewTest, ModeButtonsAndTheNarrowLayout) {
  show(kPdf);
  clock_.advance(DocumentPreviewController::kPauseMs);
  ASSERT_TRUE(viewerShown());
  QWidget* info = pane().findChild<QWidget*>(QStringLiteral("documentInfoPanel"));
  EXPECT_EQ(pane().mode(), DocumentPreviewPane::Mode::details);
  EXPECT_TRUE(info->isVisible());
  // Large mode hides the info panel and leaves its own button checked. The details button brings
  // the panel back.
  QTest::mouseClick(button("largePreviewButton"), Qt::LeftButton);
  EXPECT_EQ(pane().mode(), DocumentPreviewPane::Mode::large);
  EXPECT_FALSE(info->isVisible());
  EXPECT_TRUE(button("largePreviewButton")->isChecked());
  QTest::mouseClick(button("detailsButton"), Qt::LeftButton);
  EXPECT_TRUE(info->isVisible());

  // The same document again keeps the mode; another one starts in details.
  QTest::mouseClick(button("largePreviewButton"), Qt::LeftButton);
  // Showing the same id again keeps large mode, while a different id resets the mode to details.
  show(kPdf);
  EXPECT_EQ(pane().mode(), DocumentPreviewPane::Mode::large);
  show(kPng);
  EXPECT_EQ(pane().mode(), DocumentPreviewPane::Mode::details);
  clock_.advance(DocumentPreviewController::kPauseMs);
  ASSERT_TRUE(viewerShown());

  // The title is expected at 600 px but not at 601 or 900, which places the breakpoint between 600
  // and 601.
  const std::pair<int, bool> widths[] = {{600, true}, {601, false}, {900, false}};
  for (const auto& [width, titled] : widths) {
    pane().resize(width, 700);
    // Waits until the pane reports the new width before looking at the labels, so the layout for
    // that width is the one being checked.
    ASSERT_TRUE(pumpUntil([&] { return pane().width() == width; }));
    bool titleShown = false;
    for (QLabel* label : pane().findChildren<QLabel*>())
      if (label->isVisible() && label->text() == QStringLiteral("Dokumentvorschau")) titleShown = true;
    EXPECT_EQ(titleShown, titled) << width;
  }
}

TEST_F(PreviewTest, Screenshots) {
  const QString dir = screenshotDir();
  // An empty directory fails the test before any file is written.
  ASSERT_FALSE(dir.isEmpty());
  for (const PreviewCase& c : {kPdf, kPng}) {
    for (const bool dark : {false, true}) {
      AppThemeManager::instance().apply(dark ? buildDarkTheme() : buildLightTheme());
      // Resetting the pane builds a fresh one under the theme just applied, and the fresh pane
      // starts its own pause.
      pane_.reset();
      show(c);
      clock_.advance(DocumentPreviewController::kPauseMs);
      ASSERT_TRUE(viewerShown());
      // Several rounds of posted layout requests and event processing let nested layouts settle
      // before the grab, because one round can leave child layouts still pending.
      for (int pass = 0; pass < 8; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
      }
      if (c.kind == DocumentPreviewKind::pdf) {
        // The page count is waited for separately, so the grab is not taken before the PDF
        // document reports its page.
        ASSERT_TRUE(pumpUntil([&] { return pane().viewer()->pdfDocument()->pageCount() == 1; }));
      }
      const QImage image = pane().grab().toImage();
      ASSERT_FALSE(image.isNull());
      EXPECT_TRUE(image.save(dir + QStringLiteral("/documents-preview-") + QString::fromLatin1(c.shot) +
                             (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"))));
    }
  }
  // Restores the light theme so that later tests do not inherit the dark theme applied in the last
  // iteration.
  AppThemeManager::instance().apply(buildLightTheme());
}

TEST(DocumentPreviewRules, KindAndFrameByContentType) {
  struct Case {
    const char* type;
    const char* address;
    DocumentPreviewKind kind;
    DocumentPreviewFrame frame;
  };
  // The kind depends on both type and address. Image types match regardless of case, and an
  // octet-stream whose path ends in .PDF still counts as pdf. A .docx path and a video type give
  // none. The frame follows the type alone: image and video get media, anything else gets page,
  // including an empty type.
  const Case cases[] = {
      {"image/png", "http://h/api/files/a?track=dev", DocumentPreviewKind::image,
       DocumentPreviewFrame::media},
      {"IMAGE/JPEG", "http://h/api/files/a", DocumentPreviewKind::image, DocumentPreviewFrame::media},
      {"application/pdf", "http://h/api/files/a", DocumentPreviewKind::pdf, DocumentPreviewFrame::page},
      {"application/octet-stream", "http://h/files/Bericht.PDF?track=dev&releaseId=102",
       DocumentPreviewKind::pdf, DocumentPreviewFrame::page},
      {"video/mp4", "http://h/api/files/a", DocumentPreviewKind::none, DocumentPreviewFrame::media},
      {"application/octet-stream", "http://h/api/files/a.docx", DocumentPreviewKind::none,
       DocumentPreviewFrame::page},
      {"", "", DocumentPreviewKind::none, DocumentPreviewFrame::page},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DocumentPreviewRules::kindFor(QString::fromLatin1(c.type), QString::fromLatin1(c.address)),
              c.kind)
        << c.type << " " << c.address;
    EXPECT_EQ(DocumentPreviewRules::frameFor(QString::fromLatin1(c.type)), c.frame) << c.type;
  }
  // For the de_CH locale the instant is written as day.month.year, hour:minute, with zero padding.
  const ZoneTime instant = AppTime::dateTime(2026, 12, 14, 9, 5);
  EXPECT_EQ(DocumentPreviewRules::formatInstant(instant, QStringLiteral("de_CH")),
            QStringLiteral("14.12.2026, 09:05"));
}

TEST(ZoomableImageViewTest, KeysWheelAndDragZoomAndPan) {
  ZoomableImageView view;
  view.resize(400, 300);
  view.show();
  QImage picture(200, 100, QImage::Format_RGB32);
  picture.fill(Qt::red);
  view.setImage(picture);
  // A 200 by 100 picture fits a 400 by 300 view unscaled, so the scale stays 1.0 and the picture
  // is centred: (400-200)/2 = 100 and (300-100)/2 = 100.
  ASSERT_TRUE(view.isFitted());
  const qreal fitted = view.scale();
  EXPECT_DOUBLE_EQ(fitted, 1.0) << "a small picture is not blown up";
  EXPECT_EQ(view.offset(), QPointF(100, 100));

  // Plus zooms in and leaves fitted mode. Two Minus presses go below the fitted scale, and 0
  // returns to fitted mode at exactly the fitted scale.
  QTest::keyClick(&view, Qt::Key_Plus);
  EXPECT_GT(view.scale(), fitted);
  EXPECT_FALSE(view.isFitted());
  QTest::keyClick(&view, Qt::Key_Minus);
  QTest::keyClick(&view, Qt::Key_Minus);
  EXPECT_LT(view.scale(), fitted);
  QTest::keyClick(&view, Qt::Key_0);
  EXPECT_TRUE(view.isFitted());
  EXPECT_DOUBLE_EQ(view.scale(), fitted);

  // The wheel zooms around the pointer: the picture's point under it stays there.
  const QPointF pointer(150, 120);
  // before and after map the pointer into picture coordinates as (pointer - offset) / scale. Equal
  // values mean the offset moved to keep that picture point under the pointer. The delta of 240 is
  // two wheel notches of 120.
  const QPointF before = (pointer - view.offset()) / view.scale();
  QWheelEvent wheel(pointer, view.mapToGlobal(pointer), QPoint(), QPoint(0, 240), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&view, &wheel);
  EXPECT_GT(view.scale(), fitted);
  const QPointF after = (pointer - view.offset()) / view.scale();
  EXPECT_NEAR(before.x(), after.x(), 1e-6);
  EXPECT_NEAR(before.y(), after.y(), 1e-6);

  // A drag pans by the distance moved.
  const QPointF start = view.offset();
  QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(200, 150));
  QTest::mouseMove(&view, QPoint(230, 140));
  QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(230, 140));
  EXPECT_EQ(view.offset(), start + QPointF(30, -10));

  // Zoom stops at its limits however often the key is pressed.
  for (int i = 0; i < 60; ++i) QTest::keyClick(&view, Qt::Key_Minus);
  EXPECT_NEAR(view.scale(), fitted / 10.0, 1e-9);
  for (int i = 0; i < 80; ++i) QTest::keyClick(&view, Qt::Key_Plus);
  EXPECT_NEAR(view.scale(), 20.0, 1e-9);
}

}  // namespace
}  // namespace velmora::test
