// Start-up cost of the client: from the start of the process to the first painted login page,
// from signing in to the dashboard painted with every card's data (target: under 500 ms, with the
// login page of the same run as its reference), and the peak memory after signing in to the demo
// parish, against the in-process fake backend.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QStandardPaths>
#include <QTableView>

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
#include "features/dashboard/presentations/dashboard_page.h"
#include "features/dashboard/presentations/events_upcoming/events_upcoming.h"
#include "features/dashboard/presentations/members_birthday/members_bithday.h"
#include "features/dashboard/presentations/members_movements/members_movements.h"
#include "modules/worktime/presentation/widgets/worktime_dashboard_card.h"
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
double gDashboardMs = 0;
bool gDashboardReady = false;
bool gSignedIn = false;
long gPeakKb = 0;

// The dashboard is on screen and every card shows what the backend sent.
bool dashboardShowsData(AppRoot* root) {
  for (auto* page : root->findChildren<DashboardPage*>()) {
    if (!page->isVisible()) continue;
    const auto birthdays = page->findChildren<MembersBithday*>();
    const auto movements = page->findChildren<MembersMovements*>();
    const auto events = page->findChildren<EventsUpcoming*>();
    const auto worktime = page->findChildren<WorktimeDashboardCard*>();
    if (birthdays.size() != 1 || movements.size() != 1 || events.size() != 1 || worktime.size() != 1)
      return false;
    return birthdays[0]->table()->isVisible() && movements[0]->table()->isVisible() && !events[0]->rows().empty() &&
           worktime[0]->totalLabel()->isVisible();
  }
  return false;
}

// Measured once per process before the benchmark loop; the benchmark reports the figures.
void measure(fake::FakeBackend& backend) {
  QMainWindow window;
  AppRoot* root = nullptr;
  bench::openSignedOut(backend, window, root);
  window.repaint();
  gFirstPageMs = processAgeMs();

  // Sign in to the demo parish and wait for the dashboard with every card's data.
  QElapsedTimer toDashboard;
  toDashboard.start();
  gSignedIn = bench::signIn(backend, root) != nullptr;
  gDashboardReady = gSignedIn && pumpUntil([&] { return dashboardShowsData(root); }, 20000);
  window.repaint();
  gDashboardMs = static_cast<double>(toDashboard.nsecsElapsed()) / 1e6;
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
  state.counters["sign_in_to_dashboard_with_data_ms"] = gDashboardReady ? gDashboardMs : -1;
  state.counters["dashboard_under_500_ms"] = gDashboardReady && gDashboardMs < 500 ? 1 : 0;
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
