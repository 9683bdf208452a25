// A key set with a history of 100,000 distributions in the whole application at 1280 × 820: a
// click on its tile shows the history grid about as high as the page, scrolling its rows itself,
// and every row is there down to the last; the columns of fixed width keep their widths and their
// texts whole.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <cmath>
#include <limits>

#include "app/app_start.h"
#include "core/diagnostic/state/debug_log_notifier.h"
#include "key_management_ui/key_management_app_fixture.h"
#include "modules/key_management/presentation/form/form_widgets/distribution_keys_overview_section.h"
#include "modules/key_management/presentation/form/form_widgets/key_data_grid.h"
#include "modules/key_management/presentation/form/form_widgets/key_detail_summary.h"
#include "modules/key_management/presentation/form/form_widgets/key_summary_overview.h"
#include "modules/key_management/presentation/form/key_management_form.h"
#include "testing/fake_backend/data_store.h"

namespace velmora::test {
namespace {

// With the demo's two distributions of the key set, a history of 100,000. The sanitized build
// compiles without optimisation and checks every access: there loading so many records takes
// minutes, and reading the streamed answer, whose items resume one another, runs out of stack at
// 20,000. There the history is 5,000 long, the same behaviour at a twentieth of the size.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kLongHistory = 4'998;
#else
constexpr int kLongHistory = 99'998;
#endif

class KeyHistoryGridRoad : public KeyManagementAppFixture {
 protected:
  // kLongHistory more distributions of SZ-12 (id 2), issued one hour apart in 2022 (the last added
  // the newest), all returned: after the demo's lent-out Verena Meier and Thomas Schmid, returned in
  // 2023, they follow newest first, down to "Person 0".
  void giveLongHistory() {
    QJsonArray records =
        backend().store().records(static_cast<int>(kKeyTenant), QStringLiteral("keyDistributions"));
    constexpr qint64 kFirstIssue = 638'000'000'000'000'000LL;  // .NET ticks, in 2022
    constexpr qint64 kHour = 36'000'000'000LL;
    for (int i = 0; i < kLongHistory; ++i) {
      const qint64 issued = kFirstIssue + i * kHour;
      records.append(
          QJsonObject{{QStringLiteral("schluesselausgabeId"), 5000 + i},
                      {QStringLiteral("pfarreiId"), static_cast<int>(kKeyTenant)},
                      {QStringLiteral("keyId"), 2},
                      {QStringLiteral("schluesselId"), 2},
                      {QStringLiteral("schluesselausgabeLaufnummer"), 100 + i},
                      {QStringLiteral("schluesselausgabeFunktion"), QStringLiteral("Lektorin")},
                      {QStringLiteral("txtIdBenutzungsart"), 60},
                      {QStringLiteral("schluesselausgabeAusgabe"), QString::number(issued)},
                      {QStringLiteral("schluesselausgabeZurueck"), QString::number(issued + kHour)},
                      {QStringLiteral("schluesselausgabeVorname"), QStringLiteral("Person")},
                      {QStringLiteral("schluesselausgabeNachname"), QString::number(i)},
                      {QStringLiteral("ts"), QStringLiteral("AQ==")}});
    }
    backend().store().put(static_cast<int>(kKeyTenant), QStringLiteral("keyDistributions"), records);
  }
  // Peter Meier's distribution of KR-21 in the form, in the smallest window: the grid of the keys he
  // holds, under the form, once it shows its rows.
  KeyDataGrid* openRecipientKeysInTheSmallestWindow() {
    window_->setMinimumSize(QSize(WindowOptions::kMinWidth, WindowOptions::kMinHeight));
    window_->resize(WindowOptions::kMinWidth, WindowOptions::kMinHeight);
    clickTile(QStringLiteral("KR-21"));
    if (!pumpUntil([&] { return cardRow(QStringLiteral("Peter Meier")) >= 0; })) return nullptr;
    QTest::mouseClick(resultView()->cardList()->viewport(), Qt::LeftButton, {},
                      cardRect(QStringLiteral("Peter Meier")).center());
    KeyDataGrid* grid = nullptr;
    const bool ready = pumpUntil([&] {
      auto* page = shown<KeyManagementPage>();
      KeyDistributionForm* form = page ? page->form() : nullptr;
      grid = form ? form->recipientKeys()->grid() : nullptr;
      return grid && grid->isVisible() && grid->model()->rowCount() > 0;
    });
    return ready ? grid : nullptr;
  }
  static int columnTitled(KeyDataGrid* grid, const char* title) {
    for (int c = 0; c < grid->model()->columnCount(); ++c)
      if (grid->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == QString::fromUtf8(title))
        return c;
    return -1;
  }
  // Each fixed column has its width, and every cell's text fits between the paddings of 8.
  static void expectFixedColumnsWhole(KeyDataGrid* grid, std::initializer_list<std::pair<const char*, int>> fixed) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    for (const auto& [title, width] : fixed) {
      SCOPED_TRACE(title);
      const int column = columnTitled(grid, title);
      ASSERT_GE(column, 0);
      EXPECT_EQ(grid->horizontalHeader()->sectionSize(column), width);
      for (int row = 0; row < grid->model()->rowCount(); ++row) {
        const QModelIndex index = grid->model()->index(row, column);
        const QFontMetrics cells(index.data(Qt::FontRole).value<QFont>());
        EXPECT_LE(cells.horizontalAdvance(index.data().toString()) + 16, width)
            << index.data().toString().toStdString();
      }
    }
  }
  KeyDetailSummary* summary() const {
    auto* page = shown<KeyManagementPage>();
    KeyDetailSummary* s = page ? page->keySummary() : nullptr;
    return s && s->isVisible() ? s : nullptr;
  }
};

TEST_F(KeyHistoryGridRoad, ALongHistoryScrollsToItsLastRowWithItsFixedColumnsWhole) {
  giveLongHistory();
  openKeyManagement();
  // Every distribution, returned ones too.
  container()
      .notifier(keyManagementDrawerProvider(kKeyTenant))
      .setActiveDataViewMode(ActiveDataViewMode::allData);
  clickTile(QStringLiteral("SZ-12"));
  ASSERT_TRUE(pumpUntil(
      [&] { return summary() && summary()->history()->grid()->model()->rowCount() == kLongHistory + 2; },
      120000));
  EXPECT_EQ(summary()->history()->grid()->model()->rowCount(), kLongHistory + 2);
  KeyHistoryGrid* history = summary()->history();
  KeyDataGrid* grid = history->grid();
  auto* page = shown<QScrollArea>(QStringLiteral("keyManagementScroll"));
  ASSERT_NE(page, nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  QCoreApplication::processEvents();

  // Several rows show, the grid bounded by the page's height, and its own scroll bar reaches the rest.
  EXPECT_GE(grid->height(), 5 * 32 + 34);
  EXPECT_LE(grid->height(), page->viewport()->height() + grid->horizontalScrollBar()->height());
  EXPECT_GE(grid->rowAt(grid->viewport()->height() - 1), 4);
  EXPECT_TRUE(grid->verticalScrollBar()->isVisible());

  // Lent out first, then newest first; the scroll bar at its end shows the oldest.
  EXPECT_EQ(grid->model()->index(0, 2).data().toString(), QStringLiteral("Verena Meier"));
  EXPECT_EQ(grid->model()->index(1, 2).data().toString(), QStringLiteral("Person %1").arg(kLongHistory - 1));
  grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
  const int lastRow = kLongHistory + 1;
  const QModelIndex last = grid->model()->index(lastRow, 2);
  EXPECT_TRUE(grid->viewport()->rect().contains(grid->visualRect(last)));
  EXPECT_EQ(grid->rowAt(grid->viewport()->height() - 1), lastRow);
  EXPECT_EQ(last.data().toString(), QStringLiteral("Person 0"));
  // Keys reach it too, and a click on it opens that distribution.
  grid->verticalScrollBar()->setValue(0);
  grid->setFocus();
  grid->setCurrentIndex(grid->model()->index(0, 0));
  QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
  // Ctrl+End goes to the last row's last column, which the grid scrolls sideways to.
  const QModelIndex reached = grid->currentIndex();
  ASSERT_EQ(reached.row(), lastRow);
  ASSERT_TRUE(grid->viewport()->rect().contains(grid->visualRect(reached)));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(reached).center());
  ASSERT_TRUE(pumpUntil([&] {
    auto* p = shown<KeyManagementPage>();
    return p && p->form() && p->form()->isVisible();
  }));
  EXPECT_EQ(shown<KeyManagementPage>()->form()->lineEdit(QStringLiteral("nachname"))->text(),
            QStringLiteral("0"));
}

TEST_F(KeyHistoryGridRoad, TheFixedColumnsKeepTheirWidthsAndShowTheirTextsWhole) {
  openKeyManagement();
  container()
      .notifier(keyManagementDrawerProvider(kKeyTenant))
      .setActiveDataViewMode(ActiveDataViewMode::allData);
  clickTile(QStringLiteral("SZ-12"));
  ASSERT_TRUE(
      pumpUntil([&] { return summary() && summary()->history()->grid()->model()->rowCount() == 2; }, 15000));
  expectFixedColumnsWhole(summary()->history()->grid(),
                          {{"Nr.", 64}, {"Ausgabe", 110}, {"Rückgabe", 110}, {"Status", 130}});
}

// The texts of `grid`'s columns that share the rest and are cut with an ellipsis: a cell's room is
// what the style leaves of the cell as the view draws it (the style sheet's padding and the style's
// margin inside the text's rectangle on either side).
QStringList keyGridCellsCut(KeyDataGrid* grid) {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  QCoreApplication::processEvents();
  QStringList cut;
  const auto* model = static_cast<const KeyGridModel*>(grid->model());
  const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
  for (int column = 0; column < model->columnCount(); ++column) {
    if (model->columns()[column].width > 0) continue;
    for (int row = 0; row < model->rowCount(); ++row) {
      const QModelIndex index = model->index(row, column);
      QStyleOptionViewItem option;
      option.initFrom(grid->viewport());
      option.rect = QRect(0, 0, grid->horizontalHeader()->sectionSize(column), grid->rowHeight(row));
      option.features = QStyleOptionViewItem::HasDisplay;
      option.text = index.data().toString();
      const int room =
          grid->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, grid).width() - 2 * margin;
      const QFontMetrics metrics(index.data(Qt::FontRole).value<QFont>());
      if (metrics.elidedText(option.text, Qt::ElideRight, room) != option.text)
        cut << QStringLiteral("\"%1\" in %2 of %3").arg(option.text).arg(room).arg(metrics.horizontalAdvance(option.text));
    }
  }
  return cut;
}

