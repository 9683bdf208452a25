// The widget-free rules of the member detail and module page: the view-field configuration
// documents, the field grid, the narrow-window sections, the age icon, the status colour, the
// detail route's arguments and the window-width breakpoint.
#include <gtest/gtest.h>

#include <limits>

#include "modules/members/domain/field_grid_layout.h"
#include "modules/members/domain/field_section_layout.h"
#include "modules/members/domain/member_detail_route.h"
#include "modules/members/domain/members_breakpoint.h"
#include "modules/members/domain/view_field_config_parser.h"
#include "modules/members/helpers/person_icon_helper.h"
#include "modules/members/helpers/person_state_helper.h"

using namespace velmora;

namespace {

// One parser case: the XML text handed to the parser, the hidden flag both entry points must
// report, and whether parse must return an error.
struct ViewFieldXmlCase {
  const char* name;
  const char* xml;
  bool hidden;
  bool refused;
};

// The cases require the flag to be found at any depth, including as the root element, and the
// first occurrence to decide it. Its text is matched as "true" regardless of case but without
// trimming, so " true " reads as not hidden. Any document type declaration, internal or external
// entity, or undeclared entity reference makes parse refuse the whole document. A refused document
// reports not hidden.
const ViewFieldXmlCase kViewFieldXmlCases[] = {
    {"empty text", "", false, false},
    {"true", "<Conf><FeldNichtSichtbar>true</FeldNichtSichtbar></Conf>", true, false},
    {"true in capitals", "<Conf><FeldNichtSichtbar>TRUE</FeldNichtSichtbar></Conf>", true, false},
    {"blanks around true", "<Conf><FeldNichtSichtbar> true </FeldNichtSichtbar></Conf>", false, false},
    {"false", "<Conf><FeldNichtSichtbar>false</FeldNichtSichtbar></Conf>", false, false},
    {"element missing", "<Conf><FeldGelbMarkiert>true</FeldGelbMarkiert></Conf>", false, false},
    {"element nested deeper",
     "<?xml version=\"1.0\" encoding=\"utf-8\"?><ViewFieldConf><Flags><FeldNichtSichtbar>True</FeldNichtSichtbar>"
     "</Flags><CombofeldReferenz>x</CombofeldReferenz></ViewFieldConf>",
     true, false},
    {"first element wins",
     "<Conf><FeldNichtSichtbar>false</FeldNichtSichtbar><FeldNichtSichtbar>true</FeldNichtSichtbar></Conf>", false,
     false},
    {"root element itself", "<FeldNichtSichtbar>true</FeldNichtSichtbar>", true, false},
    {"predefined entity in text", "<Conf><SyncFieldName>a &amp; b</SyncFieldName><FeldNichtSichtbar>true"
                                  "</FeldNichtSichtbar></Conf>",
     true, false},
    {"not closed", "<Conf><FeldNichtSichtbar>true</FeldNichtSichtbar>", false, true},
    {"not xml", "FeldNichtSichtbar=true", false, true},
    {"broken after the element", "<Conf><FeldNichtSichtbar>true</FeldNichtSichtbar></Cnf>", false, true},
    {"internal entity declaration",
     "<!DOCTYPE Conf [<!ENTITY t \"true\">]><Conf><FeldNichtSichtbar>&t;</FeldNichtSichtbar></Conf>", false, true},
    {"external entity",
     "<!DOCTYPE Conf [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><Conf><FeldNichtSichtbar>&x;"
     "</FeldNichtSichtbar></Conf>",
     false, true},
    {"document type only", "<!DOCTYPE Conf SYSTEM \"conf.dtd\"><Conf><FeldNichtSichtbar>true</FeldNichtSichtbar></Conf>",
     false, true},
    {"entity expansion bomb",
     "<!DOCTYPE b [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
     "<Conf><FeldNichtSichtbar>&b;</FeldNichtSichtbar></Conf>",
     false, true},
    {"undeclared entity", "<Conf><FeldNichtSichtbar>&t;</FeldNichtSichtbar></Conf>", false, true},
};

}  // namespace

