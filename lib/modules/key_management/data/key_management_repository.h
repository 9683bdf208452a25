#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <qcoro/qcorotask.h>

#include "core/models/txt_model.h"
#include "modules/key_management/models/key_distribution.h"
#include "modules/key_management/models/key_model.h"
#include "modules/key_management/models/key_receipt_template_model.h"
#include "modules/key_management/models/room_key_model.h"
#include "platform/state/providers.h"

namespace velmora {

class GrpcGatewayService;

// The module's only way to the backend: key sets, distributions, room assignments, the receipt
// template, rendered files and the two code tables of the tenant. It keeps no state. A failure is
// thrown: EmptyServerResponseException for an answer without payload, KeyManagementException with
// the server's message for an error answer; transport errors pass through. A stream ending in
// DATA_NOT_FOUND is an empty list.
class KeyManagementRepository {
 public:
  explicit KeyManagementRepository(std::shared_ptr<GrpcGatewayService> gateway);

  QCoro::Task<std::vector<KeyModel>> fetchKeys(int64_t tenantId);
  QCoro::Task<std::vector<KeyDistribution>> fetchDistributionsByTenant(int64_t tenantId);
  QCoro::Task<std::vector<RoomKeyModel>> fetchRoomAssignments(int64_t keyId, int64_t tenantId);
  QCoro::Task<std::vector<KeyRoomOptionModel>> fetchRooms(int64_t tenantId);
  QCoro::Task<std::vector<KeyBuildingOptionModel>> fetchBuildings(int64_t tenantId);
  // An answer without a template gives the all-default one.
  QCoro::Task<KeyReceiptTemplateModel> fetchReceiptTemplate(int64_t tenantId);
  QCoro::Task<KeyFilePayload> fetchReceiptPdf(int64_t distributionId, int64_t tenantId);
  QCoro::Task<KeyFilePayload> fetchListExcel(int64_t keyId, int64_t tenantId, bool includeInactive);
  QCoro::Task<KeyFilePayload> fetchAllListExcel(int64_t tenantId, bool includeInactive);

  QCoro::Task<KeyModel> addKey(KeyModel key, int64_t tenantId);
  QCoro::Task<KeyModel> updateKey(KeyModel key, int64_t tenantId);
  QCoro::Task<void> removeKey(KeyModel key, int64_t tenantId);
  QCoro::Task<RoomKeyModel> addRoomAssignment(RoomKeyModel assignment, int64_t tenantId);
  QCoro::Task<void> removeRoomAssignment(RoomKeyModel assignment, int64_t tenantId);
  QCoro::Task<KeyDistribution> addDistribution(KeyDistribution distribution, int64_t tenantId);
  QCoro::Task<KeyDistribution> updateDistribution(KeyDistribution distribution, int64_t tenantId);
  QCoro::Task<KeyDistribution> returnDistribution(KeyDistribution distribution, int64_t tenantId);
  QCoro::Task<KeyReceiptTemplateModel> upsertReceiptTemplate(KeyReceiptTemplateModel receiptTemplate,
                                                             int64_t tenantId);
  QCoro::Task<TxtModel> addType(TxtModel txt, int64_t tenantId);
  QCoro::Task<TxtModel> updateType(TxtModel txt, int64_t tenantId);
  QCoro::Task<void> removeType(TxtModel txt, int64_t tenantId);

 private:
  std::shared_ptr<GrpcGatewayService> gateway_;
};

extern const platform::Provider<std::shared_ptr<KeyManagementRepository>> keyManagementRepositoryProvider;

}  // namespace velmora