// At the window's default width the key set's history shows its people, functions and the key's
// designation whole: the columns that share the rest are as wide as their texts of ordinary
// length (the grid scrolls sideways where the pane is narrower than that).
TEST_F(KeyHistoryGridRoad, AtTheDefaultWidthTheHistoryShowsItsTextsWhole) {
  openKeyManagement();
  ASSERT_EQ(window_->width(), 1280);
  container()
      .notifier(keyManagementDrawerProvider(kKeyTenant))
      .setActiveDataViewMode(ActiveDataViewMode::allData);
  clickTile(QStringLiteral("SZ-12"));
  ASSERT_TRUE(
      pumpUntil([&] { return summary() && summary()->history()->grid()->model()->rowCount() == 2; }, 15000));
  KeyDataGrid* grid = summary()->history()->grid();
  const QStringList cut = keyGridCellsCut(grid);
  EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral("; ")).toStdString();
}

// The keys the form's recipient holds, under the form in the smallest window: the fixed columns keep
// their widths there too (the pane is narrower than they are together), and the grid scrolls sideways
// to its last column instead of cutting it.
TEST_F(KeyHistoryGridRoad, TheRecipientsKeysUnderTheFormKeepTheirWidthsInTheSmallestWindow) {
  openKeyManagement();
  KeyDataGrid* grid = openRecipientKeysInTheSmallestWindow();
  ASSERT_NE(grid, nullptr);
  expectFixedColumnsWhole(grid, {{"Nr.", 48}, {"Ausgabe", 92}, {"Rückgabe", 92}, {"Status", 120}});
  const int status = columnTitled(grid, "Status");
  QHeaderView* header = grid->horizontalHeader();
  ASSERT_TRUE(grid->horizontalScrollBar()->isVisible());
  grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
  EXPECT_LE(header->sectionViewportPosition(status) + header->sectionSize(status), grid->viewport()->width());
  EXPECT_GE(header->sectionViewportPosition(status), 0);
}

