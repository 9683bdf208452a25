// The appointment editor's detail page over many openings, in the whole application signed in to
// the fake backend on an X display (run with QT_QPA_PLATFORM=xcb; elsewhere no page program runs
// and the benchmark says so; scripts/bench runs it on a desktop of its own): a linked appointment
// opened, its detail tab shown until its page has loaded, and the editor closed again, 20 times,
// each opening right after the last editor closed. Targets: each page program ends by itself
// within a second of its editor closing, no more than one runs at any time (one editor is open at
// a time), afterwards none runs, and the memory of the client and all its child processes
// together (the sum of their resident sizes) lies within 20 MB of where it was before the first
// opening.
// Counters: `start_MB` and `end_MB` (that sum before and after, the end once the programs have
// gone), `growth_MB`, `programs_left` (page programs still running), `peak_programs` (the most
// that ran at once, those of editors closed and still ending included, looked at every 20 ms),
// `slowest_end_ms` and `median_end_ms` (from an editor closing until its page program had gone; a
// program that never went counts as 60 s), `pages_loaded`, `load` (the machine's one-minute load
// average at the end).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <vector>

#include "app/app.h"
#include "core/models/app_tab_id.h"
#include "core/shell/main_shell.h"
#include "modules/events/presentation/appointment_input/appointment_detail_tab.h"
#include "modules/events/presentation/appointment_input/appointment_input_content.h"
#include "modules/events/presentation/appointment_input/appointment_input_dialog.h"
#include "platform/widgets/helper_web_view.h"
#include "support/signed_in_app.h"
#include "testing/fake_backend/fake_backend.h"

using namespace velmora;
namespace {

// Waits for the condition, turning the event loop as the application's own loop does: a window
// closed with deleteLater() goes at the next turn. (Events processed outside a running loop keep
// it, and with it the view whose page program it would end.)
bool pumpUntil(const std::function<bool()>& condition, int timeoutMs) {
  return bench::pumpUntil(
      [&condition] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return condition();
      },
      timeoutMs);
}

fake::FakeBackend* gBackend = nullptr;
constexpr int kOpenings = 20;
constexpr int64_t kLinkedAppointment = 1001;
const QByteArray kProgramName = QByteArray("velmora-web-view").left(15);  // as the kernel keeps it

struct Process {
  int pid = 0;
  int parent = 0;
  QByteArray name;
  long rssKb = 0;
};

std::vector<Process> allProcesses() {
  std::vector<Process> out;
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool numeric = false;
    const int pid = entry.toInt(&numeric);
    if (!numeric) continue;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) continue;
    Process process;
    process.pid = pid;
    for (const QByteArray& line : status.readAll().split('\n')) {
      if (line.startsWith("Name:")) process.name = line.mid(5).trimmed();
      if (line.startsWith("PPid:")) process.parent = line.mid(5).trimmed().toInt();
      if (line.startsWith("VmRSS:")) process.rssKb = line.mid(6).trimmed().split(' ').first().toLong();
    }
    out.push_back(process);
  }
  return out;
}

// This process and every process below it.
std::vector<Process> ownTree() {
  const std::vector<Process> all = allProcesses();
  std::vector<int> ours{static_cast<int>(::getpid())};
  std::vector<Process> tree;
  for (size_t i = 0; i < ours.size(); ++i)
    for (const Process& process : all) {
      if (process.pid == ours[i]) tree.push_back(process);
      if (process.parent == ours[i]) ours.push_back(process.pid);
    }
  return tree;
}

double treeMb() {
  long kb = 0;
  for (const Process& process : ownTree()) kb += process.rssKb;
  return kb / 1024.0;
}

// The page programs running (or ended and not yet reaped). A process a page program forks for its
// engine bears the program's name until it runs the engine's own program: it is part of that page
// program, not another one.
std::vector<int> pageProgramIds() {
  const std::vector<Process> tree = ownTree();
  std::vector<int> named;
  for (const Process& process : tree)
    if (process.name == kProgramName) named.push_back(process.pid);
  std::vector<int> ids;
  for (const Process& process : tree)
    if (process.name == kProgramName && std::find(named.begin(), named.end(), process.parent) == named.end())
      ids.push_back(process.pid);
  return ids;
}

int pagePrograms() {
  return static_cast<int>(pageProgramIds().size());
}

