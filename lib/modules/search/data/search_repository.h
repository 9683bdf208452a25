#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include <QString>

#include <qcoro/qcorotask.h>

#include "communicator.pb.h"
#include "core.pb.h"
#include "core/results/result_model.h"
#include "core/results/search_category.h"
#include "modules/documents/models/result_document_model.h"
#include "modules/events/models/result_appointment_model.h"
#include "modules/members/models/result_person_model.h"
#include "platform/state/providers.h"

namespace velmora {

class DocumentRepository;

// The categories a search over all may ask the backend for (those the user may use in the tenant).
using SearchCategories = std::vector<SearchCategory>;
inline SearchCategories allSearchCategories() {
  return {SearchCategory::persons, SearchCategory::events, SearchCategory::documents};
}
class GrpcGatewayService;
struct SearchInputState;

// Asked before each request a search sends: false once its caller no longer wants its hits (the
// user went on to another parish, say). An empty one always wants them.
using SearchStillWanted = std::function<bool()>;

// Thrown by a search that stopped because its caller no longer wanted it.
class SearchAbandoned : public std::runtime_error {
 public:
  SearchAbandoned() : std::runtime_error("search abandoned") {}
};

// Runs the global search against the backend and turns every hit into a ResultModel: the quick
// search while the user types, the complete search, and the user's recent hits. Persons and
// appointments come straight from the backend; documents are proposed by the backend as
// candidates, and only those the user may open are kept (readable, of the searched tenant, in a
// reachable folder, not a link to something unreadable), fetched in batches until enough are found.
class SearchRepository {
 public:
  // Hands out the documents repository when the document search first needs it.
  using DocumentRepositorySource = std::function<QCoro::Task<std::shared_ptr<DocumentRepository>>()>;

  // Candidates asked for per batch, and the most batches one document search reads.
  static constexpr int kCandidateBatchSize = 100;
  static constexpr int kMaxCandidateBatches = 100;
  static constexpr int kCompletePageSize = 50;

  SearchRepository(std::shared_ptr<GrpcGatewayService> gateway, DocumentRepositorySource documents,
                   QString searchLoadFailedHint);

  // The hits of one category, or of all (also for no category: the three run at once and come
  // persons, then appointments, then documents; only the `permitted` ones are asked). Person and appointment
  // parts never fail (a failure is logged and finds nothing); a failing document part fails the whole search.
  // Both searches send no further request once `wanted` says no, and end with SearchAbandoned.
  QCoro::Task<std::vector<ResultModelPtr>> fetchQuickSearch(
      int64_t tenantId, int pageSize, core::ProtoSearchText request,
      std::vector<communicator::ProtoFilter> filters, std::optional<SearchCategory> category,
      SearchCategories permitted = allSearchCategories(), SearchStillWanted wanted = {});

  // Up to 50 hits per category, by category: one key for one category, else persons, events and
  // documents, searched one after the other.
  QCoro::Task<std::map<SearchCategory, std::vector<ResultModelPtr>>> fetchCompleteSearch(
      int64_t tenantId, core::ProtoSearchText request, std::vector<communicator::ProtoFilter> filters,
      std::optional<SearchCategory> category, SearchCategories permitted = allSearchCategories(),
      SearchStillWanted wanted = {});

  // The user's recent hits of one category or of all (persons, appointments, documents). A read
  // that could not be made fails it (an error item of the server gives no hits of its category).
  QCoro::Task<std::vector<ResultModelPtr>> fetchHistory(int64_t tenantId, int64_t userId,
                                                        std::optional<SearchCategory> category,
                                                        SearchCategories permitted = allSearchCategories());

  // The search text message for the box's text and the state: the text, the contained and
  // excluded texts, and the file-contents text when the documents category has it.
  static core::ProtoSearchText buildProtoSearchText(const QString& query, const SearchInputState& state);
  // One filter per entry of the selected category whose value has a backend text, in entry order.
  static std::vector<communicator::ProtoFilter> buildProtoFiltersFromState(const SearchInputState& state);

  const QString& searchLoadFailedHint() const { return searchLoadFailedHint_; }

 private:
  QCoro::Task<std::vector<ResultModelPtr>> fetchMemberSearch(int64_t tenantId, int pageSize,
                                                             core::ProtoSearchText request,
                                                             std::vector<communicator::ProtoFilter> filters);
  QCoro::Task<std::vector<ResultModelPtr>> fetchEventSearch(int64_t tenantId, int pageSize,
                                                            core::ProtoSearchText request,
                                                            std::vector<communicator::ProtoFilter> filters);
  QCoro::Task<std::vector<ResultModelPtr>> fetchDocumentSearch(
      int64_t tenantId, int pageSize, core::ProtoSearchText request,
      std::vector<communicator::ProtoFilter> filters, SearchStillWanted wanted);
  QCoro::Task<std::vector<ResultModelPtr>> fetchDocumentSearchUnlogged(
      int64_t tenantId, int pageSize, core::ProtoSearchText request,
      std::vector<communicator::ProtoFilter> filters, SearchStillWanted wanted);
  QCoro::Task<std::vector<ResultModelPtr>> fetchMemberHistory(int64_t tenantId, int64_t userId);
  QCoro::Task<std::vector<ResultModelPtr>> fetchEventHistory(int64_t tenantId, int64_t userId);
  QCoro::Task<std::vector<ResultModelPtr>> fetchDocumentHistory(int64_t tenantId, int64_t userId);
  // The ids of one batch of document candidates, in the order received; an error item other than
  // DATA_NOT_FOUND (which means no candidates) throws.
  QCoro::Task<std::vector<int64_t>> fetchCandidateIds(int64_t tenantId, int batch,
                                                      core::ProtoSearchText request,
                                                      std::vector<communicator::ProtoFilter> filters);

  std::shared_ptr<GrpcGatewayService> gateway_;
  DocumentRepositorySource documents_;
  QString searchLoadFailedHint_;
};

// The search repository over the scope's gateway and documents repository, with the failure text
// of the active language (a language switch gives a new repository).
extern const platform::Provider<std::shared_ptr<SearchRepository>> searchRepositoryProvider;

}  // namespace velmora
