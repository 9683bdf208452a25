// The shared result list and the members widgets built on it, with texts and keys a user brings:
// huge and markup-looking names from the server, the keyboard in the list, the focus outline, the
// colours of the list header and the selected person tile in both themes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QTextDocument>

#include "core/generated/app_localizations.h"
#include "core/utils/app_time.h"
#include "core/utils/server_text.h"
#include "features/person_search/presentation/widgets/person_search_result_tile.h"
#include "modules/members/presentation/main/persons_list_widget.h"
#include "modules/members/presentation/results/members_result_view.h"
#include "modules/members/presentation/widgets/field_builder.h"
#include "shared/components/elided_label.h"
#include "shared/theme/app_theme.h"

using namespace velmora;

namespace {

using MembersList = MembersResultView::ListView;

const QString kHugeName = QString(1 << 20, QLatin1Char('m'));

ResultPersonModel membersPerson(int64_t id, const QString& firstName,
                                const QString& lastName = QStringLiteral("Muster")) {
  return ResultPersonModel::fromModel(PersonSummaryModel{
      .bwId = id, .firstName = firstName, .lastName = lastName, .birthDate = std::nullopt});
}

MembersList::Config membersListConfig(std::vector<ResultPersonModel> persons,
                                      const QString& title = QStringLiteral("Chor")) {
  MembersList::Config config;
  config.state =
      MembersResultViewState(true, title, std::move(persons), ResultNodeType::groupHeader, std::nullopt, 3);
  return config;
}

// WCAG contrast ratio of two colours.
double contrastRatio(const QColor& a, const QColor& b) {
  const auto luminance = [](const QColor& c) {
    const auto channel = [](double v) {
      return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a) + 0.05;
  const double lb = luminance(b) + 0.05;
  return la > lb ? la / lb : lb / la;
}

// The pixel of `area` that stands out most from `background`: the ink of the text drawn there.
QColor inkIn(const QImage& image, const QRect& area, const QColor& background) {
  QColor ink = background;
  double best = 1.0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (const double ratio = contrastRatio(c, background); ratio > best) {
        best = ratio;
        ink = c;
      }
    }
  return ink;
}

// Applies a theme for the test's scope and the light one after it.
class MembersThemeScope {
 public:
  explicit MembersThemeScope(bool dark) {
    AppThemeManager::instance().apply(dark ? buildDarkTheme() : buildLightTheme());
  }
  ~MembersThemeScope() { AppThemeManager::instance().apply(buildLightTheme()); }
};

// Sends a key and says whether a widget took it.
bool membersKeyTaken(QWidget* widget, Qt::Key key) {
  QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
  return event.isAccepted();
}

}  // namespace

// A name of a megabyte reaches no label whole: the list's rows, header and tool tips, the person
// tiles, the fields and the search hits get it cut to the shown limit before they lay it out.
TEST(MembersSharedViews, HugeServerTextsAreCutBeforeLayout) {
  AppTime::initialize();
  MembersList view(membersListConfig({membersPerson(1, kHugeName, kHugeName)}, kHugeName));
  view.resize(400, 300);
  view.show();
  EXPECT_LE(view.header()->text().size(), kShownServerTextLimit);
  view.header()->sizeHint();
  const QModelIndex first = view.model()->index(0);
  EXPECT_LE(view.model()->data(first, Qt::ToolTipRole).toString().size(), 2 * kShownServerTextLimit);
  view.listView()->viewport()->grab();  // paints the row

  MembersMainState state;
  state.family.entries = {{.id = 1, .keyIdHh = 10, .keyIdBw = 100, .stateId = 0}};
  state.family.datas = {{.id = 1, .keyId = 100, .fieldId = 1, .value = kHugeName},
                        {.id = 2, .keyId = 100, .fieldId = 2, .value = kHugeName}};
  state.selectedHouseholdMember = state.family.entries.front();
  for (const Qt::Orientation orientation : {Qt::Vertical, Qt::Horizontal}) {
    PersonsListWidget tiles(state, orientation, 2026, {});
    const QList<QLabel*> labels = tiles.findChildren<QLabel*>();
    ASSERT_FALSE(labels.isEmpty());
    for (QLabel* label : labels) {
      EXPECT_LE(label->text().size(), kShownServerTextLimit);
      EXPECT_LE(label->toolTip().size(), 2 * kShownServerTextLimit);
      label->sizeHint();
    }
  }

  ResolvedViewFieldModel field;
  field.field.id = 7;
  field.field.fieldTypeName = QStringLiteral("text");
  field.field.fieldSys = QStringLiteral("feld_7");
  field.field.fieldLabel = kHugeName;
  const AppLocalizations& l10n = lookupAppLocalizations(QLocale(QStringLiteral("de_CH")));
  std::unique_ptr<QWidget> built(FieldBuilder::build(field, kHugeName, {}, l10n));
  EXPECT_LE(built->findChild<QLineEdit*>()->text().size(), kShownServerTextLimit);
  for (QLabel* label : built->findChildren<QLabel*>()) EXPECT_LE(label->text().size(), kShownServerTextLimit);
  built->sizeHint();

  PersonSearchResultTile hit(membersPerson(1, kHugeName), kHugeName, {});
  for (ElidedLabel* label : {hit.titleLabel(), hit.subtitleLabel(), hit.previewLabel()}) {
    ASSERT_NE(label, nullptr);
    EXPECT_LE(label->text().size(), kShownServerTextLimit);
  }
  hit.sizeHint();
}

