// make-symbols is the only source of the gate images and the window icon: run into an empty
// folder, it writes exactly the committed files, pixel for pixel, and every image of
// data/symbol is one it writes.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QImage>
#include <cstdlib>
#include <set>

#include "work_dir.h"

namespace lcs::testing {
namespace {

namespace fs = std::filesystem;

std::set<std::string> files_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// The differing pixels of two pictures, in the plain colours that the files hold; -1 when a file
// cannot be read or the sizes differ.
long long differing_pixels(const fs::path& a, const fs::path& b) {
  const QImage x =
      QImage(QString::fromStdString(a.string())).convertToFormat(QImage::Format_ARGB32);
  const QImage y =
      QImage(QString::fromStdString(b.string())).convertToFormat(QImage::Format_ARGB32);
  if (x.isNull() || y.isNull() || x.size() != y.size()) return -1;
  long long n = 0;
  for (int r = 0; r < x.height(); ++r)
    for (int c = 0; c < x.width(); ++c) n += x.pixel(c, r) != y.pixel(c, r);
  return n;
}

TEST(SymbolsTest, MakeSymbolsWritesTheCommittedImagesPixelForPixel) {
  TempWorkDir work;
  const fs::path committed = source_data_dir();
  const std::string command =
      std::string("'") + LCS_MAKE_SYMBOLS + "' drawn > make-symbols.log 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << work.read("make-symbols.log");

  EXPECT_EQ(files_in("drawn/symbol"), files_in(committed / "symbol"))
      << "data/symbol holds an image that make-symbols does not write, or lacks one";
  std::vector<fs::path> images;
  for (const std::string& name : files_in("drawn/symbol"))
    images.push_back(fs::path("symbol") / name);
  images.push_back("system/icon.ico");
  for (const fs::path& rel : images) {
    SCOPED_TRACE(rel.string());
    EXPECT_EQ(differing_pixels(fs::path("drawn") / rel, committed / rel), 0)
        << "run make-symbols data and commit what it wrote (tools/symbols/README.md)";
  }
}

}  // namespace
}  // namespace lcs::testing
