// Standalone fake backend for running the client on the dev track without the real servers.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include <QDate>
#include <QGuiApplication>

#include "testing/fake_backend/demo_data.h"
#include "testing/fake_backend/fake_backend.h"

namespace {

// Help text goes to stderr, both for --help and after a bad argument.
void usage() {
  std::fprintf(
      stderr,
      "usage: velmora-fake-backend [--grpc-port N] [--file-port N] [--auth-port N] [--detail-port N]\n"
      "                            [--fixture FILE]\n"
      "  defaults: gRPC 5003, file service 5002, authentication service 5001, detail pages 5004,\n"
      "  the demo parish\n");
}

// The whole text must be a decimal in 1..65535. For example, "80x" fails the end check and ""
// parses as 0, which fails the range check.
bool readPort(const char* text, int* port) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (!end || *end != '\0' || value < 1 || value > 65535) return false;
  *port = static_cast<int>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // The key-management receipts are drawn with fonts, which need a GUI application; no window opens.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  velmora::fake::FakeBackendOptions options;
  options.grpcPort = 5003;
  options.filePort = 5002;
  options.authPort = 5001;
  options.detailPagePort = 5004;
  // The demo parish fixture is used unless --fixture names another file.
  QString fixture = velmora::fake::DemoData::defaultFixturePath();
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // hasValue guards the later read of argv[i + 1], so a flag given last counts as bad.
    const bool hasValue = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      usage();
      return 0;
    }
    int* port = arg == "--grpc-port"     ? &options.grpcPort
                : arg == "--file-port"   ? &options.filePort
                : arg == "--auth-port"   ? &options.authPort
                : arg == "--detail-port" ? &options.detailPagePort
                                         : nullptr;
    // The index skips the value only after a port parsed. A port flag with a bad value also fails
    // the fixture test and ends in the error branch.
    if (port && hasValue && readPort(argv[i + 1], port)) {
      ++i;
    } else if (arg == "--fixture" && hasValue) {
      fixture = QString::fromLocal8Bit(argv[++i]);
    } else {
      std::fprintf(stderr, "velmora-fake-backend: bad argument %s\n", arg.c_str());
      usage();
      // The exit codes are 2 for bad arguments, 0 for help and 1 for a thrown exception.
      return 2;
    }
  }

  // Every thread inherits the blocked stopSignals; the main thread waits for them below.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // The signals are blocked before the backend starts its threads, so the threads inherit the mask
  // and SIGINT or SIGTERM stay pending for sigwait instead of ending the process.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  try {
    // Loading the fixture, like starting the backend, may throw. The handler below reports the
    // error and returns 1.
    options.data = velmora::fake::DemoData::load(fixture);
    // The demo's work-time records follow the clock: the latest year they show is this one.
    options.data->followYear(QDate::currentDate().year());
    velmora::fake::FakeBackend backend(options);
    backend.start();
    std::printf("Velmora fake backend on 127.0.0.1\n");
    std::printf("  gRPC (plain HTTP/2)     %s\n", backend.grpcTarget().c_str());
    std::printf("  authentication service  %s\n", qPrintable(backend.authBaseUrl()));
    std::printf("  file service            %s\n", qPrintable(backend.restBaseUrl()));
    std::printf(
        "  detail pages (HTTPS)    https://127.0.0.1:%d, reached as the links' hosts by a web engine with\n",
        backend.detailPagePort());
    std::printf("QTWEBENGINE_CHROMIUM_FLAGS=%s\n", qPrintable(backend.detailPageEngineFlags()));
    std::printf("Demo users (user name / password / confirmation code):\n");
    for (const auto& user : backend.demo().users) {
      std::printf("  %-14s %-14s %s\n", qPrintable(user.userName), qPrintable(user.password),
                  user.confirmationBypass ? "(may skip the code)" : qPrintable(user.confirmationCode));
    }
    std::printf("Stop with Ctrl+C.\n");
    std::fflush(stdout);

    int received = 0;
    // The main thread sleeps here until SIGINT or SIGTERM arrives.
    sigwait(&stopSignals, &received);
    std::printf("Stopping (%s)...\n", received == SIGINT ? "SIGINT" : "SIGTERM");
    std::fflush(stdout);
    // The backend is stopped explicitly, before it is destroyed at the end of the try block.
    backend.stop();
    std::printf("Stopped.\n");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "velmora-fake-backend: %s\n", error.what());
    return 1;
  }
  return 0;
}
