// Start-up cost of the client: from the start of the process to the first painted login page,
// from signing in to the dashboard painted with every card's data (target: under 500 ms, with the
// login page of the same run as its reference), and the peak memory after signing in to the demo
// parish, against the in-process fake backend.
//
// BM_ProgramAgainstBareWindow measures the program users run (the host and its library, as a
// child process) against a bare Qt Widgets window (a program linking only Qt Widgets, started the
// same way) in the same run: the first frame of the login page (target: within 2.5 times the bare
// window's; medians of several starts in turns), the memory at the login page (target: at most 100 MB), signed in, and after opening
// every tab (target: at most 140 MB). Memory is the resident set (RSS, the targets' measure) and
// the proportional set size (PSS) of the client's process; the web pages' own program is not
// started by these pages. The program talks to a fake backend of the benchmark (in place of its
// track's servers). The children get a probe library (bench/support/startup_probe.cpp) through
// LD_PRELOAD. They use the windowing system of the run: scripts/bench runs this program on an X
// display of its own with a window manager, where windows are put on a screen as a user sees them
// (offscreen, the bare window's frame is never put anywhere, and the ratio says little).
// VELMORA_BENCH_HOST_PROGRAM names another build's program to measure in place of this build's,
// e.g. the release build of scripts/run (static libraries inside the application library, as
// shipped), while this benchmark is built as the test builds are.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "core/auth/data/auth_repository.h"
#include "core/auth/providers/auth_provider.h"
#include "core/config/config.h"
#include "core/services/system/secure_storage/secure_storage_desktop.h"
#include "core/services/system/secure_storage/secure_storage_factory.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/shell/main_shell.h"
#include "core/utils/app_time.h"
#include "features/dashboard/presentations/dashboard_page.h"
#include "features/dashboard/presentations/events_upcoming/events_upcoming.h"
#include "features/dashboard/presentations/members_birthday/members_bithday.h"
#include "features/dashboard/presentations/members_movements/members_movements.h"
#include "modules/worktime/presentation/widgets/worktime_dashboard_card.h"
#include "support/process_figures.h"
#include "support/signed_in_app.h"
#include "testing/fake_backend/fake_backend.h"

using namespace velmora;
using velmora::bench::pumpUntil;

namespace {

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
  gFirstPageMs = velmora::bench::processAgeMs();

  // Sign in to the demo parish and wait for the dashboard with every card's data.
  QElapsedTimer toDashboard;
  toDashboard.start();
  gSignedIn = bench::signIn(backend, root) != nullptr;
  gDashboardReady = gSignedIn && pumpUntil([&] { return dashboardShowsData(root); }, 20000);
  window.repaint();
  gDashboardMs = static_cast<double>(toDashboard.nsecsElapsed()) / 1e6;
  pumpUntil([] { return false; }, 500);
  gPeakKb = velmora::bench::statusKb("VmHWM:");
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

// What the probe wrote about one child process ("name value" lines), empty when it wrote nothing.
using ProbeFigures = std::map<std::string, double>;

// Starts a program with the probe loaded and settings of its own (no stored sign-in unless
// `prepare` puts one into the given data folder), and waits until it ends.
ProbeFigures runProbed(const QString& program, const QStringList& arguments, const QString& waitFor, int tabMs,
                       const std::function<void(const QString& dataHome)>& prepare = {},
                       const QString& backendAddresses = {}) {
  QTemporaryDir home;
  const QString out = home.filePath(QStringLiteral("probe.txt"));
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VELMORA_STARTUP_PROBE));
  environment.insert(QStringLiteral("VELMORA_PROBE_OUT"), out);
  environment.insert(QStringLiteral("VELMORA_PROBE_WAIT_FOR"), waitFor);
  environment.insert(QStringLiteral("VELMORA_PROBE_TABS"), QString::number(tabMs));
  if (!backendAddresses.isEmpty()) environment.insert(QStringLiteral("VELMORA_PROBE_BACKEND"), backendAddresses);
  for (const char* folder : {"data", "config", "cache", "state"}) {
    const QString path = home.filePath(QString::fromLatin1(folder));
    QDir().mkpath(path);
    environment.insert(QStringLiteral("XDG_%1_HOME").arg(QString::fromLatin1(folder).toUpper()), path);
  }
  if (prepare) prepare(home.filePath(QStringLiteral("data")));
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.setStandardOutputFile(QProcess::nullDevice());
  environment.insert(QStringLiteral("VELMORA_PROBE_STARTED_NS"), QString::number(bench::monotonicNs()));
  child.setProcessEnvironment(environment);
  child.start(program, arguments);
  // The fake backend answers on threads of its own; events are handled while the child runs.
  pumpUntil([&] { return child.state() == QProcess::NotRunning; }, 120000);
  if (child.state() != QProcess::NotRunning) {
    child.kill();
    child.waitForFinished();
  }
  ProbeFigures figures;
  QFile file(out);
  if (file.open(QIODevice::ReadOnly))
    for (const QByteArray& line : file.readAll().split('\n')) {
      const QList<QByteArray> parts = line.split(' ');
      if (parts.size() == 2) figures[parts[0].toStdString()] = parts[1].toDouble();
    }
  return figures;
}

double figure(const ProbeFigures& figures, const char* name) {
  const auto found = figures.find(name);
  return found == figures.end() ? -1 : found->second;
}

