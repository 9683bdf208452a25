#include "support/fake_backend_fixture.h"

#include "testing/fake_backend/event_pump.h"
#include "testing/fake_backend/fake_backend.h"

namespace velmora::test {

namespace {

// The demo parish as its fixture files give it, read and checked once per test process: every
// case starts from a copy (its records share their storage until a case or the backend changes
// them), instead of parsing the files again for each case.
const fake::DemoData& demoAsShipped() {
  static const fake::DemoData data = fake::DemoData::loadDefault();
  return data;
}

}  // namespace

void FakeBackendFixture::SetUp() {
  fake::FakeBackendOptions options;
  options.data = demoAsShipped();
  prepareDemo(*options.data);
  backend_ = std::make_unique<fake::FakeBackend>(std::move(options));
  backend_->start();
}

void FakeBackendFixture::TearDown() {
  if (backend_) backend_->stop();
  backend_.reset();
}

fake::FakeBackend& FakeBackendFixture::backend() {
  return *backend_;
}
int FakeBackendFixture::grpcPort() const {
  return backend_->grpcPort();
}
int FakeBackendFixture::authPort() const {
  return backend_->authPort();
}
int FakeBackendFixture::filePort() const {
  return backend_->filePort();
}
std::string FakeBackendFixture::grpcTarget() const {
  return backend_->grpcTarget();
}
QString FakeBackendFixture::authBaseUrl() const {
  return backend_->authBaseUrl();
}
QString FakeBackendFixture::restBaseUrl() const {
  return backend_->restBaseUrl();
}

bool FakeBackendFixture::pumpUntil(const std::function<bool()>& condition, int timeoutMs) {
  return fake::pumpUntil(condition, timeoutMs);
}

}  // namespace velmora::test