// Each case runs through both entry points so that parse and fromXml never disagree on the flag.
// For refused documents fromXml returns the same not-hidden config that parse carries beside its
// error.
TEST(MemberViewFieldConfigParser, ReadsTheHiddenFlagAndRefusesBadDocuments) {
  for (const ViewFieldXmlCase& c : kViewFieldXmlCases) {
    SCOPED_TRACE(c.name);
    const ViewFieldConfigParser::Result result = ViewFieldConfigParser::parse(QString::fromUtf8(c.xml));
    EXPECT_EQ(result.config.isHidden, c.hidden);
    // On a mismatch the parser's own error text is printed, or an empty string when there is none.
    EXPECT_EQ(result.error.has_value(), c.refused) << (result.error ? result.error->toStdString() : "");
    EXPECT_EQ(ViewFieldConfigParser::fromXml(QString::fromUtf8(c.xml)).isHidden, c.hidden);
  }
}

// The error must name the rule, not just report a failure, so a refused configuration can be
// traced from its message alone.
TEST(MemberViewFieldConfigParser, NamesTheDeclarationWhenRefusingADocumentType) {
  const auto result = ViewFieldConfigParser::parse(
      QStringLiteral("<!DOCTYPE Conf [<!ENTITY t \"true\">]><Conf><FeldNichtSichtbar>&t;</FeldNichtSichtbar></Conf>"));
  // Without this assertion the dereference below would run on an empty optional.
  ASSERT_TRUE(result.error);
  EXPECT_TRUE(result.error->contains(QStringLiteral("document type and entity declarations are not allowed")))
      << result.error->toStdString();
}

