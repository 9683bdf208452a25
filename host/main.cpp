#include <QCoreApplication>
#include <QTextStream>

// Placeholder entry until the window exists: reports what this build contains.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTextStream(stdout) << "velmora: the client has no window yet; the library and the fake backend build.\n";
  return 0;
}
