#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include <qcoro/qcorotask.h>

#include "communicator.pb.h"
#include "core.pb.h"
#include "modules/search/models/result_model.h"
#include "modules/search/models/result_person_model.h"
#include "modules/search/models/search_category.h"
#include "platform/state/providers.h"

namespace velmora {

class GrpcGatewayService;

// Runs the search against the backend and turns every hit into a ResultModel.
//
// The person part is here; the appointment and document parts join when their modules' records
// exist, until then those categories find nothing.
class SearchRepository {
 public:
  SearchRepository(std::shared_ptr<GrpcGatewayService> gateway, QString searchLoadFailedHint);

  // The hits of one category, or of all (also for no category: persons, then appointments, then
  // documents). The person part never fails: a failure is logged and finds nothing.
  QCoro::Task<std::vector<ResultModelPtr>> fetchQuickSearch(int64_t tenantId, int pageSize,
                                                            core::ProtoSearchText request,
                                                            std::vector<communicator::ProtoFilter> filters,
                                                            std::optional<SearchCategory> category);

  const QString& searchLoadFailedHint() const { return searchLoadFailedHint_; }

 private:
  QCoro::Task<std::vector<ResultPersonModel>> fetchMemberSearch(int64_t tenantId, int pageSize,
                                                                core::ProtoSearchText request,
                                                                std::vector<communicator::ProtoFilter> filters);

  std::shared_ptr<GrpcGatewayService> gateway_;
  QString searchLoadFailedHint_;
};

// The search repository over the scope's gateway, with the failure text of the active language.
extern const platform::Provider<std::shared_ptr<SearchRepository>> searchRepositoryProvider;

}  // namespace velmora
