#pragma once

#include <qcoro/qcorotask.h>
#include <QString>

#include "core/config/app_info.h"
#include "core/config/env.h"

namespace velmora {

// Endpoints of a deployment. fromBuild() takes the values fixed at configure time; tests make
// their own pointing at the fake backend on loopback.
struct DeploymentHosts {
  QString testAuthBaseUrl;
  QString testRestBaseUrl;
  QString testGrpcHost;
  QString prodAuthBaseUrl;
  QString prodRestBaseUrl;
  QString prodGrpcHost;
  QString devAuthBaseUrl;  // empty: the dev track signs in at the test servers
  QString loopbackHost = QStringLiteral("127.0.0.1");
  int devRestPort = 5002;
  int devGrpcPort = 5003;

  static DeploymentHosts fromBuild();
};

// The endpoint configuration of the running application: created once by init() (or install()
// for tests and the fake-backend run) and read through instance().
struct AppConfig {
  QString authBaseUrl;
  QString restBaseUrl;
  QString grpcHost;
  int grpcPort = 0;
  QString installationType;
  QString appVersion;
  bool grpcInsecure = false;

  bool operator==(const AppConfig&) const = default;

  // The row of the track table with the given package information and deployment.
  static AppConfig forTrack(AppEnvironment track, const PackageInfo& package, const DeploymentHosts& hosts);

  // Empty when the configuration is usable; otherwise why not. Plain (non-TLS) HTTP and gRPC are
  // accepted only to a loopback host; the base addresses must be http(s) URLs with a host.
  static QString validationError(const AppConfig& config);
  static bool isLoopbackHost(const QString& host);

  // Reads the package information and the build track, builds the row of the track table and
  // stores it. Throws std::invalid_argument when the deployment values break the transport rule.
  static QCoro::Task<void> init();
  // Stores a ready-made configuration (tests, the fake-backend run); validated like init().
  static void install(AppConfig config);

  static bool isInitialized();
  // Throws std::logic_error before init() or install().
  static const AppConfig& instance();
};

}  // namespace velmora