TEST(MemberFieldGrid, SizesColumnsAndPlacesSpans) {
  // A column of 2 with a span of 2 makes four columns; a span of 0 counts as 1.
  const std::vector<FieldGridPlacement> fields = {
      {.row = 0, .rowSpan = 1, .column = 0, .columnSpan = 1},
      {.row = 0, .rowSpan = 0, .column = 2, .columnSpan = 2},
      {.row = 1, .rowSpan = 0, .column = 1, .columnSpan = 0},
      {.row = 2, .rowSpan = 3, .column = 0, .columnSpan = 0, .isSeparator = true},
  };
  // The cells the first three layouts must keep. Spans of 0 become 1, and the separator is
  // stretched over all four columns with a row span of 1, whatever span it was given.
  const std::vector<FieldGridCell> configured = {
      {.row = 0, .column = 0, .rowSpan = 1, .columnSpan = 1},
      {.row = 0, .column = 2, .rowSpan = 1, .columnSpan = 2},
      {.row = 1, .column = 1, .rowSpan = 1, .columnSpan = 1},
      {.row = 2, .column = 0, .rowSpan = 1, .columnSpan = 4},
  };
  // Before the area is known: the configured columns at their width (4 × 320 + 3 × 5).
  const FieldGridLayout unknown = FieldGridLayout::compute(fields, FieldGridLayout::kHouseholdColumnWidth, 0);
  // Four columns because the widest placement starts at column 2 and spans 2 (2 + 2 = 4).
  EXPECT_EQ(unknown.columns, 4);
  // Five rows because the separator at row 2 keeps its configured span of 3 in the row count (2 +
  // 3 = 5), even though its cell reports a row span of 1.
  EXPECT_EQ(unknown.rows, 5);
  EXPECT_EQ(unknown.gridWidth, 1295);
  EXPECT_EQ(unknown.columnWidth, 320);
  EXPECT_EQ(unknown.cells, configured);

  // A wide area: the columns share it.
  const FieldGridLayout wide = FieldGridLayout::compute(fields, FieldGridLayout::kPersonColumnWidth, 2015);
  EXPECT_EQ(wide.gridWidth, 2015);
  // With the same four columns and 5-pixel gaps: (2015 − 3 × 5) / 4 = 2000 / 4 = 500 per column,
  // wider than the configured width.
  EXPECT_EQ(wide.columnWidth, 500);
  EXPECT_EQ(wide.cells, configured);

  // Down to three quarters of the width the columns narrow and keep their places.
  const FieldGridLayout narrowed = FieldGridLayout::compute(fields, FieldGridLayout::kHouseholdColumnWidth, 975);
  // 975 is still above three quarters of the configured 1295 (about 971), so all four columns
  // stay.
  EXPECT_EQ(narrowed.columns, 4);
  EXPECT_EQ(narrowed.gridWidth, 975);
  // (975 − 3 × 5) / 4 = 960 / 4 = 240.
  EXPECT_EQ(narrowed.columnWidth, 240);
  EXPECT_EQ(narrowed.cells, configured);

  // Narrower still: the fields flow into the columns that fit, in their order, the separator on
  // a row of its own below them; the grid stays as wide as its area.
  const FieldGridLayout two = FieldGridLayout::compute(fields, FieldGridLayout::kHouseholdColumnWidth, 600);
  // At 600 only two columns of the narrowed width fit, so the layout switches from the configured
  // places to flowing.
  EXPECT_EQ(two.columns, 2);
  EXPECT_EQ(two.gridWidth, 600);
  // (600 − 5) / 2 = 297.5, truncated to 297.
  EXPECT_EQ(two.columnWidth, 297);
  // Flowing in input order: the first field takes row 0. The second needs both columns, so it
  // moves to row 1. The third takes row 2, and the separator goes on row 3, spanning the two
  // columns that now exist.
  const std::vector<FieldGridCell> flowed = {
      {.row = 0, .column = 0, .rowSpan = 1, .columnSpan = 1},
      {.row = 1, .column = 0, .rowSpan = 1, .columnSpan = 2},
      {.row = 2, .column = 0, .rowSpan = 1, .columnSpan = 1},
      {.row = 3, .column = 0, .rowSpan = 1, .columnSpan = 2},
  };
  EXPECT_EQ(two.cells, flowed);
  EXPECT_EQ(two.rows, 4);

  // One column takes an area narrower than a column, down to the narrowest a field may get.
  const FieldGridLayout one = FieldGridLayout::compute(fields, FieldGridLayout::kPersonColumnWidth, 150);
  // A single column never goes below the area's width here; it simply takes the whole 150 pixels.
  EXPECT_EQ(one.columns, 1);
  EXPECT_EQ(one.gridWidth, 150);
  EXPECT_EQ(one.columnWidth, 150);
  EXPECT_EQ(one.rows, 4);
  const FieldGridLayout tiny = FieldGridLayout::compute(fields, FieldGridLayout::kPersonColumnWidth, 80);
  // Below the narrowest column width the grid no longer follows the area and keeps that minimum
  // width.
  EXPECT_EQ(tiny.gridWidth, FieldGridLayout::kNarrowestColumn);

  // No fields still yield a one-by-one grid, so callers always get at least one column and row and
  // a positive column width.
  const FieldGridLayout empty = FieldGridLayout::compute({}, FieldGridLayout::kPersonColumnWidth, 0);
  EXPECT_EQ(empty.columns, 1);
  EXPECT_EQ(empty.rows, 1);
  EXPECT_EQ(empty.columnWidth, 220);
}

