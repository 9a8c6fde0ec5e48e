#include <QApplication>
#include <QDir>
#include <QFile>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "app/data_folder.h"
#include "app/program_help.h"
#include "app/set.h"
#include "platform/main_window.h"
#include "platform/qt_dialogs.h"
#include "platform/qt_setup.h"

int main(int argc, char** argv) {
  // Answered before any window or display is needed.
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(lcs::program_help().c_str(), stdout);
      return 0;
    }
    if (a == "--version") {
      std::fputs(lcs::program_version().c_str(), stdout);
      return 0;
    }
  }
  // A file size limit (ulimit -f) makes a save fail with a message instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  lcs::prepare_qt_environment();
  QApplication qt(argc, argv);
  // Lets the desktop match the window to its menu entry and icon.
  QGuiApplication::setDesktopFileName("logic-circuit-simulator");
  lcs::QtDialogs dialogs;

  // An installed program works in the user's own data folder; a build's run folder stays as it
  // is. Decided before the application object reads anything from `data`.
  // File names are UTF-8 bytes on this system, whatever the locale says.
  const std::filesystem::path exe_dir = QCoreApplication::applicationDirPath().toStdString();
  lcs::WorkingDirChoice where =
      lcs::choose_working_directory(exe_dir, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  if (!where.ok) {
    dialogs.show_error("Logic circuit simulator",
                       QString("The program cannot start.\n\nIts per-user data folder could not "
                               "be prepared: %1\n\nCheck that your home folder is writable and "
                               "start the program again.")
                           .arg(QString::fromStdString(where.error)));
    return 1;
  }

  // The installed program's working directory is a hidden per-user folder: circuits belong in the
  // user's home instead.
  if (where.installed) dialogs.set_start_dir(QDir::homePath());

  lcs::set app(dialogs);
  if (!app.startup_ok()) return 1;
  // The examples are read where they are installed, never from a per-user copy.
  if (where.installed) {
    if (auto shared = lcs::installed_template(exe_dir))
      app.set_examples_folder(*shared / "examples");
  }
  dialogs.set_examples_dir(QString::fromStdString(app.examples_folder().string()));
  dialogs.set_parent(app.win);
  return qt.exec();
}
