#pragma once

#include <QUrl>
#include <QWidget>
#include <functional>

namespace velmora::platform {

// A web page shown inside a window. The engine behind it is installed by the program that has one
// (installEmbeddedWebViewFactory); where none is installed, or it cannot start here, there is no
// view and the caller says so.
class EmbeddedWebView : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  virtual void load(const QUrl& url) = 0;

 signals:
  // The page finished loading, or failed to.
  void loadFinished(bool ok);
};

using EmbeddedWebViewFactory = std::function<EmbeddedWebView*(QWidget* parent)>;

// Replaces the factory (nullptr removes it).
void installEmbeddedWebViewFactory(EmbeddedWebViewFactory factory);
// A new view, or nullptr when no engine can show pages here.
EmbeddedWebView* createEmbeddedWebView(QWidget* parent);

}  // namespace velmora::platform
