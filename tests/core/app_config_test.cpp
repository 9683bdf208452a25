/*
 * Tests build tracks, version labels and server configuration. AppEnv turns a build name into an
 * AppEnvironment track, AppInfo builds version labels from a PackageInfo, and AppConfig::forTrack
 * derives the endpoints for a track from DeploymentHosts. validationError checks a configuration,
 * and install rejects an invalid one with std::invalid_argument while keeping the previous
 * instance. Checks against the running build go through configuredTrack, so the suite passes
 * whichever track the build used.
 */
#include "core/config/config.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>
#include <functional>
#include <stdexcept>

#include "build_info.h"
#include "core/config/app_info.h"
#include "core/config/env.h"

namespace velmora {
namespace {

// The track this build was configured with: packagers build with the defaults ("stable"), the
// test script with "dev"; the suite holds for every one of them.
AppEnvironment configuredTrack() {
  // The build's name goes through the same parser as the test inputs, so an unknown configured
  // name also ends up as stable.
  return AppEnv::trackFromName(QString::fromUtf8(build::kTrackName));
}

// "dev", "stable", ... as the labels write it.
QString trackName(AppEnvironment track) {
  // toString gives "AppEnvironment.dev", and the part after the first dot is "dev".
  return toString(track).section(QLatin1Char('.'), 1);
}

constexpr AppEnvironment kAllTracks[] = {AppEnvironment::dev, AppEnvironment::local, AppEnvironment::staging,
                                         AppEnvironment::beta, AppEnvironment::stable};

TEST(AppEnv, TrackFromBuildName) {
  // Names are trimmed and matched case-insensitively; anything else, including empty,
  // whitespace-only, "dev2" or a name with an inner space, falls back to stable.
  const std::pair<const char*, AppEnvironment> cases[] = {
      {"dev", AppEnvironment::dev},           {"local", AppEnvironment::local},
      {"staging", AppEnvironment::staging},   {"beta", AppEnvironment::beta},
      {"stable", AppEnvironment::stable},     {"  Beta  ", AppEnvironment::beta},
      {"\tDEV\n", AppEnvironment::dev},       {"StAgInG", AppEnvironment::staging},
      {"production", AppEnvironment::stable}, {"", AppEnvironment::stable},
      {"   ", AppEnvironment::stable},        {"dev2", AppEnvironment::stable},
      {"de v", AppEnvironment::stable},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(AppEnv::trackFromName(QString::fromLatin1(name)), expected) << '"' << name << '"';
  }
  EXPECT_EQ(AppEnv::track(), configuredTrack());
}

TEST(AppEnv, NamesAndTestServers) {
  const struct {
    AppEnvironment track;
    const char* text;
    bool testServer;
  } cases[] = {{AppEnvironment::dev, "AppEnvironment.dev", true},
               {AppEnvironment::local, "AppEnvironment.local", true},
               {AppEnvironment::staging, "AppEnvironment.staging", true},
               {AppEnvironment::beta, "AppEnvironment.beta", false},
               {AppEnvironment::stable, "AppEnvironment.stable", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(toString(c.track), QString::fromLatin1(c.text));
    // Only dev, local and staging count as test servers.
    EXPECT_EQ(AppEnv::isTestServer(c.track), c.testServer) << c.text;
  }
}

TEST(AppInfo, VersionLabelsWithPlaceholders) {
  // A missing version shows as "x.x.x" and a missing build number as "x" in the status and about
  // labels, while the bare version string leaves them empty: version "1.4.2" with no build gives
  // "1.4.2+" but "STABLE 1.4.2+x". The status label upper-cases the track name and the about label
  // keeps it lower-case.
  const struct {
    AppEnvironment track;
    PackageInfo package;
    const char* version;
    const char* status;
    const char* about;
  } cases[] = {
      {AppEnvironment::stable,
       {"Velmora Duza", "1.4.2", "37"},
       "1.4.2+37",
       "STABLE 1.4.2+37",
       "1.4.2+37 • stable • RID 102"},
      {AppEnvironment::stable,
       {"Velmora Duza", "1.4.2", ""},
       "1.4.2+",
       "STABLE 1.4.2+x",
       "1.4.2+x • stable • RID 102"},
      {AppEnvironment::staging,
       {"Velmora Duza", "", "9"},
       "+9",
       "STAGING x.x.x+9",
       "x.x.x+9 • staging • RID 102"},
      {AppEnvironment::dev, {"Velmora Duza", "", ""}, "+", "DEV x.x.x+x", "x.x.x+x • dev • RID 102"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AppInfo::appVersionString(c.package), QString::fromUtf8(c.version));
    EXPECT_EQ(AppInfo::trackAndVersionAndBuild(c.track, c.package), QString::fromUtf8(c.status));
    EXPECT_EQ(AppInfo::fullVersionLabel(c.track, c.package), QString::fromUtf8(c.about));
  }
  // The release id is the value every about label shows after "RID".
  EXPECT_STREQ(kReleaseId, "102");
}

TEST(AppInfo, AsynchronousLabelsReadThePackageOfThisBuild) {
  const PackageInfo package = PackageInfo::current();
  EXPECT_FALSE(package.version.isEmpty());
  // The asynchronous getters read PackageInfo::current(); waitFor blocks until each coroutine
  // finishes.
  EXPECT_EQ(QCoro::waitFor(AppInfo::getAppVersionString()), package.version + "+" + package.buildNumber);
  const QString track = trackName(configuredTrack());
  EXPECT_EQ(QCoro::waitFor(AppInfo::getTrackAndVersionAndBuild()),
            track.toUpper() + " " + package.version + "+" + package.buildNumber);
  EXPECT_EQ(QCoro::waitFor(AppInfo::getFullVersionLabel()),
            package.version + "+" + package.buildNumber + " • " + track + " • RID 102");
}

// The dev fields stay unset, so the dev track falls back to its loopback defaults.
DeploymentHosts exampleHosts() {
  DeploymentHosts hosts;
  hosts.testAuthBaseUrl = "https://auth.test.example";
  hosts.testRestBaseUrl = "https://rest.test.example";
  hosts.testGrpcHost = "grpc.test.example";
  hosts.prodAuthBaseUrl = "https://auth.example";
  hosts.prodRestBaseUrl = "https://rest.example";
  hosts.prodGrpcHost = "grpc.example";
  return hosts;
}

TEST(AppConfig, TrackTable) {
  const PackageInfo package{"Velmora Duza", "1.4.2", "37"};
  const struct {
    AppEnvironment track;
    AppConfig expected;
  } cases[] = {
      {AppEnvironment::dev,
       {"https://auth.test.example", "http://127.0.0.1:5002", "127.0.0.1", 5003, "Velmora DEV", "1.4.2",
        true}},
      {AppEnvironment::local,
       {"https://auth.test.example", "https://rest.test.example", "grpc.test.example", 443, "Velmora LOCAL",
        "1.4.2", false}},
      {AppEnvironment::staging,
       {"https://auth.test.example", "https://rest.test.example", "grpc.test.example", 443, "Velmora STAGING",
        "1.4.2", false}},
      {AppEnvironment::beta,
       {"https://auth.example", "https://rest.example", "grpc.example", 443, "Velmora BETA", "1.4.2", false}},
      {AppEnvironment::stable,
       {"https://auth.example", "https://rest.example", "grpc.example", 443, "Velmora", "1.4.2", false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(toString(c.track).toStdString());
    const AppConfig config = AppConfig::forTrack(c.track, package, exampleHosts());
    // The streamed endpoint parts make a failing row readable.
    EXPECT_EQ(config, c.expected) << config.authBaseUrl.toStdString() << " "
                                  << config.restBaseUrl.toStdString() << " " << config.grpcHost.toStdString()
                                  << ":" << config.grpcPort;
    // Every row forTrack produces must pass validation.
    EXPECT_EQ(AppConfig::validationError(config), QString());
  }
}

TEST(AppConfig, DevTrackSignsInAtItsOwnAuthServiceWhenOneIsConfigured) {
  DeploymentHosts hosts = exampleHosts();
  hosts.devAuthBaseUrl = "http://127.0.0.1:47001";
  hosts.devRestPort = 47002;
  hosts.devGrpcPort = 47003;
  // An empty PackageInfo is enough here, since only endpoints are checked.
  const AppConfig dev = AppConfig::forTrack(AppEnvironment::dev, {}, hosts);
  EXPECT_EQ(dev.authBaseUrl, "http://127.0.0.1:47001");
  EXPECT_EQ(dev.restBaseUrl, "http://127.0.0.1:47002");
  EXPECT_EQ(dev.grpcPort, 47003);
  EXPECT_EQ(AppConfig::validationError(dev), QString());
  // The other tracks ignore it.
  EXPECT_EQ(AppConfig::forTrack(AppEnvironment::local, {}, hosts).authBaseUrl, "https://auth.test.example");
}

TEST(AppConfig, PlainTransportOnlyToLoopback) {
  // A valid dev configuration (plain gRPC to loopback); each case changes one field of a copy.
  const AppConfig good = AppConfig::forTrack(AppEnvironment::dev, {"", "1.0.0", "1"}, exampleHosts());
  const struct {
    const char* what;
    std::function<void(AppConfig&)> change;
    const char* errorContains;  // nullptr: accepted
  } cases[] = {
      {"auth over http to localhost", [](AppConfig& c) { c.authBaseUrl = "http://localhost:8080/auth"; },
       nullptr},
      {"auth over http to ::1", [](AppConfig& c) { c.authBaseUrl = "http://[::1]:8080"; }, nullptr},
      {"rest over http to 127.0.0.9", [](AppConfig& c) { c.restBaseUrl = "http://127.0.0.9:1"; }, nullptr},
      {"grpc plain to localhost", [](AppConfig& c) { c.grpcHost = "LOCALHOST"; }, nullptr},
      {"grpc plain to ::1", [](AppConfig& c) { c.grpcHost = "::1"; }, nullptr},
      {"grpc over TLS anywhere",
       [](AppConfig& c) {
         c.grpcHost = "grpc.example";
         c.grpcInsecure = false;
       },
       nullptr},
      {"auth over http elsewhere", [](AppConfig& c) { c.authBaseUrl = "http://auth.example"; },
       "authBaseUrl"},
      {"rest over http to a LAN address", [](AppConfig& c) { c.restBaseUrl = "http://192.168.1.5:5002"; },
       "restBaseUrl"},
      {"rest to a host that only starts like loopback",
       [](AppConfig& c) { c.restBaseUrl = "http://127.0.0.1.example"; }, "restBaseUrl"},
      {"grpc plain elsewhere", [](AppConfig& c) { c.grpcHost = "grpc.example"; }, "grpcInsecure"},
      {"grpc plain to localhost look-alike", [](AppConfig& c) { c.grpcHost = "localhost.example"; },
       "grpcInsecure"},
      {"not http", [](AppConfig& c) { c.authBaseUrl = "ftp://127.0.0.1"; }, "authBaseUrl"},
      {"no host", [](AppConfig& c) { c.restBaseUrl = "https://"; }, "restBaseUrl"},
      {"no grpc host", [](AppConfig& c) { c.grpcHost = " "; }, "grpcHost"},
      {"no port", [](AppConfig& c) { c.grpcPort = 0; }, "grpcPort"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AppConfig config = good;
    c.change(config);
    const QString error = AppConfig::validationError(config);
    if (!c.errorContains) {
      EXPECT_EQ(error, QString());
      // Accepted cases are installed, so a later rejected case is compared with the last accepted
      // configuration.
      EXPECT_NO_THROW(AppConfig::install(config));
      EXPECT_EQ(AppConfig::instance(), config);
    } else {
      // The error message names the field that failed.
      EXPECT_TRUE(error.contains(QLatin1String(c.errorContains))) << error.toStdString();
      EXPECT_THROW(AppConfig::install(config), std::invalid_argument);
      EXPECT_NE(AppConfig::instance(), config);  // the previous configuration stays
    }
  }
}

TEST(AppConfig, InitStoresTheRowOfThisBuild) {
  // init is a coroutine; waitFor runs it to completion before the checks.
  QCoro::waitFor(AppConfig::init());
  ASSERT_TRUE(AppConfig::isInitialized());
  EXPECT_EQ(AppConfig::instance(),
            AppConfig::forTrack(configuredTrack(), PackageInfo::current(), DeploymentHosts::fromBuild()));
  // Only a dev build talks plain gRPC, to the local backend; every other track uses TLS on 443.
  const bool dev = configuredTrack() == AppEnvironment::dev;
  EXPECT_EQ(AppConfig::instance().grpcInsecure, dev);
  EXPECT_EQ(AppConfig::instance().grpcPort, dev ? 5003 : 443);
}

}  // namespace
}  // namespace velmora
