#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "testing/fake_backend/action_registry.h"
#include "testing/fake_backend/call_recorder.h"
#include "testing/fake_backend/data_store.h"
#include "testing/fake_backend/demo_data.h"
#include "testing/fake_backend/fault_injector.h"
#include "testing/fake_backend/file_store.h"
#include "testing/fake_backend/token_service.h"

namespace velmora::fake {

struct FakeBackendOptions {
  int grpcPort = 0;  // 0: an ephemeral port
  int authPort = 0;
  int filePort = 0;
  int detailPagePort = 0;
  std::optional<DemoData> data;  // default: the demo parish fixture
};

// The whole fake backend on 127.0.0.1: the five data services, the live stream and the
// log sink over gRPC, the authentication service and the file service over HTTP, and the
// appointments' detail pages over HTTPS. Each runs on its own threads; everything here may be
// called from the test's (UI) thread.
class FakeBackend {
 public:
  explicit FakeBackend(FakeBackendOptions options = {});
  ~FakeBackend();
  FakeBackend(const FakeBackend&) = delete;
  FakeBackend& operator=(const FakeBackend&) = delete;

  // Binds and starts all services; throws std::runtime_error when a port cannot be bound.
  void start();
  // Releases hung handlers, ends live streams and stops every service. Idempotent.
  void stop();

  int grpcPort() const;
  int authPort() const;
  int filePort() const;
  std::string grpcTarget() const;  // "127.0.0.1:<port>"
  QString authBaseUrl() const;     // "http://127.0.0.1:<port>"
  QString restBaseUrl() const;     // the file service's base address
  // The appointments' detail pages over HTTPS (DetailPageService), and the web engine switches
  // under which their links lead there.
  int detailPagePort() const;
  QString detailPageEngineFlags() const;

  // Data set and identities.
  const DemoData& demo() const;
  DataStore& store();
  FileStore& files();
  ActionRegistry& registry();
  TokenService& tokens();
  std::optional<FakeUser> user(const QString& userName) const;
  void addUser(FakeUser user);
  // A valid access token (or, with options, an expired, foreign or not-yet-valid one) and a
  // refresh token for a fixture user, without going through the login.
  QByteArray accessTokenFor(const QString& userName, const TokenOptions& options = {}) const;
  QByteArray refreshTokenFor(const QString& userName);
  std::vector<QString> issuedInstallationIds() const;

  // Fault injection.
  FaultInjector& faults();

  // Live stream.
  int openLiveStreams() const;
  int pushLive(const communicator::ProtoCommand& command);  // how many streams it was queued to
  // Pushes the payload as a command for the tenant (its id in the meta), as an area's handler would.
  int pushToTenant(int tenantId, communicator::ProtoAction action, communicator::ProtoOperation operation,
                   const google::protobuf::Message& payload);
  void setLiveEcho(bool echo);                              // false: heartbeats go unanswered
  void endLiveStreams(int grpcStatus = grpc::StatusCode::OK, const std::string& message = {});

  // What was recorded.
  CallRecorder& recorder();
  std::vector<RecordedCall> calls() const;
  // The live-stream messages whose system action is `systemAction` (ProtoSystemAction).
  std::vector<communicator::ProtoCommand> liveMessages(int systemAction) const;
  // The first recorded call (newest first) matching `predicate`, pumping the Qt event loop
  // while waiting; nothing after `timeoutMs`.
  std::optional<RecordedCall> waitForCall(const std::function<bool(const RecordedCall&)>& predicate,
                                          int timeoutMs = 5000) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace velmora::fake
