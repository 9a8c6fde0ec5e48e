// The start-up reference: the least a Qt Widgets program does to show a window, one label in it,
// built with the same compiler and flags as the program. scripts/bench.sh starts it and the
// simulator in turn, in the same way, and gives the ratio.

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
  QApplication qt(argc, argv);
  QLabel label(QStringLiteral("Minimal Qt window"));
  label.setWindowTitle(QStringLiteral("Minimal Qt window"));
  label.resize(400, 200);
  label.show();
  return qt.exec();
}
