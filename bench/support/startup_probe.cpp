// Loaded into a program by the start-up benchmark (LD_PRELOAD), so that the program measured is the
// one users run, unchanged. It writes "name value" lines to the file named by VELMORA_PROBE_OUT:
//   first_frame_ms  age of the process when the first frame showing the widget named by
//                   VELMORA_PROBE_WAIT_FOR (any window without it) was painted
//   first_frame_rss_kb, settled_rss_kb  resident memory then and a second later
// With VELMORA_PROBE_TABS set, it then waits for the navigation of the signed-in window, chooses
// each of its tabs in turn (VELMORA_PROBE_TABS milliseconds each) and writes tabs_opened and
// tabs_rss_kb. Then it ends the program.
#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <fstream>
#include <string>

#include <unistd.h>

#include "process_figures.h"

namespace {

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
    // A window's update request paints it and puts the frame on screen; the frame is done when
    // that event has been handled.
    if (!framed_ && event->type() == QEvent::UpdateRequest && object->isWidgetType() &&
        static_cast<QWidget*>(object)->isWindow()) {
      QTimer::singleShot(0, this, [this] { checkFrame(); });
    }
    return false;
  }

 private:
  void checkFrame() {
    if (framed_) return;
    if (!waitFor_.isEmpty() && !visibleWidgetNamed(waitFor_)) return;
    framed_ = true;
    report("first_frame_ms", velmora::bench::processAgeMs());
    report("first_frame_rss_kb", velmora::bench::statusKb("VmRSS:"));
    QTimer::singleShot(1000, this, [this] {
      report("settled_rss_kb", velmora::bench::statusKb("VmRSS:"));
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
};

void installProbe() {
  if (qEnvironmentVariableIsEmpty("VELMORA_PROBE_OUT")) return;
  new Probe();  // lives with the program
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
