#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
// The global search against the fake backend: quick, complete and history searches over
// persons, appointments and documents, and the document candidates read in batches and sorted
// out by what the user may open.
#include "modules/search/data/search_repository.h"

#include <gtest/gtest.h>

#include <QJsonObject>

#include "documents/documents_test_fixture.h"
#include "support/run_task.h"
#include "testing/fake_backend/fake_backend.h"
#include "wire/any_packing.h"

namespace velmora::test {
namespace {

core::ProtoSearchText searchFor(const QString& text) {
  core::ProtoSearchText request;
  request.set_rawquery(text.toStdString());
  request.set_containstext(text.toStdString());
  return request;
}

std::vector<QString> idsOf(const std::vector<ResultModelPtr>& hits) {
  std::vector<QString> ids;
  for (const ResultModelPtr& hit : hits) ids.push_back(hit->id);
  return ids;
}

class SearchRepositoryTest : public DocumentsFixture {
 protected:
  SearchRepository& repo() {
    if (!repo_) {
      signIn();
      repo_ = scope().read(searchRepositoryProvider);
    }
    return *repo_;
  }

  std::vector<ResultModelPtr> quick(const QString& text, std::optional<SearchCategory> category,
                                    int pageSize = 10, std::vector<communicator::ProtoFilter> filters = {}) {
    return run(repo().fetchQuickSearch(101, pageSize, searchFor(text), std::move(filters), category));
  }

  void putDocument(qint64 id, const QString& name, qint64 folderId, qint64 tenantId = 101,
                   std::optional<qint64> origId = std::nullopt) {
    QJsonObject record{{"id", id},
                       {"name", name},
                       {"ending", "pdf"},
                       {"folderId", folderId},
                       {"documentTenantId", tenantId}};
    if (origId) record.insert("origId", *origId);
    backend().store().upsert(101, "documents", record);
  }

  std::vector<communicator::ProtoQuery> queriesOf(int action) {
    std::vector<communicator::ProtoQuery> queries;
    for (const auto& call : backend().recorder().callsWithAction(action))
      if (call.query) queries.push_back(*call.query);
    return queries;
  }

  std::shared_ptr<SearchRepository> repo_;
};

// One hit of each kind: a person, an appointment and a document (in a reachable folder).
TEST_F(SearchRepositoryTest, AQuickSearchOverAllCategoriesListsPersonsThenAppointmentsThenDocuments) {
  backend().store().upsert(101, "memberPersons",
                           QJsonObject{{"bwId", 1999}, {"firstName", "Mara"}, {"lastName", "Orgelklang"}});
  backend().store().upsert(101, "appointments",
                           QJsonObject{{"id", 1999},
                                       {"name", "Orgelkonzert"},
                                       {"startTime", "1768501800000"},
                                       {"endTime", "1768509000000"}});
  putDocument(199, "Orgelplan", 2);

  for (const std::optional<SearchCategory> category :
       {std::optional<SearchCategory>(), std::optional(SearchCategory::all)}) {
    backend().recorder().clear();
    const auto hits = quick(QStringLiteral("orgel"), category);
    EXPECT_EQ(idsOf(hits),
              (std::vector<QString>{QStringLiteral("persons:1999"), QStringLiteral("events:1999"),
                                    QStringLiteral("documents:199")}));
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0]->title, QStringLiteral("Mara Orgelklang"));
    EXPECT_EQ(hits[0]->subtitle, QString());  // no birth date
    EXPECT_EQ(hits[1]->category, SearchCategory::events);
    EXPECT_EQ(hits[1]->title, QStringLiteral("Orgelkonzert"));
    EXPECT_TRUE(hits[1]->subtitle.contains(QStringLiteral(" - "))) << hits[1]->subtitle.toStdString();
    EXPECT_EQ(hits[2]->category, SearchCategory::documents);
    EXPECT_EQ(hits[2]->entityId, QStringLiteral("199"));

