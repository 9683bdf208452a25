/*
 * Provides the in-process web view: a widget filled by a QWebEngineView whose local content cannot
 * reach remote or file URLs and whose plugins are off. It forwards `loadFinished` and reports a
 * page process that ends abnormally as `engineFailed`. `installWebEngineView` registers a factory
 * for this view only when the windowing platform and `webEngineStartBlocker` allow it; otherwise
 * it installs nothing.
 */
#include "platform/webengine/web_engine_view.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "platform/widgets/embedded_web_view.h"

#include <unistd.h>

Q_LOGGING_CATEGORY(lcWebEngine, "velmora.platform.webengine")

namespace velmora::platform {

namespace {

class WebEngineView final : public EmbeddedWebView {
 public:
  // view_ is a Qt child of this widget and is deleted with it.
  explicit WebEngineView(QWidget* parent) : EmbeddedWebView(parent), view_(new QWebEngineView(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    QWebEngineSettings* settings = view_->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    connect(view_, &QWebEngineView::loadFinished, this, &EmbeddedWebView::loadFinished);
    connect(view_->page(), &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
              // A normal end is not a failure; a crash or a kill emits engineFailed.
              if (status == QWebEnginePage::NormalTerminationStatus) return;
              qCWarning(lcWebEngine) << "the page process ended:" << status << exitCode;
              emit engineFailed();
            });
  }
  void load(const QUrl& url) override { view_->load(url); }

 private:
  QWebEngineView* view_;
};

}  // namespace

void installWebEngineView() {
  const QString platform = QGuiApplication::platformName();
  // These platforms return without the warning given below.
  if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return;
  // The engine would end the whole program where it cannot start; without it the screens that
  // show web pages say that they are not supported here.
  if (const std::optional<QString> blocker =
          webEngineStartBlocker(geteuid() == 0, QCoreApplication::arguments(), qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"),
                                qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))) {
    qCWarning(lcWebEngine).noquote() << "no embedded web pages:" << *blocker;
    return;
  }
  // Each view is created with the parent it is given, which owns it under Qt's parent–child rules.
  installEmbeddedWebViewFactory(
      [](QWidget* parent) -> EmbeddedWebView* { return new WebEngineView(parent); });
}

}  // namespace velmora::platform
