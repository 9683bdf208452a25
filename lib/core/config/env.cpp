/*
 * Maps build tracks to names and back, and supplies the current track. The build constant is
 * parsed once and cached, while the test override is checked on every call and takes precedence
 * while it is set.
 */
#include "core/config/env.h"

#include "build_info.h"

namespace velmora {

QString appEnvironmentName(AppEnvironment environment) {
  switch (environment) {
    case AppEnvironment::dev:
      return QStringLiteral("dev");
    case AppEnvironment::local:
      return QStringLiteral("local");
    case AppEnvironment::staging:
      return QStringLiteral("staging");
    case AppEnvironment::beta:
      return QStringLiteral("beta");
    case AppEnvironment::stable:
      return QStringLiteral("stable");
  }
  // Reached only for values outside the enum, which are named like stable.
  return QStringLiteral("stable");
}

QString toString(AppEnvironment environment) {
  return QStringLiteral("AppEnvironment.") + appEnvironmentName(environment);
}

AppEnvironment AppEnv::trackFromName(QStringView name) {
  // For example " Beta " gives beta, while "prod" or an empty name falls through to stable.
  const QString normalized = name.trimmed().toString().toLower();
  for (const auto environment : {AppEnvironment::dev, AppEnvironment::local, AppEnvironment::staging,
                                 AppEnvironment::beta, AppEnvironment::stable}) {
    if (normalized == appEnvironmentName(environment)) return environment;
  }
  return AppEnvironment::stable;
}

namespace {
std::optional<AppEnvironment>& trackOverride() {
  static std::optional<AppEnvironment> track;
  return track;
}
}  // namespace

AppEnvironment AppEnv::track() {
  // Parsed on the first call only; later changes to the override still take effect because the
  // override is read each time.
  static const AppEnvironment kTrack = trackFromName(QString::fromUtf8(build::kTrackName));
  return trackOverride().value_or(kTrack);
}

void AppEnv::overrideTrackForTesting(std::optional<AppEnvironment> track) {
  trackOverride() = track;
}

bool AppEnv::isTestServer() {
  // The comparison relies on the enum order, where dev, local and staging are at or below staging.
  return isTestServer(track());
}

}  // namespace velmora