// Tool tips of the list and the person tiles show names that look like markup as they are.
TEST(MembersSharedViews, ToolTipsShowNamesLiterally) {
  const QString names[] = {QStringLiteral("<b>x</b>"), QStringLiteral("<a href=\"x\">Anna</a>"),
                           QStringLiteral("<img src=\"x\">"), QStringLiteral("Anna & Beat")};
  const auto asShown = [](const QString& tip) {
    if (!Qt::mightBeRichText(tip)) return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
  };
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    MembersList view(membersListConfig({membersPerson(1, name, QString())}));
    EXPECT_EQ(asShown(view.model()->data(view.model()->index(0), Qt::ToolTipRole).toString()),
              view.model()->data(view.model()->index(0)).toString());

    MembersMainState state;
    state.family.entries = {{.id = 1, .keyIdHh = 10, .keyIdBw = 100, .stateId = 0}};
    state.family.datas = {{.id = 1, .keyId = 100, .fieldId = 1, .value = name}};
    state.selectedHouseholdMember = state.family.entries.front();
    PersonsListWidget tiles(state, Qt::Horizontal, 2026, {});
    auto* label = tiles.findChild<QLabel*>(QStringLiteral("memberPersonName"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(asShown(label->toolTip()), name);
  }
}

// The list as a desktop user drives it: focus alone opens nothing, Enter opens the current row, the
// arrows and Home/End move and open what they land on (as a click does), a selection made elsewhere
// moves the current row without opening it again, Escape goes on to the page.
TEST(MembersSharedViews, TheResultListFollowsTheKeyboard) {
  std::vector<ResultPersonModel> persons = {membersPerson(1, QStringLiteral("Anna")),
                                            membersPerson(2, QStringLiteral("Beat")),
                                            membersPerson(3, QStringLiteral("Carla"))};
  std::vector<QString> taps;
  std::vector<QString> doubleTaps;
  MembersList::Config config = membersListConfig(persons);
  config.onItemTap = [&](const ResultPersonModel& p) { taps.push_back(p.id); };
  MembersList view(config);
  view.resize(400, 300);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  QListView* list = view.listView();
  EXPECT_EQ(list->focusPolicy(), Qt::StrongFocus);
  view.activateWindow();
  list->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }));
  QCoreApplication::processEvents();
  EXPECT_TRUE(taps.empty()) << "focus alone opens nothing";
  EXPECT_EQ(list->currentIndex().row(), 0);

  QTest::keyClick(list, Qt::Key_Return);
  ASSERT_EQ(taps.size(), 1u);
  EXPECT_EQ(taps.back(), persons[0].id);

  struct Step {
    Qt::Key key;
    int row;
  };
  for (const Step step :
       {Step{Qt::Key_Down, 1}, Step{Qt::Key_End, 2}, Step{Qt::Key_Up, 1}, Step{Qt::Key_Home, 0}}) {
    SCOPED_TRACE(step.row);
    const size_t before = taps.size();
    QTest::keyClick(list, step.key);
    ASSERT_TRUE(QTest::qWaitFor([&] { return taps.size() == before + 1; }));
    EXPECT_EQ(taps.back(), persons[static_cast<size_t>(step.row)].id);
    EXPECT_EQ(list->currentIndex().row(), step.row);
  }

  // The page selects Carla: the current row follows, nothing is opened again.
  const size_t before = taps.size();
  config.selectedItem = persons[2];
  config.onItemDoubleTap = [&](const ResultPersonModel& p) { doubleTaps.push_back(p.id); };
  view.setConfig(config);
  QCoreApplication::processEvents();
  EXPECT_EQ(list->currentIndex().row(), 2);
  EXPECT_EQ(taps.size(), before);
  // With a double-tap handler, Enter is the double tap.
  QTest::keyClick(list, Qt::Key_Enter);
  EXPECT_EQ(doubleTaps, std::vector<QString>{persons[2].id});

  EXPECT_FALSE(membersKeyTaken(list, Qt::Key_Escape)) << "Escape goes on to the page";
}

