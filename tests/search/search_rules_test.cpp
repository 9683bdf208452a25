// The small rules of the search screens: the option list of a filter field, where a hit leads,
// the file name of a document hit and the persons' strip by window width.
#include <gtest/gtest.h>

#include "core/utils/app_time.h"
#include "modules/documents/models/result_document_model.h"
#include "modules/events/models/result_appointment_model.h"
#include "modules/members/models/result_person_model.h"
#include "modules/search/domain/search_option_ranking.h"
#include "modules/search/presentation/full_result_view.h"
#include "modules/search/presentation/search_result_tiles.h"
#include "modules/search/services/search_result_routes.h"

namespace velmora {
namespace {

TxtModel optionTxt(int64_t id, const QString& name) {
  TxtModel entry;
  entry.id = id;
  entry.txtName = name;
  return entry;
}

std::vector<QString> namesOf(const std::vector<TxtModel>& entries) {
  std::vector<QString> names;
  for (const TxtModel& entry : entries) names.push_back(entry.txtName);
  return names;
}

// One per label and id, no empty labels, by label; typed text ranks starts, word starts, then
// labels containing it.
TEST(SearchOptionRanking, ListsEachEntryOnceAndRanksByWhereTheTextMatches) {
  const std::vector<TxtModel> options = SearchOptionRanking::options(
      {optionTxt(1, QStringLiteral("St. Gallen")), optionTxt(2, QStringLiteral("Basel")), optionTxt(2, QStringLiteral("Basel")),
       optionTxt(3, QStringLiteral("  ")), optionTxt(4, QStringLiteral("Gallenstrasse")),
       optionTxt(5, QStringLiteral("Magallen"))});
  EXPECT_EQ(namesOf(options),
            (std::vector<QString>{QStringLiteral("Basel"), QStringLiteral("Gallenstrasse"),
                                  QStringLiteral("Magallen"), QStringLiteral("St. Gallen")}));
  EXPECT_EQ(namesOf(SearchOptionRanking::filter(options, QStringLiteral(" gallen "))),
            (std::vector<QString>{QStringLiteral("Gallenstrasse"), QStringLiteral("St. Gallen"),
                                  QStringLiteral("Magallen")}));
  EXPECT_TRUE(SearchOptionRanking::filter(options, QStringLiteral("zürich")).empty());

  std::vector<TxtModel> many;
  for (int i = 0; i < 20; ++i)
    many.push_back(optionTxt(i, QStringLiteral("Ort %1").arg(i, 2, 10, QLatin1Char('0'))));
  const auto listed = SearchOptionRanking::filter(SearchOptionRanking::options(many), QString());
  ASSERT_EQ(listed.size(), 12u);
  EXPECT_EQ(listed.front().txtName, QStringLiteral("Ort 00"));
}

TEST(SearchResultRoutes, APersonOpensItsMemberDetailAndOtherHitsTheirModule) {
  ResultPersonModel anna =
      ResultPersonModel::fromModel({17, QStringLiteral("Anna"), QStringLiteral("Muster"), {}});
  EXPECT_EQ(SearchResultRoutes::routeForResult(anna, 3),
            QStringLiteral("/members/17?tenantId=3&name=Anna%20Muster"));
  ResultModel appointment;
  appointment.category = SearchCategory::events;
  appointment.entityId = QStringLiteral("5");
  EXPECT_EQ(SearchResultRoutes::routeForResult(appointment, 3), QStringLiteral("/events"));
  ResultModel other;
  other.entityId = QStringLiteral("5");
  EXPECT_FALSE(SearchResultRoutes::routeForResult(other, 3));

  // Only the members' list shows a search's hits in place; every other search shows them (or that
  // there are none) on the full result page.
  const std::pair<std::optional<SearchCategory>, QString> afterSubmit[] = {
      {SearchCategory::persons, QStringLiteral("/members")},
      {SearchCategory::events, QStringLiteral("/fullsearch?tenantId=3")},
      {SearchCategory::documents, QStringLiteral("/fullsearch?tenantId=3")},
      {SearchCategory::all, QStringLiteral("/fullsearch?tenantId=3")},
      {std::nullopt, QStringLiteral("/fullsearch?tenantId=3")}};
  for (const auto& [category, location] : afterSubmit)
    EXPECT_EQ(SearchResultRoutes::locationAfterSubmit(category, 3), location)
        << (category ? static_cast<int>(*category) : -1);

  EXPECT_EQ(SearchResultRoutes::parseTenantId(QStringLiteral("101")), 101);
  for (const char* bad : {"", "abc", "-3", "1e3", " 7", "99999999999999999999"})
    EXPECT_FALSE(SearchResultRoutes::parseTenantId(QString::fromLatin1(bad))) << bad;
  EXPECT_FALSE(SearchResultRoutes::parseTenantId(std::nullopt));
}

TEST(SearchResultTiles, ADocumentKeepsItsEndingOnceInAnyLetterCase) {
  const struct {
    const char* name;
    const char* ending;
    const char* type;
    const char* shown;
  } cases[] = {
      {"Bericht.PDF", "pdf", "", "Bericht.PDF"},
      {"Bericht", "pdf", "", "Bericht.pdf"},
      {"Bericht", "", " docx ", "Bericht.docx"},
      {"Bericht", "", "", "Bericht"},
  };
  for (const auto& c : cases) {
    DocumentModel document;
    document.id = 1;
    document.name = QString::fromLatin1(c.name);
    if (*c.ending) document.ending = QString::fromLatin1(c.ending);
    if (*c.type) document.type = QString::fromLatin1(c.type);
    EXPECT_EQ(SearchResultTiles::documentTitle(ResultDocumentModel::fromModel(document)),
              QString::fromLatin1(c.shown))
        << c.name;
  }
}

// An appointment hit shows its day and times however far off its instants lie: the first and
// last years the wire carries have no text form that reads back, and still show like any other.
TEST(SearchResultTiles, AnAppointmentShowsItsDayAndTimesWhereverItsInstantsLie) {
  const auto at = [](int64_t millis) { return AppTime::fromMillisecondsSinceEpoch(millis); };
  const struct {
    const char* name;
    ZoneTime start;
    std::optional<ZoneTime> end;
    const char* shown;
  } cases[] = {
      {"an evening", AppTime::parse(QStringLiteral("2026-12-16T19:00:00")),
       AppTime::parse(QStringLiteral("2026-12-16T21:00:00")), "16. Dez. 19:00 – 21:00"},
      // 31 December of the year 0 and 2 January 10000, UTC.
      {"year 0 to 10000", at(-62135683200000), at(253402387200000), "31. Dez. 00:34 – 01:00"},
      {"year 10000 without end", at(253402387200000), std::nullopt, "2. Jan. 01:00"},
  };
  for (const auto& c : cases) {
    AppointmentSummaryModel appointment{7, QStringLiteral("Probe"), c.start, c.end};
    EXPECT_EQ(SearchResultTiles::appointmentSubtitle(ResultAppointmentModel::fromModel(appointment), nullptr),
              QString::fromUtf8(c.shown))
        << c.name;
  }
  // A hit that carries only its text reads it back, and shows it as it is when it does not read.
  ResultModel readBack;
  readBack.category = SearchCategory::events;
  readBack.subtitle = QStringLiteral("2026-12-16T19:00:00.000000+01:00 - 2026-12-16T21:00:00.000000+01:00");
  EXPECT_EQ(SearchResultTiles::appointmentSubtitle(readBack, nullptr),
            QString::fromUtf8("16. Dez. 19:00 – 21:00"));
  readBack.subtitle = QStringLiteral("morgen - übermorgen");
  EXPECT_EQ(SearchResultTiles::appointmentSubtitle(readBack, nullptr), QStringLiteral("morgen - übermorgen"));
}

TEST(FullResultView, ThePersonsStripFollowsTheWindowWidthAndGroupsComeInTheirOrder) {
  EXPECT_EQ(FullResultView::stripCardWidth(1280), 340);
  EXPECT_EQ(FullResultView::stripCardWidth(1000), 300);
  EXPECT_EQ(FullResultView::stripHeight(1000), 96);
  EXPECT_EQ(FullResultView::stripCardWidth(899), 260);
  EXPECT_EQ(FullResultView::stripHeight(899), 92);

  const auto hit = [](SearchCategory category, const char* id) {
    auto result = std::make_shared<ResultModel>();
    result->category = category;
    result->id = QString::fromLatin1(id);
    return ResultModelPtr(result);
  };
  const auto groups =
      FullResultView::groupResults({hit(SearchCategory::events, "e1"), hit(SearchCategory::documents, "d1"),
                                    hit(SearchCategory::persons, "p1"), hit(SearchCategory::events, "e2")});
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].first, SearchCategory::persons);
  EXPECT_EQ(groups[1].first, SearchCategory::documents);
  EXPECT_EQ(groups[2].first, SearchCategory::events);
  EXPECT_EQ(groups[2].second.size(), 2u);
}

}  // namespace
}  // namespace velmora
