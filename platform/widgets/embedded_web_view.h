#pragma once

#include <QByteArray>
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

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
  // The engine behind the view stopped or could not start (its page process ended): the view
  // shows nothing more.
  void engineFailed();
  // The user clicked a link (http or https, with a host) that the view does not follow itself: it
  // leads to another site. The view has not opened it anywhere; whoever shows the view may offer
  // to open it in the user's browser.
  void linkOpenRequested(const QUrl& url);
  // The page tried to go somewhere the view does not go (another scheme than https); it stayed.
  void navigationRefused(const QUrl& url);
  // The user clicked a link that the view opens nowhere (mail, files, another program's scheme):
  // whoever shows the view may say so. Comes after navigationRefused.
  void linkRefused(const QUrl& url);
};

using EmbeddedWebViewFactory = std::function<EmbeddedWebView*(QWidget* parent)>;

// Replaces the factory (nullptr removes it).
void installEmbeddedWebViewFactory(EmbeddedWebViewFactory factory);
// A new view, or nullptr when no engine can show pages here.
EmbeddedWebView* createEmbeddedWebView(QWidget* parent);

// Why a Chromium-based engine cannot start in this process, or nothing. Run as root with its
// sandbox on, it refuses to start and ends the whole process; the sandbox is off only when the
// program's arguments, the engine's flags or its environment switch say so.
std::optional<QString> webEngineStartBlocker(bool runningAsRoot, const QStringList& arguments,
                                             const QByteArray& chromiumFlags, bool sandboxDisabledByEnvironment);

}  // namespace velmora::platform
