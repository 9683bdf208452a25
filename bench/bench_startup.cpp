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
#include "core/auth/data/auth_repository.h"
#include "core/auth/providers/auth_provider.h"
#include "core/config/config.h"
#include "core/services/system/secure_storage/secure_storage_factory.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/shell/main_shell.h"
#include "core/utils/app_time.h"
#include "support/signed_in_app.h"
#include "testing/fake_backend/fake_backend.h"

using namespace velmora;
using velmora::bench::pumpUntil;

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

double gFirstPageMs = 0;
bool gSignedIn = false;
long gPeakKb = 0;

// Measured once per process before the benchmark loop; the benchmark reports the figures.
void measure(fake::FakeBackend& backend) {
  QMainWindow window;
  AppRoot* root = nullptr;
  bench::openSignedOut(backend, window, root);
  window.repaint();
  gFirstPageMs = processAgeMs();

  // Sign in to the demo parish and wait for the shell.
  gSignedIn = bench::signIn(backend, root) != nullptr;
  pumpUntil([] { return false; }, 500);
  gPeakKb = vmHwmKb();
  QCoro::waitFor(root->container().read(authRepositoryProvider)->clearTokens());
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
