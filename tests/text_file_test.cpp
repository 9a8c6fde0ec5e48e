// The one line-splitting rule, the first-run flags format and the safe whole-file writer.

#include "text/text_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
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
      {"one final line break, as editors add", "1\n1\n", std::vector<int>{1, 1}},
      {"one final CR LF", "1\r\n0\r\n", std::vector<int>{1, 0}},
      {"one flag and a line break", "1\n", std::nullopt},
      {"two final line breaks", "1\n1\n\n", std::nullopt},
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

// Names in a folder, sorted.
std::vector<std::string> names_in(const std::filesystem::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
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
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  using S = FileReadResult::Status;
  const struct {
    const char* path;
    std::size_t limit;
    S status;
  } cases[] = {
      {"a.txt", 4, S::Ok},
      {"a.txt", 3, S::TooLarge},
      {"missing.txt", kMaxTextFileBytes, S::Missing},
      {"data", kMaxTextFileBytes, S::NotRegular},  // a folder
      {"fifo", kMaxTextFileBytes, S::NotRegular},  // must not wait for a writer
      {"/dev/zero", kMaxTextFileBytes, S::NotRegular},
      {"/dev/null", kMaxTextFileBytes, S::NotRegular},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    FileReadResult r = read_regular_file(c.path, c.limit);
    EXPECT_EQ(r.status, c.status) << r.error;
    if (c.status != S::Ok) {
      EXPECT_TRUE(r.content.empty());
      EXPECT_EQ(r.error.rfind(c.path, 0), 0u) << r.error;
    }
  }
  EXPECT_EQ(read_regular_file("a.txt", 4).content, "x\r\ny");
}

// The text is sized once from the file's size; a file that holds more than its size says (it grew
// since, or the kernel makes it as it is read) is still read whole, and refused past the limit.
TEST_F(WholeFileTest, AFileLargerThanItsSizeIsReadWholeOrRefusedPastTheLimit) {
  struct stat st;
  ASSERT_EQ(stat("/proc/self/status", &st), 0);
  ASSERT_EQ(st.st_size, 0);  // a regular file that says it is empty
  FileReadResult r = read_regular_file("/proc/self/status", 1 << 20);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.content.rfind("Name:", 0), 0u);
  EXPECT_EQ(r.content.back(), '\n');  // the last row whole
  EXPECT_GT(r.content.size(), 200u);
  r = read_regular_file("/proc/self/status", 100);
  EXPECT_EQ(r.status, FileReadResult::Status::TooLarge);
  EXPECT_TRUE(r.content.empty());
  EXPECT_NE(r.error.find("grew past the limit of 100 bytes"), std::string::npos) << r.error;
}

// A text given piece by piece reaches the file whole, on every path a save takes (a new file, a
// file replaced, a file with a second name written in place); a source that throws halfway
// fails the save with its reason and leaves the old text and nothing else.
TEST_F(WholeFileTest, AStreamedTextIsWrittenWholeOrNotAtAll) {
  namespace fs = std::filesystem;
  work.write("saves/replaced.txt", "old");
  work.write("saves/shared.txt", "old");
  fs::create_hard_link(work.path() / "saves/shared.txt", work.path() / "saves/other-name.txt");
  std::string expected;
  for (int i = 0; i < 1000; ++i) expected += "piece " + std::to_string(i) + "\n";
  int runs = 0;
  // The text; on its run throw_on_run (counted from 1), an exception at piece 500.
  auto pieces = [&](int throw_on_run) {
    return [&, throw_on_run](const TextSink& sink) {
      ++runs;
      for (int i = 0; i < 1000; ++i) {
        if (i == 500 && runs == throw_on_run)
          throw std::runtime_error("no memory for piece " + std::to_string(i));
        if (!sink("piece " + std::to_string(i) + "\n")) return false;
      }
      return true;
    };
  };
  const struct {
    const char* name;
    int throw_on_run;
  } cases[] = {
      {"saves/new.txt", 1},
      {"saves/replaced.txt", 1},
      {"saves/other-name.txt", 1},  // while its hash is taken
      {"saves/other-name.txt", 2},  // while it is written in place
  };
  for (const auto& [name, throw_on_run] : cases) {
    SCOPED_TRACE(std::string(name) + ", run " + std::to_string(throw_on_run));
    const std::vector<std::string> before = names_in(work.path() / "saves");
    const bool existed = fs::exists(work.path() / name);
    runs = 0;
    FileWriteResult r = write_file_safely(name, pieces(throw_on_run));
    EXPECT_EQ(runs, throw_on_run);
    EXPECT_EQ(r.status, FileWriteResult::Status::Failed);
    EXPECT_EQ(r.error, "no memory for piece 500");
    EXPECT_EQ(names_in(work.path() / "saves"), before) << "a temporary or backup was left";
    if (existed) {
      EXPECT_EQ(work.read(name), "old");
      EXPECT_EQ(work.read("saves/shared.txt"), "old");
    }

    if (throw_on_run == 1) continue;
    runs = 0;
    r = write_file_safely(name, pieces(0));
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(work.read(name), expected);
  }
  for (const char* name : {"saves/new.txt", "saves/replaced.txt"}) {
    runs = 0;
    ASSERT_TRUE(write_file_safely(name, pieces(0)).ok());
    EXPECT_EQ(work.read(name), expected);
    EXPECT_EQ(runs, 1);
  }
  // Both names still one file, holding the new text.
  EXPECT_TRUE(
      fs::equivalent(work.path() / "saves/shared.txt", work.path() / "saves/other-name.txt"));
  EXPECT_EQ(work.read("saves/shared.txt"), expected);
}

