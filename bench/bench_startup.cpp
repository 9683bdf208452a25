// Start-up cost of the client: from the start of the process to the first painted login page,
// and the peak memory after signing in to the demo parish, against the in-process fake backend.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QStandardPaths>

#include <chrono>
#include <ctime>
#include <fstream>
#include <string>

#include "app/app.h"
#include "core/config/config.h"
#include "core/auth/data/auth_repository.h"
#include "core/auth/providers/auth_provider.h"
#include "core/services/system/secure_storage/secure_storage_factory.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/shell/main_shell.h"
#include "core/utils/app_time.h"
#include "testing/fake_backend/fake_backend.h"

using namespace velmora;

namespace {

double processAgeMs() {
  std::ifstream stat("/proc/self/stat");
  std::string field;
  for (int i = 0; i < 22 && stat >> field; ++i) {
  }
  const double startTicks = std::stod(field);
  std::ifstream uptimeFile("/proc/uptime");
  double uptime = 0;
  uptimeFile >> uptime;
  return (uptime - startTicks / sysconf(_SC_CLK_TCK)) * 1000.0;
}

long vmHwmKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLong();
  return -1;
}

bool pumpUntil(const std::function<bool()>& condition, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

double gFirstPageMs = 0;
bool gSignedIn = false;
long gPeakKb = 0;

// Measured once per process before the benchmark loop; the benchmark reports the figures.
void measure(fake::FakeBackend& backend) {
  AppTime::initialize();
  AppConfig::install(AppConfig{backend.authBaseUrl(), backend.restBaseUrl(), QStringLiteral("127.0.0.1"),
                               backend.grpcPort(), QStringLiteral("Velmora DEV"), QStringLiteral("1.0.0"),
                               true});
  auto repository = std::make_shared<AuthRepository>(
      authRepositoryConfigFromApp(), std::shared_ptr<SecureStorageBase>(SecureStorageFactory::create()));
  QCoro::waitFor(repository->clearTokens());

  QMainWindow window;
  auto* root = new AppRoot(&window);
  window.setCentralWidget(root);
  window.resize(1280, 820);
  window.show();
  pumpUntil(
      [&] {
        return std::holds_alternative<AuthUnauthenticated>(root->container().read(authNotifierProvider));
      },
      10000);
  window.repaint();
  gFirstPageMs = processAgeMs();

  // Sign in to the demo parish (stored tokens, as after the confirmation) and wait for the shell.
  // The tokens go through the scope's own repository: a store object reads its file only once.
  auto signedInRepository = root->container().read(authRepositoryProvider);
  QCoro::waitFor(signedInRepository->saveTokens(
      QString::fromLatin1(backend.refreshTokenFor(QStringLiteral("anna.muster"))),
      QString::fromLatin1(backend.accessTokenFor(QStringLiteral("anna.muster")))));
  root->container().invalidate(authNotifierProvider);
  gSignedIn = pumpUntil(
      [&] {
        auto* shell = root->app() ? root->app()->findChild<MainShell*>() : nullptr;
        return shell && shell->currentPage() == shell->framePage();
      },
      20000);
  pumpUntil([] { return false; }, 500);
  gPeakKb = vmHwmKb();
  QCoro::waitFor(signedInRepository->clearTokens());
}

void BM_StartupFigures(benchmark::State& state) {
  if (!gSignedIn) {
    state.SkipWithError("the shell did not open after signing in");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(gFirstPageMs);
  state.counters["first_login_page_ms"] = gFirstPageMs;
  state.counters["peak_rss_after_sign_in_MB"] = gPeakKb / 1024.0;
}
BENCHMARK(BM_StartupFigures)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QStandardPaths::setTestModeEnabled(true);
  QApplication::setOrganizationName(QStringLiteral("Velmora"));
  QApplication::setApplicationName(QStringLiteral("Velmora Duza Bench"));
  QApplication app(argc, argv);
  fake::FakeBackend backend;
  backend.start();
  measure(backend);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  backend.stop();
  return 0;
}
