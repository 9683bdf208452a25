/*
 * Builds, checks and holds the process-wide endpoint configuration. forTrack maps a build track
 * and a set of deployment hosts to one AppConfig, and validationError checks it against the
 * transport rules. install stores it in a function-local static optional that instance reads, and
 * init chains these with the build's track, package info and hosts. A configuration that fails
 * validation throws before anything is stored, so any configuration installed earlier stays in
 * place.
 */
#include "core/config/config.h"

#include <QHostAddress>
#include <QUrl>
#include <optional>
#include <stdexcept>

#include "build_info.h"

namespace velmora {

namespace {

std::optional<AppConfig>& instanceSlot() {
  // This slot is empty until the first successful install; isInitialized and instance both read
  // it.
  static std::optional<AppConfig> config;
  return config;
}

QString installationTypeOf(AppEnvironment track) {
  switch (track) {
    case AppEnvironment::dev:
      return QStringLiteral("Velmora DEV");
    case AppEnvironment::local:
      return QStringLiteral("Velmora LOCAL");
    case AppEnvironment::staging:
      return QStringLiteral("Velmora STAGING");
    case AppEnvironment::beta:
      return QStringLiteral("Velmora BETA");
    case AppEnvironment::stable:
      // stable falls out of the switch to the plain name with no track suffix.
      break;
  }
  return QStringLiteral("Velmora");
}

QString urlError(const QString& field, const QString& value) {
  // StrictMode makes malformed input invalid instead of being tolerantly repaired.
  const QUrl url(value, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() ||
      (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
    return QStringLiteral("%1 must be an http or https address with a host, not \"%2\"").arg(field, value);
  }
  if (scheme == QLatin1String("http") && !AppConfig::isLoopbackHost(url.host())) {
    return QStringLiteral("%1: plain HTTP is allowed only to a loopback host, not to \"%2\"")
        .arg(field, url.host());
  }
  return {};
}

}  // namespace

DeploymentHosts DeploymentHosts::fromBuild() {
  DeploymentHosts hosts;
  hosts.testAuthBaseUrl = QString::fromUtf8(build::kTestAuthBaseUrl);
  hosts.testRestBaseUrl = QString::fromUtf8(build::kTestRestBaseUrl);
  hosts.testGrpcHost = QString::fromUtf8(build::kTestGrpcHost);
  hosts.prodAuthBaseUrl = QString::fromUtf8(build::kProdAuthBaseUrl);
  hosts.prodRestBaseUrl = QString::fromUtf8(build::kProdRestBaseUrl);
  hosts.prodGrpcHost = QString::fromUtf8(build::kProdGrpcHost);
  // Only the dev address is trimmed, so a value of nothing but whitespace counts as empty and dev
  // falls back to the test auth server.
  hosts.devAuthBaseUrl = QString::fromUtf8(build::kDevAuthBaseUrl).trimmed();
  return hosts;
}

AppConfig AppConfig::forTrack(AppEnvironment track, const PackageInfo& package,
                              const DeploymentHosts& hosts) {
  AppConfig config;
  config.installationType = installationTypeOf(track);
  config.appVersion = package.version;
  switch (track) {
    case AppEnvironment::dev: {
      config.authBaseUrl = hosts.devAuthBaseUrl.isEmpty() ? hosts.testAuthBaseUrl : hosts.devAuthBaseUrl;
      QUrl rest;
      rest.setScheme(QStringLiteral("http"));
      rest.setHost(hosts.loopbackHost);
      rest.setPort(hosts.devRestPort);
      config.restBaseUrl = rest.toString();
      config.grpcHost = hosts.loopbackHost;
      config.grpcPort = hosts.devGrpcPort;
      config.grpcInsecure = true;
      break;
    }
    case AppEnvironment::local:
    case AppEnvironment::staging:
      config.authBaseUrl = hosts.testAuthBaseUrl;
      config.restBaseUrl = hosts.testRestBaseUrl;
      config.grpcHost = hosts.testGrpcHost;
      // The non-dev tracks use port 443 and keep grpcInsecure false, so validation requires no
      // loopback host for gRPC.
      config.grpcPort = 443;
      break;
    case AppEnvironment::beta:
    case AppEnvironment::stable:
      config.authBaseUrl = hosts.prodAuthBaseUrl;
      config.restBaseUrl = hosts.prodRestBaseUrl;
      config.grpcHost = hosts.prodGrpcHost;
      config.grpcPort = 443;
      break;
  }
  return config;
}

bool AppConfig::isLoopbackHost(const QString& host) {
  QString name = host.trimmed();
  // Brackets are stripped so an IPv6 literal such as "[::1]" parses as an address.
  if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
    name = name.mid(1, name.size() - 2);
  if (name.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
  const QHostAddress address(name);
  return !address.isNull() && address.isLoopback();
}

QString AppConfig::validationError(const AppConfig& config) {
  // The checks run in a fixed order and only the first failure is reported.
  if (QString error = urlError(QStringLiteral("authBaseUrl"), config.authBaseUrl); !error.isEmpty())
    return error;
  if (QString error = urlError(QStringLiteral("restBaseUrl"), config.restBaseUrl); !error.isEmpty())
    return error;
  if (config.grpcHost.trimmed().isEmpty()) return QStringLiteral("grpcHost is empty");
  // Port 0, the field's default, is rejected here, so a configuration that never set a port cannot
  // be installed.
  if (config.grpcPort < 1 || config.grpcPort > 65535) {
    return QStringLiteral("grpcPort %1 is not a port number").arg(config.grpcPort);
  }
  if (config.grpcInsecure && !isLoopbackHost(config.grpcHost)) {
    return QStringLiteral("grpcInsecure: plain gRPC is allowed only to a loopback host, not to \"%1\"")
        .arg(config.grpcHost);
  }
  return {};
}

QCoro::Task<void> AppConfig::init() {
  install(forTrack(AppEnv::track(), PackageInfo::current(), DeploymentHosts::fromBuild()));
  co_return;
}

void AppConfig::install(AppConfig config) {
  if (const QString error = validationError(config); !error.isEmpty()) {
    throw std::invalid_argument(("Endpoint configuration rejected: " + error).toStdString());
  }
  // The move happens only after validation passed.
  instanceSlot() = std::move(config);
}

bool AppConfig::isInitialized() {
  return instanceSlot().has_value();
}

const AppConfig& AppConfig::instance() {
  if (!instanceSlot()) throw std::logic_error("AppConfig::instance read before AppConfig::init");
  return *instanceSlot();
}

}  // namespace velmora
