/*
 * Drives the application object in-process and reads the process's memory use from /proc. start()
 * creates that object and the other commands use it unchecked, so it must come first. open, run
 * and toggle end in settle(), so queued event work is done before they return; save does not.
 */
#include "app_harness.h"

#include <unistd.h>

#include <QApplication>
#include <fstream>
#include <sstream>
#include <utility>

#include "app/recovery.h"
#include "platform/button.h"
#include "platform/canvas_widget.h"
#include "platform/main_window.h"

namespace lcs::bench {

RunningApp::~RunningApp() {
  // app is still null when start() was never called.
  if (app && app->recovery()) app->recovery()->finish();
}

bool RunningApp::start() {
  app = std::make_unique<set>(dialogs);
  if (!app->startup_ok()) return false;
  app->win->show();
  app->win->repaint();
  settle();
  return true;
}

bool RunningApp::open(const std::filesystem::path& file) {
  dialogs.open_path = QString::fromStdString(file.string());
  // Comparing counts keeps errors from earlier calls out of this result.
  const int before = dialogs.errors;
  app->open();
  settle();
  return dialogs.errors == before;
}

bool RunningApp::save(const std::filesystem::path& file) {
  dialogs.save_path = QString::fromStdString(file.string());
  const int before = dialogs.errors;
  app->fairu();
  return dialogs.errors == before;
}

void RunningApp::run() {
  app->but6->invoke();
  settle();
}

void RunningApp::toggle(int k) {
  // k counts from 1, so k = 1 reads line_B[0].
  CanvasButton* b = app->button(std::as_const(app->model.line_B)[k - 1].button);
  b->invoke_press();
  settle();
}

void RunningApp::settle() {
  // processEvents() alone would leave deferred deletions queued outside a running event loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

namespace {

std::size_t statm_field(int index) {
  std::ifstream in("/proc/self/statm");
  std::size_t v = 0;
  // Each read overwrites v: index 1 reads two numbers and keeps the second, a page count.
  for (int i = 0; i <= index; ++i) in >> v;
  return v * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace

std::size_t resident_bytes() { return statm_field(1); }

std::size_t peak_resident_bytes() {
  std::ifstream in("/proc/self/status");
  std::string key;
  while (in >> key) {
    if (key == "VmHWM:") {
      std::size_t kb = 0;
      in >> kb;
      return kb * 1024;
    }
    // Drops the line's remainder so the next word read is a key.
    std::string rest;
    std::getline(in, rest);
  }
  return 0;
}

}  // namespace lcs::bench
