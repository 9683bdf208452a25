// The members module's widgets on their own: names from the server stay plain text in the list,
// the person tiles and the fields; the field grid's columns and spans; the combo and date fields.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QScrollBar>

#include "core/generated/app_localizations.h"
#include "core/utils/app_time.h"
#include "core/utils/localized_text.h"
#include "features/person_search/presentation/widgets/person_search_result_tile.h"
#include "modules/members/models/result_person_model.h"
#include "modules/search/presentation/search_result_tiles.h"
#include "modules/members/presentation/main/persons_list_widget.h"
#include "modules/members/presentation/results/members_result_view.h"
#include "shared/components/elided_label.h"
#include "modules/members/presentation/widgets/field_builder.h"
#include "modules/members/presentation/widgets/field_grid_builder.h"
#include "modules/members/presentation/widgets/person_status_avatar.h"

using namespace velmora;

namespace {

// A name that would show bold and try to load an image if a widget took it as rich text; each
// check compares against this exact text.
const QString kMarkupName = QStringLiteral("<b>Anna</b> <img src=x>");

// Every field in these tests is built with the de_CH localizations, which is why a date field
// below shows day.month.year.
const AppLocalizations& membersWidgetsL10n() { return lookupAppLocalizations(QLocale(QStringLiteral("de_CH"))); }

// Builds a resolved field whose definition and placement share one id. The system name "feld_<id>"
// is the key the combo tables are looked up by: field 3 finds its "feld_3" entries, and field 5
// finds none. The span defaults to 1 and the household flag to true.
ResolvedViewFieldModel membersWidgetField(int64_t id, const QString& type, int row, int column, int columnSpan = 1,
                                          bool household = true) {
  ResolvedViewFieldModel field;
  field.field.id = id;
  field.field.fieldTypeName = type;
  field.field.fieldSys = QStringLiteral("feld_%1").arg(id);
  field.field.fieldLabel = QStringLiteral("Feld %1").arg(id);
  field.viewField.fieldId = id;
  field.viewField.row = row;
  field.viewField.column = column;
  field.viewField.columnSpan = columnSpan;
  field.viewField.isHh = household;
  return field;
}

}  // namespace

