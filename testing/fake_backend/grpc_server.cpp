/*
 * Serves the fake backend's gRPC side. Five DataService instances forward Query, QueryStream and
 * Command to one Dispatcher, which records the call, checks token, tenant and service, applies a
 * planted fault taken from core.faults, runs the registered handler and reports the end through
 * CallScope. Each live stream gets a LiveReactor whose shared LiveStream sits in LiveHub, so
 * pushLive and endLiveStreams reach open streams from other threads. GrpcServer::Impl owns every
 * service, and start registers them all before building the server.
 */
#include "testing/fake_backend/grpc_server.h"

#include <grpcpp/grpcpp.h>

#include <algorithm>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "clientlog.grpc.pb.h"
#include "communicator.grpc.pb.h"
#include "wire/communicator_services.h"
#include "testing/fake_backend/backend_core.h"

namespace velmora::fake {
namespace {

using communicator::ProtoCommand;
using communicator::ProtoQuery;

// Copies the client metadata into owned strings; the multimap keeps repeated keys, and the copy
// goes both to authorize and to the recorded call.
std::multimap<std::string, std::string> metadataOf(const grpc::ServerContextBase* context) {
  std::multimap<std::string, std::string> metadata;
  for (const auto& [key, value] : context->client_metadata()) {
    metadata.emplace(std::string(key.data(), key.size()), std::string(value.data(), value.size()));
  }
  return metadata;
}

// An absent key yields an empty string, which then fails the Bearer prefix test or the tenant-id
// integer parse.
std::string firstValue(const std::multimap<std::string, std::string>& metadata, const std::string& key) {
  const auto it = metadata.find(key);
  return it == metadata.end() ? std::string() : it->second;
}

RecordedCall newCall(std::string path, std::multimap<std::string, std::string> metadata,
                     const grpc::ServerContextBase* context) {
  RecordedCall call;
  call.path = std::move(path);
  call.metadata = std::move(metadata);
  // gRPC reports "no deadline" as a time point centuries away.
  const auto deadline = context->deadline();
  // A client deadline of 5 s records about 5000 ms; anything a year or more away counts as none
  // and leaves call.deadline unset.
  const auto left = deadline - std::chrono::system_clock::now();
  if (left < std::chrono::hours(24 * 365))
    call.deadline = std::chrono::duration_cast<std::chrono::milliseconds>(left);
  return call;
}

// The caller's identity after the token check.
struct Caller {
  // Filled by authorize; tenantId stays 0 for calls that need no tenant (live stream and log
  // service).
  TokenCheck token;
  int tenantId = 0;
};

// Checks the bearer token like the real backend: missing, foreign, not yet valid or expired
// tokens are UNAUTHENTICATED; a data call for a tenant the token does not grant is
// PERMISSION_DENIED.
grpc::Status authorize(BackendCore& core, const std::multimap<std::string, std::string>& metadata,
                       bool needTenant, int metaTenant, Caller* caller) {
  const std::string authorization = firstValue(metadata, "authorization");
  // rfind at position 0 is a prefix test, so only a header beginning with "Bearer " gets past.
  if (authorization.rfind("Bearer ", 0) != 0) {
    return {grpc::StatusCode::UNAUTHENTICATED, "missing bearer token"};
  }
  caller->token = core.tokens.check(QByteArray::fromStdString(authorization));
  if (!caller->token.ok()) return {grpc::StatusCode::UNAUTHENTICATED, caller->token.reason()};
  if (!needTenant) return grpc::Status::OK;
  bool ok = false;
  // A missing or non-numeric tenant-id header is PERMISSION_DENIED, not UNAUTHENTICATED, because
  // the token itself has already passed.
  const int tenant = QString::fromStdString(firstValue(metadata, "tenant-id")).toInt(&ok);
  if (!ok) return {grpc::StatusCode::PERMISSION_DENIED, "missing or invalid tenant-id"};
  if (!caller->token.tenantIds.count(tenant)) {
    return {grpc::StatusCode::PERMISSION_DENIED, "tenant " + std::to_string(tenant) + " not permitted"};
  }
  // A tenant of 0 in the envelope means it names none; otherwise it must match the header, so
  // header 7 with envelope 9 is refused.
  if (metaTenant != 0 && metaTenant != tenant) {
    return {grpc::StatusCode::PERMISSION_DENIED, "envelope tenant differs from tenant-id"};
  }
  caller->tenantId = tenant;
  return grpc::Status::OK;
}

// Records the end of a call on every return path.
class CallScope {
 public:
  // Holds the sequence from beginCall; finish passes the status through so each exit can be
  // written as return scope.finish(...), and reports items, which the caller sets beforehand.
  CallScope(BackendCore& core, qint64 sequence) : core_(core), sequence_(sequence) {}
  grpc::Status finish(grpc::Status status) {
    core_.recorder.finishCall(sequence_, status.error_code(), status.error_message(), items);
    return status;
  }
  int items = 0;