TEST(QuoteForMessage, ControlCharactersAndInvalidBytesAreEscaped) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"id1,1,0", "\"id1,1,0\""},
      {"\x1b[2J", "\"\\x1b[2J\""},
      {std::string("a\0b", 3), "\"a\\0b\""},
      {"tab\tcr\r\x7f", "\"tab\\x09cr\\x0d\\x7f\""},
      {"quote \" back \\", "\"quote \\\" back \\\\\""},
      {"\xff\xc3(", "\"\\xff\\xc3(\""},  // not UTF-8
      {"\xc2\x9b"
       "2J",
       "\"\\u009b2J\""},                 // a C1 control: CSI
      {"Grüße 日本", "\"Grüße 日本\""},  // kept as it is
      {std::string(50, 'x'), "\"" + std::string(40, 'x') + "...\""},
      {"日本語日本語日本語日本語日本語日本語日本語日本語日本語日本語日本語日本語日本語日本語",
       "\"日本語日本語日本語日本語日本語日本語日本語日本語日本語日本語日本語日本語日本語日...\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(quote_for_message(c.in), c.out);
    EXPECT_TRUE(is_valid_utf8(quote_for_message(c.in)));
  }
}

// The same escapes for a message as it stands: nothing around it, nothing cut, quotes and
// backslashes (the escapes of a quoted row inside it) kept, every escaped byte as \xHH.
// Each sequence behind every length of ASCII, so that it falls at each place of the eight-byte
// steps through plain text, and with ASCII after it.
TEST(ValidUtf8, SequencesAreJudgedWhereverTheyFall) {
  const std::pair<std::string, bool> cases[] = {
      {"\xC3\xA9", true},      {"\xE2\x82\xAC", true},  {"\xF0\x9F\x92\xA1", true},
      {"\xC3", false},         {"\xA9", false},         {"\xC0\xAF", false},
      {"\xE0\x80\xAF", false}, {"\xED\xA0\x80", false}, {"\xF4\x90\x80\x80", false},
      {"\xE2\x82", false},     {"\xFF", false},
  };
  for (const auto& [sequence, valid] : cases)
    for (size_t before = 0; before <= 17; ++before) {
      SCOPED_TRACE(quote_for_message(sequence) + " after " + std::to_string(before));
      EXPECT_EQ(is_valid_utf8(std::string(before, 'a') + sequence), valid);
      EXPECT_EQ(is_valid_utf8(std::string(before, 'a') + sequence + std::string(9, 'b')), valid);
    }
}