// A placement near the ends of the integers lands at the grid's last row or column with its span
// cut at the edge, in an area of any width; the other fields keep their cells.
TEST(MemberFieldGrid, APlacementPastTheGridLandsAtItsEdge) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  // The largest valid indices, used below as the clamping targets.
  constexpr int kLastRow = FieldGridLayout::kMaxRows - 1;
  constexpr int kLastColumn = FieldGridLayout::kMaxColumns - 1;
  struct Case {
    const char* name;
    FieldGridPlacement odd;
    FieldGridCell cell;  // before the area is known
    bool exceeds;
  };
  // Each case gives the placement, the cell it must land in before the area is known, and whether
  // exceedsGrid flags it. Positions or spans past the limits clamp to the last row or column, with
  // spans cut to the space that remains there. Negative values and minimum integers clamp to 0
  // with span 1 and are not counted as exceeding. A placement exactly at the last cell is in
  // range.
  const std::vector<Case> cases = {
      {"row at the end",
       {.row = kMax, .rowSpan = 1, .column = 0, .columnSpan = 1},
       {kLastRow, 0, 1, 1},
       true},
      {"column at the end",
       {.row = 0, .rowSpan = 1, .column = kMax, .columnSpan = 1},
       {0, kLastColumn, 1, 1},
       true},
      {"row span at the end",
       {.row = 3, .rowSpan = kMax, .column = 0, .columnSpan = 1},
       {3, 0, FieldGridLayout::kMaxRows - 3, 1},
       true},
      {"column span at the end",
       {.row = 0, .rowSpan = 1, .column = 1, .columnSpan = kMax},
       {0, 1, 1, FieldGridLayout::kMaxColumns - 1},
       true},
      {"a billion",
       {.row = 1000000000, .rowSpan = 1000000000, .column = 1000000000, .columnSpan = 1000000000},
       {kLastRow, kLastColumn, 1, 1},
       true},
      {"column 100000",
       {.row = 0, .rowSpan = 1, .column = 100000, .columnSpan = 1},
       {0, kLastColumn, 1, 1},
       true},
      {"all at the lowest",
       {.row = kMin, .rowSpan = kMin, .column = kMin, .columnSpan = kMin},
       {0, 0, 1, 1},
       false},
      {"minus one and a negative span",
       {.row = -1, .rowSpan = -5, .column = -1, .columnSpan = 0},
       {0, 0, 1, 1},
       false},
      {"the last cell",
       {.row = kLastRow, .rowSpan = 1, .column = kLastColumn, .columnSpan = 1},
       {kLastRow, kLastColumn, 1, 1},
       false},
  };
  // Two ordinary fields around the odd one check that clamping one placement does not shift the
  // cells of its neighbours.
  const FieldGridPlacement name{.row = 0, .rowSpan = 1, .column = 0, .columnSpan = 1};
  const FieldGridPlacement birth{.row = 1, .rowSpan = 1, .column = 1, .columnSpan = 1};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FieldGridLayout::exceedsGrid(c.odd), c.exceeds);
    const std::vector<FieldGridPlacement> fields = {name, c.odd, birth};
    const FieldGridLayout unknown = FieldGridLayout::compute(fields, FieldGridLayout::kPersonColumnWidth, 0);
    ASSERT_EQ(unknown.cells.size(), 3u);
    EXPECT_EQ(unknown.cells[0], (FieldGridCell{0, 0, 1, 1}));
    EXPECT_EQ(unknown.cells[1], c.cell);
    EXPECT_EQ(unknown.cells[2], (FieldGridCell{1, 1, 1, 1}));
    // The grid's size must stay within the limits even when a placement asks for the ends of the
    // integers.
    EXPECT_LE(unknown.rows, FieldGridLayout::kMaxRows);
    EXPECT_LE(unknown.columns, FieldGridLayout::kMaxColumns);
    EXPECT_GT(unknown.columnWidth, 0);
    // In every shown width, flowed or not, each cell must start at a non-negative row and end
    // within the column count. The grid must be at least as wide as the narrower of the area and
    // the narrowest column.
    for (const int width : {1280, 600, 80}) {
      const FieldGridLayout shown =
          FieldGridLayout::compute(fields, FieldGridLayout::kPersonColumnWidth, width);
      ASSERT_EQ(shown.cells.size(), 3u);
      for (const FieldGridCell& cell : shown.cells) {
        EXPECT_GE(cell.row, 0);
        EXPECT_LE(cell.column + cell.columnSpan, shown.columns) << width;
      }
      EXPECT_GE(shown.gridWidth, std::min(width, FieldGridLayout::kNarrowestColumn)) << width;
    }
  }
}