 private:
  BackendCore& core_;
  qint64 sequence_;
};

// The answer of a unary call refused by a planted ProtoError: the request's action and meta with
// the error and no payload. It stands in for the handler, which does not run, so a refused
// command changes nothing.
template <typename Message>
Message plantedRefusal(const Message& request, const ActionFault& fault) {
  // Keys already present in the error's details are overwritten by the fault's.
  Message answer = reply::error(request, fault.errorCode, fault.errorMessage);
  for (const auto& [key, value] : fault.errorDetails) (*answer.mutable_error()->mutable_details())[key] = value;
  return answer;
}

// Shared dispatch of the five data services.
class Dispatcher {
 public:
  explicit Dispatcher(BackendCore& core) : core_(core) {}

  // The release count is taken on arrival, before any recording, and the same value goes to every
  // hold of this call.
  grpc::Status query(const std::string& service, grpc::ServerContext* context, const ProtoQuery& request,
                     ProtoQuery* response) {
    const auto metadata = metadataOf(context);
    const unsigned arrival = core_.faults.releases();
    RecordedCall record = newCall("/" + service + "/Query", metadata, context);
    record.query = request;
    // The record is moved into the recorder; the returned sequence is what finishCall later
    // matches.
    CallScope scope(core_, core_.recorder.beginCall(std::move(record)));
    Caller caller;
    std::optional<ActionFault> fault;
    if (auto status = prepare(service, context, metadata, request.action(), request.meta().tenantid(),
                              arrival, &caller, &fault);
        !status.ok()) {
      return scope.finish(status);
    }
    // The handler is looked up only after prepare, so an action without a handler still consumes a
    // planted fault and sits out its delay or hang first.
    const auto handler = core_.registry.queryHandler(request.action());
    if (!handler) return scope.finish(noHandler(request.action()));
    // A planted error code answers with gRPC status OK and the error inside the message; the
    // handler is skipped.
    if (fault && fault->errorCode != 0) {
      *response = plantedRefusal(request, *fault);
      scope.items = 1;
      return scope.finish(grpc::Status::OK);
    }
    std::vector<ProtoQuery> items;
    // run turns a thrown std::exception into INTERNAL.
    if (auto status = run([&] { items = (*handler)(contextFor(caller), request); }); !status.ok()) {
      return scope.finish(status);
    }
    // Any answer hold happens after the handler, so its changes are already made when the call
    // waits.
    if (auto status = holdAnswer(context, fault, arrival); !status.ok()) return scope.finish(status);
    // A handler returning nothing yields the request's action and meta; of several items, Query
    // answers with the first only.
    if (items.empty()) {
      response->set_action(request.action());
      if (request.has_meta()) *response->mutable_meta() = request.meta();
    } else {
      *response = std::move(items.front());
    }
    scope.items = 1;
    return scope.finish(grpc::Status::OK);
  }