// Where each title of `grid`'s header shows badly: a column that shares the rest narrower than its
// whole title with the header's margins, or a title whose ink runs into its column's right edge (cut
// there instead of ending in an ellipsis), read from the header as drawn.
QStringList keyGridTitlesShownBadly(KeyDataGrid* grid) {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  QCoreApplication::processEvents();
  QStringList bad;
  QHeaderView* header = grid->horizontalHeader();
  const auto* model = static_cast<const KeyGridModel*>(grid->model());
  const QFontMetrics titles(model->headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>());
  for (int column = 0; column < model->columnCount(); ++column) {
    const QString title = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    const bool shared = model->columns()[column].width <= 0;
    if (shared && header->sectionSize(column) < titles.horizontalAdvance(title) + 16)
      bad << QStringLiteral("\"%1\" %2 wide").arg(title).arg(header->sectionSize(column));
  }
  // Each column scrolled into view in turn and the header drawn: the title's ink ends clear of the
  // line at the column's right edge.
  for (int column = 0; column < model->columnCount(); ++column) {
    grid->scrollTo(model->index(0, column));
    QCoreApplication::processEvents();
    const int left = header->sectionViewportPosition(column);
    const int width = header->sectionSize(column);
    if (left < 0 || left + width > header->width()) continue;  // wider than the grid: not drawn whole
    const QImage image = header->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = image.devicePixelRatio();
    int lastInk = -1;
    for (int y = 0; y < image.height(); ++y) {
      const QColor background = image.pixelColor(qRound((left + 1) * ratio), y);
      for (int x = qRound((left + 2) * ratio); x < qRound((left + width - 2) * ratio); ++x) {
        const QColor at = image.pixelColor(x, y);
        if (std::abs(at.lightness() - background.lightness()) > 80) lastInk = std::max(lastInk, x);
      }
    }
    const QString title = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    if (lastInk < 0)
      bad << QStringLiteral("\"%1\" not drawn").arg(title);
    else if (lastInk > qRound((left + width - 4) * ratio))
      bad << QStringLiteral("\"%1\" cut at the edge of its %2 wide column").arg(title).arg(width);
  }
  grid->horizontalScrollBar()->setValue(0);
  return bad;
}