// Sections collect the input indices of fields, after sorting all entries by row, under the most
// recent separator's title.
TEST(MemberFieldSections, GathersFieldsUnderSeparators) {
  const auto field = [](int row) { return FieldSectionInput{.row = row, .isSeparator = false, .title = {}}; };
  const auto separator = [](int row, const char* title) {
    return FieldSectionInput{.row = row, .isSeparator = true, .title = QString::fromUtf8(title)};
  };
  struct Case {
    const char* name;
    std::vector<FieldSectionInput> input;
    std::vector<FieldSection> expected;
  };
  // Only the first section is marked initially expanded. A separator immediately followed by
  // another separator, or by nothing, yields no section. In the last case the row sort puts
  // separator A (row 0) before field 3 (row 1), separator B (row 2), then field 0 (row 3).
  const std::vector<Case> cases = {
      {"no separator: one column in row order",
       {field(2), field(0), field(1)},
       {{.title = std::nullopt, .fields = {1, 2, 0}, .initiallyExpanded = true}}},
      {"fields before the first separator join the first section",
       {field(0), separator(1, "Adresse"), field(2), separator(3, "Kontakt"), field(4)},
       {{.title = "Adresse", .fields = {0, 2}, .initiallyExpanded = true}, {.title = "Kontakt", .fields = {4}}}},
      {"two separators in a row give only the second title",
       {separator(0, "Leer"), separator(1, "Personalien"), field(2)},
       {{.title = "Personalien", .fields = {2}, .initiallyExpanded = true}}},
      {"a trailing separator without fields is not shown",
       {separator(0, "A"), field(1), separator(2, "B")},
       {{.title = "A", .fields = {1}, .initiallyExpanded = true}}},
      {"ordered by row before gathering",
       {field(3), separator(2, "B"), separator(0, "A"), field(1)},
       {{.title = "A", .fields = {3}, .initiallyExpanded = true}, {.title = "B", .fields = {0}}}},
      {"nothing", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FieldSectionLayout::compute(c.input), c.expected);
  }
}

// The icon is chosen from the birth date's year against the year passed in, here 2026, and the
// gender.
TEST(MemberPersonIcon, ByAgeGroupAndGender) {
  struct Case {
    const char* birthDate;
    PersonGenderHelper gender;
    char32_t icon;
  };
  // The noted ages are 2026 minus the birth year. By these cases, 67 is senior, 17 to 65 adult, 4
  // to 16 child by gender, 2 and 3 toddler, 0 and 1 baby. An empty date, a date not in dd.MM.yyyy
  // form, the year 1900 or an impossible day all fall back to the adult icon for the gender.
  const Case cases[] = {
      {"31.12.1959", PersonGenderHelper::men, PersonIconHelper::kManSenior},  // 67 in 2026
      {"31.12.1959", PersonGenderHelper::woman, PersonIconHelper::kWomanSenior},
      {"01.01.1961", PersonGenderHelper::woman, PersonIconHelper::kWomanAdult},  // 65
      {"01.01.2009", PersonGenderHelper::men, PersonIconHelper::kManAdult},      // 17
      {"01.01.2010", PersonGenderHelper::men, PersonIconHelper::kBoy},           // 16
      {"01.01.2022", PersonGenderHelper::woman, PersonIconHelper::kGirl},        // 4
      {"01.01.2023", PersonGenderHelper::woman, PersonIconHelper::kToddler},     // 3
      {"01.01.2024", PersonGenderHelper::men, PersonIconHelper::kToddler},       // 2
      {"01.01.2025", PersonGenderHelper::men, PersonIconHelper::kBaby},          // 1
      {"01.06.2026", PersonGenderHelper::woman, PersonIconHelper::kBaby},        // 0
      {"", PersonGenderHelper::woman, PersonIconHelper::kWomanAdult},            // unknown
      {"", PersonGenderHelper::men, PersonIconHelper::kManAdult},
      {"1959-12-31", PersonGenderHelper::men, PersonIconHelper::kManAdult},      // not the pattern
      {"01.01.1900", PersonGenderHelper::men, PersonIconHelper::kManAdult},      // the unknown year
      {"31.02.1950", PersonGenderHelper::men, PersonIconHelper::kManAdult},      // no such day
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.birthDate);
    EXPECT_EQ(PersonIconHelper::getPersonIcon(QString::fromUtf8(c.birthDate), c.gender, 2026), c.icon);
  }
}

