// Files the program keeps are replaced whole or not at all: a write that fails part-way (the disk
// fills up) leaves the old language choice, the first-run flags and a circuit file as they were,
// and leaves no temporary file behind.

#include <sys/resource.h>

#include <csignal>
#include <functional>
#include <sstream>

#include "app_fixture.h"
#include "commands.h"
#include "text/text_file.h"

namespace lcs::testing {
namespace {

// Writes past `bytes` fail while this lives (the file size limit binds root as well, unlike
// permissions), as on a disk that is full.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    ok_ = getrlimit(RLIMIT_FSIZE, &saved_) == 0;
    rlimit small = saved_;
    small.rlim_cur = bytes;
    ok_ = ok_ && setrlimit(RLIMIT_FSIZE, &small) == 0;
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }
  bool ok() const { return ok_; }

 private:
  rlimit saved_{};
  bool ok_ = false;
};

class StateFilesTest : public AppTest {
 protected:
  // No temporary file of the writer is left in the folder.
  void expect_no_temporary(const std::filesystem::path& folder) {
    for (const auto& e : std::filesystem::directory_iterator(work.path() / folder)) {
      const std::string name = e.path().filename().string();
      EXPECT_TRUE(name[0] != '.' && name.find(".tmp") == std::string::npos)
          << "left behind: " << e.path();
    }
  }
};

TEST_F(StateFilesTest, AWriteThatFailsPartWayLeavesTheOldFile) {
  struct Case {
    const char* name;
    std::filesystem::path file;
    std::string old_text;
    std::function<void()> write;  // under the limit
    bool error_box;               // the program says it could not save
  } cases[] = {
      {"the language choice", "data/system/language.txt", "English",
       [this] { app->lan(nullptr, "Deutsch"); }, true},
      {"the first-run flags", "data/system/start.txt", "1\n1\n# kept",
       [this] {
         app->set1 = {1, 1};
         app->write_flags();
       },
       true},
      {"a circuit file written by import-bench", "circuit.txt", "<begin>\nthe old circuit\n",
       [] {
         std::istringstream in;
         std::ostringstream out, err;
         EXPECT_EQ(lcs::tool::run_tool({"import-bench", "c.bench", "circuit.txt"}, in, out, err),
                   1);
         EXPECT_NE(err.str().find("circuit.txt"), std::string::npos) << err.str();
       },
       false},
  };
  work.write("c.bench", "INPUT(a)\nOUTPUT(b)\nb = NOT(a)\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    start_app();
    ASSERT_TRUE(app->startup_ok());
    work.write(c.file, c.old_text);
    dialogs.take();
    {
      // Room for a few bytes only: every new content is longer.
      FileSizeLimit limit(2);
      ASSERT_TRUE(limit.ok());
      c.write();
    }
    EXPECT_EQ(work.read(c.file), c.old_text);
    expect_no_temporary(c.file.parent_path());
    std::vector<ShownBox> shown = dialogs.take();
    if (c.error_box) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].kind, "error");
      EXPECT_EQ(shown[0].text.rfind(app->text(Text::SettingsNotSaved).toStdString(), 0), 0u)
          << shown[0];
    } else {
      EXPECT_TRUE(shown.empty());
    }
  }
}

TEST_F(StateFilesTest, WithRoomAgainTheSameWritesReplaceTheFiles) {
  start_app();
  ASSERT_TRUE(app->startup_ok());
  dialogs.take();
  app->lan(nullptr, "Deutsch");
  EXPECT_EQ(work.read("data/system/language.txt"), "Deutsch");
  EXPECT_EQ(work.read("data/system/start.txt"), "1\n1");
  ASSERT_EQ(dialogs.take().size(), 1u);  // the announcement
  expect_no_temporary("data/system");
}

}  // namespace
}  // namespace lcs::testing
