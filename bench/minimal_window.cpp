// The start-up reference: the least a Qt Widgets program does to show a window, one label in it,
// built with the same compiler and flags as the program. scripts/bench.sh starts it and the
// simulator in turn, in the same way, and gives the ratio.
//
//   minimal-window [WIDTH HEIGHT]
//
// 400 by 200 pixels unless told: bench.sh also starts it at the main window's size, since filling
// a window's pixels the first time is a cost of its size and not of what a program does before.

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
  QApplication qt(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  const int width = args.size() == 3 ? args[1].toInt() : 400;
  const int height = args.size() == 3 ? args[2].toInt() : 200;
  QLabel label(QStringLiteral("Minimal Qt window"));
  label.setWindowTitle(QStringLiteral("Minimal Qt window"));
  label.resize(width > 0 ? width : 400, height > 0 ? height : 200);
  label.show();
  return qt.exec();
}
