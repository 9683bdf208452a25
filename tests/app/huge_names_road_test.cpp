// Names of a megabyte from the server, on every tab of the whole application: appointments,
// rooms and overlays, folders, documents and templates, key sets, projects and their parts. What
// a label, a button, a row of a list or a tool tip shows is cut long before that, so laying the
// screens out and painting them stays as quick as with ordinary names.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QTest>

#include "app/app_road_fixture.h"
#include "core/shell/main_shell.h"
#include "testing/fake_backend/huge_names.h"

namespace velmora::test {
namespace {

const QString kMark = QStringLiteral("Riesig");
// Longer than any text a screen should lay out, shorter than the megabyte by far.
constexpr qsizetype kShownLimit = 5000;

// One text a user can see (or hover) on the window, and where it is.
struct ShownText {
  QString where;
  QString text;
};

void addItemTexts(const QAbstractItemModel* model, const QModelIndex& parent, const QString& where, int depth,
                  std::vector<ShownText>& out) {
  if (!model || depth > 3) return;
  const int rows = std::min(model->rowCount(parent), 200);
  const int columns = std::min(model->columnCount(parent), 12);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const QModelIndex index = model->index(row, column, parent);
      for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole)}) {
        const QVariant value = model->data(index, role);
        if (value.canConvert<QString>()) out.push_back({where + QStringLiteral(" row"), value.toString()});
      }
    }
    addItemTexts(model, model->index(row, 0, parent), where, depth + 1, out);
  }
}

// Every text the visible widgets of `root` show: labels, buttons, drop-down entries, the rows of
// item views (their display texts and tool tips) and every tool tip.
std::vector<ShownText> shownTexts(QWidget* root) {
  std::vector<ShownText> out;
  for (QWidget* widget : root->findChildren<QWidget*>()) {
    if (!widget->isVisible()) continue;
    const QString where = QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') +
                          widget->objectName();
    if (!widget->toolTip().isEmpty()) out.push_back({where + QStringLiteral(" tool tip"), widget->toolTip()});
    if (auto* label = qobject_cast<QLabel*>(widget)) out.push_back({where, label->text()});
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) out.push_back({where, button->text()});
    if (auto* combo = qobject_cast<QComboBox*>(widget))
      for (int i = 0; i < combo->count(); ++i) out.push_back({where + QStringLiteral(" entry"), combo->itemText(i)});
    if (auto* view = qobject_cast<QAbstractItemView*>(widget)) addItemTexts(view->model(), {}, where, 0, out);
  }
  return out;
}

class HugeNamesRoad : public AppRoadFixture {
 protected:
  void SetUp() override {
    AppRoadFixture::SetUp();
    storeTokensOf(QStringLiteral("anna.muster"));
  }

  void expectShownTextsCut() {
    window_->grab();  // lays out and paints what is shown
    QStringList tooLong;
    for (const ShownText& shown : shownTexts(window_.get()))
      if (shown.text.size() > kShownLimit && !tooLong.contains(shown.where)) tooLong << shown.where;
    EXPECT_TRUE(tooLong.isEmpty()) << "shown whole: " << tooLong.join(QStringLiteral(", ")).toStdString();
  }

  // Waits until the tab shows one of the enlarged names, then checks every text it shows, before
  // and after a click on the first row of its first list (a folder's documents, say).
  void expectTabShowsHugeNamesCut(AppTabId tab, const char* name) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(selectTab(tab));
    const auto marked = [&] {
      for (const ShownText& shown : shownTexts(window_.get()))
        if (shown.text.contains(kMark)) return true;
      return false;
    };
    ASSERT_TRUE(pumpUntil(marked, 30000)) << "the tab shows none of the long names";
    expectShownTextsCut();
    for (QAbstractItemView* view : window_->findChildren<QAbstractItemView*>()) {
      if (!view->isVisible() || !view->model() || view->model()->rowCount() == 0) continue;
      QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 0)).center());
      // What the click asked the backend for has arrived (the live stream stays open).
      ASSERT_TRUE(pumpUntil([] { return GrpcCallRegister::openCount() <= 1 && UiDispatcher::queued() == 0; }, 30000));
      expectShownTextsCut();
      break;
    }
  }
};

TEST_F(HugeNamesRoad, EveryTabShowsNamesOfAMegabyteCut) {
  fake::giveHugeNamesOnEveryTab(backend().store(), 101, kMark);

  openApp();
  ASSERT_TRUE(pumpUntil([&] { return shellFrameShown() && shell()->activeTenantId() == 101; }, 15000));
  expectTabShowsHugeNamesCut(AppTabId::documents, "documents");
  expectTabShowsHugeNamesCut(AppTabId::keyManagement, "key management");
  expectTabShowsHugeNamesCut(AppTabId::worktime, "work time");
  expectTabShowsHugeNamesCut(AppTabId::events, "events");
}

}  // namespace
}  // namespace velmora::test