// In every language, the columns of the key set's history (at the default size), of the key sets'
// overview and of the keys the form's recipient holds (in the smallest window) that share the rest
// are never narrower than their whole titles; where the columns do not all fit, the grid scrolls
// sideways to its last one; and a title that is still too long for its column ends in an ellipsis,
// not cut at its edge.
TEST_F(KeyHistoryGridRoad, EveryColumnShowsItsTitleWholeOrEndingInAnEllipsisInEveryLanguage) {
  openKeyManagement();
  const auto reachesItsLastColumn = [](KeyDataGrid* grid) {
    QHeaderView* header = grid->horizontalHeader();
    const int last = grid->model()->columnCount() - 1;
    if (header->sectionViewportPosition(last) + header->sectionSize(last) <= grid->viewport()->width())
      return true;
    if (!grid->horizontalScrollBar()->isVisible()) return false;
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    const bool reached =
        header->sectionViewportPosition(last) + header->sectionSize(last) <= grid->viewport()->width();
    grid->horizontalScrollBar()->setValue(0);
    return reached;
  };
  for (const QString& language : {QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("it")}) {
    SCOPED_TRACE(language.toStdString());
    window_->setMinimumSize(0, 0);
    window_->resize(1280, 820);
    ASSERT_NO_FATAL_FAILURE(chooseLanguage(language));
    clickTile(QStringLiteral("HS-01"));
    ASSERT_TRUE(pumpUntil(
        [&] { return summary() && summary()->history()->grid()->model()->rowCount() > 0; }, 15000));
    KeyDataGrid* history = summary()->history()->grid();
    const QStringList historyTitles = keyGridTitlesShownBadly(history);
    EXPECT_TRUE(historyTitles.isEmpty())
        << "history: " << historyTitles.join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(reachesItsLastColumn(history));

    // The overview of the key sets, as the tab shows when none is chosen.
    window_->setMinimumSize(QSize(WindowOptions::kMinWidth, WindowOptions::kMinHeight));
    window_->resize(WindowOptions::kMinWidth, WindowOptions::kMinHeight);
    container().notifier(keyManagementDrawerProvider(kKeyTenant)).selectKey(std::nullopt);
    KeyDataGrid* overview = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
      auto* page = shown<KeyManagementPage>();
      overview = page && page->overview() && page->overview()->isVisible() ? page->overview()->grid() : nullptr;
      return overview && overview->model()->rowCount() > 0 && window_->width() == WindowOptions::kMinWidth;
    }));
    const QStringList overviewTitles = keyGridTitlesShownBadly(overview);
    EXPECT_TRUE(overviewTitles.isEmpty())
        << "overview: " << overviewTitles.join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(reachesItsLastColumn(overview));

    KeyDataGrid* recipient = openRecipientKeysInTheSmallestWindow();
    ASSERT_NE(recipient, nullptr);
    const QStringList recipientTitles = keyGridTitlesShownBadly(recipient);
    EXPECT_TRUE(recipientTitles.isEmpty())
        << "recipient's keys: " << recipientTitles.join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(reachesItsLastColumn(recipient));
  }
}