  grpc::Status queryStream(const std::string& service, grpc::ServerContext* context,
                           const ProtoQuery& request, grpc::ServerWriter<ProtoQuery>* writer) {
    const auto metadata = metadataOf(context);
    const unsigned arrival = core_.faults.releases();
    RecordedCall record = newCall("/" + service + "/QueryStream", metadata, context);
    record.query = request;
    CallScope scope(core_, core_.recorder.beginCall(std::move(record)));
    Caller caller;
    std::optional<ActionFault> fault;
    if (auto status = prepare(service, context, metadata, request.action(), request.meta().tenantid(),
                              arrival, &caller, &fault, /*streamed=*/true);
        !status.ok()) {
      return scope.finish(status);
    }
    const auto handler = core_.registry.queryHandler(request.action());
    if (!handler) return scope.finish(noHandler(request.action()));
    // prepare was told the call is streamed, so a planted gRPC status is decided here instead of
    // before the handler.
    const bool failLater = fault && fault->grpcStatus != grpc::StatusCode::OK;
    // A status before the first item refuses the whole call: the handler does not run. With
    // items before the status, they come from the handler, so it runs.
    if (failLater && fault->statusAfterItems <= 0) {
      // With statusAfterItems at 0 or below the status comes before any item.
      return scope.finish({static_cast<grpc::StatusCode>(fault->grpcStatus), fault->grpcMessage});
    }
    std::vector<ProtoQuery> items;
    if (auto status = run([&] { items = (*handler)(contextFor(caller), request); }); !status.ok()) {
      return scope.finish(status);
    }
    if (auto status = holdAnswer(context, fault, arrival); !status.ok()) return scope.finish(status);
    // Planted error items are inserted in ascending position, each position counting the items
    // inserted before it. Handler items i0 i1 i2 with positions 0 and 2 give E0 i0 E2 i1 i2.
    if (fault) {
      auto errorItems = fault->errorItems;
      std::stable_sort(errorItems.begin(), errorItems.end(),
                       [](const ErrorItem& a, const ErrorItem& b) { return a.position < b.position; });
      for (const auto& planted : errorItems) {
        ProtoQuery item = reply::error(request, planted.code, planted.message);
        for (const auto& [key, value] : planted.details)
          (*item.mutable_error()->mutable_details())[key] = value;
        if (planted.unreadable) {
          item.clear_error();
          // The type of the answer's other items, with bytes that end inside a field's tag.
          if (!items.empty() && items.front().has_data())
            item.mutable_data()->set_type_url(items.front().data().type_url());
          // The type_url comes from the first handler item only when that item carries data;
          // otherwise the item has a value but no type_url.
          item.mutable_data()->set_value(std::string("\xff\xff\xff\xff", 4));
        }
        // Positions are clamped to the current list, so -3 inserts first and 10 with three items
        // appends.
        const auto at =
            static_cast<std::size_t>(std::clamp<int>(planted.position, 0, static_cast<int>(items.size())));
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
      }
    }
    for (const auto& item : items) {
      // Planted items count toward statusAfterItems: with 2 and five items, two are written and
      // then the planted status ends the call.
      if (failLater && scope.items >= fault->statusAfterItems) break;
      // A failed Write means the stream is broken; the call is recorded as CANCELLED with the
      // items written so far.
      if (!writer->Write(item)) return scope.finish({grpc::StatusCode::CANCELLED, "client went away"});
      ++scope.items;
    }
    // The planted status ends the call even when fewer items existed than statusAfterItems allows.
    if (failLater) {
      return scope.finish({static_cast<grpc::StatusCode>(fault->grpcStatus), fault->grpcMessage});
    }
    return scope.finish(grpc::Status::OK);
  }

  // Unlike query, no answer hold follows the handler, and the handler fills the response directly.
  grpc::Status command(const std::string& service, grpc::ServerContext* context, const ProtoCommand& request,
                       ProtoCommand* response) {
    const auto metadata = metadataOf(context);
    const unsigned arrival = core_.faults.releases();
    RecordedCall record = newCall("/" + service + "/Command", metadata, context);
    record.command = request;
    CallScope scope(core_, core_.recorder.beginCall(std::move(record)));
    Caller caller;
    std::optional<ActionFault> fault;
    if (auto status = prepare(service, context, metadata, request.action(), request.meta().tenantid(),
                              arrival, &caller, &fault);
        !status.ok()) {
      return scope.finish(status);
    }
    const auto handler = core_.registry.commandHandler(request.action());
    if (!handler) return scope.finish(noHandler(request.action()));
    if (fault && fault->errorCode != 0) {
      *response = plantedRefusal(request, *fault);
      scope.items = 1;
      return scope.finish(grpc::Status::OK);
    }
    if (auto status = run([&] { *response = (*handler)(contextFor(caller), request); }); !status.ok()) {
      return scope.finish(status);
    }
    scope.items = 1;
    return scope.finish(grpc::Status::OK);
  }

