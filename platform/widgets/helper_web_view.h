#pragma once

#include <QByteArray>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <optional>

#include "platform/widgets/embedded_web_view.h"

class QProcess;

namespace velmora::platform {

// A web page shown by a small program of its own, started when the first view is made: the
// engine and its graphics stack stay out of the client's memory until a page is shown, and a page
// process that ends takes only that program with it.
//
// The program talks in lines on its standard input and output:
//   to it:   "load <url>"   "show"
//   from it: "window <id>"  (its window, ready to be placed inside this view)
//            "loaded 1" / "loaded 0"  (a page finished loading, or failed to)
//            "ended"        (its page process stopped; it shows nothing more)
// It ends when its standard input closes. A program that cannot start, ends, or whose window
// this windowing system cannot place here, fails the view (engineFailed).
class HelperWebView final : public EmbeddedWebView {
  Q_OBJECT
 public:
  HelperWebView(const QString& program, const QStringList& arguments, QWidget* parent = nullptr);
  ~HelperWebView() override;

  void load(const QUrl& url) override;
  // Whether the program's window is placed inside this view.
  bool showsPage() const { return page_ != nullptr; }

 private:
  void readAnswers();
  void answer(const QByteArray& line);
  void send(const QByteArray& line);
  void fail(const char* why);

  QPointer<QProcess> process_;
  QByteArray received_;
  QByteArray unsent_;  // lines written before the program runs
  QWidget* page_ = nullptr;
  bool failed_ = false;
};

// Installs the view shown by the given program as the embedded web view, when this windowing
// system can place another program's window inside ours and the program's engine can start here
// (see webEngineStartBlocker). Returns whether it did; otherwise the screens that show web pages
// say that they are not supported here. Call once, after the application object exists.
bool installHelperWebView(const QString& program);

}  // namespace velmora::platform
