#pragma once

#include "modules/worktime/models/hours_model.h"
#include "modules/worktime/models/live_timer_model.h"
#include "modules/worktime/models/project_model.h"
#include "modules/worktime/models/required_hours_model.h"
#include "modules/worktime/models/worktime_config_model.h"
#include "modules/worktime/models/year_balance_model.h"
#include "worktime.pb.h"

namespace velmora {

// Between the work-time messages and the module's models. Toward the message a null duration or
// a null pause start leaves the field unset; every other field is always written. Identifiers
// outside the int32 range of the wire throw std::out_of_range.
class WorktimeMapper {
 public:
  static HourModel hoursToModel(const worktime::ProtoHourData& message);
  static worktime::ProtoHourData hoursToProto(const HourModel& model);
  static LiveTimerModel liveTimerToModel(const worktime::ProtoLiveTimer& message);
  static worktime::ProtoLiveTimer liveTimerToProto(const LiveTimerModel& model);
  static ProjectModel projectToModel(const worktime::ProtoProject& message);
  static ProjectStructureModel projectStructureToModel(const worktime::ProtoProjectStructure& message);
  static ProjectSegmentModel projectSegmentToModel(const worktime::ProtoProjectSegment& message);
  static ProjectArticleModel projectArticleToModel(const worktime::ProtoProjectArticle& message);
  static RequiredHoursModel requiredHoursToModel(const worktime::ProtoRequiredHours& message);
  static WorktimeConfigModel worktimeConfigToModel(const worktime::ProtoZembraCfg& message);
  static YearBalanceModel yearBalanceToModel(const worktime::ProtoYearBalance& message);

  // An unset timestamp is the epoch instant.
  static ZoneTime instantOf(bool isSet, const google::protobuf::Timestamp& timestamp);
  static google::protobuf::Timestamp timestampOf(const ZoneTime& instant);
};

}  // namespace velmora
