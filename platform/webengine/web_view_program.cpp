// velmora-web-view: the program behind the client's embedded web pages. The client starts it when
// it first shows a page and hands it a window of its own to draw into; they talk in lines on this
// program's standard input and output (platform/widgets/helper_web_view.h). Only this program
// loads the web engine and the graphics stack it needs.
//
// The page's window is made inside the client's window before it is ever shown: a window
// manager takes charge of (frames, places and focuses) every window that is shown as a child of
// the screen's root, so a window shown there first would be a separate one on the desktop. This
// program checks on the display itself that its window lies inside the client's before it shows
// it, and shows nothing where it does not.
//
// The page stays on https: it is shown the address the client asks for, and wherever it goes on
// its own (a script, a refresh, a redirect) it goes only to another https address. A link the user
// clicks to another site, or to a plain http address, is not followed: the client hears of it and
// may offer it to the user's browser. Every other scheme is refused here and never handed to the
// desktop.
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QUrl>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWindow>

#include <unistd.h>
#include <xcb/xcb.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

Q_LOGGING_CATEGORY(lcWebViewProgram, "velmora.webview")

namespace {

void tell(const QByteArray& line) {
  std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Whether the display says that `window` is a child of `parent` and that `parent` is not the
// screen's root. Asked on the connection that reparented the window, so the answer comes after
// the reparenting.
bool liesInside(xcb_connection_t* connection, xcb_window_t window, xcb_window_t parent) {
  xcb_generic_error_t* error = nullptr;
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), &error);
  std::free(error);
  if (!tree) return false;
  const bool inside = tree->parent == parent && tree->root != parent;
  std::free(tree);
  return inside;
}

// "<number>" as a window id of the display, or 0.
xcb_window_t windowIdFrom(const QByteArray& text) {
  bool ok = false;
  const qulonglong id = text.trimmed().toULongLong(&ok);
  return ok && id > 0 && id <= 0xffffffffULL ? static_cast<xcb_window_t>(id) : 0;
}

// "<width> <height>" in the client's logical pixels, or an empty size.
QSize sizeFrom(const QByteArray& text) {
  const QList<QByteArray> parts = text.trimmed().split(' ');
  if (parts.size() != 2) return {};
  bool okWidth = false;
  bool okHeight = false;
  const int width = parts[0].toInt(&okWidth);
  const int height = parts[1].toInt(&okHeight);
  if (!okWidth || !okHeight || width < 0 || height < 0 || width > 16384 || height > 16384) return {};
  return {width, height};
}

// Keeps the page's window inside the client's. Qt makes the view's native window anew when the
// engine's drawing surface joins it after the window exists, and shows the new one at once (as a
// window of the desktop, unless it lies inside another by then): every native window the view gets
// is moved into the client's window as it is made, before anything shows it, and checked there.
class PagePlacement final : public QObject {
 public:
  PagePlacement(QWidget& view, xcb_connection_t* connection) : view_(view), connection_(connection) {
    view_.installEventFilter(this);
  }

  // Places the page inside the client's window `id` and shows it there; false (and nothing shown)
  // where it cannot.
  bool embedInto(xcb_window_t id) {
    if (host_) return true;
    if (id != 0) host_.reset(QWindow::fromWinId(id));
    if (!host_) return false;
    hostId_ = id;
    view_.setGeometry(QRect(QPoint(0, 0), size_));
    view_.winId();  // makes the native window, which place() moves into the host
    if (!placed_) return false;
    view_.show();
    return true;
  }
  void resize(const QSize& size) {
    size_ = size;
    if (placed_) view_.setGeometry(QRect(QPoint(0, 0), size_));
  }
  bool placed() const { return placed_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &view_ && event->type() == QEvent::WinIdChange) place();
    return false;
  }

 private:
  void place() {
    QWindow* own = view_.windowHandle();
    if (!host_ || !own || !own->handle()) return;
    if (own->parent() != host_.get()) own->setParent(host_.get());
    const auto id = static_cast<xcb_window_t>(own->winId());
    placed_ = liesInside(connection_, id, hostId_);
    if (!placed_) {
      qCWarning(lcWebViewProgram) << "the page's window could not be placed inside the client's window";
      return;
    }
    if (id != told_) tell("window " + QByteArray::number(quint64(id)));
    told_ = id;
  }

  QWidget& view_;
  xcb_connection_t* connection_;
  std::unique_ptr<QWindow> host_;
  xcb_window_t hostId_ = 0;
  xcb_window_t told_ = 0;
  QSize size_{1, 1};
  bool placed_ = false;
};

