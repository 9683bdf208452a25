/*
 * Fetches search hits for persons, events and documents over the gateway's query streams, and the
 * search history of a user. Quick search and history start the fetches of every included category
 * at once and join them in the fixed order persons, events, documents; complete search runs the
 * included categories one after another into a map keyed by category. Member and event hits are
 * mapped straight from stream items. Document hits are gathered in candidate batches, read again
 * through the documents repository, and kept only if they belong to the tenant, lie in a reachable
 * folder and, for links, point to a usable target. A SearchStillWanted callback is checked before
 * requests and ends the search with SearchAbandoned; the provider at the end supplies the gateway,
 * a lazily read documents repository and the localized failure hint.
 */
#include "modules/search/data/search_repository.h"

#include "platform/state/scope_handle.h"

#include <algorithm>
#include <exception>
#include <set>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <QVariantList>

#include "core/data/repository_helpers.h"
#include "core/logging/app_logger.h"
#include "core/providers/app_localizations_provider.h"
#include "core/services/grpc/providers/grpc_client_provider.h"
#include "document.pb.h"
#include "event.pb.h"
#include "member.pb.h"
#include "modules/documents/data/document_repository.h"
#include "modules/documents/mappers/document_mapper.h"
#include "modules/documents/services/document_folder_access.h"
#include "modules/documents/state/document_infra_providers.h"
#include "modules/events/mappers/events_mapper.h"
#include "modules/members/mappers/members_mapper.h"
#include "modules/search/domain/search_filter_value_text.h"
#include "modules/search/domain/search_query_filters.h"
#include "modules/search/domain/search_query_parser.h"
#include "modules/search/domain/search_text.h"
#include "modules/search/state/search_input_state.h"
#include "platform/state/provider_container.h"

