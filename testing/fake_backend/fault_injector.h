#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <grpcpp/support/status_code_enum.h>

namespace velmora::fake {

// An item with a ProtoError inserted into a streamed answer at `position` (0 = first item). With
// `unreadable` it is an item without error whose payload no message can read (its type is the
// action's, its bytes are not a message).
struct ErrorItem {
  int position = 0;
  int code = 0;  // ProtoErrorCode
  std::string message{};
  std::map<std::string, std::string> details{};
  bool unreadable = false;
};

// What goes wrong with the calls of one action. Every part is optional; the parts combine
// in this order: delay or hang, then the answer (with error items or error), then the status.
//
// A refusal is a refusal: when the call ends in an error before any answer item (a status on a
// unary call or before a stream's first item, or errorCode on a unary answer), the action's
// handler does not run, so a refused command stores, changes and pushes nothing. Only a stream
// that sends items before its status, or error items among them, runs the handler for them.
// A delay or hang holds the call before its handler: what the call does happens when it is
// released, and a held call that the client cancels (or the shutdown releases) does nothing.
struct ActionFault {
  int grpcStatus = grpc::StatusCode::OK;  // otherwise the call ends with this grpc::StatusCode and grpcMessage
  std::string grpcMessage{};
  int statusAfterItems = 0;  // streams: how many items go out before the status
  int errorCode = 0;         // unary answers: a ProtoError with this code, in place of the handler's answer
  std::string errorMessage{};
  std::map<std::string, std::string> errorDetails{};
  std::vector<ErrorItem> errorItems{};  // streams
  std::chrono::milliseconds delay{0};
  bool hang = false;  // blocks until releaseHangs(), the client's deadline or shutdown
  // The handler runs at once (the answer reflects the data as it is now), but the answer is held
  // back as a hang is: so an answer read before a later change arrives after that change's answer.
  bool holdAnswer = false;
  int times = -1;  // how many calls it affects; -1 until cleared
};

// How the body of an answer of the file service goes wrong (the status and the head stay right).
enum class BodyFault {
  none,
  shortBody,          // announces more bytes than the whole file it sends, then closes
  longBody,           // announces half the file and sends all of it
  unfinishedChunked,  // chunked, closed after the first half without the last chunk
  closedMidBody,      // announces the file, sends half, closes
  resetMidBody,       // announces the file, sends half, resets the connection
  stallMidBody,       // announces the file, sends half, then nothing until released or the client goes
  emptyWithLength,    // announces the file and closes before any byte of it
};

// Every way a body goes wrong, each with its name: one row each of the tests' tables.
struct NamedBodyFault {
  const char* name;
  BodyFault fault;
};
inline constexpr NamedBodyFault kEveryBodyFault[] = {
    {"short body", BodyFault::shortBody},
    {"long body", BodyFault::longBody},
    {"unfinished chunked", BodyFault::unfinishedChunked},
    {"closed mid-body", BodyFault::closedMidBody},
    {"reset mid-body", BodyFault::resetMidBody},
    {"stalled past the deadline", BodyFault::stallMidBody},
    {"empty with a length", BodyFault::emptyWithLength},
};

// What goes wrong with one HTTP path of the authentication or file service. As with actions, a
// planted status answers in place of the route's handler (an upload refused so stores nothing), and
// a held request runs its handler only when released and only while its client still waits.
struct HttpFault {
  int status = 0;  // non-zero: answer with this status and body instead of the real answer
  std::string body{};
  std::string contentType = "application/json";
  std::map<std::string, std::string> headers{};  // added to the planted answer ("Location", ...)
  std::chrono::milliseconds delay{0};
  bool hang = false;
  BodyFault bodyFault = BodyFault::none;  // the route's own answer, its body going wrong so
  int times = -1;
};

// Faults that tests plant, read by the services on their threads. Thread-safe.
class FaultInjector {
 public:
  void setActionFault(int action, ActionFault fault);
  void clearActionFault(int action);
  // The fault for a call of the action (counting it down), if any.
  std::optional<ActionFault> takeActionFault(int action);

  // Refusal of new live streams: grpcStatus (and times) of the fault apply.
  void setLiveFault(ActionFault fault);
  std::optional<ActionFault> takeLiveFault();

  void setHttpFault(const std::string& path, HttpFault fault);
  void clearHttpFault(const std::string& path);
  std::optional<HttpFault> takeHttpFault(const std::string& path);

  // Delay or hang (and grpcStatus) of the log uploads.
  void setLogFault(ActionFault fault);
  std::optional<ActionFault> takeLogFault();

  // A backend outage: while set, every action call and every new live stream ends with this
  // fault's grpcStatus and grpcMessage (an action's own fault is taken first). None ends it.
  void setOutage(std::optional<ActionFault> fault);

  void setLogServiceDown(bool down);
  bool logServiceDown() const;

  void clearAll();

  // How many releases there have been. A call reads it as it arrives, before it is recorded and so
  // before a test can see it: every release after that frees the call, also one that comes while
  // the call is still on its way to its hang.
  unsigned releases() const;
  // Holds a call that arrived at `arrival` (see releases()): while `hang`, until a release,
  // shutdown() or `cancelled` says so; then for `delay`, unless a later release or the same ends
  // it sooner. `cancelled` is asked every few milliseconds, without the injector's lock held.
  void hold(unsigned arrival, bool hang, std::chrono::milliseconds delay,
            const std::function<bool()>& cancelled = {});
  void releaseHangs();
  void shutdown();
  bool isShutdown() const;
  int hungCount() const;

 private:
  // Whether a release, the shutdown or `cancelled` ended the wait before `until`.
  bool waitUntil(std::chrono::steady_clock::time_point until, unsigned arrival,
                 const std::function<bool()>& cancelled);

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::map<int, ActionFault> actionFaults_;
  std::map<int, ActionFault> liveFault_;  // at most one entry, key 0
  std::map<int, ActionFault> logFault_;   // at most one entry, key 0
  std::map<std::string, HttpFault> httpFaults_;
  std::optional<ActionFault> outage_;
  bool logDown_ = false;
  bool shutdown_ = false;
  unsigned releaseGeneration_ = 0;
  int hung_ = 0;
};

}  // namespace velmora::fake