// Status names are compared after trimming and regardless of case. An empty name gets the same
// colour as "ausgetreten".
TEST(MemberPersonStatus, ColourByStatusName) {
  EXPECT_EQ(PersonStateHelper::getColor(QStringLiteral(" Aktiv ")), QColor(76, 175, 80));
  EXPECT_EQ(PersonStateHelper::getColor(QStringLiteral("ANDERE KONFESSION")), QColor(33, 150, 243));
  EXPECT_EQ(PersonStateHelper::getColor(QStringLiteral("ausgetreten")), QColor(244, 67, 54));
  EXPECT_EQ(PersonStateHelper::getColor(QString()), QColor(244, 67, 54));
}

// Ids must be plain decimal digits with no sign, spaces or prefix that fit a 32-bit int
// (2147483647 passes, 2147483648 fails). The tenant must be present and numeric.
TEST(MemberDetailRouteArguments, ReadsIdsStrictly) {
  using Status = MemberDetailRoute::Status;
  struct Case {
    const char* id;
    const char* tenantId;  // null: missing
    Status status;
  };
  // A missing tenantId and an empty one give different statuses. The last case shows the id is
  // judged before the tenant.
  const Case cases[] = {
      {"42", "7", Status::ok},
      {"abc", "7", Status::invalidId},
      {"", "7", Status::invalidId},
      {"4 2", "7", Status::invalidId},
      {"-42", "7", Status::invalidId},
      {"+42", "7", Status::invalidId},
      {"0x2a", "7", Status::invalidId},
      {"2147483647", "7", Status::ok},
      {"2147483648", "7", Status::invalidId},
      {"99999999999999999999", "7", Status::invalidId},
      {"42", nullptr, Status::missingTenant},
      {"42", "", Status::invalidTenant},
      {"42", "seven", Status::invalidTenant},
      {"x", nullptr, Status::invalidId},
  };
  for (const Case& c : cases) {
    // The trace tells a null tenant apart from an empty one, which map to different statuses.
    SCOPED_TRACE(std::string(c.id) + " / " + (c.tenantId ? c.tenantId : "(none)"));
    QHash<QString, QString> query{{QStringLiteral("name"), QStringLiteral("Anna")}};
    if (c.tenantId) query.insert(QStringLiteral("tenantId"), QString::fromUtf8(c.tenantId));
    // The first argument holds the path parameters and the second the query string, which always
    // carries a name here.
    const auto route = MemberDetailRoute::parse({{QStringLiteral("id"), QString::fromUtf8(c.id)}}, query);
    EXPECT_EQ(route.status, c.status);
  }
  // Without a name in the query the parsed route carries no display name, while both ids are read
  // as numbers.
  const auto route = MemberDetailRoute::parse({{QStringLiteral("id"), QStringLiteral("42")}},
                                              {{QStringLiteral("tenantId"), QStringLiteral("7")}});
  EXPECT_EQ(route.personId, 42);
  EXPECT_EQ(route.tenantId, 7);
  EXPECT_FALSE(route.displayName);
}

// The second argument forces the module page at any width; without it the page needs at least 900.
TEST(MembersBreakpointRule, DetailInsideTheModulePageFrom900) {
  EXPECT_FALSE(MembersBreakpoint::showsModulePage(899, false));
  EXPECT_TRUE(MembersBreakpoint::showsModulePage(900, false));
  EXPECT_TRUE(MembersBreakpoint::showsModulePage(899, true));
  EXPECT_TRUE(MembersBreakpoint::showsModulePage(300, true));
  // Only the exact root path counts; a path carrying a member id does not.
  EXPECT_TRUE(MembersBreakpoint::isRootPath(QStringLiteral("/members")));
  EXPECT_FALSE(MembersBreakpoint::isRootPath(QStringLiteral("/members/12")));
}
