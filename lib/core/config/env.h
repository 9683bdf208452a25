#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace velmora {

// Build track, in this order.
enum class AppEnvironment { dev = 0, local = 1, staging = 2, beta = 3, stable = 4 };

// "dev", "local", "staging", "beta", "stable".
QString appEnvironmentName(AppEnvironment environment);
// "AppEnvironment.dev" ...
QString toString(AppEnvironment environment);

// The track of this build, fixed at build time (the generated build constant kTrackName).
class AppEnv {
 public:
  // Trimmed and lower-cased; "dev", "local", "staging", "beta", "stable" give their value,
  // an empty or any other name gives stable.
  static AppEnvironment trackFromName(QStringView name);

  static AppEnvironment track();
  // Tests that show what a given track looks like run as that track until they set none again.
  // What reads the track when it is built (the banner, the title bar) follows from then on.
  static void overrideTrackForTesting(std::optional<AppEnvironment> track);
  // dev, local and staging talk to the test servers; beta and stable to production.
  static bool isTestServer();
  static bool isTestServer(AppEnvironment environment) { return environment <= AppEnvironment::staging; }
};

}  // namespace velmora