    // Each category's query carried the text and the page; the documents' the batch of 100.
    for (int action :
         {communicator::MEM_QUERY_STREAM_SEARCH_RESULTS, communicator::EVT_QUERY_STREAM_SEARCH_RESULTS}) {
      const auto queries = queriesOf(action);
      ASSERT_EQ(queries.size(), 1u) << action;
      EXPECT_EQ(queries[0].pagenumber(), 1);
      EXPECT_EQ(queries[0].pagesize(), 10);
      core::ProtoSearchText sent;
      ASSERT_TRUE(proto::tryUnpackInto(queries[0].data(), &sent));
      EXPECT_EQ(sent.containstext(), "orgel");
    }
    const auto candidates = queriesOf(communicator::DOC_QUERY_STREAM_SEARCH_RESULTS);
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates[0].pagesize(), 100);
  }
}

// One category runs that category's query alone.
TEST_F(SearchRepositoryTest, AQuickSearchOfOneCategoryAsksOnlyThatCategory) {
  const auto persons = quick(QStringLiteral("müller"), SearchCategory::persons);
  EXPECT_EQ(persons.size(), 3u);
  EXPECT_EQ(queriesOf(communicator::EVT_QUERY_STREAM_SEARCH_RESULTS).size(), 0u);
  EXPECT_EQ(queriesOf(communicator::DOC_QUERY_STREAM_SEARCH_RESULTS).size(), 0u);
  const auto events = quick(QStringLiteral("chorprobe"), SearchCategory::events);
  EXPECT_EQ(idsOf(events), std::vector<QString>{QStringLiteral("events:1002")});
  EXPECT_EQ(queriesOf(communicator::MEM_QUERY_STREAM_SEARCH_RESULTS).size(), 1u);
}

// Candidates come in batches of 100 until enough are readable; documents outside the reachable
// folders, of another tenant, or links to something unreadable are never listed.
TEST_F(SearchRepositoryTest, DocumentCandidatesArePagedAndSortedOutUntilEnoughAreFound) {
  // 150 candidates "Akte 1000" .. "Akte 1149": every 25th lies in a reachable folder, the rest
  // under a folder without right (6) or in the deleted one (7).
  for (qint64 id = 1000; id < 1150; ++id)
    putDocument(id, QStringLiteral("Akte %1").arg(id), id % 25 == 0 ? 2 : (id % 2 ? 6 : 7));
  // In the first batch too: another tenant's document in a reachable folder, a link to a
  // document in an unreachable folder, and a link to a readable document.
  putDocument(1001, QStringLiteral("Akte fremd"), 2, 102);
  putDocument(1003, QStringLiteral("Akte Verweis versteckt"), 2, 101, 1002);
  putDocument(1005, QStringLiteral("Akte Verweis gut"), 2, 101, 1000);

  // Ten wanted: batch 1 gives 1000, 1005, 1025, 1050, 1075 (five), batch 2 (50 candidates, the
  // last) gives 1100 and 1125.
  const auto hits = quick(QStringLiteral("akte"), SearchCategory::documents, 10);
  EXPECT_EQ(idsOf(hits),
            (std::vector<QString>{QStringLiteral("documents:1000"), QStringLiteral("documents:1005"),
                                  QStringLiteral("documents:1025"), QStringLiteral("documents:1050"),
                                  QStringLiteral("documents:1075"), QStringLiteral("documents:1100"),
                                  QStringLiteral("documents:1125")}));
  const auto batches = queriesOf(communicator::DOC_QUERY_STREAM_SEARCH_RESULTS);
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_EQ(batches[0].pagenumber(), 1);
  EXPECT_EQ(batches[1].pagenumber(), 2);
  // Folders are read once per search.
  EXPECT_EQ(queriesOf(communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT).size(), 1u);

  // With three wanted the first batch is enough.
  backend().recorder().clear();
  EXPECT_EQ(quick(QStringLiteral("akte"), SearchCategory::documents, 3).size(), 3u);
  EXPECT_EQ(queriesOf(communicator::DOC_QUERY_STREAM_SEARCH_RESULTS).size(), 1u);
}

// The backend answers DATA_NOT_FOUND when it has no candidates: no document hits, while the
// other categories still list theirs.
TEST_F(SearchRepositoryTest, NoDocumentCandidatesIsNoHitsNotAFailure) {
  const auto hits = quick(QStringLiteral("müller"), SearchCategory::all);
  EXPECT_EQ(hits.size(), 3u);
  for (const auto& hit : hits) EXPECT_EQ(hit->category, SearchCategory::persons);
  EXPECT_TRUE(quick(QStringLiteral("müller"), SearchCategory::documents).empty());
}