TEST(MembersWidgets, NamesFromTheServerStayPlainText) {
  AppTime::initialize();
  // The member list: the model hands the name as it is; its rows are painted as plain strings.
  const PersonSummaryModel marked{.bwId = 1, .firstName = kMarkupName, .lastName = QStringLiteral("&amp;"),
                                  .birthDate = std::nullopt};
  MembersResultView::ListView::Config config;
  // The state carries the markup name as header text and one row. The row's text joins first and
  // last name with a space, so the entity "&amp;" stays as typed.
  config.state = MembersResultViewState(true, kMarkupName, {ResultPersonModel::fromModel(marked)},
                                        ResultNodeType::groupHeader, std::nullopt, 3);
  MembersResultView::ListView view(config);
  view.resize(400, 300);
  view.show();
  const QModelIndex first = view.model()->index(0);
  EXPECT_EQ(view.model()->data(first).toString(), kMarkupName + QStringLiteral(" &amp;"));
  EXPECT_EQ(view.header()->text(), kMarkupName);
  // A tooltip is shown as rich text when it looks like markup: it is handed escaped.
  EXPECT_FALSE(view.model()->data(first, Qt::ToolTipRole).toString().contains(QStringLiteral("<b>")));
  // Painting into an offscreen pixmap runs the row painting over the markup row; nothing is
  // asserted on the pixels.
  QPixmap canvas(400, 300);
  QPainter painter(&canvas);
  view.render(&painter);

  // The person tiles of a household.
  MembersMainState state;
  // One household entry whose person key 100 matches the keyId of both data rows, so both fields
  // belong to the tile's person; the selection is that same entry.
  state.family.entries = {{.id = 1, .keyIdHh = 10, .keyIdBw = 100, .stateId = 0}};
  state.family.datas = {{.id = 1, .keyId = 100, .fieldId = 1, .value = kMarkupName},
                        {.id = 2, .keyId = 100, .fieldId = 2, .value = QStringLiteral("<i>Muster</i>")}};
  state.selectedHouseholdMember = state.family.entries.front();
  // Both layouts are built from the same state. In each there must be exactly one name label
  // beginning with the markup, and every label in the widget, not only the name, must be plain
  // text.
  for (const Qt::Orientation orientation : {Qt::Vertical, Qt::Horizontal}) {
    PersonsListWidget tiles(state, orientation, 2026, {});
    const QList<QLabel*> labels = tiles.findChildren<QLabel*>(QStringLiteral("memberPersonName"));
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.front()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(labels.front()->text().startsWith(kMarkupName));
    for (QLabel* label : tiles.findChildren<QLabel*>()) EXPECT_EQ(label->textFormat(), Qt::PlainText);
  }

  // A field value and a field label.
  ResolvedViewFieldModel field = membersWidgetField(7, QStringLiteral("text"), 0, 0);
  // Caption and system name are both markup, so whichever one the builder shows as the label, the
  // plain-text loop checks it.
  field.field.fieldLabel = QStringLiteral("<u>Label</u>");
  field.field.fieldSys = QStringLiteral("<u>Label</u>");
  std::unique_ptr<QWidget> built(FieldBuilder::build(field, kMarkupName, {}, membersWidgetsL10n()));
  EXPECT_EQ(built->findChild<QLineEdit*>()->text(), kMarkupName);
  for (QLabel* label : built->findChildren<QLabel*>()) EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

// A date by itself reads the same in one language wherever a person shows: the member list's
// tile, the member's detail and the person search's hits.
TEST(MembersWidgets, OneNumericDatePerLanguageInTheListTheDetailAndThePersonSearch) {
  AppTime::initialize();
  PersonSummaryModel person;
  person.bwId = 7;
  person.firstName = QStringLiteral("Lea");
  person.lastName = QStringLiteral("Weber");
  // Every expectation below depends on this parsed date, so the test stops here if parsing fails.
  person.birthDate = AppTime::tryParse(QStringLiteral("2013-06-09"));
  ASSERT_TRUE(person.birthDate.has_value());
  const ResultPersonModel hit = ResultPersonModel::fromModel(person);
  // Each locale is paired with the exact text expected for 9 June 2013 in the list, the detail and
  // the search. Order, separator and padding differ per locale, as the strings show.
  const struct {
    const char* locale;
    QString shown;
  } cases[] = {{"de_CH", QStringLiteral("09.06.2013")},
               {"en_GB", QStringLiteral("6/9/2013")},
               {"fr_CH", QStringLiteral("09/06/2013")},
               {"it_CH", QStringLiteral("9/6/2013")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    const AppLocalizations& l10n = lookupAppLocalizations(QLocale(QString::fromLatin1(c.locale)));
    // The detail's date field, from an instant and from the day.month.year text the server keeps.
    for (const QString& stored : {QStringLiteral("2013-06-09"), QStringLiteral("09.06.2013")}) {
      SCOPED_TRACE(stored.toStdString());
      std::unique_ptr<QWidget> detail(
          FieldBuilder::build(membersWidgetField(3, QStringLiteral("date"), 0, 0), stored, {}, l10n));
      // Looked up by object name, so a builder that renamed its value line makes the test stop
      // instead of reading another line edit.
      auto* value = detail->findChild<QLineEdit*>(QStringLiteral("memberFieldValue"));
      ASSERT_NE(value, nullptr);
      EXPECT_EQ(value->text(), c.shown);
    }
    // The subtitle is checked twice. Once it comes from the tile helper given the localizations,
    // and once from the person search tile given only the language taken from them. Both must
    // match the detail field.
    EXPECT_EQ(SearchResultTiles::personSubtitle(hit, &l10n), c.shown);
    PersonSearchResultTile found(hit, QString(), {}, languageOf(l10n));
    EXPECT_EQ(found.subtitleLabel()->text(), c.shown);
  }
}

TEST(MembersWidgets, FieldsByTypeShowTheirValues) {
  AppTime::initialize();
  const AppLocalizations& l10n = membersWidgetsL10n();
  // Combo tables are keyed by system name: field 3's table holds ids 11 and 12, and field 5 has no
  // table at all.
  MemberTxtMap txts;
  TxtModel reformed;
  reformed.id = 11;
  reformed.txtName = QStringLiteral("Reformiert");
  TxtModel catholic;
  catholic.id = 12;
  catholic.txtName = QStringLiteral("Katholisch");
  txts[QStringLiteral("feld_3")] = {reformed, catholic};
  // comboEntries is -1 when a read-only line edit is expected; otherwise it is the number of
  // entries the disabled combo must hold.
  struct Case {
    const char* name;
    ResolvedViewFieldModel field;
    QString value;
    QString shown;  // the line's text, or the combo's current text
    int comboEntries;
  };
  // Type names match regardless of case ("Text", "DATE", "Combo"). "1980-03-05" shows as
  // "05.03.1980", while text that is no date stays as given, and an unknown type shows as a line.
  // A combo value is an entry id: "12" selects "Katholisch", "99" matches nothing and leaves the
  // current text empty, and a combo without a table stays empty.
  const std::vector<Case> cases = {
      {"text", membersWidgetField(1, QStringLiteral("Text"), 0, 0), QStringLiteral("Hauptstrasse 1"),
       QStringLiteral("Hauptstrasse 1"), -1},
      {"date", membersWidgetField(2, QStringLiteral("DATE"), 0, 0), QStringLiteral("1980-03-05"),
       QStringLiteral("05.03.1980"), -1},
      {"date that is not a date", membersWidgetField(2, QStringLiteral("date"), 0, 0), QStringLiteral("bald"),
       QStringLiteral("bald"), -1},
      {"unknown kind as text", membersWidgetField(4, QStringLiteral("memo"), 0, 0), QStringLiteral("x"),
       QStringLiteral("x"), -1},
      {"combo", membersWidgetField(3, QStringLiteral("Combo"), 0, 0), QStringLiteral("12"),
       QStringLiteral("Katholisch"), 2},
      {"combo without a match", membersWidgetField(3, QStringLiteral("combo"), 0, 0), QStringLiteral("99"), QString(),
       2},
      {"combo without its table", membersWidgetField(5, QStringLiteral("combo"), 0, 0), QStringLiteral("12"),
       QString(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<QWidget> widget(FieldBuilder::build(c.field, c.value, txts, l10n));
    // The kind of widget to look for follows from comboEntries; both kinds are display only, the
    // combo disabled and the line read-only.
    if (c.comboEntries >= 0) {
      auto* combo = widget->findChild<QComboBox*>();
      ASSERT_NE(combo, nullptr);
      EXPECT_FALSE(combo->isEnabled());
      EXPECT_EQ(combo->count(), c.comboEntries);
      EXPECT_EQ(combo->currentText(), c.shown);
    } else {
      auto* line = widget->findChild<QLineEdit*>();
      ASSERT_NE(line, nullptr);
      EXPECT_TRUE(line->isReadOnly());
      EXPECT_EQ(line->text(), c.shown);
    }
  }
}

TEST(MembersWidgets, TheFieldGridPlacesSpansAndFlowsIntoFewerColumnsWhenNarrow) {
  AppTime::initialize();
  // Field 2 starts at column 2 and spans two columns, the separator sits alone in row 1, and field
  // 4 has span 0.
  std::vector<ResolvedViewFieldModel> fields = {
      membersWidgetField(1, QStringLiteral("text"), 0, 0),
      membersWidgetField(2, QStringLiteral("text"), 0, 2, 2),
      membersWidgetField(3, QStringLiteral("separator"), 1, 0),
      membersWidgetField(4, QStringLiteral("text"), 2, 1, 0),
  };
  // Values are keyed by field id: fields 1 and 4 get "a" and "d", and field 2 gets none.
  FieldGridBuilder grid(fields, {{1, QStringLiteral("a")}, {4, QStringLiteral("d")}}, {}, membersWidgetsL10n(),
                        FieldGridLayout::kHouseholdColumnWidth);
  // Reads row, column and spans of the layout item at an index, which is the order the items were
  // added in. Without a grid layout, it returns -1 positions and zero spans, so the comparisons
  // fail instead of crashing.
  const auto position = [&](int item) {
    auto* layout = qobject_cast<QGridLayout*>(grid.widget()->layout());
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    if (layout) layout->getItemPosition(item, &row, &column, &rowSpan, &columnSpan);
    return std::make_tuple(row, column, rowSpan, columnSpan);
  };
  // Room for the four configured columns: the separator spans the row.
  grid.resize(1400, 400);
  grid.show();
  // Lets the resize and show events reach the grid, so it lays out its columns again before the
  // checks.
  QApplication::processEvents();
  EXPECT_EQ(grid.gridLayout().columns, 4);
  // With 1400 pixels all four configured columns are used, and the separator, item 2, spans all
  // four in row 1.
  EXPECT_EQ(position(2), std::make_tuple(1, 0, 1, 4));
  EXPECT_EQ(grid.widget()->width(), grid.viewport()->width());
  // Too narrow for them: two columns, the fields in their order, the grid as wide as its area.
  grid.resize(600, 400);
  QApplication::processEvents();
  // At 600 pixels the fields flow in order into two columns. Field 2 moves to row 1 with its span
  // cut to two, and the separator takes row 2 across both columns. Field 4, with span 0, lands in
  // row 3 with span 1.
  EXPECT_EQ(grid.gridLayout().columns, 2);
  EXPECT_EQ(position(1), std::make_tuple(1, 0, 1, 2));
  EXPECT_EQ(position(2), std::make_tuple(2, 0, 1, 2));
  EXPECT_EQ(position(3), std::make_tuple(3, 0, 1, 1));
  EXPECT_EQ(grid.widget()->width(), grid.viewport()->width());
  // The content is exactly as wide as the viewport, so there is nothing to scroll sideways.
  EXPECT_EQ(grid.horizontalScrollBar()->maximum(), 0);
  // Values by field id; a field without a value is empty.
  QStringList values;
  // Sorting makes the check independent of child order; field 2, which has no value, gives the
  // empty string.
  for (QLineEdit* line : grid.widget()->findChildren<QLineEdit*>()) values << line->text();
  values.sort();
  EXPECT_EQ(values, (QStringList{QString(), QStringLiteral("a"), QStringLiteral("d")}));
}