 private:
  // Token, tenant and service checks, then the planted delay or hang and an immediate status.
  // Whatever a held call does happens only after it is released; a held call that the client
  // cancels, or that the backend's shutdown releases, ends here and its handler never runs.
  grpc::Status prepare(const std::string& service, grpc::ServerContext* context,
                       const std::multimap<std::string, std::string>& metadata, int action, int metaTenant,
                       unsigned arrival, Caller* caller, std::optional<ActionFault>* fault,
                       bool streamed = false) {
    // Data calls always need a tenant, so caller->tenantId is set whenever this returns OK.
    if (auto status = authorize(core_, metadata, /*needTenant=*/true, metaTenant, caller); !status.ok())
      return status;
    // A misrouted action is refused before the fault is taken, so a planted fault for it stays for
    // the next correctly routed call.
    if (ActionRegistry::serviceForAction(action) != service) {
      return {grpc::StatusCode::UNIMPLEMENTED, "action " + std::to_string(action) + " is served by " +
                                                   ActionRegistry::serviceForAction(action)};
    }
    *fault = core_.faults.takeActionFault(action);
    // takeActionFault consumes the fault; no fault means the call goes straight on.
    if (!*fault) return grpc::Status::OK;
    const auto cancelled = [context] { return context->IsCancelled(); };
    const bool held = (*fault)->hang || (*fault)->delay.count() > 0;
    // The cancellation check lets a held call stop waiting as soon as its client cancels.
    core_.faults.hold(arrival, (*fault)->hang, (*fault)->delay, cancelled);
    if (context->IsCancelled()) return {grpc::StatusCode::CANCELLED, "cancelled by the client"};
    // Shutdown only matters for a call that was actually held; an unheld call during shutdown
    // continues.
    if (held && core_.faults.isShutdown()) return {grpc::StatusCode::UNAVAILABLE, "server shutting down"};
    // For a streamed call the planted status is left to queryStream, which may write items first.
    if ((*fault)->grpcStatus != grpc::StatusCode::OK && !streamed) {
      return {static_cast<grpc::StatusCode>((*fault)->grpcStatus), (*fault)->grpcMessage};
    }
    return grpc::Status::OK;
  }

  // A planted holdAnswer: the handler has run, its answer waits until released.
  grpc::Status holdAnswer(grpc::ServerContext* context, const std::optional<ActionFault>& fault,
                          unsigned arrival) {
    // Hangs with zero delay, so the answer waits until a release, a client cancel or shutdown.
    if (!fault || !fault->holdAnswer) return grpc::Status::OK;
    core_.faults.hold(arrival, /*hang=*/true, std::chrono::milliseconds(0),
                      [context] { return context->IsCancelled(); });
    if (context->IsCancelled()) return {grpc::StatusCode::CANCELLED, "cancelled by the client"};
    if (core_.faults.isShutdown()) return {grpc::StatusCode::UNAVAILABLE, "server shutting down"};
    return grpc::Status::OK;
  }

  // Built per call from the caller's identity; pushes made by a handler go through core_.pushLive
  // and so reach the same live sink as GrpcServer::pushLive.
  RequestContext contextFor(const Caller& caller) {
    return RequestContext{caller.token.userId,
                          caller.token.userName,
                          caller.tenantId,
                          caller.token.tenantIds,
                          core_.store,
                          core_.tenants(),
                          core_.files,
                          [this](const ProtoCommand& command) { return core_.pushLive(command); }};
  }

