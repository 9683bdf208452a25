// The reference of the start-up benchmark: a bare Qt Widgets window of the client's size, in a
// program that links nothing but Qt Widgets (so that it pays for no library of the client).
#include <QApplication>
#include <QWidget>

#include <cstring>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--share-opengl-contexts") == 0) QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  QWidget window;
  window.resize(1280, 820);
  window.show();
  return app.exec();
}
