#include "app_fixture.h"

#include <QApplication>
#include <random>
#include <sstream>

namespace lcs::testing {

std::filesystem::path source_data_dir() { return LCS_SOURCE_DATA_DIR; }

TempWorkDir::TempWorkDir() {
  previous_ = std::filesystem::current_path();
  std::random_device rd;
  std::filesystem::path base = std::filesystem::temp_directory_path();
  do {
    dir_ = base / ("lcs-test-" + std::to_string(rd()));
  } while (std::filesystem::exists(dir_));
  std::filesystem::create_directories(dir_);
  std::filesystem::copy(source_data_dir(), dir_ / "data", std::filesystem::copy_options::recursive);
  std::filesystem::current_path(dir_);
}

TempWorkDir::~TempWorkDir() {
  std::error_code ec;
  std::filesystem::current_path(previous_, ec);
  std::filesystem::remove_all(dir_, ec);
}

void TempWorkDir::write(const std::filesystem::path& rel, const std::string& content) const {
  std::filesystem::path p = dir_ / rel;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << content;
}

std::string TempWorkDir::read(const std::filesystem::path& rel) const {
  std::ifstream in(dir_ / rel, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void AppTest::SetUp() { set_flags("1\n1"); }

void AppTest::TearDown() {
  app.reset();
  QApplication::processEvents();
}

set& AppTest::start_app() {
  app = std::make_unique<set>(dialogs);
  return *app;
}

std::string AppTest::colour_at(int x, int y) const {
  auto c = app->can1->store().colour_at(x, y);
  return c ? *c : std::string();
}

}  // namespace lcs::testing
