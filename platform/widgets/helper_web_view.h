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
//            "hold 1" / "hold 0"  (a modal dialog blocks the view's window, so the page takes no
//                          clicks or keys; the window is free again)
//   from it: "window <id>" (its window, now shown inside the socket)
//            "failed"      (its window cannot be placed inside the socket; it shows nothing)
//            "loaded 1" / "loaded 0"  (the page asked for finished loading, or failed to; once
//                          per "load", never for where the page went afterwards)
//            "open <url>"  (the user clicked a link to another site, which it did not follow)
//            "refused <url>"  (the page tried to go somewhere other than an https address)
//            "blocked <url>"  (the user clicked a link to such an address, which it did not follow)
//            "held 1" / "held 0"  (the page takes no clicks or keys now, or takes them again)
//            "ended"       (its page process stopped; it shows nothing more)
// It ends when its standard input closes; should it not end soon after, or should another view need
// a program meanwhile, it is killed, and the other view's program starts once it has gone: no more
// than one runs for each view there is, even while views come and go quickly. It never outlives the
// client: it is killed when the client ends, however the client ends. The socket
// outlives the view until the program has ended, so the program's window is never destroyed
// under it. A program that cannot start, ends, or cannot place its window inside the socket,
// fails the view (engineFailed).
class HelperWebView final : public EmbeddedWebView {
  Q_OBJECT
 public:
  HelperWebView(const QString& program, const QStringList& arguments, QWidget* parent = nullptr);
  ~HelperWebView() override;

  void load(const QUrl& url) override;

 protected:
  // A modal dialog over the view's window holds the page too: the program's window gets the
  // display's clicks and keys straight, past the dialog's modality.
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;

 public:
  // Whether the program's window is shown inside this view.
  bool showsPage() const { return pageWindow_ != 0; }
  // Whether the program says that the page takes no clicks or keys (a modal dialog over the view).
  bool holdsPage() const { return held_; }
  // The program's window (0 until it shows inside this view), and the socket it lies in.
  WId pageWindow() const { return pageWindow_; }
  WId socketWindow() const;

 private:
  // Starts the program once the programs of views gone have ended (and ends them now).
  void startProgram();
  void readAnswers();
  void answer(const QByteArray& line);
  void send(const QByteArray& line);
  void sendSize();
  void fail(const char* why);
  void watchWindow();
  // The address of an "open" line: http or https with a host, else an invalid address.
  static QUrl addressFrom(const QByteArray& text);

  QString program_;
  QStringList arguments_;
  QPointer<QProcess> process_;
  QPointer<QWindow> socket_;
  QByteArray received_;
  QByteArray unsent_;  // lines written before the program runs
  QSize sentSize_;
  WId pageWindow_ = 0;
  bool failed_ = false;
  QPointer<QWidget> watchedWindow_;
  bool held_ = false;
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
