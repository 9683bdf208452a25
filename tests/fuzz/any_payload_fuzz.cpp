// Any unpacking of the modules' payloads, each through the mapper that turns it into a model.
//
// Input: the first byte picks a payload type of the table below and the rest is the payload's
// bytes, packed into an Any of that type; a first byte past the table reads the rest as a whole
// Any (type URL and bytes), dispatched by the type it names, as a server's answer is.
#include <functional>
#include <stdexcept>
#include <vector>

#include <google/protobuf/stubs/logging.h>

#include "core/mappers/core_mappers.h"
#include "fuzz_support.h"
#include "modules/documents/mappers/document_mapper.h"
#include "modules/events/mappers/events_mapper.h"
#include "modules/members/mappers/members_mapper.h"
#include "modules/worktime/mappers/worktime_mapper.h"
#include "wire/any_packing.h"

using namespace velmora;

namespace {

struct Payload {
  const google::protobuf::Descriptor* descriptor;
  std::function<void(const google::protobuf::Any&)> read;
};

// Unpacks as the repositories do (an error for a wrong type or bytes that do not parse) and as
// the push dispatchers do (absent instead), then maps.
template <typename Message, typename Map>
Payload payload(Map map) {
  return {Message::descriptor(), [map](const google::protobuf::Any& any) {
            std::optional<Message> message = proto::tryUnpack<Message>(any);
            Message strict;
            bool unpacked = true;
            try {
              proto::unpackInto(any, &strict);
            } catch (const proto::InvalidProtocolMessageError&) {
              unpacked = false;
            }
            FUZZ_CHECK(unpacked == message.has_value(), QString::fromStdString(any.type_url()));
            if (!message) return;
            try {
              map(*message);
            } catch (const std::exception&) {
              // A value the model cannot hold (an instant out of range, an id too large): the
              // repository reports it as a failed call.
            }
          }};
}

template <typename Message, typename Model>
Payload payload(Model (*map)(const Message&)) {
  return payload<Message>([map](const Message& message) { map(message); });
}

const std::vector<Payload>& payloads() {
  static const std::vector<Payload> table{
      payload(&CoreMappers::mapProtoToTxt),
      payload(&CoreMappers::mapField),
      payload(&CoreMappers::mapViewField),
      payload<core::ProtoFieldConfSearch>([](const core::ProtoFieldConfSearch& message) {
        CoreMappers::mapFieldConfSearchToProto(CoreMappers::mapFieldConfSearch(message));
      }),
      payload(&EventsMapper::mapAddress),
      payload(&EventsMapper::mapRoom),
      payload<event::ProtoRoomOverlay>([](const event::ProtoRoomOverlay& message) {
        EventsMapper::mapRoomOverlayToProto(EventsMapper::mapRoomOverlay(message));
      }),
      payload<event::ProtoAppointment>([](const event::ProtoAppointment& message) {
        const AppointmentModel appointment = EventsMapper::mapProtoToAppointment(message);
        appointment.exceptionDates();
        appointment.backgroundColor();
        EventsMapper::mapAppointmentToProto(appointment);
      }),
      payload(&EventsMapper::fromProtoToSummary),
      payload(&MembersMapper::fromProtoToSummary),
      payload(&MembersMapper::mapHouseholdMember),
      payload(&MembersMapper::mapData),
      payload(&MembersMapper::mapFamily),
      payload(&MembersMapper::mapGroupHeader),
      payload(&MembersMapper::mapGroupFolder),
      payload<member::ProtoUpcomingBirthdayList>([](const member::ProtoUpcomingBirthdayList& list) {
        for (const auto& entry : list.entries()) MembersMapper::mapUpcomingBirthday(entry);
      }),
      payload<member::ProtoMemberMovementsDashboardResponse>(
          [](const member::ProtoMemberMovementsDashboardResponse& answer) {
            for (const auto& group : answer.groups()) MembersMapper::mapMemberMovementGroup(group);
          }),
      payload<worktime::ProtoHourData>([](const worktime::ProtoHourData& message) {
        WorktimeMapper::hoursToProto(WorktimeMapper::hoursToModel(message));
      }),
      payload<worktime::ProtoLiveTimer>([](const worktime::ProtoLiveTimer& message) {
        WorktimeMapper::liveTimerToProto(WorktimeMapper::liveTimerToModel(message));
      }),
      payload(&WorktimeMapper::projectToModel),
      payload(&WorktimeMapper::projectStructureToModel),
      payload(&WorktimeMapper::projectSegmentToModel),
      payload(&WorktimeMapper::projectArticleToModel),
      payload(&WorktimeMapper::requiredHoursToModel),
      payload(&WorktimeMapper::worktimeConfigToModel),
      payload(&WorktimeMapper::yearBalanceToModel),
      payload<document::ProtoDocument>([](const document::ProtoDocument& message) {
        DocumentMapper::mapDocumentToProto(DocumentMapper::mapDocument(message));
      }),
      payload<document::ProtoDocumentsByIdsResponse>([](const document::ProtoDocumentsByIdsResponse& answer) {
        for (const auto& document : answer.documents()) DocumentMapper::mapDocument(document);
      }),
      payload<document::ProtoDocumentFolder>([](const document::ProtoDocumentFolder& message) {
        DocumentMapper::mapProtoDocumentFolder(DocumentMapper::mapDocumentFolder(message));
      }),
      payload<document::ProtoFolderUserRight>([](const document::ProtoFolderUserRight& message) {
        DocumentMapper::mapDocumentFolderUserRightsToProto(
            DocumentMapper::mapDocumentFolderUserRights(message));
      }),
      payload<document::ProtoFolderRoleRight>([](const document::ProtoFolderRoleRight& message) {
        DocumentMapper::mapProtoFolderRoleRight(DocumentMapper::mapDocumentFolderRoleRights(message));
      }),
      payload(&DocumentMapper::mapPropagateRightsResult),
      payload(&DocumentMapper::mapDocumentFolderRootTenantOptions),
      payload(&DocumentMapper::mapTemplateRootFolderLink),
  };
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUpOnce();
  // Bytes that are no valid UTF-8 in a text field are refused by the parser, which also logs each.
  static const bool quiet = [] {
    google::protobuf::SetLogHandler(nullptr);
    return true;
  }();
  (void)quiet;
  if (size == 0) return 0;
  const auto& table = payloads();
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  google::protobuf::Any any;
  if (data[0] < table.size()) {
    any.set_type_url(proto::typeUrlFor(*table[data[0]].descriptor));
    any.set_value(rest);
  } else if (!any.ParseFromString(rest)) {
    return 0;
  }
  // The payload reaches every reader: the one of its type maps it, the others refuse it.
  for (const Payload& entry : table) entry.read(any);
  return 0;
}
