#include "platform/webengine/web_engine_view.h"

#include <QGuiApplication>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "platform/widgets/embedded_web_view.h"

namespace velmora::platform {

namespace {

class WebEngineView final : public EmbeddedWebView {
 public:
  explicit WebEngineView(QWidget* parent) : EmbeddedWebView(parent), view_(new QWebEngineView(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    QWebEngineSettings* settings = view_->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    connect(view_, &QWebEngineView::loadFinished, this, &EmbeddedWebView::loadFinished);
  }
  void load(const QUrl& url) override { view_->load(url); }

 private:
  QWebEngineView* view_;
};

}  // namespace

void installWebEngineView() {
  const QString platform = QGuiApplication::platformName();
  if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return;
  installEmbeddedWebViewFactory(
      [](QWidget* parent) -> EmbeddedWebView* { return new WebEngineView(parent); });
}

}  // namespace velmora::platform
