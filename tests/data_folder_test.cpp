// The per-user data folder of the installed program: found only when installed, made from the
// installed template on the first start, completed but never overwritten on later starts.

#include "app/data_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "app_fixture.h"

namespace lcs::testing {
namespace {

namespace fs = std::filesystem;

// Every regular file under `root`, relative path -> content.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    files[e.path().lexically_relative(root).generic_string()] = ss.str();
  }
  return files;
}

// A scratch install prefix (<work>/prefix/bin beside .../share/logic-circuit-simulator/data,
// a copy of the source data folder with the first-run flags of a fresh install) and a home.
class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(bin());
    fs::create_directories(template_dir().parent_path());
    fs::copy(source_data_dir(), template_dir(), fs::copy_options::recursive);
    work.write(template_rel() / "system/start.txt", "0\n0");
    fs::create_directories(home());
  }
  fs::path bin() const { return work.path() / "prefix/bin"; }
  static fs::path template_rel() { return "prefix/share/logic-circuit-simulator/data"; }
  fs::path template_dir() const { return work.path() / template_rel(); }
  fs::path home() const { return work.path() / "home"; }
  fs::path user_dir() const { return home() / ".local/share/logic-circuit-simulator"; }

  TempWorkDir work;
};

TEST_F(DataFolderTest, InstalledOnlyWhenTheTemplateLiesBesideTheExecutable) {
  ASSERT_TRUE(installed_template(bin()).has_value());
  EXPECT_TRUE(fs::equivalent(*installed_template(bin()), template_dir()));
  // A build tree: the executable with a data folder in the working directory, none in share.
  fs::create_directories(work.path() / "build");
  EXPECT_FALSE(installed_template(work.path() / "build").has_value());
  EXPECT_FALSE(installed_template("").has_value());
}

TEST(IsInside, OnlyWhatLiesBelowTheFolder) {
  const struct {
    const char* path;
    bool inside;
  } cases[] = {
      {"/srv/data/examples/a.txt", true},
      {"/srv/data/guide", true},
      {"/srv/data", false},
      {"/srv/data/", false},
      {"/srv/data2/a.txt", false},
      {"/srv/a.txt", false},
      {"/srv/data/../a.txt", false},
      {"/other/data/a.txt", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_inside(c.path, "/srv/data"), c.inside) << c.path;
}

TEST(UserFolder, FollowsXdgDataHomeThenHome) {
  struct Case {
    const char* xdg;
    const char* home;
    std::optional<fs::path> expected;
  } cases[] = {
      {"/x/data", "/home/u", fs::path("/x/data/logic-circuit-simulator")},
      {nullptr, "/home/u", fs::path("/home/u/.local/share/logic-circuit-simulator")},
      {"", "/home/u", fs::path("/home/u/.local/share/logic-circuit-simulator")},
      // A relative XDG_DATA_HOME is invalid and ignored.
      {"rel/data", "/home/u", fs::path("/home/u/.local/share/logic-circuit-simulator")},
      {nullptr, nullptr, std::nullopt},
      {"rel", "also/rel", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " / " + (c.home ? c.home : "(unset)"));
    EXPECT_EQ(user_folder(c.xdg, c.home), c.expected);
  }
}

TEST_F(DataFolderTest, FirstStartCopiesTheTemplateAndEntersTheUserFolder) {
  const auto installed = snapshot(template_dir());
  WorkingDirChoice c = choose_working_directory(bin(), nullptr, home().c_str());
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_TRUE(c.installed);
  EXPECT_TRUE(fs::equivalent(fs::current_path(), user_dir()));
  EXPECT_EQ(snapshot(user_dir() / "data"), installed);
  EXPECT_EQ(snapshot(template_dir()), installed);  // the template is only read
}

TEST_F(DataFolderTest, LaterStartsAddMissingFilesAndOverwriteNothing) {
  ASSERT_TRUE(fill_user_folder(template_dir(), user_dir()).ok);
  // The user's own state: flags and language changed, a file deleted, a file of their own.
  const fs::path data = user_dir() / "data";
  work.write(data.lexically_relative(work.path()) / "system/start.txt", "1\n1");
  work.write(data.lexically_relative(work.path()) / "system/language.txt", "Deutsch");
  work.write(data.lexically_relative(work.path()) / "language/Deutsch.txt", "Fehler\n");
  fs::remove(data / "system/language_set.txt");
  fs::remove_all(data / "symbol");
  const auto installed = snapshot(template_dir());

  FillResult r = fill_user_folder(template_dir(), user_dir());
  ASSERT_TRUE(r.ok) << r.error;

  auto now = snapshot(data);
  EXPECT_EQ(now["system/start.txt"], "1\n1");
  EXPECT_EQ(now["system/language.txt"], "Deutsch");
  EXPECT_EQ(now["language/Deutsch.txt"], "Fehler\n");
  EXPECT_EQ(now["system/language_set.txt"], installed.at("system/language_set.txt"));
  EXPECT_EQ(now["symbol/Aand.png"], installed.at("symbol/Aand.png"));
  int symbols = 0;
  for (const auto& [name, _] : installed) symbols += name.rfind("symbol/", 0) == 0;
  EXPECT_EQ(r.copied, 1 + symbols);
  for (const auto& [name, _] : now) EXPECT_EQ(name.find(".partial"), std::string::npos) << name;

  // A third start finds nothing missing.
  FillResult again = fill_user_folder(template_dir(), user_dir());
  EXPECT_TRUE(again.ok);
  EXPECT_EQ(again.copied, 0);
  EXPECT_EQ(snapshot(template_dir()), installed);
}

TEST_F(DataFolderTest, APerUserInstallIsItsOwnTemplate) {
  // Installed with the prefix ~/.local, the user's folder is the template's own folder.
  const auto installed = snapshot(template_dir());
  FillResult r = fill_user_folder(template_dir(), template_dir().parent_path());
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.copied, 0);
  EXPECT_EQ(snapshot(template_dir()), installed);
}

TEST_F(DataFolderTest, NotInstalledLeavesTheWorkingDirectoryAlone) {
  const fs::path before = fs::current_path();
  WorkingDirChoice c = choose_working_directory(work.path() / "build", nullptr, home().c_str());
  EXPECT_TRUE(c.ok);
  EXPECT_FALSE(c.installed);
  EXPECT_EQ(fs::current_path(), before);
  EXPECT_FALSE(fs::exists(user_dir()));
}

TEST_F(DataFolderTest, AFolderThatCannotBeMadeIsAnErrorAndChangesNothing) {
  const fs::path before = fs::current_path();
  // A file where the user's folder should be.
  work.write("xdg/logic-circuit-simulator", "not a folder");
  const fs::path xdg = work.path() / "xdg";
  WorkingDirChoice c = choose_working_directory(bin(), xdg.c_str(), home().c_str());
  EXPECT_FALSE(c.ok);
  EXPECT_NE(c.error.find("logic-circuit-simulator"), std::string::npos) << c.error;
  EXPECT_EQ(fs::current_path(), before);

  WorkingDirChoice none = choose_working_directory(bin(), nullptr, nullptr);
  EXPECT_FALSE(none.ok);
  EXPECT_FALSE(none.error.empty());
}

}  // namespace
}  // namespace lcs::testing
