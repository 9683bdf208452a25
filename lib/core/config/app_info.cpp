/*
 * Formats version labels from the generated build constants. PackageInfo::current reads name,
 * version and build number; the static formatters join them with the track name, and the get...
 * coroutines apply those formatters to the current package and track, finishing without awaiting
 * anything.
 */
#include "core/config/app_info.h"

#include "build_info.h"

namespace velmora {

namespace {
QString versionOrPlaceholder(const PackageInfo& info) {
  // An empty version becomes the placeholder in the labels that use this helper.
  return info.version.isEmpty() ? QStringLiteral("x.x.x") : info.version;
}
QString buildOrPlaceholder(const PackageInfo& info) {
  return info.buildNumber.isEmpty() ? QStringLiteral("x") : info.buildNumber;
}
}  // namespace

PackageInfo PackageInfo::current() {
  return {QString::fromUtf8(build::kAppName), QString::fromUtf8(build::kVersion),
          QString::fromUtf8(build::kBuildNumber)};
}

QString AppInfo::appVersionString(const PackageInfo& info) {
  // No placeholders here: an empty version and build number give just "+".
  return info.version + QLatin1Char('+') + info.buildNumber;
}

QString AppInfo::trackAndVersionAndBuild(AppEnvironment track, const PackageInfo& info) {
  // For example beta, version 2.1.0 and build 45 give "BETA 2.1.0+45"; with an empty build number
  // the result is "BETA 2.1.0+x".
  return appEnvironmentName(track).toUpper() + QLatin1Char(' ') + versionOrPlaceholder(info) +
         QLatin1Char('+') + buildOrPlaceholder(info);
}

QString AppInfo::fullVersionLabel(AppEnvironment track, const PackageInfo& info) {
  // For example "2.1.0+45 • beta • RID " followed by the kReleaseId constant; the track name stays
  // lower-case here.
  return versionOrPlaceholder(info) + QLatin1Char('+') + buildOrPlaceholder(info) + QStringLiteral(" • ") +
         appEnvironmentName(track) + QStringLiteral(" • RID ") + QLatin1String(kReleaseId);
}

QCoro::Task<QString> AppInfo::getAppVersionString() {
  co_return appVersionString(PackageInfo::current());
}

QCoro::Task<QString> AppInfo::getTrackAndVersionAndBuild() {
  co_return trackAndVersionAndBuild(AppEnv::track(), PackageInfo::current());
}

QCoro::Task<QString> AppInfo::getFullVersionLabel() {
  co_return fullVersionLabel(AppEnv::track(), PackageInfo::current());
}

}  // namespace velmora