TEST(EscapeForTerminal, EscapesOnlyWhatATerminalWouldObey) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"row 3: \"a\\x1b\" is not a number", "row 3: \"a\\x1b\" is not a number"},
      {"\x1b[2J", "\\x1b[2J"},
      {std::string("a\0b\t\x7f", 5), "a\\0b\\x09\\x7f"},
      {"\xc2\x9b"
       "2J",
       "\\xc2\\x9b2J"},                                // a C1 control: CSI
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},             // a surrogate is not UTF-8
      {"\xff\xc3(", "\\xff\\xc3("},                    // nor are these
      {"Grüße 日本", "Grüße 日本"},                    // kept as it is
      {std::string(500, 'x'), std::string(500, 'x')},  // no limit
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(escape_for_terminal(c.in), c.out);
  }
}

TEST(LanguageNames, OnlyPlainNamesInsideTheFolder) {
  for (const char* good : {"English", "日本語", "Deutsch (Schweiz)", "a.b"})
    EXPECT_TRUE(is_plain_language_name(good)) << good;
  for (std::string bad :
       {std::string(""), std::string("."), std::string(".."), std::string("../../outside"),
        std::string("/etc/passwd"), std::string("a\\b"), std::string("English.txt\0x", 13),
        std::string("English\n")})
    EXPECT_FALSE(is_plain_language_name(bad)) << bad;
}

