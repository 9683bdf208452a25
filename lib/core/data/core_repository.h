#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QString>

#include <qcoro/qcorotask.h>

#include "communicator.pb.h"
#include "core.pb.h"
#include "core/models/field_conf_search_model.h"
#include "core/models/field_model.h"
#include "core/models/txt_model.h"
#include "core/models/view_field_model.h"
#include "core/utils/repo_result.h"

namespace velmora {

class GrpcGatewayService;

// Reads the tenant's master data: code tables, fields, view fields, the search-field choice and
// the dashboard configuration. Every operation returns a RepoResult and never throws.
// The dashboard cards travel as their messages; the dashboard maps them to its own records.
class CoreRepository {
 public:
  explicit CoreRepository(std::shared_ptr<GrpcGatewayService> gateway);

  QCoro::Task<RepoResult<std::vector<TxtModel>>> queryTxt(int64_t tenantId, QString txtArt);
  QCoro::Task<RepoResult<std::vector<ViewFieldModel>>> queryStreamViewFields(int64_t tenantId);
  QCoro::Task<RepoResult<std::vector<FieldModel>>> queryStreamFields(int64_t tenantId);
  QCoro::Task<RepoResult<std::vector<FieldConfSearchModel>>> queryStreamFieldConfSearch(int64_t tenantId);
  QCoro::Task<RepoResult<std::vector<core::ProtoDashboardCardConfig>>> queryDashboardConfig(int64_t tenantId);
  QCoro::Task<RepoResult<FieldConfSearchModel>> commandFieldConfSearch(int64_t tenantId, FieldConfSearchModel record,
                                                                       communicator::ProtoOperation operation);
  QCoro::Task<RepoResult<std::vector<core::ProtoDashboardCardConfig>>> commandDashboardConfig(
      int64_t tenantId, std::vector<core::ProtoDashboardCardConfig> cards);

 private:
  std::shared_ptr<GrpcGatewayService> gateway_;
};

}  // namespace velmora
