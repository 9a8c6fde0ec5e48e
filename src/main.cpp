#include <QApplication>

#include "app/set.h"
#include "platform/qt_dialogs.h"

int main(int argc, char** argv) {
  QApplication qt(argc, argv);
  lcs::QtDialogs dialogs;
  lcs::set app(dialogs);
  if (!app.startup_ok()) return 1;
  dialogs.set_parent(app.win);
  return qt.exec();
}