  // Distinguishes an action with no fake handler from a misrouted one; both are UNIMPLEMENTED,
  // with different messages.
  static grpc::Status noHandler(int action) {
    return {grpc::StatusCode::UNIMPLEMENTED,
            "fake backend has no handler for action " + std::to_string(action)};
  }

  template <typename F>
  static grpc::Status run(F&& body) {
    // Only std::exception is caught; anything else propagates out of the dispatcher.
    try {
      body();
      return grpc::Status::OK;
    } catch (const std::exception& error) {
      return {grpc::StatusCode::INTERNAL, std::string("fake backend handler failed: ") + error.what()};
    }
  }

  BackendCore& core_;
};

// One generated Service base per data service; name_ is the full service name, used both for the
// routing check in prepare and the recorded path.
template <typename Base>
class DataService final : public Base {
 public:
  DataService(Dispatcher& dispatcher, std::string name) : dispatcher_(dispatcher), name_(std::move(name)) {}

  grpc::Status Query(grpc::ServerContext* context, const ProtoQuery* request, ProtoQuery* response) override {
    return dispatcher_.query(name_, context, *request, response);
  }
  grpc::Status QueryStream(grpc::ServerContext* context, const ProtoQuery* request,
                           grpc::ServerWriter<ProtoQuery>* writer) override {
    return dispatcher_.queryStream(name_, context, *request, writer);
  }
  grpc::Status Command(grpc::ServerContext* context, const ProtoCommand* request,
                       ProtoCommand* response) override {
    return dispatcher_.command(name_, context, *request, response);
  }

 private:
  Dispatcher& dispatcher_;
  const std::string name_;
};

class LogService final : public clientlog::CommunicatorClientLog::Service {
 public:
  explicit LogService(BackendCore& core) : core_(core) {}

  grpc::Status SubmitLogs(grpc::ServerContext* context, const clientlog::ClientLogBatch* batch,
                          clientlog::ClientLogAck* ack) override {
    // Recorded before any check, so refused submissions also appear in the recorder.
    const auto metadata = metadataOf(context);
    const unsigned arrival = core_.faults.releases();
    RecordedCall record = newCall("/clientlog.CommunicatorClientLog/SubmitLogs", metadata, context);
    record.logBatch = *batch;
    CallScope scope(core_, core_.recorder.beginCall(std::move(record)));
    // A down log service refuses before the token is checked, so even an unauthenticated submit
    // gets UNAVAILABLE.
    if (core_.faults.logServiceDown())
      return scope.finish({grpc::StatusCode::UNAVAILABLE, "log service down"});
    Caller caller;
    if (auto status = authorize(core_, metadata, /*needTenant=*/false, 0, &caller); !status.ok()) {
      return scope.finish(status);
    }
    // A log fault is consumed once; after its hold only cancellation is checked, not shutdown.
    if (auto fault = core_.faults.takeLogFault()) {
      const auto cancelled = [context] { return context->IsCancelled(); };
      core_.faults.hold(arrival, fault->hang, fault->delay, cancelled);
      if (context->IsCancelled()) return scope.finish({grpc::StatusCode::CANCELLED, "cancelled by the client"});
      // A grpcStatus of 0 is OK, so such a fault only delays or hangs the call.
      if (fault->grpcStatus != 0)
        return scope.finish({static_cast<grpc::StatusCode>(fault->grpcStatus), fault->grpcMessage});
    }
    ack->set_accepted(true);
    // Every entry of the batch counts as accepted; nothing is ever dropped.
    ack->set_acceptedcount(batch->entries_size());
    ack->set_droppedcount(0);
    scope.items = 1;
    return scope.finish(grpc::Status::OK);
  }

