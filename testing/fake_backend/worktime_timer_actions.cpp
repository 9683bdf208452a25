// Handlers of the live-timer actions: the user's one timer per tenant ("liveTimers") and the
// hours its closing books ("hours", the collection of the work-time area).
#include "testing/fake_backend/action_registry.h"
#include "testing/fake_backend/worktime_booking_names.h"
#include "wire/any_packing.h"
#include "worktime.pb.h"

namespace velmora::fake {
namespace {

using communicator::ProtoCommand;
using communicator::ProtoQuery;

const QString kTimers = QStringLiteral("liveTimers");
const QString kHours = QStringLiteral("hours");

// Scans the tenant's timer records in store order and returns the first one that has the caller's
// userId and parses into a ProtoLiveTimer. A matching record that does not parse is skipped, and
// no match gives nullopt. The handlers below call this once per request and compare its id with
// the one sent.
std::optional<worktime::ProtoLiveTimer> timerOfUser(const RequestContext& context) {
  for (const auto& value : context.store.records(context.tenantId, kTimers)) {
    const QJsonObject record = value.toObject();
    if (record.value("userId").toInteger() != context.userId) continue;
    worktime::ProtoLiveTimer timer;
    if (reply::fromJson(record, &timer)) return timer;
  }
  return std::nullopt;
}

// An entry is booked within one day: it ends after it starts and before the day is over.
bool isBookableHour(const worktime::ProtoHourData& hour) {
  // Zero or negative hours are never bookable.
  if (hour.workhours() <= 0) return false;
  // With only one time, or neither, an entry passes on its hours alone.
  if (!hour.has_starttime() || !hour.has_endtime()) return true;
  const auto start = hour.starttime().seconds();
  const auto end = hour.endtime().seconds();
  // The times are compared as seconds against 86400: start 28800 and end 61200 pass, while an end
  // equal to the start or an end of 86400 fails.
  return end > start && end < 24 * 3600;
}

// Clears the id so the caller's id does not choose the record written, adds the userId and booking
// names to the JSON, and returns the record as the store hands it back. The result of fromJson is
// not checked, so a record that does not parse comes back as a default ProtoHourData.
worktime::ProtoHourData storeHour(const RequestContext& context, worktime::ProtoHourData hour) {
  hour.set_id(0);
  QJsonObject record = reply::toJson(hour);
  record.insert("userId", context.userId);
  addBookingNames(context, record);
  worktime::ProtoHourData stored;
  reply::fromJson(context.store.upsert(context.tenantId, kHours, record), &stored);
  return stored;
}

// Answers with one item or a DATA_NOT_FOUND error, never with an empty list.
std::vector<ProtoQuery> queryLiveTimer(const RequestContext& context, const ProtoQuery& request) {
  const auto timer = timerOfUser(context);
  if (!timer) return {reply::error(request, communicator::DATA_NOT_FOUND, "no live timer")};
  return {reply::item(request, *timer)};
}

// Unpacks the payload, looks up the caller's timer once, and then branches on the CRUD operation.
// Each branch that succeeds writes the store, pushes the change to the tenant and answers with the
// timer it stored or removed.
ProtoCommand commandLiveTimer(const RequestContext& context, const ProtoCommand& request) {
  worktime::ProtoLiveTimer timer;
  // Every operation needs a ProtoLiveTimer payload, even delete, which uses only its id.
  if (!request.has_data() || !proto::tryUnpackInto(request.data(), &timer)) {
    return reply::error(request, communicator::VALIDATION_FAILED, "expected worktime.ProtoLiveTimer");
  }
  const auto existing = timerOfUser(context);
  switch (request.operation()) {
    case communicator::CRUD_ADD: {
      // Each user has at most one timer, so a second add is a conflict.
      if (existing) return reply::error(request, communicator::DATA_CONFLICT, "a live timer exists already");
      // The id and userId come from here and never from the client.
      timer.set_id(0);
      timer.set_userid(static_cast<int>(context.userId));
      worktime::ProtoLiveTimer stored;
      reply::fromJson(context.store.upsert(context.tenantId, kTimers, reply::toJson(timer)), &stored);
      reply::pushToTenant(context, communicator::WT_COMMAND_LIVE_TIMER, communicator::CRUD_ADD, stored);
      return reply::command(request, stored);
    }
    case communicator::CRUD_UPDATE: {
      // Update and delete need the sent id to equal the caller's own timer, so the id of another
      // user's timer gives DATA_NOT_FOUND.
      if (!existing || existing->id() != timer.id()) {
        return reply::error(request, communicator::DATA_NOT_FOUND, "live timer not found");
      }
      timer.set_userid(static_cast<int>(context.userId));
      worktime::ProtoLiveTimer stored;
      reply::fromJson(context.store.upsert(context.tenantId, kTimers, reply::toJson(timer)), &stored);
      reply::pushToTenant(context, communicator::WT_COMMAND_LIVE_TIMER, communicator::CRUD_UPDATE, stored);
      return reply::command(request, stored);
    }
    case communicator::CRUD_DELETE: {
      if (!existing || existing->id() != timer.id()) {
        return reply::error(request, communicator::DATA_NOT_FOUND, "live timer not found");
      }
      context.store.remove(context.tenantId, kTimers, existing->id());
      // The push and the reply carry the timer as it was stored, not the request's payload.
      reply::pushToTenant(context, communicator::WT_COMMAND_LIVE_TIMER, communicator::CRUD_DELETE, *existing);
      return reply::command(request, *existing);
    }
    default:
      return reply::error(request, communicator::VALIDATION_FAILED, "unsupported operation");
  }
}

// Checks the payload, the timer id and the hour before anything is written, so a rejected request
// leaves both collections unchanged. It then books the hour, removes the timer, and pushes the
// hour's add before the timer's delete.
ProtoCommand finalizeLiveTimer(const RequestContext& context, const ProtoCommand& request) {
  worktime::ProtoFinalizeLiveTimerRequest finalize;
  if (!request.has_data() || !proto::tryUnpackInto(request.data(), &finalize)) {
    return reply::error(request, communicator::VALIDATION_FAILED, "expected worktime.ProtoFinalizeLiveTimerRequest");
  }
  const auto existing = timerOfUser(context);
  if (!existing || existing->id() != finalize.timerid()) {
    return reply::error(request, communicator::DATA_NOT_FOUND, "live timer not found");
  }
  if (!isBookableHour(finalize.hourdata())) {
    return reply::error(request, communicator::VALIDATION_FAILED, "the entry must end after it starts, on its day");
  }
  worktime::ProtoFinalizeLiveTimerResult result;
  result.set_timerid(existing->id());
  *result.mutable_hourdata() = storeHour(context, finalize.hourdata());
  // The timer is removed only after the hour has been stored.
  context.store.remove(context.tenantId, kTimers, existing->id());
  reply::pushToTenant(context, communicator::WT_COMMAND_HOUR_DATA, communicator::CRUD_ADD, result.hourdata());
  reply::pushToTenant(context, communicator::WT_COMMAND_LIVE_TIMER, communicator::CRUD_DELETE, *existing);
  return reply::command(request, result);
}

// Books the optional completed hour, then upserts the restarted timer in place of the old one and
// pushes that as an update. The restarted timer's id must be the caller's current timer id.
ProtoCommand rolloverLiveTimer(const RequestContext& context, const ProtoCommand& request) {
  worktime::ProtoRolloverLiveTimerRequest rollover;
  if (!request.has_data() || !proto::tryUnpackInto(request.data(), &rollover)) {
    return reply::error(request, communicator::VALIDATION_FAILED, "expected worktime.ProtoRolloverLiveTimerRequest");
  }
  const auto existing = timerOfUser(context);
  if (!existing || existing->id() != rollover.restartedtimer().id()) {
    return reply::error(request, communicator::DATA_NOT_FOUND, "live timer not found");
  }
  // Checked before any write, so a bad hour leaves the running timer untouched.
  if (rollover.has_completedhour() && !isBookableHour(rollover.completedhour())) {
    return reply::error(request, communicator::VALIDATION_FAILED, "the entry must end after it starts, on its day");
  }
  worktime::ProtoRolloverLiveTimerResult result;
  if (rollover.has_completedhour()) {
    *result.mutable_completedhour() = storeHour(context, rollover.completedhour());
    // hoursaved is set only when a completed hour was sent.
    result.set_hoursaved(true);
    reply::pushToTenant(context, communicator::WT_COMMAND_HOUR_DATA, communicator::CRUD_ADD, result.completedhour());
  }
  worktime::ProtoLiveTimer restarted = rollover.restartedtimer();
  // Everything but the userId is taken from the request as sent.
  restarted.set_userid(static_cast<int>(context.userId));
  reply::fromJson(context.store.upsert(context.tenantId, kTimers, reply::toJson(restarted)),
                  result.mutable_restartedtimer());
  reply::pushToTenant(context, communicator::WT_COMMAND_LIVE_TIMER, communicator::CRUD_UPDATE,
                      result.restartedtimer());
  return reply::command(request, result);
}

}  // namespace

// Ties one query and three command codes to the handlers above.
void registerWorktimeTimerActions(ActionRegistry& registry) {
  registry.onQuery(communicator::WT_QUERY_LIVE_TIMER, queryLiveTimer);
  registry.onCommand(communicator::WT_COMMAND_LIVE_TIMER, commandLiveTimer);
  registry.onCommand(communicator::WT_COMMAND_FINALIZE_LIVE_TIMER, finalizeLiveTimer);
  registry.onCommand(communicator::WT_COMMAND_ROLLOVER_LIVE_TIMER, rolloverLiveTimer);
}

}  // namespace velmora::fake
