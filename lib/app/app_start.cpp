#include "app/app_start.h"

#include <QLocale>
#include <QMainWindow>
#include <QPointer>
#include <QTextStream>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include "app/app.h"
#include "app/app_shutdown.h"
#include "core/config/config.h"
#include "core/logging/app_logger.h"
#include "core/services/system/host_messenger.h"
#include "core/services/system/window_control.h"
#include "core/utils/app_time.h"
#include "core/utils/icu_date_format.h"
#include "platform/channel/library_entry.h"
#include "platform/router/after_frame.h"
#include "shared/utils/qt_native_file_dialogs.h"

namespace velmora {
namespace {

// Loads the date-format symbols of every supported locale once, so the first formatted date
// does not pay for it (they are kept for the process).
void loadDateFormatData() {
  const ZoneTime sample = AppTime::now();
  for (const char* locale : {"de_CH", "de", "en", "fr", "it"})
    (void)formatZoneTime(sample, QStringLiteral("EEEE, d. MMMM yyyy HH:mm"), QString::fromLatin1(locale));
}

QCoro::Task<void> applyWindowOptions() {
  co_await WindowControl::unmaximize();
  co_await WindowControl::setSize(QSize(WindowOptions::kWidth, WindowOptions::kHeight));
  co_await WindowControl::center();
  co_await WindowControl::setMinimumSize(QSize(WindowOptions::kMinWidth, WindowOptions::kMinHeight));
  co_await WindowControl::setTitle(QString::fromLatin1(WindowOptions::kTitle));
}

QCoro::Task<void> showAndFocus() {
  try {
    co_await WindowControl::show();
    QTimer pause;
    pause.setSingleShot(true);
    pause.start(WindowOptions::kShowFocusPauseMs);
    co_await pause;
    co_await WindowControl::focus();
  } catch (const std::exception& e) {
    AppLogger::warning(QString::fromUtf8(e.what()), {.source = QStringLiteral("main")});
  }
}

}  // namespace

QCoro::Task<AppRoot*> startApplication(QMainWindow* window, platform::MethodMessenger* messenger) {
  QPointer<QMainWindow> target(window);
  HostMessenger::set(messenger);
  installQtNativeFileDialogs();
  AppTime::initialize();
  co_await AppConfig::init();
  co_await applyWindowOptions();
  (void)showAndFocus();  // runs on while the root is mounted
  if (!target) throw std::runtime_error("the host window is gone");
  // The modules plug in from the one list of the application.
  auto* root = new AppRoot(target, appModules());
  target->setCentralWidget(root);
  AppShutdown::install(root);
  // The sign-in page writes no date: the formats are loaded once its first frame is on screen (a
  // call queued now would run before that frame is painted).
  platform::runAfterFirstPaint(root, [] { loadDateFormatData(); });
  co_return root;
}

int startFromHost(const platform::HostContext* context) {
  if (!context || context->abiVersion < platform::kHostAbiVersion) return 2;
  auto* window = qobject_cast<QMainWindow*>(context->window);
  if (!window || !context->messenger) return 3;
  [](QMainWindow* w, platform::MethodMessenger* m) -> QCoro::Task<void> {
    try {
      co_await startApplication(w, m);
    } catch (const std::exception& e) {
      // Without configuration or window control the application cannot run.
      QTextStream(stderr) << "velmora: start failed: " << e.what() << '\n';
      QCoreApplication::exit(1);
    }
  }(window, context->messenger);
  return 0;
}

}  // namespace velmora