// The focused list outlines its current row in the primary colour, in both themes.
TEST(MembersSharedViews, TheFocusedRowIsOutlined) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    MembersThemeScope theme(dark);
    MembersList::Config config = membersListConfig(
        {membersPerson(1, QStringLiteral("Anna")), membersPerson(2, QStringLiteral("Beat"))});
    config.selectedItem = config.state.results()[1];
    MembersList view(config);
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QListView* list = view.listView();
    const QColor primary = currentTheme().colorScheme.primary;
    const auto outlined = [&] {
      const QRect row = view.rowRect(1);
      const QImage image = list->viewport()->grab().toImage();
      return image.pixelColor(row.left() + 3, row.center().y()) == primary;
    };
    list->clearFocus();
    EXPECT_FALSE(outlined());
    view.activateWindow();
    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }));
    EXPECT_TRUE(outlined());
  }
}

// The list header stays readable after a switch to either theme, and the names on the selected
// person tile stand out from its highlight in both.
TEST(MembersSharedViews, HeaderAndSelectedTileAreReadableInBothThemes) {
  MembersList view(
      membersListConfig({membersPerson(1, QStringLiteral("Anna"))}, QStringLiteral("Jugendchor")));
  view.resize(400, 300);
  view.show();
  MembersMainState state;
  state.family.entries = {{.id = 1, .keyIdHh = 10, .keyIdBw = 100, .stateId = 0},
                          {.id = 2, .keyIdHh = 10, .keyIdBw = 101, .stateId = 0}};
  state.family.datas = {{.id = 1, .keyId = 100, .fieldId = 1, .value = QStringLiteral("Anna")},
                        {.id = 2, .keyId = 101, .fieldId = 1, .value = QStringLiteral("Beat")}};
  state.selectedHouseholdMember = state.family.entries.front();
  for (const bool dark : {true, false}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    MembersThemeScope theme(dark);
    QCoreApplication::processEvents();
    const QImage image = view.grab().toImage();
    const QRect header = view.header()->geometry().translated(view.header()->parentWidget()->pos());
    const QColor background = image.pixelColor(header.left() - 4, header.center().y());  // the margin
    EXPECT_GE(contrastRatio(inkIn(image, header, background), background), 4.5);

    for (const Qt::Orientation orientation : {Qt::Vertical, Qt::Horizontal}) {
      PersonsListWidget tiles(state, orientation, 2026, {});
      tiles.resize(orientation == Qt::Vertical ? 200 : 400, orientation == Qt::Vertical ? 300 : 140);
      tiles.show();
      QWidget* tile = tiles.findChild<QWidget*>(QStringLiteral("memberPersonTile_100"));
      ASSERT_NE(tile, nullptr);
      const QImage tileImage = tile->grab().toImage();
      const QColor highlight = tileImage.pixelColor(tileImage.width() - 3, tileImage.height() / 2);
      for (QLabel* name : tile->findChildren<QLabel*>(QStringLiteral("memberPersonName"))) {
        const QColor text = name->palette().color(QPalette::Active, name->foregroundRole());
        EXPECT_GE(contrastRatio(text, highlight), 4.5)
            << text.name().toStdString() << " on " << highlight.name().toStdString();
      }
    }
  }
}
