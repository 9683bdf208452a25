#include "platform/widgets/embedded_web_view.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <memory>
#include <stdexcept>

#include "platform/widgets/helper_web_view.h"

using namespace velmora::platform;

namespace {

// The engine ends the whole program when it starts as root with its sandbox on; the program asks
// first and does without web pages then.
TEST(EmbeddedWebViewTest, TheEngineIsNotStartedAsRootWithItsSandboxOn) {
  struct Case {
    const char* what;
    bool root;
    QStringList arguments;
    QByteArray flags;
    bool environmentSwitch;
    bool blocked;
  };
  const std::vector<Case> cases = {
      {"a user", false, {QStringLiteral("velmora")}, {}, false, false},
      {"root", true, {QStringLiteral("velmora")}, {}, false, true},
      {"root, other flags", true, {QStringLiteral("velmora")}, "--disable-gpu --no-sandboxing", false, true},
      {"root, sandbox off by argument", true, {QStringLiteral("velmora"), QStringLiteral("--no-sandbox")}, {},
       false, false},
      {"root, sandbox off by the engine's flags", true, {QStringLiteral("velmora")}, "--disable-gpu --no-sandbox",
       false, false},
      {"root, sandbox off by the environment", true, {QStringLiteral("velmora")}, {}, true, false},
  };
  for (const Case& tc : cases) {
    const std::optional<QString> blocker = webEngineStartBlocker(tc.root, tc.arguments, tc.flags, tc.environmentSwitch);
    EXPECT_EQ(blocker.has_value(), tc.blocked) << tc.what;
  }
}

// Processes events until the condition holds or the time is up.
bool pumpUntil(const std::function<bool()>& condition, int timeoutMs = 10000) {
  QDeadlineTimer deadline(timeoutMs);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// A stand-in for the page program: a shell script that talks the program's lines.
class PageProgram {
 public:
  explicit PageProgram(const QByteArray& body) {
    path_ = dir_.filePath(QStringLiteral("page-program"));
    QFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the page program");
    file.write("#!/bin/sh\n" + body);
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  QString path() const { return path_; }
  QString file(const QString& name) const { return dir_.filePath(name); }
  QByteArray read(const QString& name) const {
    QFile file(dir_.filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

 private:
  QTemporaryDir dir_;
  QString path_;
};

// A view whose program cannot start, stops, or cannot place its window inside the view's fails
// once, and says so.
TEST(HelperWebViewTest, AViewWhoseProgramCannotShowPagesFailsOnce) {
  struct Case {
    const char* what;
    QByteArray script;  // none: no program at all
  };
  const std::vector<Case> cases = {
      {"no program", {}},
      {"the program ends at once", "exit 3\n"},
      {"the program crashes", "kill -SEGV $$\n"},
      {"its window cannot be placed inside the view's", "read line; echo failed\nwhile read line; do :; done\n"},
      {"its page process stops", "while read cmd arg; do echo ended; done\n"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    PageProgram program(tc.script);
    const QString path = tc.script.isEmpty() ? program.file(QStringLiteral("missing")) : program.path();
    auto view = std::make_unique<HelperWebView>(path, QStringList());
    QSignalSpy failed(view.get(), &EmbeddedWebView::engineFailed);
    QSignalSpy loaded(view.get(), &EmbeddedWebView::loadFinished);
    view->load(QUrl(QStringLiteral("https://termine.example/a/1")));
    ASSERT_TRUE(pumpUntil([&] { return failed.count() > 0; }));
    // Its end comes after the failure it announced: still one failure.
    QCoreApplication::processEvents();
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(loaded.count(), 0);
    EXPECT_FALSE(view->showsPage());
  }
}

// The program first gets the view's own window to place its page in, then the pages asked for in
// order (between them, the view's size), also those asked for before it runs; its answers come back as
// finished loads; and it ends when the view goes.
TEST(HelperWebViewTest, PagesReachTheProgramAndItEndsWithTheView) {
  PageProgram program(
      "while read cmd arg; do\n"
      "  case \"$cmd\" in embed|load) echo \"$cmd $arg\" >> \"$(dirname \"$0\")/asked\";; esac\n"
      "  case \"$cmd $arg\" in load*missing*) echo 'loaded 0';; load*) echo 'loaded 1';; esac\n"
      "done\n"
      "touch \"$(dirname \"$0\")/ended\"\n");
  auto view = std::make_unique<HelperWebView>(program.path(), QStringList());
  QSignalSpy failed(view.get(), &EmbeddedWebView::engineFailed);
  QSignalSpy loaded(view.get(), &EmbeddedWebView::loadFinished);
  view->load(QUrl(QStringLiteral("https://termine.example/a/1?x=%C3%A4")));
  ASSERT_TRUE(pumpUntil([&] { return loaded.count() == 1; }));
  view->load(QUrl(QStringLiteral("https://termine.example/missing")));
  ASSERT_TRUE(pumpUntil([&] { return loaded.count() == 2; }));
  EXPECT_TRUE(loaded.at(0).at(0).toBool());
  EXPECT_FALSE(loaded.at(1).at(0).toBool());
  ASSERT_NE(view->socketWindow(), WId(0));
  EXPECT_EQ(program.read(QStringLiteral("asked")),
            "embed " + QByteArray::number(quint64(view->socketWindow())) +
                "\nload https://termine.example/a/1?x=%C3%A4\nload https://termine.example/missing\n");
  EXPECT_FALSE(view->showsPage()) << "the program never said that its window shows";
  view.reset();
  EXPECT_TRUE(pumpUntil([&] { return QFile::exists(program.file(QStringLiteral("ended"))); }))
      << "the program still runs after its view went";
  EXPECT_EQ(failed.count(), 0);
}

// What the program says of links and refused addresses reaches the view's owner only as web
// addresses it can offer: a link to open is http or https with a host, nothing else.
TEST(HelperWebViewTest, OnlyWebAddressesAreOfferedToOpen) {
  struct Case {
    const char* line;
    const char* offered;  // none: not offered
    const char* refused;  // none: not told as refused
  };
  const std::vector<Case> cases = {
      {"open https://andere.example.net/seite?x=1", "https://andere.example.net/seite?x=1", nullptr},
      {"open http://andere.example.net/", "http://andere.example.net/", nullptr},
      {"open mailto:anna@example.org", nullptr, nullptr},
      {"open velmora://termin/1001", nullptr, nullptr},
      {"open ftp://files.example.net/a", nullptr, nullptr},
      {"open https:///ohne-host", nullptr, nullptr},
      {"open javascript:alert(1)", nullptr, nullptr},
      {"refused http://termine.example.org/klar", nullptr, "http://termine.example.org/klar"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.line);
    PageProgram program("while read cmd arg; do\n  case \"$cmd\" in load) echo '" + QByteArray(tc.line) +
                        "'; echo 'loaded 1';; esac\ndone\n");
    auto view = std::make_unique<HelperWebView>(program.path(), QStringList());
    QSignalSpy offered(view.get(), &EmbeddedWebView::linkOpenRequested);
    QSignalSpy refused(view.get(), &EmbeddedWebView::navigationRefused);
    QSignalSpy loaded(view.get(), &EmbeddedWebView::loadFinished);
    view->load(QUrl(QStringLiteral("https://termine.example.org/1001")));
    // The answer after it shows that the line was read.
    ASSERT_TRUE(pumpUntil([&] { return loaded.count() == 1; }));
    ASSERT_EQ(offered.count(), tc.offered ? 1 : 0);
    if (tc.offered) {
      EXPECT_EQ(offered.at(0).at(0).toUrl(), QUrl(QString::fromLatin1(tc.offered)));
    }
    ASSERT_EQ(refused.count(), tc.refused ? 1 : 0);
    if (tc.refused) {
      EXPECT_EQ(refused.at(0).at(0).toUrl(), QUrl(QString::fromLatin1(tc.refused)));
    }
  }
}

// Whether the process runs (a zombie that nobody has reaped yet does not).
bool runs(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray line = stat.readAll();
  const qsizetype name = line.lastIndexOf(')');
  return name >= 0 && line.size() > name + 2 && line[name + 2] != 'Z' && line[name + 2] != 'X';
}

// The page program never outlives the client, however the client ends, even while it reads
// nothing: the kernel kills it with its parent. The kernel counts the thread that started a
// program as its parent; here a thread stands for the client, starts the program and ends.
TEST(HelperWebViewTest, AProgramIsKilledWhenItsClientEnds) {
  PageProgram program("exec sleep 600\n");
  QProcess* started = nullptr;
  std::unique_ptr<QThread> client(QThread::create([&] {
    auto* process = new QProcess;
    killWithThisProcess(*process);
    process->start(program.path(), QStringList());
    process->waitForStarted();
    // Watched from here on, after the thread that started it has gone.
    process->moveToThread(QCoreApplication::instance()->thread());
    started = process;
  }));
  client->start();
  ASSERT_TRUE(client->wait(QDeadlineTimer(30000)));
  std::unique_ptr<QProcess> process(started);
  ASSERT_NE(process, nullptr);
  const qint64 pid = process->processId();
  ASSERT_GT(pid, 0) << process->errorString().toStdString();
  EXPECT_TRUE(pumpUntil([&] { return !runs(pid); })) << "the program still runs after its client ended";
  EXPECT_TRUE(pumpUntil([&] { return process->state() == QProcess::NotRunning; }));
  EXPECT_EQ(process->exitStatus(), QProcess::CrashExit);
}

// A program whose view went and that has not ended yet does not run on beside the program of a
// new view: each holds a web engine, and editors opened and closed quickly would gather them.
TEST(HelperWebViewTest, AProgramLeftByItsViewEndsWhenAnotherViewStartsOne) {
  // It writes its process id and goes on running whether its input closes or not.
  PageProgram program("echo $$ >> \"$(dirname \"$0\")/pids\"\nexec sleep 600\n");
  const auto pids = [&program] {
    QList<qint64> out;
    for (const QByteArray& line : program.read(QStringLiteral("pids")).split('\n'))
      if (!line.isEmpty()) out << line.toLongLong();
    return out;
  };
  auto first = std::make_unique<HelperWebView>(program.path(), QStringList());
  ASSERT_TRUE(pumpUntil([&] { return pids().size() == 1; }));
  const qint64 left = pids().at(0);
  first.reset();
  QCoreApplication::processEvents();
  EXPECT_TRUE(runs(left)) << "the program may end on its own for a while after its view went";
  auto second = std::make_unique<HelperWebView>(program.path(), QStringList());
  ASSERT_TRUE(pumpUntil([&] { return pids().size() == 2; }));
  EXPECT_TRUE(pumpUntil([&] { return !runs(left); })) << "the left program runs beside the new one";
  EXPECT_TRUE(runs(pids().at(1))) << "the new view's program was ended";
}

}  // namespace