 private:
  BackendCore& core_;
};

class LiveReactor;

// The shared state of one open live stream. The hub and the reactor both hold it, so a push
// from a test thread never touches a reactor that gRPC has already finished.
struct LiveStream {
  // Recursive because the reactor's constructor holds this mutex while a refusal calls finish,
  // which locks it again.
  std::recursive_mutex mutex;
  // Cleared in OnDone; enqueue, finish and startNextWrite do nothing once it is null.
  LiveReactor* reactor = nullptr;
  bool alive = true;
  // Set once by the first finish; afterwards enqueue refuses and later finish calls are ignored.
  bool finishing = false;
  // A finish that arrives while a write is in flight waits here until writeDone, then ends the
  // reactor.
  std::optional<grpc::Status> pendingFinish;
  // Read by OnDone for the recorded end; left default-constructed, it is OK.
  grpc::Status finalStatus;
  // Commands waiting behind the single write in flight, which writing marks.
  std::deque<ProtoCommand> queue;
  bool writing = false;
  // StartWrite is given a pointer, so the message being written stays here until writeDone.
  ProtoCommand current;

  bool enqueue(const ProtoCommand& command);
  bool isFinishing() {
    std::lock_guard lock(mutex);
    return finishing;
  }
  void finish(const grpc::Status& status);
  void writeDone(bool ok);

 private:
  void startNextWrite();
};

// Registry of accepted live streams; snapshot returns copies of the shared pointers so callers
// iterate without the hub lock and the streams stay alive meanwhile.
class LiveHub {
 public:
  void add(const std::shared_ptr<LiveStream>& stream) {
    std::lock_guard lock(mutex_);
    streams_.push_back(stream);
  }
  void remove(const LiveStream* stream) {
    std::lock_guard lock(mutex_);
    // Matches by address, since OnDone passes only the raw pointer of its stream.
    streams_.erase(
        std::remove_if(streams_.begin(), streams_.end(), [&](const auto& s) { return s.get() == stream; }),
        streams_.end());
  }
  std::vector<std::shared_ptr<LiveStream>> snapshot() const {
    std::lock_guard lock(mutex_);
    return streams_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<LiveStream>> streams_;
};

class LiveReactor final : public grpc::ServerBidiReactor<ProtoCommand, ProtoCommand> {
 public:
  LiveReactor(BackendCore& core, LiveHub& hub, grpc::CallbackServerContext* context)
      : core_(core), hub_(hub), stream_(std::make_shared<LiveStream>()) {
    // The constructor's lock is held until it returns, so a finish or push from another thread
    // waits until StartRead has been issued or the refusal has ended the call.
    stream_->reactor = this;
    // A test may end the stream from its own thread as soon as it sees the call: that end waits
    // until the call is set up and reading.
    std::lock_guard lock(stream_->mutex);
    const auto metadata = metadataOf(context);
    Caller caller;
    grpc::Status refusal = authorize(core_, metadata, /*needTenant=*/false, 0, &caller);
    if (refusal.ok()) {
      // The live fault is consulted only after authorization passes; one with an OK status is
      // consumed and has no effect.
      if (const auto fault = core_.faults.takeLiveFault(); fault && fault->grpcStatus != grpc::StatusCode::OK)
        refusal = {static_cast<grpc::StatusCode>(fault->grpcStatus), fault->grpcMessage};
    }
    // Registered before it is recorded, so whoever sees the call can also push to it or end it.
    if (refusal.ok()) hub_.add(stream_);
    // Refused streams are recorded too, but only accepted ones joined the hub.
    sequence_ =
        core_.recorder.beginCall(newCall("/communicator.CommunicatorLive/LiveData", metadata, context));
    if (!refusal.ok()) {
      // The refused call ends without reading; OnDone later records the refusal from finalStatus.
      stream_->finish(refusal);
      return;
    }
    StartRead(&incoming_);
  }

  void OnReadDone(bool ok) override {
    // finish ignores this when the stream is already finishing, so a server-side end keeps its own
    // status.
    if (!ok) {
      // The client closed its side or the call is gone: end ours too.
      stream_->finish(grpc::Status::OK);
      return;
    }
    core_.recorder.recordLiveMessage(sequence_, incoming_);
    // With liveEcho set, a heartbeat is answered with a heartbeat carrying the same meta fields.
    if (incoming_.meta().systemaction() == communicator::SYSTEM_ACTION_HEARTBEAT && core_.liveEcho.load()) {
      ProtoCommand echo;
      echo.mutable_meta()->set_systemaction(communicator::SYSTEM_ACTION_HEARTBEAT);
      *echo.mutable_meta()->mutable_fields() = incoming_.meta().fields();
      stream_->enqueue(echo);
    }
    // Once finishing, no further read is started, so the stream stops taking messages.
    if (!stream_->isFinishing()) StartRead(&incoming_);
  }

