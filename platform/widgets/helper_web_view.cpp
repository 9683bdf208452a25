#include "platform/widgets/helper_web_view.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QProcess>
#include <QVBoxLayout>
#include <QWindow>

#include <unistd.h>

#include <utility>

Q_LOGGING_CATEGORY(lcHelperWebView, "velmora.platform.webview")

namespace velmora::platform {

HelperWebView::HelperWebView(const QString& program, const QStringList& arguments, QWidget* parent)
    : EmbeddedWebView(parent), process_(new QProcess(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // What the program logs goes where the client's own log goes.
  process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  connect(process_, &QProcess::started, this, [this] {
    if (!unsent_.isEmpty() && process_) process_->write(std::exchange(unsent_, {}));
  });
  connect(process_, &QProcess::readyReadStandardOutput, this, &HelperWebView::readAnswers);
  connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) fail("the program did not start");
  });
  connect(process_, &QProcess::finished, this, [this] {
    readAnswers();
    fail("the program ended");
  });
  process_->start(program, arguments);
}

HelperWebView::~HelperWebView() {
  if (!process_ || process_->state() == QProcess::NotRunning) return;
  // The program ends on its own once its input closes; until then it belongs to the application,
  // which ends it, if it is still there, when the application ends.
  QProcess* process = process_;
  process->disconnect(this);
  process->setParent(QCoreApplication::instance());
  connect(process, &QProcess::finished, process, &QObject::deleteLater);
  process->closeWriteChannel();
}

void HelperWebView::load(const QUrl& url) {
  send("load " + url.toEncoded() + '\n');
}

void HelperWebView::send(const QByteArray& line) {
  if (failed_ || !process_) return;
  if (process_->state() == QProcess::Running)
    process_->write(line);
  else
    unsent_ += line;
}

void HelperWebView::readAnswers() {
  if (!process_) return;
  received_ += process_->readAllStandardOutput();
  qsizetype end = 0;
  while ((end = received_.indexOf('\n')) >= 0) {
    const QByteArray line = received_.left(end).trimmed();
    received_.remove(0, end + 1);
    answer(line);
    if (failed_) return;
  }
}

void HelperWebView::answer(const QByteArray& line) {
  if (line.startsWith("window ")) {
    if (page_) return;
    bool ok = false;
    const WId id = line.mid(7).trimmed().toULongLong(&ok);
    QWindow* window = ok ? QWindow::fromWinId(id) : nullptr;
    if (!window) {
      fail("its window cannot be placed here");
      return;
    }
    page_ = QWidget::createWindowContainer(window, this);
    page_->setFocusPolicy(Qt::StrongFocus);
    layout()->addWidget(page_);
    send("show\n");
  } else if (line == "loaded 1" || line == "loaded 0") {
    emit loadFinished(line.endsWith('1'));
  } else if (line == "ended") {
    fail("its page process stopped");
  }
}

void HelperWebView::fail(const char* why) {
  if (failed_) return;
  failed_ = true;
  qCWarning(lcHelperWebView) << "no embedded web page:" << why;
  emit engineFailed();
}

bool installHelperWebView(const QString& program) {
  // Only an X11 window can take another program's window inside it; offscreen and minimal (tests,
  // headless runs) show no pages at all.
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return false;
  if (!QFileInfo(program).isExecutable()) {
    qCWarning(lcHelperWebView).noquote() << "no embedded web pages: the program" << program << "is missing";
    return false;
  }
  // The engine would end its program where it cannot start; without it the screens that show web
  // pages say that they are not supported here.
  const QStringList arguments = QCoreApplication::arguments();
  if (const std::optional<QString> blocker = webEngineStartBlocker(
          geteuid() == 0, arguments, qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"),
          qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))) {
    qCWarning(lcHelperWebView).noquote() << "no embedded web pages:" << *blocker;
    return false;
  }
  QStringList helperArguments;
  if (arguments.contains(QStringLiteral("--no-sandbox"))) helperArguments << QStringLiteral("--no-sandbox");
  installEmbeddedWebViewFactory([program, helperArguments](QWidget* parent) -> EmbeddedWebView* {
    return new HelperWebView(program, helperArguments, parent);
  });
  return true;
}

}  // namespace velmora::platform
