// The comparison program of the start-up benchmark: a bare Qt 6 window of the main window's
// size, and nothing else.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle("Bare window");
  window.resize(400, 162);
  window.show();
  return app.exec();
}
