#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <qcoro/qcorotask.h>

#include "features/account/domain/models/tenant_model.h"

namespace velmora {

class GrpcGatewayService;

// Reads the tenants the user may work for.
class AccountRepository {
 public:
  explicit AccountRepository(std::shared_ptr<GrpcGatewayService> gateway) : gateway_(std::move(gateway)) {}

  // The tenants in the order the backend sends them; items carrying an error are skipped.
  // A failed stream is logged and thrown on.
  QCoro::Task<std::vector<TenantModel>> fetchTenantsAsync(int64_t tenantId);

 private:
  std::shared_ptr<GrpcGatewayService> gateway_;
};

}  // namespace velmora
