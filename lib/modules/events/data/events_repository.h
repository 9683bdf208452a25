#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QString>

#include <qcoro/qcorotask.h>

#include "communicator.pb.h"
#include "core/utils/repo_result.h"
#include "modules/events/models/address_model.h"
#include "modules/events/models/appointment_model.h"
#include "modules/events/models/room_model.h"
#include "modules/events/models/room_overlay_model.h"

namespace velmora {

class GrpcGatewayService;

// The events service: buildings, rooms, room overlays and appointments of a tenant. Every
// operation returns a RepoResult; only the detail link lets a transport failure through.
class EventsRepository {
 public:
  explicit EventsRepository(std::shared_ptr<GrpcGatewayService> gateway);

  QCoro::Task<RepoResult<std::vector<AddressModel>>> queryStreamAddresses(int64_t tenantId);
  QCoro::Task<RepoResult<std::vector<RoomModel>>> queryStreamRooms(int64_t tenantId);
  QCoro::Task<RepoResult<std::vector<RoomOverlayModel>>> queryStreamRoomOverlays(int64_t tenantId);
  // All appointments of the tenant.
  QCoro::Task<RepoResult<std::vector<AppointmentModel>>> queryStreamAppointments(int64_t tenantId);
  // Fails with kMissingAppointmentDetailLink when the server knows no link for the appointment.
  QCoro::Task<RepoResult<QString>> queryAppointmentDetailLink(int64_t tenantId, int64_t appointmentId);
  static constexpr const char* kMissingAppointmentDetailLink = "Missing appointment detail link";
  // The appointment as the backend stored it.
  QCoro::Task<RepoResult<AppointmentModel>> commandAppointment(int64_t tenantId, AppointmentModel appointment,
                                                               communicator::ProtoOperation operation);
  QCoro::Task<RepoResult<RoomOverlayModel>> commandRoomOverlay(int64_t tenantId, RoomOverlayModel overlay,
                                                               communicator::ProtoOperation operation);

 private:
  std::shared_ptr<GrpcGatewayService> gateway_;
};

}  // namespace velmora