// Looks at the page programs every 20 ms while the benchmark waits for the application: the most
// that ran at once, and when each program whose editor closed had gone.
class ProgramWatch {
 public:
  ProgramWatch() {
    QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
    timer_.start(20);
  }
  // The programs running now are those of the editor that closes now.
  void editorClosed() {
    look();
    for (int pid : running_) closed_.emplace(pid, std::chrono::steady_clock::now());
  }
  int peak() const { return peak_; }
  // From their editor closing until they had gone; those still running count as `missing` ms.
  std::vector<double> endingMs(double missing) const {
    std::vector<double> out = ended_;
    out.insert(out.end(), closed_.size(), missing);
    return out;
  }
  void look() {
    running_ = pageProgramIds();
    peak_ = std::max(peak_, static_cast<int>(running_.size()));
    const auto now = std::chrono::steady_clock::now();
    for (auto it = closed_.begin(); it != closed_.end();) {
      if (std::find(running_.begin(), running_.end(), it->first) != running_.end()) {
        ++it;
        continue;
      }
      ended_.push_back(std::chrono::duration<double, std::milli>(now - it->second).count());
      it = closed_.erase(it);
    }
  }

 private:
  QTimer timer_;
  std::vector<int> running_;
  std::map<int, std::chrono::steady_clock::time_point> closed_;
  std::vector<double> ended_;
  int peak_ = 0;
};

double loadAverage() {
  QFile file(QStringLiteral("/proc/loadavg"));
  return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').first().toDouble() : -1;
}

AppointmentInputContent* shownEditor() {
  for (QWidget* top : QApplication::topLevelWidgets())
    for (auto* content : top->findChildren<AppointmentInputContent*>())
      if (content->isVisible()) return content;
  return nullptr;
}

void BM_DetailPageOpenings(benchmark::State& state) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) {
    state.SkipWithError("needs an X display (QT_QPA_PLATFORM=xcb): elsewhere no page program runs");
    return;
  }
  QByteArray flags = gBackend->detailPageEngineFlags().toUtf8();
  // The engine's sandbox does not run as root.
  if (::geteuid() == 0) flags.prepend("--no-sandbox ");
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
  if (!platform::installHelperWebView(QStringLiteral(VELMORA_WEB_VIEW_PROGRAM))) {
    state.SkipWithError("the page program cannot run here");
    return;
  }
  QMainWindow window;
  AppRoot* root = nullptr;
  MainShell* shell = bench::openSignedIn(*gBackend, window, root);
  if (!shell) {
    state.SkipWithError("the shell did not open after signing in");
    return;
  }
  if (!bench::selectTab(shell, AppTabId::events)) {
    state.SkipWithError("events are not permitted");
    return;
  }
  const int64_t tenant = shell->activeTenantId().value_or(0);
  pumpUntil([] { return false; }, 2000);  // the events page settles

  const double startMb = treeMb();
  ProgramWatch watch;
  int loadedPages = 0;
  for (auto _ : state) {
    for (int opening = 0; opening < kOpenings; ++opening) {
      AppointmentEditorRequest request;
      request.appointmentId = kLinkedAppointment;
      request.tenantId = tenant;
      auto shown = showAppointmentDialog(root->app(), request);
      (void)shown;
      AppointmentInputContent* content = nullptr;
      if (!pumpUntil([&] { return (content = shownEditor()) != nullptr; }, 30000)) {
        state.SkipWithError("the editor did not open");
        return;
      }
      QTabBar* bar = content->tabs()->tabBar();
      QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
      platform::HelperWebView* view = nullptr;
      bool loaded = false;
      pumpUntil(
          [&] {
            if (!view && (view = content->detail()->findChild<platform::HelperWebView*>()))
              QObject::connect(view, &platform::EmbeddedWebView::loadFinished, view, [&loaded] { loaded = true; });
            return loaded || content->detail()->messageText().size() > 0;
          },
          60000);
      loadedPages += loaded ? 1 : 0;
      watch.editorClosed();
      QTest::keyClick(content->window(), Qt::Key_Escape);
      pumpUntil([] { return shownEditor() == nullptr; }, 30000);
    }
  }
  // Whatever is still running after its editor closed has had the time to end.
  pumpUntil(
      [&watch] {
        watch.look();
        return pagePrograms() == 0;
      },
      30000);
  watch.look();
  std::vector<double> ending = watch.endingMs(60000);
  std::sort(ending.begin(), ending.end());
  const double endMb = treeMb();
  state.counters["start_MB"] = startMb;
  state.counters["end_MB"] = endMb;
  state.counters["growth_MB"] = endMb - startMb;
  state.counters["programs_left"] = pagePrograms();
  state.counters["peak_programs"] = watch.peak();
  state.counters["slowest_end_ms"] = ending.empty() ? -1 : ending.back();
  state.counters["median_end_ms"] = ending.empty() ? -1 : ending[ending.size() / 2];
  state.counters["pages_loaded"] = loadedPages;
  state.counters["load"] = loadAverage();
  platform::installEmbeddedWebViewFactory(nullptr);
}
BENCHMARK(BM_DetailPageOpenings)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  return bench::runWithFakeBackend(argc, argv, gBackend);
}
