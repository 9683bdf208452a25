// Loaded into a program by the start-up benchmark (LD_PRELOAD), so that the program measured is the
// one users run, unchanged. It writes "name value" lines to the file named by VELMORA_PROBE_OUT:
//   first_frame_ms  age of the process (from VELMORA_PROBE_STARTED_NS, the monotonic clock's
//                   nanoseconds when it was started, if given) when the widget named by
//                   VELMORA_PROBE_WAIT_FOR (any window without it) was first painted into a window
//                   on screen and that frame was put there
//   first_frame_cpu_ms  processor time the process had used by then (all its threads)
//   first_frame_rss_kb, settled_rss_kb  resident memory then and a second later
//   settled_pss_kb  the proportional share of it a second later
// With VELMORA_PROBE_TABS set, it then waits for the navigation of the signed-in window, chooses
// each of its tabs in turn (VELMORA_PROBE_TABS milliseconds each) and writes tabs_opened,
// tabs_rss_kb and tabs_pss_kb. Then it ends the program.
// With VELMORA_PROBE_BACKEND set ("<auth address> <rest address> <gRPC port>", all on loopback),
// the program's configuration names that backend in place of its track's servers from the first
// event after the library stored it (before its window shows a page); nothing else changes.
#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/config/config.h"
#include "process_figures.h"

namespace {

// The address of a function of the client's libraries (they export only their entries, so the
// symbol table of each file is read), or null while no library holding it is loaded. The release
// build holds everything in the application library; other builds split it into several libraries
// (libvelmora_core, libvelmora_ui, ...), all of them searched.
void* symbolOfFile(const std::string& path, ElfW(Addr) base, const char* symbol) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return nullptr;
  struct stat info {};
  fstat(fd, &info);
  void* mapped = mmap(nullptr, info.st_size, PROT_READ, MAP_PRIVATE, fd, 0);
  close(fd);
  if (mapped == MAP_FAILED) return nullptr;
  const auto* file = static_cast<const char*>(mapped);
  const auto* header = reinterpret_cast<const ElfW(Ehdr)*>(file);
  const auto* sections = reinterpret_cast<const ElfW(Shdr)*>(file + header->e_shoff);
  void* address = nullptr;
  for (int i = 0; i < header->e_shnum && !address; ++i) {
    if (sections[i].sh_type != SHT_SYMTAB) continue;
    const auto* symbols = reinterpret_cast<const ElfW(Sym)*>(file + sections[i].sh_offset);
    const char* names = file + sections[sections[i].sh_link].sh_offset;
    for (size_t j = 0; j < sections[i].sh_size / sizeof(ElfW(Sym)); ++j)
      if (symbols[j].st_value != 0 && symbols[j].st_shndx != SHN_UNDEF &&
          std::string(names + symbols[j].st_name) == symbol) {
        address = reinterpret_cast<void*>(base + symbols[j].st_value);
        break;
      }
  }
  munmap(mapped, info.st_size);
  return address;
}

void* libraryFunction(const char* symbol) {
  struct Library {
    std::string path;
    ElfW(Addr) base = 0;
  };
  std::vector<Library> libraries;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        if (std::string(info->dlpi_name).find("libvelmora_") != std::string::npos)
          static_cast<std::vector<Library>*>(data)->push_back({info->dlpi_name, info->dlpi_addr});
        return 0;
      },
      &libraries);
  for (const Library& library : libraries)
    if (void* address = symbolOfFile(library.path, library.base, symbol)) return address;
  return nullptr;
}

// Points the program's configuration at the benchmark's backend once the library has stored its
// own (the first event after that): true when done or when there is nothing to do.
bool pointAtBackend() {
  const QStringList backend = qEnvironmentVariable("VELMORA_PROBE_BACKEND").split(QLatin1Char(' '));
  if (backend.size() != 3) return true;
  using IsInitialized = bool (*)();
  using Instance = const velmora::AppConfig& (*)();
  using Install = void (*)(velmora::AppConfig);
  static IsInitialized isInitialized = nullptr;
  static Instance instance = nullptr;
  static Install install = nullptr;
  if (!install) {
    isInitialized = reinterpret_cast<IsInitialized>(libraryFunction("_ZN7velmora9AppConfig13isInitializedEv"));
    instance = reinterpret_cast<Instance>(libraryFunction("_ZN7velmora9AppConfig8instanceEv"));
    install = reinterpret_cast<Install>(libraryFunction("_ZN7velmora9AppConfig7installES0_"));
    if (!install) return false;  // not loaded yet
    if (!isInitialized || !instance) {
      std::fprintf(stderr, "startup probe: the library's configuration was not found\n");
      _exit(3);
    }
  }
  if (!isInitialized()) return false;
  velmora::AppConfig config = instance();
  config.authBaseUrl = backend[0];
  config.restBaseUrl = backend[1];
  config.grpcHost = QStringLiteral("127.0.0.1");
  config.grpcPort = backend[2].toInt();
  config.grpcInsecure = true;
  install(std::move(config));
  return true;
}

