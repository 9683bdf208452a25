#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <functional>
#include <memory>
#include <string>

namespace velmora::fake {
class FakeBackend;
struct DemoData;
}  // namespace velmora::fake

namespace velmora::test {

// Starts the fake backend in-process on ephemeral 127.0.0.1 ports for each test and stops it
// afterwards (hung handlers are released, so teardown never blocks). Include
// "testing/fake_backend/fake_backend.h" in the test to plant faults or read recorded calls.
class FakeBackendFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The demo data the backend starts with, for a test to change before it starts.
  virtual void prepareDemo(fake::DemoData& /*data*/) {}

  fake::FakeBackend& backend();

  int grpcPort() const;
  int authPort() const;
  int filePort() const;
  std::string grpcTarget() const;  // "127.0.0.1:<port>"
  QString authBaseUrl() const;     // "http://127.0.0.1:<port>"
  QString restBaseUrl() const;

  // Runs the Qt event loop until `condition` holds or `timeoutMs` passes; whether it held. The
  // default is long enough for a whole-application step under the sanitizers on a machine loaded
  // with three test processes per core; a wait that holds returns as soon as it does.
  static bool pumpUntil(const std::function<bool()>& condition, int timeoutMs = 15000);

 private:
  std::unique_ptr<fake::FakeBackend> backend_;
};

}  // namespace velmora::test
