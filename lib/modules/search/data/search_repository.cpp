#include "modules/search/data/search_repository.h"

#include <exception>
#include <utility>

#include "core/data/repository_helpers.h"
#include "core/providers/app_localizations_provider.h"
#include "core/services/grpc/providers/grpc_client_provider.h"
#include "member.pb.h"
#include "modules/members/mappers/members_mapper.h"

namespace velmora {

SearchRepository::SearchRepository(std::shared_ptr<GrpcGatewayService> gateway, QString searchLoadFailedHint)
    : gateway_(std::move(gateway)), searchLoadFailedHint_(std::move(searchLoadFailedHint)) {}

QCoro::Task<std::vector<ResultModelPtr>> SearchRepository::fetchQuickSearch(
    int64_t tenantId, int pageSize, core::ProtoSearchText request, std::vector<communicator::ProtoFilter> filters,
    std::optional<SearchCategory> category) {
  std::vector<ResultModelPtr> hits;
  const bool persons = !category || *category == SearchCategory::all || *category == SearchCategory::persons;
  if (persons) {
    for (ResultPersonModel& person :
         co_await fetchMemberSearch(tenantId, pageSize, std::move(request), std::move(filters)))
      hits.push_back(std::make_shared<const ResultPersonModel>(std::move(person)));
  }
  co_return hits;
}

QCoro::Task<std::vector<ResultPersonModel>> SearchRepository::fetchMemberSearch(
    int64_t tenantId, int pageSize, core::ProtoSearchText request, std::vector<communicator::ProtoFilter> filters) {
  std::exception_ptr failure;
  try {
    communicator::ProtoQuery query = repo::makeQuery(communicator::MEM_QUERY_STREAM_SEARCH_RESULTS, request);
    query.set_pagenumber(1);
    query.set_pagesize(pageSize);
    for (communicator::ProtoFilter& filter : filters) *query.add_filters() = std::move(filter);
    co_return co_await GrpcGatewayService::collectQueryStream<ResultPersonModel>(
        gateway_->queryStream(std::move(query), tenantId), [](const communicator::ProtoQuery& item) {
          return ResultPersonModel::fromModel(
              MembersMapper::fromProtoToSummary(proto::unpack<member::ProtoMemberSummary>(item.data())));
        });
  } catch (...) {
    failure = std::current_exception();
  }
  repo::logException(QStringLiteral("SearchRepository"), QStringLiteral("Exception in _fetchMemberSearch"),
                     repo::tenantData(tenantId), failure);
  co_return std::vector<ResultPersonModel>{};
}

const platform::Provider<std::shared_ptr<SearchRepository>> searchRepositoryProvider(
    [](platform::Ref& ref) {
      const AppLocalizations* l10n = ref.watch(appLocalizationsProvider);
      return std::make_shared<SearchRepository>(ref.watch(grpcGatewayProvider), l10n->searchLoadFailedHint());
    },
    platform::ProviderOptions{.name = "searchRepositoryProvider"});

}  // namespace velmora