  void OnWriteDone(bool ok) override { stream_->writeDone(ok); }

  void OnCancel() override { stream_->finish({grpc::StatusCode::CANCELLED, "cancelled"}); }

  // The last callback for the call: clearing reactor under the lock keeps other threads from
  // reaching it, then the stream leaves the hub, the end is recorded with zero items and the
  // reactor deletes itself.
  void OnDone() override {
    grpc::Status status;
    {
      std::lock_guard lock(stream_->mutex);
      stream_->alive = false;
      stream_->reactor = nullptr;
      status = stream_->finalStatus;
    }
    hub_.remove(stream_.get());
    core_.recorder.finishCall(sequence_, status.error_code(), status.error_message(), 0);
    delete this;
  }

  // Called by LiveStream with its mutex held.
  void write(const ProtoCommand* command) { StartWrite(command); }
  void end(const grpc::Status& status) { Finish(status); }

 private:
  BackendCore& core_;
  LiveHub& hub_;
  std::shared_ptr<LiveStream> stream_;
  qint64 sequence_ = 0;
  ProtoCommand incoming_;
};

// Returns false when the stream is gone or ending; the live sink counts the true results.
bool LiveStream::enqueue(const ProtoCommand& command) {
  std::lock_guard lock(mutex);
  if (!alive || finishing || !reactor) return false;
  queue.push_back(command);
  // With a write in flight the command just waits; writeDone starts the next one.
  if (!writing) startNextWrite();
  return true;
}

// Called with the mutex held, from enqueue and writeDone.
void LiveStream::startNextWrite() {
  if (queue.empty() || !reactor) return;
  writing = true;
  current = queue.front();
  queue.pop_front();
  reactor->write(&current);
}

void LiveStream::finish(const grpc::Status& status) {
  std::lock_guard lock(mutex);
  if (finishing || !reactor) return;
  finishing = true;
  finalStatus = status;
  // Ending the reactor is postponed until the write in flight completes.
  if (writing) {
    pendingFinish = status;
    return;
  }
  reactor->end(status);
}

void LiveStream::writeDone(bool ok) {
  std::lock_guard lock(mutex);
  // On a failed write nothing more is written; queued commands stay queued.
  writing = false;
  if (finishing) {
    if (pendingFinish && reactor) {
      const grpc::Status status = *pendingFinish;
      pendingFinish.reset();
      reactor->end(status);
    }
    return;
  }
  if (ok) startNextWrite();
}

class LiveService final : public communicator::CommunicatorLive::CallbackService {
 public:
  LiveService(BackendCore& core, LiveHub& hub) : core_(core), hub_(hub) {}

  grpc::ServerBidiReactor<ProtoCommand, ProtoCommand>* LiveData(
      grpc::CallbackServerContext* context) override {
    // Each call gets a new reactor, which deletes itself in OnDone.
    return new LiveReactor(core_, hub_, context);
  }

 private:
  BackendCore& core_;
  LiveHub& hub_;
};

}  // namespace

// server is declared last, so it is destroyed before the services it serves.
struct GrpcServer::Impl {
  explicit Impl(BackendCore& c)
      : core(c),
        dispatcher(c),
        coreService(dispatcher, proto::serviceFullName(proto::CommunicatorService::core)),
        workTimeService(dispatcher, proto::serviceFullName(proto::CommunicatorService::workTime)),
        eventsService(dispatcher, proto::serviceFullName(proto::CommunicatorService::events)),
        documentsService(dispatcher, proto::serviceFullName(proto::CommunicatorService::documents)),
        membersService(dispatcher, proto::serviceFullName(proto::CommunicatorService::members)),
        liveService(c, hub),
        logService(c) {}