// Starts of the bare window and the login page whose first frames are compared.
constexpr int kFrameRounds = 7;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void BM_ProgramAgainstBareWindow(benchmark::State& state) {
  const QString bareWindow = QStringLiteral(VELMORA_BARE_WINDOW_PROGRAM);
  const QString host = qEnvironmentVariableIsEmpty("VELMORA_BENCH_HOST_PROGRAM")
                           ? QStringLiteral(VELMORA_HOST_PROGRAM)
                           : qEnvironmentVariable("VELMORA_BENCH_HOST_PROGRAM");
  // The signed-in program talks to a fake backend of its own: its track's servers are replaced by
  // the backend's loopback addresses (the probe does that), whatever the track of the build.
  fake::FakeBackend backend;
  backend.start();
  const QString backendAddresses =
      backend.authBaseUrl() + QLatin1Char(' ') + backend.restBaseUrl() + QLatin1Char(' ') + QString::number(backend.grpcPort());
  ProbeFigures bare, sharedGl, login, signedIn;
  // The machine's load changes from one start to the next: the bare window and the login page
  // start in turns, and the medians count.
  std::vector<double> bareFrames, loginFrames, ratios, cpuRatios;
  for (auto _ : state) {
    for (int round = 0; round < kFrameRounds; ++round) {
      bare = runProbed(bareWindow, {}, {}, 0);
      login = runProbed(host, {}, QStringLiteral("loginPage"), 0);
      const double bareFrame = figure(bare, "first_frame_ms");
      const double loginFrame = figure(login, "first_frame_ms");
      if (bareFrame <= 0 || loginFrame <= 0) continue;
      bareFrames.push_back(bareFrame);
      loginFrames.push_back(loginFrame);
      ratios.push_back(loginFrame / bareFrame);
      // Processor time to the first frame: what the program itself does, less what the load adds.
      const double bareCpu = figure(bare, "first_frame_cpu_ms");
      const double loginCpu = figure(login, "first_frame_cpu_ms");
      if (bareCpu > 0 && loginCpu > 0) cpuRatios.push_back(loginCpu / bareCpu);
    }
    sharedGl = runProbed(bareWindow, {QStringLiteral("--share-opengl-contexts")}, {}, 0);
    signedIn = runProbed(
        host, {}, QStringLiteral("mainNavigation"), 2500,
        [&backend](const QString& dataHome) {
          // The user signed in before: the program starts with the stored tokens.
          auto storage = std::make_shared<SecureStorageDesktop>(SecureStorageFactory::defaultKeyBase64(),
                                                                dataHome + QStringLiteral("/Velmora/Velmora Duza"));
          auto repository = std::make_shared<AuthRepository>(authRepositoryConfigFromApp(), storage);
          QCoro::waitFor(
              repository->saveTokens(QString::fromLatin1(backend.refreshTokenFor(QStringLiteral("anna.muster"))),
                                    QString::fromLatin1(backend.accessTokenFor(QStringLiteral("anna.muster")))));
        },
        backendAddresses);
  }
  backend.stop();
  if (ratios.empty()) {
    state.SkipWithError("a child did not report its first frame");
    return;
  }
  const double bareFrame = median(bareFrames);
  const double loginFrame = median(loginFrames);
  const double ratio = median(ratios);
  const auto mb = [](double kb) { return kb > 0 ? kb / 1024.0 : -1; };
  state.counters["frame_rounds"] = static_cast<double>(ratios.size());
  state.counters["bare_window_first_frame_ms"] = bareFrame;
  state.counters["bare_window_rss_MB"] = mb(figure(bare, "settled_rss_kb"));
  state.counters["bare_window_pss_MB"] = mb(figure(bare, "settled_pss_kb"));
  state.counters["bare_window_shared_gl_first_frame_ms"] = figure(sharedGl, "first_frame_ms");
  state.counters["bare_window_shared_gl_rss_MB"] = mb(figure(sharedGl, "settled_rss_kb"));
  state.counters["login_page_first_frame_ms"] = loginFrame;
  state.counters["login_page_frame_ratio_to_bare"] = ratio;
  state.counters["login_page_frame_ratio_lowest"] = *std::min_element(ratios.begin(), ratios.end());
  state.counters["login_page_frame_ratio_highest"] = *std::max_element(ratios.begin(), ratios.end());
  state.counters["login_page_frame_within_2_5x"] = ratio <= 2.5 ? 1 : 0;
  state.counters["login_page_frame_cpu_ratio_to_bare"] = cpuRatios.empty() ? -1 : median(cpuRatios);
  const double loginRss = mb(figure(login, "settled_rss_kb"));
  state.counters["login_page_rss_MB"] = loginRss;
  state.counters["login_page_pss_MB"] = mb(figure(login, "settled_pss_kb"));
  state.counters["login_page_rss_ratio_to_bare"] = loginRss * 1024.0 / figure(bare, "settled_rss_kb");
  state.counters["login_page_rss_at_most_100_MB"] = loginRss > 0 && loginRss <= 100 ? 1 : 0;
  state.counters["signed_in_rss_MB"] = mb(figure(signedIn, "settled_rss_kb"));
  state.counters["signed_in_pss_MB"] = mb(figure(signedIn, "settled_pss_kb"));
  const double tabsRss = mb(figure(signedIn, "tabs_rss_kb"));
  state.counters["signed_in_tabs_opened"] = figure(signedIn, "tabs_opened");
  state.counters["signed_in_all_tabs_rss_MB"] = tabsRss;
  state.counters["signed_in_all_tabs_pss_MB"] = mb(figure(signedIn, "tabs_pss_kb"));
  state.counters["signed_in_all_tabs_rss_at_most_140_MB"] = tabsRss > 0 && tabsRss <= 140 ? 1 : 0;
}
BENCHMARK(BM_ProgramAgainstBareWindow)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // With a display (xvfb-run) the windows show on it, else offscreen.
  const bool display = !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !display) qputenv("QT_QPA_PLATFORM", "offscreen");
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
