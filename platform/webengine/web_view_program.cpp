// velmora-web-view: the program behind the client's embedded web pages. The client starts it when
// it first shows a page and places its window inside its own; they talk in lines on this program's
// standard input and output (platform/widgets/helper_web_view.h). Only this program loads the web
// engine and the graphics stack it needs.
#include <QApplication>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <cstdio>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcWebViewProgram, "velmora.webview")

namespace {

void tell(const char* line) {
  std::fputs(line, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  // The engine shares its OpenGL contexts with the window; this must be set before the
  // application object exists.
  QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Velmora Duza"));
  QApplication::setOrganizationName(QStringLiteral("Velmora"));

  QWebEngineView view;
  view.setWindowFlag(Qt::FramelessWindowHint);
  QWebEngineSettings* settings = view.settings();
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
  settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
  QObject::connect(&view, &QWebEngineView::loadFinished, [](bool ok) { tell(ok ? "loaded 1" : "loaded 0"); });
  QObject::connect(view.page(), &QWebEnginePage::renderProcessTerminated,
                   [](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                     if (status == QWebEnginePage::NormalTerminationStatus) return;
                     qCWarning(lcWebViewProgram) << "the page process ended:" << status << exitCode;
                     tell("ended");
                   });

  // The window exists before it is shown: the client places it inside its own first.
  view.setGeometry(0, 0, 800, 600);
  const QByteArray window = "window " + QByteArray::number(quint64(view.winId()));
  tell(window.constData());

  QByteArray received;
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buffer[4096];
    const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (count <= 0) {
      // The client closed its end, or is gone.
      input.setEnabled(false);
      QCoreApplication::quit();
      return;
    }
    received.append(buffer, count);
    qsizetype end = 0;
    while ((end = received.indexOf('\n')) >= 0) {
      const QByteArray line = received.left(end).trimmed();
      received.remove(0, end + 1);
      if (line == "show") {
        view.show();
      } else if (line.startsWith("load ")) {
        const QUrl url = QUrl::fromEncoded(line.mid(5), QUrl::StrictMode);
        if (url.isValid() && url.scheme() == QLatin1String("https"))
          view.load(url);
        else
          tell("loaded 0");
      }
    }
  });
  return app.exec();
}