// Any other error item in the candidate stream fails the whole search; an error item in the
// member stream only empties the persons.
TEST_F(SearchRepositoryTest, ACandidateErrorFailsTheSearchWhileAMemberErrorOnlyEmptiesPersons) {
  putDocument(199, QStringLiteral("Müller Brief"), 2);
  (void)repo();
  fake::ActionFault memberFault;
  memberFault.errorItems = {
      fake::ErrorItem{.position = 1, .code = communicator::SYSTEM_INTERNAL_ERROR, .message = "x"}};
  backend().faults().setActionFault(communicator::MEM_QUERY_STREAM_SEARCH_RESULTS, memberFault);
  EXPECT_EQ(idsOf(quick(QStringLiteral("müller"), SearchCategory::all)),
            std::vector<QString>{QStringLiteral("documents:199")});

  fake::ActionFault candidateFault;
  candidateFault.errorItems = {
      fake::ErrorItem{.position = 0, .code = communicator::SYSTEM_INTERNAL_ERROR, .message = "kaputt"}};
  backend().faults().setActionFault(communicator::DOC_QUERY_STREAM_SEARCH_RESULTS, candidateFault);
  EXPECT_THROW(quick(QStringLiteral("müller"), SearchCategory::all), std::exception);
}

// The complete search pages 50 per category and keys its lists by category.
TEST_F(SearchRepositoryTest, ACompleteSearchGivesFiftyPerCategoryByCategory) {
  backend().store().upsert(101, "appointments", QJsonObject{{"id", 1999}, {"name", "Müller Apéro"}});
  const auto all =
      run(repo().fetchCompleteSearch(101, searchFor(QStringLiteral("müller")), {}, std::nullopt));
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all.at(SearchCategory::persons).size(), 3u);
  EXPECT_EQ(idsOf(all.at(SearchCategory::events)), std::vector<QString>{QStringLiteral("events:1999")});
  EXPECT_TRUE(all.at(SearchCategory::documents).empty());
  EXPECT_EQ(queriesOf(communicator::MEM_QUERY_STREAM_SEARCH_RESULTS).at(0).pagesize(), 50);

  const auto persons =
      run(repo().fetchCompleteSearch(101, searchFor(QStringLiteral("müller")), {}, SearchCategory::persons));
  ASSERT_EQ(persons.size(), 1u);
  EXPECT_EQ(persons.count(SearchCategory::persons), 1u);
}

// A field filter travels with the query and narrows the hits.
TEST_F(SearchRepositoryTest, AFieldFilterNarrowsThePersons) {
  communicator::ProtoFilter ort;
  ort.set_fieldid(120);
  ort.set_fieldsys("bw_ort");
  ort.set_fieldsearchkeylabel("ort");
  ort.set_value("Bern");
  const auto hits = quick(QString(), SearchCategory::persons, 50, {ort});
  ASSERT_FALSE(hits.empty());
  for (const auto& hit : hits)
    EXPECT_TRUE(hit->title.endsWith(QStringLiteral("Meier")) ||
                hit->title.endsWith(QStringLiteral("Gerber")) || hit->title.endsWith(QStringLiteral("Wyss")))
        << hit->title.toStdString();
  const auto sent = queriesOf(communicator::MEM_QUERY_STREAM_SEARCH_RESULTS).at(0);
  ASSERT_EQ(sent.filters_size(), 1);
  EXPECT_EQ(sent.filters(0).value(), "Bern");
}

// The recent hits of the user: persons, appointments, documents.
TEST_F(SearchRepositoryTest, TheHistoryListsTheUsersRecentHitsOfEveryCategory) {
  const auto hits = run(repo().fetchHistory(101, 4711, std::nullopt));
  EXPECT_EQ(idsOf(hits),
            (std::vector<QString>{QStringLiteral("persons:1004"), QStringLiteral("persons:1017"),
                                  QStringLiteral("persons:1001"), QStringLiteral("events:1003"),
                                  QStringLiteral("events:1001"), QStringLiteral("documents:101")}));
  EXPECT_EQ(queriesOf(communicator::DOC_QUERY_STREAM_SEARCH_HISTORY).at(0).getid(), 4711);
  EXPECT_EQ(idsOf(run(repo().fetchHistory(101, 4711, SearchCategory::events))),
            (std::vector<QString>{QStringLiteral("events:1003"), QStringLiteral("events:1001")}));
  EXPECT_TRUE(run(repo().fetchHistory(101, 1, std::nullopt)).empty());
}

