// The one line-splitting rule, the first-run flags format and the safe whole-file writer.

#include "text/text_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app_fixture.h"

namespace lcs::testing {
namespace {

using Pieces = std::vector<std::string>;

TEST(SplitLines, EveryLineBreakCutsAndNothingElseIsRemoved) {
  const std::string bom = "\xEF\xBB\xBF";
  const struct {
    const char* name;
    std::string text;
    Pieces pieces;
  } cases[] = {
      {"empty", "", {""}},
      {"one line", "Save", {"Save"}},
      {"LF", "a\nb\nc", {"a", "b", "c"}},
      {"CR LF", "a\r\nb\r\nc", {"a", "b", "c"}},
      {"lone CR", "a\rb\rc", {"a", "b", "c"}},
      {"mixed", "a\r\nb\rc\nd", {"a", "b", "c", "d"}},
      {"final break gives an empty piece", "a\nb\n", {"a", "b", ""}},
      {"final CR LF gives one empty piece", "a\r\n", {"a", ""}},
      {"LF then CR is two breaks", "a\n\rb", {"a", "", "b"}},
      {"empty lines kept", "a\n\n\nb", {"a", "", "", "b"}},
      {"byte-order mark stays in piece 0", bom + "Error\nx", {bom + "Error", "x"}},
      {"spaces kept", " Line \n: x ", {" Line ", ": x "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(split_lines(c.text), c.pieces);
  }
}

TEST(FirstRunFlags, NeedTwoWholeNumbersAndReadTheRest) {
  const struct {
    const char* name;
    std::string text;
    std::optional<std::vector<int>> values;  // nullopt: rejected
  } cases[] = {
      {"both set", "1\n1", std::vector<int>{1, 1}},
      {"fresh", "0\n0", std::vector<int>{0, 0}},
      {"CR LF", "1\r\n0", std::vector<int>{1, 0}},
      {"unknown values are numbers too", "2\n2", std::vector<int>{2, 2}},
      {"third line read", "1\n0\n7", std::vector<int>{1, 0, 7}},
      {"one piece", "1", std::nullopt},
      {"empty file", "", std::nullopt},
      {"final line break leaves an empty piece", "1\n1\n", std::nullopt},
      {"not a number", "1\nyes", std::nullopt},
      {"blank around the digit", " 1\n1", std::nullopt},
      {"too large", "1\n99999999999", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string err;
    auto flags = parse_flags(c.text, &err);
    ASSERT_EQ(flags.has_value(), c.values.has_value()) << err;
    if (flags)
      EXPECT_EQ(flags->values, *c.values);
    else
      EXPECT_FALSE(err.empty());
  }
}

TEST(FirstRunFlags, WrittenAsTwoDigitsAndOneLineBreak) {
  EXPECT_EQ(format_flags({1, 0}), "1\n0");
  EXPECT_EQ(format_flags({1, 1, 7}), "1\n1");  // later pieces are dropped
}

class WholeFileTest : public ::testing::Test {
 protected:
  TempWorkDir work;
};

TEST_F(WholeFileTest, AtomicWriteReplacesTheWholeContentAndLeavesNoTemporary) {
  work.write("data/system/start.txt", "0\n0\nold and longer");
  std::string err;
  ASSERT_TRUE(write_file_atomically("data/system/start.txt", "1\n0", &err)) << err;
  EXPECT_EQ(work.read("data/system/start.txt"), "1\n0");
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(work.path() / "data/system")) {
    EXPECT_NE(e.path().filename().string().rfind(".start.txt", 0), 0u) << e.path();
    ++files;
  }
  EXPECT_GT(files, 1);
}

TEST_F(WholeFileTest, FailedWriteReportsAndKeepsWhatWasThere) {
  // The target is a folder: the rename fails after the temporary was written.
  std::filesystem::create_directories(work.path() / "blocked/inside");
  std::string err;
  EXPECT_FALSE(write_file_atomically("blocked", "x", &err));
  EXPECT_FALSE(err.empty());
  EXPECT_TRUE(std::filesystem::is_directory(work.path() / "blocked/inside"));
  EXPECT_FALSE(write_file_atomically("no such folder/file.txt", "x", &err));
  EXPECT_FALSE(err.empty());
  for (const auto& e : std::filesystem::directory_iterator(work.path()))
    EXPECT_NE(e.path().filename().string()[0], '.') << "temporary left behind: " << e.path();
}

TEST_F(WholeFileTest, AtomicWriteKeepsPermissionsAndWritesThroughALink) {
  namespace fs = std::filesystem;
  work.write("circuits/adder.txt", "old");
  fs::permissions(work.path() / "circuits/adder.txt", fs::perms(0640));
  fs::create_symlink("circuits/adder.txt", work.path() / "latest.txt");
  std::string err;
  ASSERT_TRUE(write_file_atomically("latest.txt", "new", &err)) << err;
  EXPECT_TRUE(fs::is_symlink(work.path() / "latest.txt"));
  EXPECT_EQ(work.read("circuits/adder.txt"), "new");
  EXPECT_EQ(fs::status(work.path() / "circuits/adder.txt").permissions(), fs::perms(0640));
}

TEST_F(WholeFileTest, ReadingNeedsAnExistingRegularFile) {
  work.write("a.txt", "x\r\ny");
  EXPECT_EQ(read_whole_file("a.txt"), "x\r\ny");
  EXPECT_EQ(read_whole_file("missing.txt"), std::nullopt);
  EXPECT_EQ(read_whole_file("data"), std::nullopt);  // a folder
}

}  // namespace
}  // namespace lcs::testing