namespace velmora {
namespace {

// Source name given to repo::logException by both logging paths in this file (collectHits and
// fetchDocumentSearch).
const QString kSource = QStringLiteral("SearchRepository");

// A set category other than all selects only its own part; no category or all falls back to the
// permitted list. Example: category events and part persons gives false even if persons is
// permitted; category all with permitted {persons, documents} and part events gives false.
bool includes(std::optional<SearchCategory> category, SearchCategory part,
              const SearchCategories& permitted) {
  if (category && *category != SearchCategory::all) return *category == part;
  return std::find(permitted.begin(), permitted.end(), part) != permitted.end();
}

// Before a request: ends the search once its caller no longer wants it.
void ensureWanted(const SearchStillWanted& wanted) {
  // An empty callback counts as still wanted. The throw unwinds through the callers, and
  // fetchDocumentSearch passes it on without logging it.
  if (wanted && !wanted()) throw SearchAbandoned();
}

// An already finished empty result for a category that is not fetched, so the joins below await
// three tasks of the same type either way.
QCoro::Task<std::vector<ResultModelPtr>> nothingFound() {
  co_return std::vector<ResultModelPtr>{};
}

// Both searches and document candidate batches use this; for candidates the page number is the
// batch index. Each filter is copied into the query.
communicator::ProtoQuery searchQuery(communicator::ProtoAction action, const core::ProtoSearchText& request,
                                     int pageNumber, int pageSize,
                                     const std::vector<communicator::ProtoFilter>& filters) {
  communicator::ProtoQuery query = repo::makeQuery(action, request);
  query.set_pagenumber(pageNumber);
  query.set_pagesize(pageSize);
  for (const communicator::ProtoFilter& filter : filters) *query.add_filters() = filter;
  return query;
}

// Overload for mappers that always give a hit; each hit is moved into its own shared const model.
template <class Hit>
void append(std::vector<ResultModelPtr>& out, std::vector<Hit> hits) {
  for (Hit& hit : hits) out.push_back(std::make_shared<const Hit>(std::move(hit)));
}

// Hits the client cannot represent are none: the others are shown.
template <class Hit>
void append(std::vector<ResultModelPtr>& out, std::vector<std::optional<Hit>> hits) {
  for (std::optional<Hit>& hit : hits)
    if (hit) out.push_back(std::make_shared<const Hit>(std::move(*hit)));
}

// Maps one stream item to a person hit; nullopt when the summary mapper rejects the item, and the
// optional overload of append then drops it.
std::optional<ResultPersonModel> personHit(const communicator::ProtoQuery& item) {
  const std::optional<PersonSummaryModel> person =
      MembersMapper::tryFromProtoToSummary(proto::unpack<member::ProtoMemberSummary>(item.data()));
  if (!person) return std::nullopt;
  return ResultPersonModel::fromModel(*person);
}

// Same shape as personHit, for appointment summaries.
std::optional<ResultAppointmentModel> appointmentHit(const communicator::ProtoQuery& item) {
  const std::optional<AppointmentSummaryModel> summary =
      EventsMapper::tryFromProtoToSummary(proto::unpack<event::ProtoAppointmentSummary>(item.data()));
  if (!summary) return std::nullopt;
  return ResultAppointmentModel::fromModel(*summary);
}

// Same shape as personHit, for documents; used only by the document history, since the document
// search builds its hits from repository reads.
std::optional<ResultDocumentModel> documentHit(const communicator::ProtoQuery& item) {
  const std::optional<DocumentModel> document =
      DocumentMapper::tryMapDocument(proto::unpack<document::ProtoDocument>(item.data()));
  if (!document) return std::nullopt;
  return ResultDocumentModel::fromModel(*document);
}

// The hits of one query stream as result models; a failure is logged with `operation` and gives
// none, or, with `rethrow`, fails the call.
template <class Hit>
QCoro::Task<std::vector<ResultModelPtr>> collectHits(std::shared_ptr<GrpcGatewayService> gateway,
                                                     int64_t tenantId, communicator::ProtoQuery query,
                                                     Hit (*map)(const communicator::ProtoQuery&),
                                                     QString operation, bool rethrow = false) {
  // Captured so that the log line and the optional rethrow run once after the try, whether opening
  // the stream or collecting it failed.
  std::exception_ptr failure;
  try {
    auto stream = gateway->queryStream(std::move(query), tenantId);
    // collectQueryStream applies map to each stream item; with an optional Hit type the rejected
    // items stay as empty optionals until append.
    auto collect = GrpcGatewayService::collectQueryStream<Hit>(std::move(stream), map);
    std::vector<Hit> hits = co_await std::move(collect);
    std::vector<ResultModelPtr> out;
    append(out, std::move(hits));
    co_return out;
  } catch (...) {
    failure = std::current_exception();
  }
  // The log data carries the tenant; operation names the fetch, giving e.g. "Exception in
  // _fetchMemberSearch".
  repo::logException(kSource, QStringLiteral("Exception in ") + operation, repo::tenantData(tenantId),
                     failure);
  // History fetches pass rethrow so fetchHistory can fail as a whole; searches instead give an
  // empty list and the other categories still show.
  if (rethrow) std::rethrow_exception(failure);
  co_return std::vector<ResultModelPtr>{};
}

// History queries carry no search text: the empty prototype message picks the payload type and the
// user id goes into getid.
communicator::ProtoQuery historyQuery(communicator::ProtoAction action,
                                      const google::protobuf::Message& prototype, int64_t userId) {
  communicator::ProtoQuery query = repo::makeQuery(action, prototype);
  query.set_getid(userId);
  return query;
}

void appendAll(std::vector<ResultModelPtr>& out, std::vector<ResultModelPtr> more) {
  out.insert(out.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

// Converts ids for the structured log data of the document search; each id is stored as qlonglong.
QVariantList idList(const std::vector<int64_t>& ids) {
  QVariantList list;
  for (int64_t id : ids) list << QVariant::fromValue<qlonglong>(id);
  return list;
}

// A failure of the document search, carrying the text to show.
class DocumentSearchError : public std::runtime_error {
 public:
  explicit DocumentSearchError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

}  // namespace

// documents is resolved only when a document search first needs the repository;
// searchLoadFailedHint_ is the text thrown when no more precise message exists.
SearchRepository::SearchRepository(std::shared_ptr<GrpcGatewayService> gateway,
                                   DocumentRepositorySource documents, QString searchLoadFailedHint)
    : gateway_(std::move(gateway)),
      documents_(std::move(documents)),
      searchLoadFailedHint_(std::move(searchLoadFailedHint)) {}

// A single named category is fetched alone and its result passes straight through, without
// consulting permitted; otherwise each included category is started.
QCoro::Task<std::vector<ResultModelPtr>> SearchRepository::fetchQuickSearch(
    int64_t tenantId, int pageSize, core::ProtoSearchText request,
    std::vector<communicator::ProtoFilter> filters, std::optional<SearchCategory> category,
    SearchCategories permitted, SearchStillWanted wanted) {
  ensureWanted(wanted);
  if (category == SearchCategory::persons)
    co_return co_await fetchMemberSearch(tenantId, pageSize, request, filters);
  if (category == SearchCategory::events)
    co_return co_await fetchEventSearch(tenantId, pageSize, request, filters);
  if (category == SearchCategory::documents)
    co_return co_await fetchDocumentSearch(tenantId, pageSize, request, filters, wanted);
  // All at once (tasks start when made); then in the fixed order.
  auto persons = includes(category, SearchCategory::persons, permitted)
                     ? fetchMemberSearch(tenantId, pageSize, request, filters)
                     : nothingFound();
  auto events = includes(category, SearchCategory::events, permitted)
                    ? fetchEventSearch(tenantId, pageSize, request, filters)
                    : nothingFound();
  auto documents = includes(category, SearchCategory::documents, permitted)
                       ? fetchDocumentSearch(tenantId, pageSize, request, filters, wanted)
                       : nothingFound();
  // Member and event fetches swallow their own failures, so only the documents task, awaited last,
  // can fail a quick search (besides SearchAbandoned).
  std::vector<ResultModelPtr> hits = co_await std::move(persons);
  std::vector<ResultModelPtr> eventHits = co_await std::move(events);
  std::vector<ResultModelPtr> documentHits = co_await std::move(documents);
  // Checked again after the joins so a search abandoned while waiting yields no merged list.
  ensureWanted(wanted);
  appendAll(hits, std::move(eventHits));
  appendAll(hits, std::move(documentHits));
  co_return hits;
}

// Each included category runs in turn at kCompletePageSize with wanted checked before it. A
// category left out gets no map entry; an included one without hits gets an empty vector.
QCoro::Task<std::map<SearchCategory, std::vector<ResultModelPtr>>> SearchRepository::fetchCompleteSearch(
    int64_t tenantId, core::ProtoSearchText request, std::vector<communicator::ProtoFilter> filters,
    std::optional<SearchCategory> category, SearchCategories permitted, SearchStillWanted wanted) {
  std::map<SearchCategory, std::vector<ResultModelPtr>> byCategory;
  if (includes(category, SearchCategory::persons, permitted)) {
    ensureWanted(wanted);
    byCategory[SearchCategory::persons] =
        co_await fetchMemberSearch(tenantId, kCompletePageSize, request, filters);
  }
  if (includes(category, SearchCategory::events, permitted)) {
    ensureWanted(wanted);
    byCategory[SearchCategory::events] =
        co_await fetchEventSearch(tenantId, kCompletePageSize, request, filters);
  }
  if (includes(category, SearchCategory::documents, permitted)) {
    ensureWanted(wanted);
    byCategory[SearchCategory::documents] =
        co_await fetchDocumentSearch(tenantId, kCompletePageSize, request, filters, wanted);
  }
  ensureWanted(wanted);
  co_return byCategory;
}

QCoro::Task<std::vector<ResultModelPtr>> SearchRepository::fetchHistory(
    int64_t tenantId, int64_t userId, std::optional<SearchCategory> category, SearchCategories permitted) {
  // A named category is fetched alone, as in fetchQuickSearch, and its failure reaches the caller
  // directly.
  if (category == SearchCategory::persons) co_return co_await fetchMemberHistory(tenantId, userId);
  if (category == SearchCategory::events) co_return co_await fetchEventHistory(tenantId, userId);
  if (category == SearchCategory::documents) co_return co_await fetchDocumentHistory(tenantId, userId);
  auto persons = includes(category, SearchCategory::persons, permitted) ? fetchMemberHistory(tenantId, userId)
                                                                        : nothingFound();
  auto events = includes(category, SearchCategory::events, permitted) ? fetchEventHistory(tenantId, userId)
                                                                      : nothingFound();
  auto documents = includes(category, SearchCategory::documents, permitted)
                       ? fetchDocumentHistory(tenantId, userId)
                       : nothingFound();
  // All three end before a failure of one is passed on.
  std::exception_ptr failure;
  std::vector<ResultModelPtr> hits;
  std::vector<ResultModelPtr> eventHits;
  std::vector<ResultModelPtr> documentHits;
  // Each await has its own try so a failure of persons does not skip awaiting events and
  // documents; only the first failure in this order is rethrown, later ones are dropped.
  try {
    hits = co_await std::move(persons);
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    eventHits = co_await std::move(events);
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  try {
    documentHits = co_await std::move(documents);
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  if (failure) std::rethrow_exception(failure);
  // Reached only when all three succeeded; persons come first, then events, then documents.
  appendAll(hits, std::move(eventHits));
  appendAll(hits, std::move(documentHits));
  co_return hits;
}

QCoro::Task<std::vector<ResultModelPtr>> SearchRepository::fetchMemberSearch(
    int64_t tenantId, int pageSize, core::ProtoSearchText request,
    std::vector<communicator::ProtoFilter> filters) {
  // Searches always ask for page 1, so pageSize alone bounds the hits; without rethrow a failed
  // member search just gives no person hits.
  return collectHits<std::optional<ResultPersonModel>>(
      gateway_, tenantId,
      searchQuery(communicator::MEM_QUERY_STREAM_SEARCH_RESULTS, request, 1, pageSize, filters), personHit,
      QStringLiteral("_fetchMemberSearch"));
}

QCoro::Task<std::vector<ResultModelPtr>> SearchRepository::fetchEventSearch(
    int64_t tenantId, int pageSize, core::ProtoSearchText request,
    std::vector<communicator::ProtoFilter> filters) {
  return collectHits<std::optional<ResultAppointmentModel>>(
      gateway_, tenantId,
      searchQuery(communicator::EVT_QUERY_STREAM_SEARCH_RESULTS, request, 1, pageSize, filters),
      appointmentHit, QStringLiteral("_fetchEventSearch"));
}

QCoro::Task<std::vector<ResultModelPtr>> SearchRepository::fetchMemberHistory(int64_t tenantId,
                                                                              int64_t userId) {
  // With rethrow set, a failed member history fails fetchHistory instead of being shown as empty.
  return collectHits<std::optional<ResultPersonModel>>(
      gateway_, tenantId,
      historyQuery(communicator::MEM_QUERY_STREAM_SEARCH_HISTORY, member::ProtoMemberSummary(), userId),
      personHit, QStringLiteral("_fetchMemberHistory"), true);
}

QCoro::Task<std::vector<ResultModelPtr>> SearchRepository::fetchEventHistory(int64_t tenantId,
                                                                             int64_t userId) {
  return collectHits<std::optional<ResultAppointmentModel>>(
      gateway_, tenantId,
      historyQuery(communicator::EVT_QUERY_STREAM_SEARCH_HISTORY, event::ProtoAppointmentSummary(), userId),
      appointmentHit, QStringLiteral("_fetchEventHistory"), true);
}

QCoro::Task<std::vector<ResultModelPtr>> SearchRepository::fetchDocumentHistory(int64_t tenantId,
                                                                                int64_t userId) {
  return collectHits<std::optional<ResultDocumentModel>>(
      gateway_, tenantId,
      historyQuery(communicator::DOC_QUERY_STREAM_SEARCH_HISTORY, document::ProtoDocument(), userId),
      documentHit, QStringLiteral("_fetchDocumentHistory"), true);
}

// Wraps the unlogged search so every failure other than abandonment is logged once and then
// rethrown unchanged to the caller.
QCoro::Task<std::vector<ResultModelPtr>> SearchRepository::fetchDocumentSearch(
    int64_t tenantId, int pageSize, core::ProtoSearchText request,
    std::vector<communicator::ProtoFilter> filters, SearchStillWanted wanted) {
  std::exception_ptr failure;
  try {
    co_return co_await fetchDocumentSearchUnlogged(tenantId, pageSize, std::move(request), std::move(filters),
                                                   std::move(wanted));
  } catch (const SearchAbandoned&) {
    throw;  // not a failure: nobody waits for its hits
  } catch (...) {
    failure = std::current_exception();
  }
  repo::logException(kSource, QStringLiteral("Exception in _fetchDocumentSearch"), repo::tenantData(tenantId),
                     failure);
  std::rethrow_exception(failure);
}

// Reads one batch of candidate ids: page number batch with kCandidateBatchSize items. Only the ids
// are taken from the items; access and tenant are checked later by the caller.
QCoro::Task<std::vector<int64_t>> SearchRepository::fetchCandidateIds(
    int64_t tenantId, int batch, core::ProtoSearchText request,
    std::vector<communicator::ProtoFilter> filters) {
  communicator::ProtoQuery query = searchQuery(communicator::DOC_QUERY_STREAM_SEARCH_RESULTS, request, batch,
                                               kCandidateBatchSize, filters);
  std::vector<int64_t> ids;
  std::exception_ptr failure;
  bool ended = false;
  auto stream = gateway_->queryStream(std::move(query), tenantId);
  auto it = co_await stream.begin();
  // The stream is read to its end even after an error item; ended only stops collecting further
  // items.
  while (it != stream.end()) {
    const communicator::ProtoQuery& item = *it;
    if (!ended) {
      // An error item ends collection. DATA_NOT_FOUND leaves failure unset, so the ids gathered
      // before it are returned.
      if (item.has_error() && item.error().code() != communicator::ERROR_NONE) {
        // No candidates is no hits, not a failed search.
        if (item.error().code() != communicator::DATA_NOT_FOUND)
          failure =
              std::make_exception_ptr(DocumentSearchError(QString::fromStdString(item.error().message())));
        ended = true;
      } else if (item.has_data()) {
        ids.push_back(proto::unpack<document::ProtoDocument>(item.data()).id());
      }
    }
    co_await ++it;
  }
  // Rethrown only after the stream has been drained.
  if (failure) std::rethrow_exception(failure);
  co_return ids;
}

QCoro::Task<std::vector<ResultModelPtr>> SearchRepository::fetchDocumentSearchUnlogged(
    int64_t tenantId, int pageSize, core::ProtoSearchText request,
    std::vector<communicator::ProtoFilter> filters, SearchStillWanted stillWanted) {
  // A non-positive page size falls back to 20 wanted hits; e.g. pageSize 0 gives 20, pageSize 5
  // gives 5.
  const size_t wanted = pageSize > 0 ? static_cast<size_t>(pageSize) : 20;
  std::vector<ResultModelPtr> hits;
  // Ids already returned, so a candidate seen again in a later batch is not added twice.
  std::unordered_set<int64_t> taken;
  // Folders and the repository are loaded on the first non-empty batch and reused by later
  // batches.
  std::optional<DocumentFolderMap> folders;
  std::shared_ptr<DocumentRepository> documents;

  // Batches count from 1 and go on until enough hits, an empty or short batch, or the batch cap.
  for (int batch = 1;; ++batch) {
    // After kMaxCandidateBatches batches without ending, the search fails with the generic hint
    // instead of paging further.
    if (batch > kMaxCandidateBatches) throw DocumentSearchError(searchLoadFailedHint_);
    ensureWanted(stillWanted);
    const std::vector<int64_t> candidateIds = co_await fetchCandidateIds(tenantId, batch, request, filters);
    // An empty batch ends the search with whatever earlier batches gave, possibly nothing.
    if (candidateIds.empty()) co_return hits;

    if (!documents) {
      // A missing source, or a source that yields no repository, fails the document search.
      if (!documents_) throw DocumentSearchError(searchLoadFailedHint_);
      documents = co_await documents_();
      if (!documents) throw DocumentSearchError(searchLoadFailedHint_);
    }
    if (!folders) {
      ensureWanted(stillWanted);
      const RepoResult<std::vector<DocumentFolder>> read =
          co_await documents->queryDocumentFolderPlacesByTenant(tenantId);
      // The repository's own message is shown when it has one; otherwise the generic hint.
      if (read.isFailure() || !read.data())
        throw DocumentSearchError(read.message().value_or(searchLoadFailedHint_));
      // The resulting map is what hasReadableFolder consults for every candidate and link target.
      folders = reachableDocumentFolders(*read.data());
    }

    // The readable candidates, and the targets of the readable links among them.
    std::unordered_map<int64_t, DocumentModel> readable;
    std::vector<int64_t> readIds;
    {
      // Non-positive and repeated ids are dropped before the read; e.g. candidates [7, 0, 7, 9]
      // read [7, 9].
      std::unordered_set<int64_t> seen;
      for (int64_t id : candidateIds)
        if (id > 0 && seen.insert(id).second) readIds.push_back(id);
    }
    if (!readIds.empty()) {
      ensureWanted(stillWanted);
      const RepoResult<std::vector<DocumentModel>> read =
          co_await documents->queryDocumentsByIds(tenantId, readIds);
      if (read.isFailure() || !read.data())
        throw DocumentSearchError(read.message().value_or(searchLoadFailedHint_));
      // Candidates the read does not return count as unreadable and are skipped below.
      for (const DocumentModel& document : *read.data()) readable.emplace(document.id, document);
    }
    // A link is a document whose origId names a different document; an origId equal to its own id
    // is not a link.
    const auto isLink = [](const DocumentModel& d) { return d.origId && *d.origId != d.id; };
    std::vector<int64_t> targetIds;
    // Targets come only from readable links, in candidate order.
    for (int64_t id : readIds)
      if (const auto it = readable.find(id); it != readable.end() && isLink(it->second))
        targetIds.push_back(*it->second.origId);
    std::unordered_map<int64_t, DocumentModel> targets;
    {
      std::vector<int64_t> wantedTargets;
      std::unordered_set<int64_t> seen;
      for (int64_t id : targetIds)
        if (id > 0 && seen.insert(id).second) wantedTargets.push_back(id);
      // All targets are read in one call; a target it does not return makes its link unreadable
      // below.
      if (!wantedTargets.empty()) {
        ensureWanted(stillWanted);
        const RepoResult<std::vector<DocumentModel>> read =
            co_await documents->queryDocumentsByIds(tenantId, wantedTargets);
        if (read.isFailure() || !read.data())
          throw DocumentSearchError(read.message().value_or(searchLoadFailedHint_));
        for (const DocumentModel& document : *read.data()) targets.emplace(document.id, document);
      }
    }

    // A folder counts only if it is in the reachable map and has the same tenant as the document.
    const auto hasReadableFolder = [&](const DocumentModel& d) {
      const DocumentFolder* folder = folders->find(d.folderId);
      return folder && folder->tenantId == d.documentTenantId;
    };
    // Ordered sets, so the logged id lists come out in ascending order.
    std::set<int64_t> wrongTenant, outsideTree, unreadableLinks;
    std::vector<int64_t> readableIds;
    QVariantMap documentFolderIds;
    // Classifies each readable candidate; a document can land in several sets at once.
    for (int64_t id : readIds) {
      const auto it = readable.find(id);
      if (it == readable.end()) continue;
      const DocumentModel& document = it->second;
      readableIds.push_back(id);
      documentFolderIds.insert(QString::number(id), QVariant::fromValue<qlonglong>(document.folderId));
      if (document.documentTenantId != tenantId) wrongTenant.insert(id);
      if (!hasReadableFolder(document)) outsideTree.insert(id);
      if (isLink(document)) {
        const auto target = targets.find(*document.origId);
        // A link is dropped when its target is missing, of another tenant, outside the folder
        // tree, or itself a link, so links are followed one step only.
        if (target == targets.end() || target->second.documentTenantId != tenantId ||
            !hasReadableFolder(target->second) || isLink(target->second))
          unreadableLinks.insert(id);
      }
    }

    const auto toVector = [](const std::set<int64_t>& ids) {
      return std::vector<int64_t>(ids.begin(), ids.end());
    };
    // Per-batch diagnostics: the counts go into the message, the id lists and each readable
    // document's folder id into the log data.
    QVariantMap data = repo::tenantData(tenantId);
    data.insert(QStringLiteral("candidatePage"), batch);
    data.insert(QStringLiteral("candidateIds"), idList(candidateIds));
    data.insert(QStringLiteral("readableIds"), idList(readableIds));
    data.insert(QStringLiteral("wrongTenantIds"), idList(toVector(wrongTenant)));
    data.insert(QStringLiteral("outsideFolderTreeIds"), idList(toVector(outsideTree)));
    data.insert(QStringLiteral("documentFolderIds"), documentFolderIds);
    data.insert(QStringLiteral("unreadableLinkIds"), idList(toVector(unreadableLinks)));
    AppLogger::info(QStringLiteral("Document search batch %1: candidates=%2, readable=%3, wrongTenant=%4, "
                                   "outsideFolderTree=%5, unreadableLinks=%6")
                        .arg(batch)
                        .arg(candidateIds.size())
                        .arg(readableIds.size())
                        .arg(wrongTenant.size())
                        .arg(outsideTree.size())
                        .arg(unreadableLinks.size()),
                    LogArgs{data, QStringLiteral("SearchRepository/documentSearch"), LogSourceType::service});

    // Hits keep candidate order, and an id is taken at most once across batches.
    for (int64_t id : candidateIds) {
      const auto it = readable.find(id);
      if (it == readable.end() || wrongTenant.count(id) || outsideTree.count(id) ||
          unreadableLinks.count(id) || taken.count(id))
        continue;
      taken.insert(id);
      hits.push_back(std::make_shared<const ResultDocumentModel>(ResultDocumentModel::fromModel(it->second)));
      // Stops as soon as enough hits are gathered, even in the middle of a batch; e.g. wanted 20
      // with 15 from batch 1 returns after the fifth accepted candidate of batch 2.
      if (hits.size() >= wanted) co_return hits;
    }
    // A batch shorter than kCandidateBatchSize is the last one, so the search ends with fewer hits
    // than wanted.
    if (candidateIds.size() < static_cast<size_t>(kCandidateBatchSize)) co_return hits;
  }
}

// The raw, contains and not-contains texts always go in, possibly empty; file-contents text only
// when documents is the selected category and that filter was added.
core::ProtoSearchText SearchRepository::buildProtoSearchText(const QString& query,
                                                             const SearchInputState& state) {
  core::ProtoSearchText text;
  text.set_rawquery(query.toStdString());
  text.set_containstext(state.containsText().toStdString());
  text.set_notcontainstext(state.notContainsText().toStdString());
  if (state.selectedCategory == SearchCategory::documents && state.isFileContentsFilterAdded)
    text.set_filecontentstext(state.fileContentsText().toStdString());
  return text;
}

std::vector<communicator::ProtoFilter> SearchRepository::buildProtoFiltersFromState(
    const SearchInputState& state) {
  std::vector<communicator::ProtoFilter> filters;
  // Without a selected category no filters are sent at all.
  if (!state.selectedCategory) return filters;
  for (const SearchFilterEntry& entry : state.selectedEntries()) {
    // Entries with no value, an empty value or no backend text are skipped; each remaining entry
    // becomes one filter with field id, system name and value.
    if (!entry.value || entry.value->isEmpty()) continue;
    const std::optional<QString> value = SearchFilterValueText::toBackendText(*entry.value);
    if (!value || value->isEmpty()) continue;
    communicator::ProtoFilter filter;
    filter.set_fieldid(static_cast<int32_t>(entry.field.id));
    filter.set_fieldsys(entry.field.fieldSys.toStdString());
    const QString key = SearchText::trim(entry.field.fieldSearchkeyLabel);
    // The search key label is set only when it is non-empty after trimming.
    if (!key.isEmpty()) filter.set_fieldsearchkeylabel(key.toStdString());
    filter.set_value(value->toStdString());
    filters.push_back(std::move(filter));
  }
  return filters;
}

const platform::Provider<std::shared_ptr<SearchRepository>> searchRepositoryProvider(
    [](platform::Ref& ref) {
      const AppLocalizations* l10n = ref.watch(appLocalizationsProvider);
      platform::ProviderContainer* container = &ref.container();
      // Lets the lazy source tell whether the container still exists when a document search first
      // runs.
      platform::ScopeHandle alive(container);
      // The documents repository is read when a document search first needs it, from the same
      // scope (which must still exist then).
      SearchRepository::DocumentRepositorySource documents =
          [container, alive]() -> QCoro::Task<std::shared_ptr<DocumentRepository>> {
        // Copied into the coroutine frame before the co_await, since the lambda's captures live in
        // the closure object rather than in the frame.
        platform::ProviderContainer* scope = container;
        // A scope that is gone gives a null repository, which fetchDocumentSearchUnlogged turns
        // into a search failure with the generic hint.
        if (!alive) co_return std::shared_ptr<DocumentRepository>();
        co_return co_await scope->future(documentRepositoryProvider);
      };
      return std::make_shared<SearchRepository>(ref.watch(grpcGatewayProvider), std::move(documents),
                                                l10n->searchLoadFailedHint());
    },
    platform::ProviderOptions{.name = "searchRepositoryProvider"});

}  // namespace velmora
