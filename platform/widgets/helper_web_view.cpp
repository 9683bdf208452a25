#include "platform/widgets/helper_web_view.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QProcess>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>

#include <utility>

Q_LOGGING_CATEGORY(lcHelperWebView, "velmora.platform.webview")

namespace velmora::platform {

namespace {
// How long a program whose input has closed may take to end before it is killed.
constexpr std::chrono::seconds kEndingGrace{5};

// The programs of views gone, until they have ended.
QList<QPointer<QProcess>>& endingPrograms() {
  static QList<QPointer<QProcess>> programs;
  return programs;
}

// Those of the programs of views gone that have not ended yet.
QList<QPointer<QProcess>> stillEnding() {
  endingPrograms().removeIf(
      [](const QPointer<QProcess>& process) { return !process || process->state() == QProcess::NotRunning; });
  return endingPrograms();
}
}  // namespace

void killWithThisProcess(QProcess& process) {
  const pid_t parent = ::getpid();
  // Runs in the child between fork and exec: only calls that are safe there.
  process.setChildProcessModifier([parent] {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have ended before the signal was asked for.
    if (::getppid() != parent) ::_exit(127);
  });
}

HelperWebView::HelperWebView(const QString& program, const QStringList& arguments, QWidget* parent)
    : EmbeddedWebView(parent), process_(new QProcess(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The socket: the container places it over this view in the window's own native window, shows
  // and hides it with the view and gives it the view's size.
  auto* socket = new QWindow;
  socket_ = socket;
  QWidget* container = QWidget::createWindowContainer(socket, this);
  container->setObjectName(QStringLiteral("helperWebViewSocket"));
  // Nothing of ours ever paints it: a plain window, which keeps the OpenGL libraries the container
  // would load for a window it can paint out of the client.
  socket->setSurfaceType(QSurface::RasterSurface);
  // The page takes the keyboard where the pointer is over it; the window's own focus chain does
  // not pass into another program's window.
  container->setFocusPolicy(Qt::NoFocus);
  layout->addWidget(container);
  const WId socketId = socket->winId();
  connect(socket, &QWindow::widthChanged, this, &HelperWebView::sendSize);
  connect(socket, &QWindow::heightChanged, this, &HelperWebView::sendSize);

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
  watchWindow();
  send("embed " + QByteArray::number(quint64(socketId)) + '\n');
  sendSize();
  killWithThisProcess(*process_);
  program_ = program;
  arguments_ = arguments;
  startProgram();
}

void HelperWebView::startProgram() {
  if (!process_ || process_->state() != QProcess::NotRunning || failed_) return;
  // The programs of views gone, which show nothing any more, are not left to finish on their own
  // beside this one (each holds a web engine's memory): they are ended now, and this one starts
  // once they have gone. Its lines wait until then.
  const QList<QPointer<QProcess>> ending = stillEnding();
  if (!ending.isEmpty()) {
    for (const QPointer<QProcess>& process : ending) {
      connect(process, &QProcess::finished, this, &HelperWebView::startProgram, Qt::UniqueConnection);
      process->kill();
    }
    return;
  }
  process_->start(program_, arguments_);
}

HelperWebView::~HelperWebView() {
  if (!process_ || process_->state() == QProcess::NotRunning) return;
  // The program ends on its own once its input closes; until then it belongs to the application,
  // which ends it, if it is still there, when the application ends.
  QProcess* process = process_;
  process->disconnect(this);
  process->setParent(QCoreApplication::instance());
  connect(process, &QProcess::finished, process, &QObject::deleteLater);
  if (QWindow* socket = socket_) {
    // The socket, and the program's window inside it, stay until the program ends: taken out of
    // the container (hidden first, so that it is never shown as a window of the desktop) and
    // handed to the process, whose end destroys it.
    socket->hide();
    socket->setParent(nullptr);
    socket->QObject::setParent(process);
  }
  process->closeWriteChannel();
  endingPrograms().removeAll(nullptr);
  endingPrograms().append(process);
  // A program that does not end on its own is not left behind.
  QTimer::singleShot(kEndingGrace, process, [process] { process->kill(); });
}

void HelperWebView::watchWindow() {
  QWidget* own = window();
  if (own == watchedWindow_) return;
  if (watchedWindow_) watchedWindow_->removeEventFilter(this);
  watchedWindow_ = own;
  if (own && own != this) own->installEventFilter(this);
}

bool HelperWebView::event(QEvent* event) {
  if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) watchWindow();
  return EmbeddedWebView::event(event);
}

bool HelperWebView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watchedWindow_) {
    if (event->type() == QEvent::WindowBlocked) send("hold 1\n");
    if (event->type() == QEvent::WindowUnblocked) send("hold 0\n");
  }
  return EmbeddedWebView::eventFilter(watched, event);
}

WId HelperWebView::socketWindow() const {
  return socket_ ? socket_->winId() : 0;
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

void HelperWebView::sendSize() {
  if (!socket_) return;
  const QSize size = socket_->size();
  if (size.isEmpty() || size == sentSize_) return;
  sentSize_ = size;
  send("size " + QByteArray::number(size.width()) + ' ' + QByteArray::number(size.height()) + '\n');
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
    bool ok = false;
    const WId id = line.mid(7).trimmed().toULongLong(&ok);
    if (ok && id != 0) pageWindow_ = id;
  } else if (line == "failed") {
    fail("its window cannot be placed inside ours");
  } else if (line == "loaded 1" || line == "loaded 0") {
    emit loadFinished(line.endsWith('1'));
  } else if (line.startsWith("open ")) {
    const QUrl url = addressFrom(line.mid(5));
    if (url.isValid()) emit linkOpenRequested(url);
  } else if (line.startsWith("refused ")) {
    const QUrl url = QUrl::fromEncoded(line.mid(8).trimmed(), QUrl::StrictMode);
    // Only where it tried to go; the rest of the address may hold what is nobody's business.
    qCInfo(lcHelperWebView).noquote() << "the page may not go to" << url.scheme() + QLatin1Char(':')
                                      << url.host();
    emit navigationRefused(url);
  } else if (line == "held 1" || line == "held 0") {
    held_ = line.endsWith('1');
  } else if (line.startsWith("blocked ")) {
    const QUrl url = QUrl::fromEncoded(line.mid(8).trimmed(), QUrl::StrictMode);
    qCInfo(lcHelperWebView).noquote()
        << "a link the page may not follow:" << url.scheme() + QLatin1Char(':') << url.host();
    emit navigationRefused(url);
    emit linkRefused(url);
  } else if (line == "ended") {
    fail("its page process stopped");
  }
}

QUrl HelperWebView::addressFrom(const QByteArray& text) {
  const QUrl url = QUrl::fromEncoded(text.trimmed(), QUrl::StrictMode);
  const QString scheme = url.scheme();
  if (!url.isValid() || url.host().isEmpty()) return {};
  if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) return {};
  return url;
}

void HelperWebView::fail(const char* why) {
  if (failed_) return;
  failed_ = true;
  pageWindow_ = 0;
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
