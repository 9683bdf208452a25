/*
 * Hides the fake services behind a pimpl whose Impl owns one BackendCore (data store, files,
 * tokens, faults, recorder, registry) and the gRPC, auth, file and detail-page services built over
 * it. start binds the services in a fixed order and keeps the ports they return. stop first shuts
 * down the fault injector and then stops each service, and the destructor calls stop. Most other
 * methods forward to the core or to one service. waitForCall polls the recorder while pumping the
 * Qt event loop.
 */
#include "testing/fake_backend/fake_backend.h"

#include <stdexcept>

#include "testing/fake_backend/auth_http_service.h"
#include "testing/fake_backend/backend_core.h"
#include "testing/fake_backend/detail_page_service.h"
#include "testing/fake_backend/event_pump.h"
#include "testing/fake_backend/file_http_service.h"
#include "testing/fake_backend/grpc_server.h"

namespace velmora::fake {

struct FakeBackend::Impl {
  // options is declared before core, so it copies o, including the data set, before core moves
  // that data out. Without data, the default demo set is loaded. core precedes the services so
  // that it exists when they are constructed over it.
  explicit Impl(FakeBackendOptions o)
      : options(o),
        core(o.data ? std::move(*o.data) : DemoData::loadDefault()),
        grpc(core),
        auth(core),
        files(core),
        detailPages(core) {}

  FakeBackendOptions options;
  BackendCore core;
  GrpcServer grpc;
  AuthHttpService auth;
  FileHttpService files;
  DetailPageService detailPages;
  // These stay 0 until start succeeds. The detail-page port is not stored here but asked of its
  // service.
  int grpcPort = 0;
  int authPort = 0;
  int filePort = 0;
  bool running = false;
};

FakeBackend::FakeBackend(FakeBackendOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

FakeBackend::~FakeBackend() {
  stop();
}

void FakeBackend::start() {
  // A second start while running does nothing.
  if (impl_->running) return;
  try {
    // Each start returns the port actually bound, which is an ephemeral one when the option is 0.
    // The detail-page service's port is read from it later instead.
    impl_->grpcPort = impl_->grpc.start(impl_->options.grpcPort);
    impl_->authPort = impl_->auth.start(impl_->options.authPort);
    impl_->filePort = impl_->files.start(impl_->options.filePort);
    impl_->detailPages.start(impl_->options.detailPagePort);
  } catch (...) {
    impl_->core.faults.shutdown();
    impl_->grpc.stop();
    impl_->auth.stop();
    impl_->files.stop();
    impl_->detailPages.stop();
    throw;
  }
  impl_->running = true;
}

void FakeBackend::stop() {
  if (!impl_) return;
  impl_->core.faults.shutdown();  // hung handlers return first, so nothing below can block on them
  impl_->grpc.stop();
  impl_->auth.stop();
  impl_->files.stop();
  impl_->detailPages.stop();
  // running is cleared even if start never succeeded, so a later start binds again.
  impl_->running = false;
}

int FakeBackend::grpcPort() const {
  return impl_->grpcPort;
}
int FakeBackend::authPort() const {
  return impl_->authPort;
}
int FakeBackend::filePort() const {
  return impl_->filePort;
}
std::string FakeBackend::grpcTarget() const {
  return "127.0.0.1:" + std::to_string(impl_->grpcPort);
}
QString FakeBackend::authBaseUrl() const {
  return QStringLiteral("http://127.0.0.1:%1").arg(impl_->authPort);
}
QString FakeBackend::restBaseUrl() const {
  return QStringLiteral("http://127.0.0.1:%1").arg(impl_->filePort);
}

int FakeBackend::detailPagePort() const {
  return impl_->detailPages.port();
}
QString FakeBackend::detailPageEngineFlags() const {
  return impl_->detailPages.engineFlags();
}

const DemoData& FakeBackend::demo() const {
  return impl_->core.data();
}
DataStore& FakeBackend::store() {
  return impl_->core.store;
}
FileStore& FakeBackend::files() {
  return impl_->core.files;
}
ActionRegistry& FakeBackend::registry() {
  return impl_->core.registry;
}
TokenService& FakeBackend::tokens() {
  return impl_->core.tokens;
}
// An unknown name gives nullopt here, whereas the two token methods below throw.
std::optional<FakeUser> FakeBackend::user(const QString& userName) const {
  return impl_->core.userByName(userName);
}
void FakeBackend::addUser(FakeUser user) {
  impl_->core.addUser(std::move(user));
}

QByteArray FakeBackend::accessTokenFor(const QString& userName, const TokenOptions& options) const {
  const auto found = impl_->core.userByName(userName);
  // For example, an unknown "x" throws with the message "fake backend: no user x".
  if (!found) throw std::invalid_argument("fake backend: no user " + userName.toStdString());
  return impl_->core.tokens.issueAccessToken(*found, options);
}

QByteArray FakeBackend::refreshTokenFor(const QString& userName) {
  const auto found = impl_->core.userByName(userName);
  if (!found) throw std::invalid_argument("fake backend: no user " + userName.toStdString());
  // Only the user's id goes into the refresh token.
  return impl_->core.tokens.issueRefreshToken(found->id);
}

std::vector<QString> FakeBackend::issuedInstallationIds() const {
  return impl_->auth.issuedInstallationIds();
}

FaultInjector& FakeBackend::faults() {
  return impl_->core.faults;
}

int FakeBackend::openLiveStreams() const {
  return impl_->grpc.openLiveStreams();
}
int FakeBackend::pushLive(const communicator::ProtoCommand& command) {
  return impl_->grpc.pushLive(command);
}
int FakeBackend::pushToTenant(int tenantId, communicator::ProtoAction action, communicator::ProtoOperation operation,
                              const google::protobuf::Message& payload) {
  // The payload is wrapped into a tenant command and queued like pushLive. Returns how many
  // streams received it.
  return impl_->grpc.pushLive(reply::liveCommand(tenantId, action, operation, payload));
}
void FakeBackend::setLiveEcho(bool echo) {
  impl_->core.liveEcho = echo;
}
void FakeBackend::endLiveStreams(int grpcStatus, const std::string& message) {
  impl_->grpc.endLiveStreams(grpcStatus, message);
}

CallRecorder& FakeBackend::recorder() {
  return impl_->core.recorder;
}
std::vector<RecordedCall> FakeBackend::calls() const {
  return impl_->core.recorder.calls();
}

std::vector<communicator::ProtoCommand> FakeBackend::liveMessages(int systemAction) const {
  std::vector<communicator::ProtoCommand> result;
  // Keeps the recorder's order and compares only meta().systemaction().
  for (const auto& recorded : impl_->core.recorder.liveMessages()) {
    if (recorded.message.meta().systemaction() == systemAction) result.push_back(recorded.message);
  }
  return result;
}

std::optional<RecordedCall> FakeBackend::waitForCall(
    const std::function<bool(const RecordedCall&)>& predicate, int timeoutMs) const {
  std::optional<RecordedCall> found;
  // Each poll re-asks lastCall and stores the answer in found, so after a timeout found holds the
  // last poll's nullopt. pumpUntil's own result is not needed.
  pumpUntil([&] { return (found = impl_->core.recorder.lastCall(predicate)).has_value(); }, timeoutMs);
  return found;
}

}  // namespace velmora::fake
