#pragma once

#include <QByteArray>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QUrl>
#include <optional>

#include "platform/widgets/embedded_web_view.h"

class QProcess;
class QWindow;

namespace velmora::platform {

// A web page shown by a small program of its own, started when the first view is made: the
// engine and its graphics stack stay out of the client's memory until a page is shown, and a page
// process that ends takes only that program with it.
//
// The view holds an empty native window of its own (the socket) and gives its id to the program,
// which makes its page's window as a hidden child of it and shows it only once the display
// confirms it lies there. So the page's window is never a window of the desktop that a window
// manager would frame and place: it shows, moves and hides with the socket, which the view keeps
// where it lies, and the view tells the program its size.
//
// The program talks in lines on its standard input and output:
//   to it:   "embed <id>"  (the socket; sent first)   "size <width> <height>"   "load <url>"
//   from it: "window <id>" (its window, now shown inside the socket)
//            "failed"      (its window cannot be placed inside the socket; it shows nothing)
//            "loaded 1" / "loaded 0"  (the page asked for finished loading, or failed to; once
//                          per "load", never for where the page went afterwards)
//            "open <url>"  (the user clicked a link to another site, which it did not follow)
//            "refused <url>"  (the page tried to go somewhere other than an https address)
//            "ended"       (its page process stopped; it shows nothing more)
// It ends when its standard input closes; should it not end soon after, or should a program start
// for another view meanwhile, it is killed: no more than one runs for each view there is. It never
// outlives the client: it is killed when the client ends, however the client ends. The socket
// outlives the view until the program has ended, so the program's window is never destroyed
// under it. A program that cannot start, ends, or cannot place its window inside the socket,
// fails the view (engineFailed).
class HelperWebView final : public EmbeddedWebView {
  Q_OBJECT
 public:
  HelperWebView(const QString& program, const QStringList& arguments, QWidget* parent = nullptr);
  ~HelperWebView() override;

  void load(const QUrl& url) override;
  // Whether the program's window is shown inside this view.
  bool showsPage() const { return pageWindow_ != 0; }
  // The program's window (0 until it shows inside this view), and the socket it lies in.
  WId pageWindow() const { return pageWindow_; }
  WId socketWindow() const;

 private:
  void readAnswers();
  void answer(const QByteArray& line);
  void send(const QByteArray& line);
  void sendSize();
  void fail(const char* why);
  // The address of an "open" line: http or https with a host, else an invalid address.
  static QUrl addressFrom(const QByteArray& text);

  QPointer<QProcess> process_;
  QPointer<QWindow> socket_;
  QByteArray received_;
  QByteArray unsent_;  // lines written before the program runs
  QSize sentSize_;
  WId pageWindow_ = 0;
  bool failed_ = false;
};

// Installs the view shown by the given program as the embedded web view, when this windowing
// system can place another program's window inside ours and the program's engine can start here
// (see webEngineStartBlocker). Returns whether it did; otherwise the screens that show web pages
// say that they are not supported here. Call once, after the application object exists.
bool installHelperWebView(const QString& program);

// Makes `process` start its program so that the program is killed when the calling thread's
// process ends, however it ends (the kernel's parent-death signal, set in the child before the
// program runs; a program whose parent has already gone by then does not run).
void killWithThisProcess(QProcess& process);

}  // namespace velmora::platform