TEST_F(WholeFileTest, SavingKeepsLinksHardLinksOwnerAndMode) {
  namespace fs = std::filesystem;
  // A chain of 20 links, relative and absolute by turns, to circuits/real.txt.
  work.write("circuits/real.txt", "old");
  fs::path previous = work.path() / "circuits/real.txt";
  for (int i = 20; i >= 1; --i) {
    const fs::path link = work.path() / ("link" + std::to_string(i));
    fs::create_symlink(i % 2 ? previous : previous.lexically_relative(work.path()), link);
    previous = link;
  }
  // A file with a second name.
  work.write("circuits/shared.txt", "old");
  fs::create_hard_link(work.path() / "circuits/shared.txt", work.path() / "other-name.txt");
  // A file of another owner and group with its own mode (as root, which saving must not steal).
  work.write("circuits/theirs.txt", "old");
  const uid_t uid = geteuid() == 0 ? 4321 : geteuid();
  const gid_t gid = geteuid() == 0 ? 8765 : getegid();
  ASSERT_EQ(chown("circuits/theirs.txt", uid, gid), 0);
  ASSERT_EQ(chmod("circuits/theirs.txt", 0640), 0);
  const std::vector<std::string> before = names_in(work.path() / "circuits");

  const struct {
    const char* saved_as;
    const char* real;  // the file that must hold the new text
  } cases[] = {
      {"link1", "circuits/real.txt"},
      {"other-name.txt", "circuits/shared.txt"},
      {"circuits/theirs.txt", "circuits/theirs.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.saved_as);
    struct stat old_st, new_st;
    ASSERT_EQ(stat(c.real, &old_st), 0);
    FileWriteResult r = write_file_safely(c.saved_as, std::string("new text of ") + c.saved_as);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(work.read(c.real), std::string("new text of ") + c.saved_as);
    ASSERT_EQ(stat(c.real, &new_st), 0);
    EXPECT_EQ(new_st.st_uid, old_st.st_uid);
    EXPECT_EQ(new_st.st_gid, old_st.st_gid);
    EXPECT_EQ(new_st.st_mode, old_st.st_mode);
    EXPECT_EQ(new_st.st_nlink, old_st.st_nlink);
  }
  for (int i = 1; i <= 20; ++i)
    EXPECT_TRUE(fs::is_symlink(work.path() / ("link" + std::to_string(i))));
  // Both names of the shared file are still one file.
  EXPECT_TRUE(fs::equivalent(work.path() / "circuits/shared.txt", work.path() / "other-name.txt"));
  EXPECT_EQ(names_in(work.path() / "circuits"), before);  // no temporary, no backup left
}

TEST_F(WholeFileTest, SavingRefusesLoopsDanglingLinksAndReadOnlyFiles) {
  namespace fs = std::filesystem;
  using S = FileWriteResult::Status;
  fs::create_symlink("loop-b", work.path() / "loop-a");
  fs::create_symlink("loop-a", work.path() / "loop-b");
  fs::create_symlink("loop-self", work.path() / "loop-self");
  fs::create_symlink("nowhere/missing.txt", work.path() / "dangling");
  work.write("read-only.txt", "kept");
  ASSERT_EQ(chmod("read-only.txt", 0444), 0);
  fs::create_symlink("read-only.txt", work.path() / "to-read-only");
  fs::create_directories(work.path() / "folder.txt");
  const std::vector<std::string> before = names_in(work.path());
  const struct {
    const char* path;
    S status;
  } cases[] = {
      {"loop-a", S::LinkLoop},
      {"loop-self", S::LinkLoop},
      {"dangling", S::DanglingLink},
      {"read-only.txt", S::ReadOnly},  // even for root
      {"to-read-only", S::ReadOnly},
      {"folder.txt", S::Failed},
      {"no such folder/a.txt", S::Failed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    FileWriteResult r = write_file_safely(c.path, "new");
    EXPECT_EQ(r.status, c.status) << r.error;
    EXPECT_FALSE(r.error.empty());
  }
  EXPECT_EQ(work.read("read-only.txt"), "kept");
  EXPECT_TRUE(fs::is_symlink(work.path() / "loop-a"));
  EXPECT_TRUE(fs::is_symlink(work.path() / "dangling"));
  EXPECT_EQ(names_in(work.path()), before);
}

TEST_F(WholeFileTest, StaleTemporariesOfDeadSavesAreRemovedAndLiveOnesKept) {
  work.write("work.txt", "old");
  work.write(".work.txt.lcs-0123456789abcdef.tmp", "left by a killed save");
  work.write(".work.txt.lcs-fedcba9876543210.tmp", "a save in progress");
  work.write(".work.txt.lcs-notes", "not ours: no .tmp");
  work.write(".work.txt.lcs-mine.tmp", "not ours: no 16 hexadecimal digits");
  work.write(".work.txt.lcs-0123456789ABCDEF.tmp", "not ours: capital digits");
  // Left by a killed save of another file in the folder: this save clears it too.
  work.write(".other.txt.lcs-0123456789abcdef.tmp", "another file's");
  // A live save holds a lock on its temporary.
  const int live = open(".work.txt.lcs-fedcba9876543210.tmp", O_RDONLY);
  ASSERT_GE(live, 0);
  ASSERT_EQ(flock(live, LOCK_EX), 0);
  std::string err;
  ASSERT_TRUE(write_file_atomically("work.txt", "new", &err)) << err;
  close(live);
  EXPECT_EQ(names_in(work.path()),
            (std::vector<std::string>{
                ".work.txt.lcs-0123456789ABCDEF.tmp", ".work.txt.lcs-fedcba9876543210.tmp",
                ".work.txt.lcs-mine.tmp", ".work.txt.lcs-notes", "data", "work.txt"}));
  EXPECT_EQ(work.read("work.txt"), "new");
}

// A save killed at any moment leaves the old file or the new one, and nothing that the next save
// does not clear away.
TEST_F(WholeFileTest, ASaveKilledAtAnyMomentLeavesOldOrNewAndNoTemporary) {
  const std::string old_text(4 << 20, 'o'), new_text(8 << 20, 'n');
  work.write("saves/work.txt", old_text);
  int leftovers = 0;
  for (int kill_at = 0; kill_at < 40; ++kill_at) {
    SCOPED_TRACE(kill_at);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (;;) write_file_atomically("saves/work.txt", kill_at % 2 ? new_text : old_text, nullptr);
    }
    // From before the first byte to well into the saves, in steps of a fraction of one save.
    usleep(static_cast<useconds_t>(kill_at * 700));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::string now = work.read("saves/work.txt");
    EXPECT_TRUE(now == old_text || now == new_text) << now.size() << " bytes";
    for (const std::string& name : names_in(work.path() / "saves")) {
      if (name == "work.txt") continue;
      ++leftovers;
      EXPECT_EQ(name.rfind(".work.txt.lcs-", 0), 0u) << name;
    }
  }
  std::string err;
  ASSERT_TRUE(write_file_atomically("saves/work.txt", "last", &err)) << err;
  EXPECT_EQ(names_in(work.path() / "saves"), std::vector<std::string>{"work.txt"});
  RecordProperty("named temporaries left by kills", leftovers);
}

}  // namespace
}  // namespace lcs::testing