// A distribution with dates at the ends of what the wire carries in the key lists' answer (issued
// at the earliest instant a date carries, returned at the largest value of the wire): its instants
// are clamped to what the client represents, so it shows with the key set's other distributions,
// nothing is left out and no list fails; the log names the record whose dates were held.
TEST_F(KeyHistoryGridRoad, ADistributionWithDatesOutOfRangeLeavesTheOthersShown) {
  QJsonArray records =
      backend().store().records(static_cast<int>(kKeyTenant), QStringLiteral("keyDistributions"));
  records.append(QJsonObject{{QStringLiteral("schluesselausgabeId"), 9100},
                             {QStringLiteral("pfarreiId"), static_cast<int>(kKeyTenant)},
                             {QStringLiteral("keyId"), 2},
                             {QStringLiteral("schluesselId"), 2},
                             {QStringLiteral("schluesselausgabeLaufnummer"), 9},
                             {QStringLiteral("txtIdBenutzungsart"), 60},
                             {QStringLiteral("schluesselausgabeAusgabe"), QStringLiteral("-8640000000000000")},
                             {QStringLiteral("schluesselausgabeZurueck"),
                              QString::number(std::numeric_limits<qint64>::max())},
                             {QStringLiteral("schluesselausgabeVorname"), QStringLiteral("Ausserhalb")},
                             {QStringLiteral("schluesselausgabeNachname"), QStringLiteral("der Zeit")},
                             {QStringLiteral("ts"), QStringLiteral("AQ==")}});
  backend().store().put(static_cast<int>(kKeyTenant), QStringLiteral("keyDistributions"), records);
  openKeyManagement();
  container()
      .notifier(keyManagementDrawerProvider(kKeyTenant))
      .setActiveDataViewMode(ActiveDataViewMode::allData);
  clickTile(QStringLiteral("SZ-12"));
  ASSERT_TRUE(pumpUntil([&] { return summary() && summary()->history()->grid()->model()->rowCount() >= 2; }, 15000));
  QCoreApplication::processEvents();
  const QAbstractItemModel* grid = summary()->history()->grid()->model();
  QStringList names;
  for (int row = 0; row < grid->rowCount(); ++row) names << grid->index(row, 2).data().toString();
  EXPECT_EQ(names, (QStringList{QStringLiteral("Verena Meier"), QStringLiteral("Thomas Schmid"),
                                 QStringLiteral("Ausserhalb der Zeit")}));
  EXPECT_EQ(tiles().size(), 4) << tiles().join('|').toStdString();
  // The debug console names the record whose dates were held, and leaves out none.
  QList<qint64> clampedIds;
  for (const DebugLogEntry& entry : container().read(debugLogProvider)) {
    EXPECT_FALSE(entry.message.contains(QStringLiteral("übersprungen"))) << entry.source.toStdString();
    if (entry.message.contains(QStringLiteral("Datum angepasst")) && entry.data)
      clampedIds << entry.data->value(QStringLiteral("schluesselausgabeId")).toLongLong();
  }
  // Issued at the earliest date a key list's date can mean, returned at its latest.
  KeyDataGrid* shown = summary()->history()->grid();
  const QModelIndex issued = grid->index(2, columnTitled(shown, "Ausgabe"));
  const QModelIndex returned = grid->index(2, columnTitled(shown, "Rückgabe"));
  EXPECT_TRUE(issued.data().toString().endsWith(QStringLiteral(".0001"))) << issued.data().toString().toStdString();
  EXPECT_TRUE(returned.data().toString().endsWith(QStringLiteral(".9999"))) << returned.data().toString().toStdString();
  ASSERT_FALSE(clampedIds.isEmpty());
  for (const qint64 id : clampedIds) EXPECT_EQ(id, 9100);
}

}  // namespace
}  // namespace velmora::test
