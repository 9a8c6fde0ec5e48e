#include "app_harness.h"

#include <unistd.h>

#include <QApplication>
#include <fstream>
#include <random>
#include <sstream>

namespace lcs::bench {

WorkDir::WorkDir(const std::filesystem::path& data_source) {
  previous_ = std::filesystem::current_path();
  std::random_device rd;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  do {
    dir_ = base / ("circuit-bench-" + std::to_string(rd()));
  } while (std::filesystem::exists(dir_));
  std::filesystem::create_directories(dir_);
  std::filesystem::copy(data_source, dir_ / "data", std::filesystem::copy_options::recursive);
  std::ofstream(dir_ / "data/system/start.txt", std::ios::binary | std::ios::trunc) << "1\n1";
  std::filesystem::current_path(dir_);
}

WorkDir::~WorkDir() {
  std::error_code ec;
  std::filesystem::current_path(previous_, ec);
  std::filesystem::remove_all(dir_, ec);
}

std::filesystem::path WorkDir::write(const std::string& name, const std::string& content) const {
  const std::filesystem::path p = dir_ / name;
  std::ofstream(p, std::ios::binary | std::ios::trunc) << content;
  return p;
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
  CanvasButton* b = app->button(app->model.line_B[k - 1].button);
  b->invoke_press();
  settle();
}

void RunningApp::settle() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

namespace {

std::size_t statm_field(int index) {
  std::ifstream in("/proc/self/statm");
  std::size_t v = 0;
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
    std::string rest;
    std::getline(in, rest);
  }
  return 0;
}

}  // namespace lcs::bench