void report(const char* name, double value) {
  QFile out(qEnvironmentVariable("VELMORA_PROBE_OUT"));
  if (!out.open(QIODevice::Append)) return;
  out.write(QByteArray(name) + ' ' + QByteArray::number(value, 'f', 1) + '\n');
}

QWidget* visibleWidgetNamed(const QString& name) {
  for (QWidget* widget : QApplication::allWidgets())
    if (widget->objectName() == name && widget->isVisible()) return widget;
  return nullptr;
}

class Probe final : public QObject {
 public:
  Probe() : waitFor_(qEnvironmentVariable("VELMORA_PROBE_WAIT_FOR")), tabMs_(qEnvironmentVariableIntValue("VELMORA_PROBE_TABS")) {
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (!configured_) configured_ = pointAtBackend();
    // What the user waits for: the widget painted into a window that is on screen (exposed), and
    // that frame put on screen, which happens before the event loop runs anything else. Measured so
    // for every program: the first painting of the named widget or of a widget inside it (of any
    // widget without a name).
    if (!framed_ && !checkQueued_ && event->type() == QEvent::Paint && object->isWidgetType()) {
      auto* widget = static_cast<QWidget*>(object);
      const bool wanted = waitFor_.isEmpty() || isWithinWanted(widget);
      QWindow* window = widget->window()->windowHandle();
      if (wanted && window && window->isExposed()) {
        checkQueued_ = true;
        QTimer::singleShot(0, this, [this] {
          checkQueued_ = false;
          checkFrame();
        });
      }
    }
    return false;
  }

 private:
  // The named widget or one inside it (a widget wholly covered by its children is not painted
  // itself).
  bool isWithinWanted(const QWidget* widget) const {
    for (; widget; widget = widget->parentWidget())
      if (widget->objectName() == waitFor_) return true;
    return false;
  }

  void checkFrame() {
    if (framed_) return;
    if (!waitFor_.isEmpty() && !visibleWidgetNamed(waitFor_)) return;
    framed_ = true;
    // From the moment the benchmark started the program when it says so (the kernel counts a
    // process's age in hundredths of a second only).
    const QByteArray started = qgetenv("VELMORA_PROBE_STARTED_NS");
    report("first_frame_ms", started.isEmpty()
                                 ? velmora::bench::processAgeMs()
                                 : static_cast<double>(velmora::bench::monotonicNs() - started.toLongLong()) / 1e6);
    report("first_frame_cpu_ms", velmora::bench::processCpuMs());
    report("first_frame_rss_kb", velmora::bench::statusKb("VmRSS:"));
    QTimer::singleShot(1000, this, [this] {
      report("settled_rss_kb", velmora::bench::statusKb("VmRSS:"));
      report("settled_pss_kb", velmora::bench::pssKb());
      if (tabMs_ > 0)
        openTabs();
      else
        QCoreApplication::quit();
    });
  }

  void openTabs() {
    if (!visibleWidgetNamed(QStringLiteral("mainNavigation"))) {
      if (++navigationChecks_ > 600) QCoreApplication::quit();  // a minute without the signed-in window
      QTimer::singleShot(100, this, [this] { openTabs(); });
      return;
    }
    openTab(0);
  }

  // The navigation's tabs as it shows them now.
  static QList<QToolButton*> tabs() {
    QList<QToolButton*> found;
    if (QWidget* navigation = visibleWidgetNamed(QStringLiteral("mainNavigation")))
      for (QToolButton* button : navigation->findChildren<QToolButton*>())
        if (button->objectName().startsWith(QLatin1String("navTab_")) && button->isVisible()) found << button;
    return found;
  }

  void openTab(int index) {
    const QList<QToolButton*> shown = tabs();
    if (index >= shown.size()) {
      report("tabs_opened", index);
      report("tabs_rss_kb", velmora::bench::statusKb("VmRSS:"));
      report("tabs_pss_kb", velmora::bench::pssKb());
      QCoreApplication::quit();
      return;
    }
    shown[index]->click();
    QTimer::singleShot(tabMs_, this, [this, index] { openTab(index + 1); });
  }

  QString waitFor_;
  int tabMs_ = 0;
  int navigationChecks_ = 0;
  bool framed_ = false;
  bool checkQueued_ = false;
  bool configured_ = false;
};

void installProbe() {
  if (qEnvironmentVariableIsEmpty("VELMORA_PROBE_OUT")) return;
  new Probe();  // lives with the program
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
