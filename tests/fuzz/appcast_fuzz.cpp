// The appcast feed of the updater.
#include "fuzz_support.h"
#include "host/appcast.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUpOnce();
  const auto release = host::newestRelease(fuzz::bytesOf(data, size));
  if (!release) return 0;
  FUZZ_CHECK(!release->version.isEmpty(), release->title);
  FUZZ_CHECK(!release->displayVersion.isEmpty(), release->version);
  // The version is compared with the running one both ways round.
  const QString running = QStringLiteral("1.0.0");
  const int forward = host::compareVersions(release->version, running);
  const int backward = host::compareVersions(running, release->version);
  FUZZ_CHECK((forward > 0) == (backward < 0) && (forward == 0) == (backward == 0), release->version);
  FUZZ_CHECK(host::compareVersions(release->version, release->version) == 0, release->version);
  return 0;
}
