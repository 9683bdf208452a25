#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "clientlog.pb.h"
#include "communicator.pb.h"

namespace velmora::fake {

// One gRPC call as the fake saw it: its path, the client's metadata, the decoded request and,
// once it has ended, its status.
struct RecordedCall {
  qint64 sequence = 0;
  std::string path;  // for example "/communicator.CommunicatorCore/Query"
  std::multimap<std::string, std::string> metadata;
  // Time left until the client's deadline when the call arrived; none when the client set none.
  std::optional<std::chrono::milliseconds> deadline;
  std::optional<communicator::ProtoQuery> query;
  std::optional<communicator::ProtoCommand> command;
  std::optional<clientlog::ClientLogBatch> logBatch;
  bool finished = false;
  int statusCode = 0;
  std::string statusMessage;
  int itemsSent = 0;  // answers written (streams: items)

  // The first value of a metadata key ("" when absent) and how often the key came.
  std::string header(const std::string& key) const;
  int headerCount(const std::string& key) const;
  // The action of the query or command (0 for the log upload and the live stream).
  int action() const;
  bool isLiveStream() const { return path == "/communicator.CommunicatorLive/LiveData"; }
};

// One message that a client sent on a live stream.
struct RecordedLiveMessage {
  qint64 streamSequence = 0;  // the sequence of the stream's RecordedCall
  communicator::ProtoCommand message;
};

// One request to the authentication or file service.
struct RecordedHttpRequest {
  qint64 sequence = 0;
  std::string method;
  std::string path;
  std::map<std::string, std::string> headers;  // names in lower case
  QByteArray body;
  int status = 0;
  int clientPort = 0;  // the client's end of the connection the request came on

  std::string header(const std::string& name) const;
  QJsonObject json() const;  // the body as a JSON object (empty when it is none)
};

// Everything the fake has seen, in arrival order. Thread-safe: the services write from their
// threads, tests read snapshots from theirs.
class CallRecorder {
 public:
  qint64 beginCall(RecordedCall call);
  void finishCall(qint64 sequence, int statusCode, const std::string& message, int itemsSent);
  void recordLiveMessage(qint64 streamSequence, const communicator::ProtoCommand& message);
  qint64 recordHttp(RecordedHttpRequest request);
  void finishHttp(qint64 sequence, int status);

  std::vector<RecordedCall> calls() const;
  std::vector<RecordedCall> callsWithAction(int action) const;
  std::optional<RecordedCall> lastCall(const std::function<bool(const RecordedCall&)>& predicate = {}) const;
  std::vector<RecordedLiveMessage> liveMessages() const;
  std::vector<RecordedHttpRequest> httpRequests(const std::string& path = {}) const;

  void clear();

 private:
  mutable std::mutex mutex_;
  qint64 next_ = 1;
  std::deque<RecordedCall> calls_;
  std::vector<RecordedLiveMessage> live_;
  std::vector<RecordedHttpRequest> http_;
};

}  // namespace velmora::fake
