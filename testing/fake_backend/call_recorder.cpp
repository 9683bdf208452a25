/*
 * Records gRPC calls, live-stream messages and HTTP requests for tests to inspect, all under one
 * mutex. Calls and HTTP requests draw sequence numbers from one shared counter, so their order can
 * be compared across both lists. Each begin returns the number that the matching finish later
 * looks up. Readers always get copies.
 */
#include "testing/fake_backend/call_recorder.h"

#include <QJsonDocument>
#include <algorithm>

namespace velmora::fake {

std::string RecordedCall::header(const std::string& key) const {
  const auto it = metadata.find(key);
  return it == metadata.end() ? std::string() : it->second;
}

// Counts every entry stored under the key, whereas header returns just the one that find locates.
int RecordedCall::headerCount(const std::string& key) const {
  return static_cast<int>(metadata.count(key));
}

// Yields 0 when the record holds neither a query nor a command.
int RecordedCall::action() const {
  if (query) return query->action();
  if (command) return command->action();
  return 0;
}

std::string RecordedHttpRequest::header(const std::string& name) const {
  std::string lower = name;
  // The name is lowercased before lookup, so "Authorization" finds a header stored as
  // "authorization".
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  const auto it = headers.find(lower);
  return it == headers.end() ? std::string() : it->second;
}

QJsonObject RecordedHttpRequest::json() const {
  // A body that is not a JSON object yields an empty object.
  return QJsonDocument::fromJson(body).object();
}

qint64 CallRecorder::beginCall(RecordedCall call) {
  std::lock_guard lock(mutex_);
  call.sequence = next_++;
  calls_.push_back(std::move(call));
  return calls_.back().sequence;
}

void CallRecorder::finishCall(qint64 sequence, int statusCode, const std::string& message, int itemsSent) {
  std::lock_guard lock(mutex_);
  // The search runs from the newest record, and an unknown sequence is ignored.
  for (auto it = calls_.rbegin(); it != calls_.rend(); ++it) {
    if (it->sequence != sequence) continue;
    it->finished = true;
    it->statusCode = statusCode;
    it->statusMessage = message;
    it->itemsSent = itemsSent;
    return;
  }
}

void CallRecorder::recordLiveMessage(qint64 streamSequence, const communicator::ProtoCommand& message) {
  std::lock_guard lock(mutex_);
  live_.push_back({streamSequence, message});
}

qint64 CallRecorder::recordHttp(RecordedHttpRequest request) {
  std::lock_guard lock(mutex_);
  request.sequence = next_++;
  http_.push_back(std::move(request));
  return http_.back().sequence;
}

void CallRecorder::finishHttp(qint64 sequence, int status) {
  std::lock_guard lock(mutex_);
  for (auto it = http_.rbegin(); it != http_.rend(); ++it) {
    if (it->sequence == sequence) {
      it->status = status;
      return;
    }
  }
}

std::vector<RecordedCall> CallRecorder::calls() const {
  std::lock_guard lock(mutex_);
  return {calls_.begin(), calls_.end()};
}

std::vector<RecordedCall> CallRecorder::callsWithAction(int action) const {
  std::lock_guard lock(mutex_);
  std::vector<RecordedCall> result;
  for (const auto& call : calls_) {
    // Log batches and live-stream calls are left out even when their action matches.
    if (call.action() == action && !call.logBatch && !call.isLiveStream()) result.push_back(call);
  }
  return result;
}

std::optional<RecordedCall> CallRecorder::lastCall(
    const std::function<bool(const RecordedCall&)>& predicate) const {
  std::lock_guard lock(mutex_);
  for (auto it = calls_.rbegin(); it != calls_.rend(); ++it) {
    // An empty predicate returns the most recent call.
    if (!predicate || predicate(*it)) return *it;
  }
  return std::nullopt;
}

std::vector<RecordedLiveMessage> CallRecorder::liveMessages() const {
  std::lock_guard lock(mutex_);
  return live_;
}

std::vector<RecordedHttpRequest> CallRecorder::httpRequests(const std::string& path) const {
  std::lock_guard lock(mutex_);
  // An empty path returns every recorded request.
  if (path.empty()) return http_;
  std::vector<RecordedHttpRequest> result;
  for (const auto& request : http_) {
    if (request.path == path) result.push_back(request);
  }
  return result;
}

// next_ is not reset, so sequence numbers keep rising after a clear.
void CallRecorder::clear() {
  std::lock_guard lock(mutex_);
  calls_.clear();
  live_.clear();
  http_.clear();
}

}  // namespace velmora::fake