// A search over all asks only for the categories the user may use: no member query for a tenant
// without the members module.
TEST_F(SearchRepositoryTest, ASearchOverAllAsksOnlyThePermittedCategories) {
  const SearchCategories withoutPersons{SearchCategory::events, SearchCategory::documents};
  (void)repo();
  EXPECT_EQ(idsOf(run(repo().fetchHistory(101, 4711, std::nullopt, withoutPersons))),
            (std::vector<QString>{QStringLiteral("events:1003"), QStringLiteral("events:1001"),
                                  QStringLiteral("documents:101")}));
  EXPECT_TRUE(run(repo().fetchQuickSearch(101, 10, searchFor(QStringLiteral("müller")), {},
                                          SearchCategory::all, withoutPersons))
                  .empty());
  (void)run(
      repo().fetchCompleteSearch(101, searchFor(QStringLiteral("müller")), {}, std::nullopt, withoutPersons));
  EXPECT_EQ(queriesOf(communicator::MEM_QUERY_STREAM_SEARCH_RESULTS).size(), 0u);
  EXPECT_EQ(queriesOf(communicator::MEM_QUERY_STREAM_SEARCH_HISTORY).size(), 0u);
  EXPECT_EQ(queriesOf(communicator::EVT_QUERY_STREAM_SEARCH_RESULTS).size(), 2u);
}

TEST(SearchResultModels, ADocumentWithoutNameIsUnnamedAndAnEmptyNameStaysEmpty) {
  DocumentModel document;
  document.id = 7;
  EXPECT_EQ(ResultDocumentModel::fromModel(document).title, QStringLiteral("Unbenanntes Dokument"));
  document.name = QString();
  EXPECT_EQ(ResultDocumentModel::fromModel(document).title, QString());
  document.description = QStringLiteral("Beschreibung");
  EXPECT_EQ(ResultDocumentModel::fromModel(document).subtitle, QStringLiteral("Beschreibung"));
  EXPECT_EQ(ResultDocumentModel::fromModel(document).id, QStringLiteral("documents:7"));
}

// A folder's list holds each document once: its hits and their copies share the records, and two
// hits are equal when their documents are, wherever these live.
TEST(SearchResultModels, AFolderListSharesItsDocumentsAndComparesThemByValue) {
  std::vector<DocumentModel> documents(3);
  documents[0].id = 11;
  documents[0].name = QStringLiteral("Protokoll");
  documents[0].ending = QStringLiteral("docx");
  documents[1].id = 12;
  documents[1].description = QStringLiteral("Entwurf");
  documents[2].id = 13;
  documents[2].name = QStringLiteral("Budget");
  documents[2].ending = QStringLiteral("xlsx");
  const std::vector<DocumentModel> loaded = documents;

  const std::vector<ResultDocumentModel> hits = ResultDocumentModel::fromModels(std::move(documents));
  ASSERT_EQ(hits.size(), loaded.size());
  for (size_t i = 0; i < hits.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(hits[i].model(), loaded[i]);
    EXPECT_EQ(hits[i], ResultDocumentModel::fromModel(loaded[i]));
  }
  EXPECT_EQ(hits[1].title, QStringLiteral("Unbenanntes Dokument"));
  EXPECT_EQ(hits[1].subtitle, QStringLiteral("Entwurf"));
  EXPECT_EQ(hits[2].id, QStringLiteral("documents:13"));

  const std::vector<ResultDocumentModel> copies = hits;
  EXPECT_EQ(&copies[2].model(), &hits[2].model());

  // Same texts, another document: a changed ending is a different hit.
  DocumentModel renamedEnding = loaded[0];
  renamedEnding.ending = QStringLiteral("pdf");
  EXPECT_NE(ResultDocumentModel::fromModel(renamedEnding), hits[0]);
  EXPECT_EQ(ResultDocumentModel().model(), DocumentModel());
}

}  // namespace
}  // namespace velmora::test