  BackendCore& core;
  Dispatcher dispatcher;
  LiveHub hub;
  DataService<communicator::CommunicatorCore::Service> coreService;
  DataService<communicator::CommunicatorWorkTime::Service> workTimeService;
  DataService<communicator::CommunicatorEvents::Service> eventsService;
  DataService<communicator::CommunicatorDocuments::Service> documentsService;
  DataService<communicator::CommunicatorMembers::Service> membersService;
  LiveService liveService;
  LogService logService;
  std::unique_ptr<grpc::Server> server;
};

GrpcServer::GrpcServer(BackendCore& core) : impl_(std::make_unique<Impl>(core)) {
  // The sink enqueues the command on every open stream and returns how many accepted it; it keeps
  // a raw Impl pointer, which the destructor unhooks.
  core.setLiveSink([impl = impl_.get()](const communicator::ProtoCommand& command) {
    int queued = 0;
    for (const auto& stream : impl->hub.snapshot()) queued += stream->enqueue(command) ? 1 : 0;
    return queued;
  });
}

// Stops first so no live stream or call is still using Impl when the sink is cleared.
GrpcServer::~GrpcServer() {
  stop();
  impl_->core.setLiveSink({});
}

namespace {
// Kept as MAX_POLLERS below.
constexpr int kKeptServerThreads = 16;
}  // namespace

int GrpcServer::start(int port) {
  grpc::ServerBuilder builder;
  int selected = 0;
  // selected receives the bound port, including an ephemeral one for port 0; it stays 0 if binding
  // failed.
  builder.AddListeningPort("127.0.0.1:" + std::to_string(port), grpc::InsecureServerCredentials(), &selected);
  // A second server on a taken port must fail rather than share it.
  builder.AddChannelArgument(GRPC_ARG_ALLOW_REUSEPORT, 0);
  // A thread that has answered a call stays to wait for the next one. With the library's default
  // of two, every call beyond two at once started a thread and ended it again afterwards: a client
  // with a few calls under way (an import sends four files at once) paid a thread per call.
  builder.SetSyncServerOption(grpc::ServerBuilder::SyncServerOption::MAX_POLLERS, kKeptServerThreads);
  builder.RegisterService(&impl_->coreService);
  builder.RegisterService(&impl_->workTimeService);
  builder.RegisterService(&impl_->eventsService);
  builder.RegisterService(&impl_->documentsService);
  builder.RegisterService(&impl_->membersService);
  builder.RegisterService(&impl_->liveService);
  builder.RegisterService(&impl_->logService);
  impl_->server = builder.BuildAndStart();
  // A failed bind leaves no half-built server behind, so stop stays a no-op afterwards.
  if (!impl_->server || selected == 0) {
    impl_->server.reset();
    throw std::runtime_error("fake backend: cannot bind gRPC on 127.0.0.1:" + std::to_string(port));
  }
  return selected;
}

void GrpcServer::stop() {
  // Returns at once when never started or already stopped, so it may be called repeatedly.
  if (!impl_->server) return;
  // Live streams get an explicit UNAVAILABLE end before the shutdown begins.
  endLiveStreams(grpc::StatusCode::UNAVAILABLE, "server shutting down");
  // In-flight calls get one second before they are cancelled; Wait then blocks until all have
  // finished.
  impl_->server->Shutdown(std::chrono::system_clock::now() + std::chrono::seconds(1));
  impl_->server->Wait();
  impl_->server.reset();
}

int GrpcServer::openLiveStreams() const {
  // Counts hub entries, which include streams already finishing but not yet done.
  return static_cast<int>(impl_->hub.snapshot().size());
}

int GrpcServer::pushLive(const communicator::ProtoCommand& command) {
  // Goes through the core so it reaches the same live sink as pushes made by handlers.
  return impl_->core.pushLive(command);
}

void GrpcServer::endLiveStreams(int grpcStatus, const std::string& message) {
  for (const auto& stream : impl_->hub.snapshot()) {
    // A stream already finishing ignores this, keeping its earlier status.
    stream->finish(grpc::Status(static_cast<grpc::StatusCode>(grpcStatus), message));
  }
}

}  // namespace velmora::fake