bool isHttps(const QUrl& url) {
  return url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

// Decides where the page may go (see the top of this file).
class PagePolicy final : public QWebEnginePage {
 public:
  using QWebEnginePage::QWebEnginePage;

  // Loads an address of this program's own choosing (the client's link, or the first blank page).
  void loadOwn(const QUrl& url) {
    if (isHttps(url)) site_ = url.host();
    load(url);
  }
  // The user pressed a mouse button or a key in the page: the link followed next is the user's.
  void noteUserInput() { userActed_ = true; }

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
    const bool byUser = type == NavigationTypeLinkClicked && std::exchange(userActed_, false);
    // Only this program's own loads come as typed; no page can start one.
    if (type == NavigationTypeTyped) return true;
    // A frame inside the page may start out empty.
    if (!isMainFrame && (url == QUrl(QStringLiteral("about:blank")) || url == QUrl(QStringLiteral("about:srcdoc"))))
      return true;
    const bool web = !url.host().isEmpty() &&
                     (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
    if (byUser && web && !(isHttps(url) && url.host().compare(site_, Qt::CaseInsensitive) == 0)) {
      tell("open " + url.toEncoded());
      return false;
    }
    if (isHttps(url)) return true;
    refuse(url);
    return false;
  }

 public:
  // Tells the client of an address the page may not go to, once in a row.
  void refuse(const QUrl& url) {
    if (url == lastRefused_) return;
    lastRefused_ = url;
    tell("refused " + url.toEncoded());
  }

 private:
  QString site_;  // the host of the client's link
  QUrl lastRefused_;
  bool userActed_ = false;
};

// Passes the user's clicks and keys in the page on to the policy.
class UserInputWatch final : public QObject {
 public:
  explicit UserInputWatch(PagePolicy& policy) : policy_(policy) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
        policy_.noteUserInput();
        break;
      case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) policy_.noteUserInput();
        break;
      }
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  PagePolicy& policy_;
};

}  // namespace

int main(int argc, char** argv) {
  // The engine shares its OpenGL contexts with the window; this must be set before the
  // application object exists.
  QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Velmora Duza"));
  QApplication::setOrganizationName(QStringLiteral("Velmora"));
  QApplication::setQuitOnLastWindowClosed(false);

  // Only an X11 display lets a window of this program live inside one of the client's.
  auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection()) {
    qCWarning(lcWebViewProgram) << "no X11 display: the page cannot be placed inside the client's window";
    tell("failed");
    return 1;
  }

  QWebEngineView view;
  view.setAttribute(Qt::WA_ShowWithoutActivating);
  auto* page = new PagePolicy(&view);
  view.setPage(page);
  UserInputWatch userInput(*page);
  app.installEventFilter(&userInput);
  QWebEngineSettings* settings = view.settings();
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
  settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
  // Schemes the engine has no handler for (mailto:, ftp:, the client's own) are never handed to
  // the desktop's opener.
  settings->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
  // The load the client asked for, told once when it ends; the blank page below, and wherever the
  // page goes afterwards, is not one. Only an https address can be the client's (or a redirect of
  // it): a refused address that fails to load is not. A navigation turned down while the page
  // loads ends its loading as stopped: the page asked for is there then.
  bool awaited = false;
  QObject::connect(page, &QWebEnginePage::loadingChanged, [&awaited, page](const QWebEngineLoadingInfo& info) {
    // A scheme the engine has no handler for (mailto:, ftp:, the client's own) never reaches the
    // navigation check: its navigation stops here, refused by the policy above.
    const QString scheme = info.url().scheme();
    if (info.status() == QWebEngineLoadingInfo::LoadStoppedStatus && scheme != QLatin1String("https") &&
        scheme != QLatin1String("http") && scheme != QLatin1String("about"))
      page->refuse(info.url());
    if (!awaited) return;
    switch (info.status()) {
      case QWebEngineLoadingInfo::LoadSucceededStatus:
        if (!isHttps(info.url())) return;
        tell("loaded 1");
        break;
      case QWebEngineLoadingInfo::LoadFailedStatus:
        if (!isHttps(info.url())) return;
        tell("loaded 0");
        break;
      case QWebEngineLoadingInfo::LoadStoppedStatus:
        if (!isHttps(page->url())) return;
        tell("loaded 1");
        break;
      default:
        return;
    }
    awaited = false;
  });
  QObject::connect(page, &QWebEnginePage::renderProcessTerminated,
                   [](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                     if (status == QWebEnginePage::NormalTerminationStatus) return;
                     qCWarning(lcWebViewProgram) << "the page process ended:" << status << exitCode;
                     tell("ended");
                   });
  // A first (blank) page gives the view the engine's drawing surface before its native window is
  // made, so that window is made once, of the kind that surface needs, and not made anew later.
  page->loadOwn(QUrl(QStringLiteral("about:blank")));
  PagePlacement placement(view, x11->connection());

  bool failed = false;
  QByteArray received;
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buffer[4096];
    const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (count <= 0) {
      // The client closed its end, or is gone. Not quit(): that asks every window to close first,
      // and the client's window the page lies in belongs to another program and never closes here,
      // which cancels the quit.
      input.setEnabled(false);
      view.hide();
      QCoreApplication::exit(0);
      return;
    }
    received.append(buffer, count);
    qsizetype end = 0;
    while ((end = received.indexOf('\n')) >= 0) {
      const QByteArray line = received.left(end).trimmed();
      received.remove(0, end + 1);
      if (line.startsWith("embed ")) {
        if (!failed && !placement.embedInto(windowIdFrom(line.mid(6)))) {
          failed = true;
          tell("failed");
        }
      } else if (line.startsWith("size ")) {
        const QSize asked = sizeFrom(line.mid(5));
        if (asked.isValid() && !asked.isEmpty()) placement.resize(asked);
      } else if (line.startsWith("load ")) {
        const QUrl url = QUrl::fromEncoded(line.mid(5), QUrl::StrictMode);
        if (url.isValid() && isHttps(url)) {
          awaited = true;
          page->loadOwn(url);
        } else {
          tell("loaded 0");
        }
      }
    }
  });
  const int code = app.exec();
  // Nothing of the page is kept (its profile is off the record), and the engine's processes end
  // with this one: the program ends at once instead of taking the engine apart piece by piece,
  // which took up to a second and more after the client had let it go.
  std::fflush(stdout);
  std::_Exit(code);
}
