// circuit-tool: every command through its command line, netlist import against an independent
// evaluation of the netlist, and the Verilog export against iverilog.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QImage>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "app_fixture.h"
#include "arguments.h"
#include "bench_import.h"
#include "bench_netlist.h"
#include "circuit/line_geometry.h"
#include "circuit_builder.h"
#include "commands.h"
#include "compiled_eval.h"
#include "equivalence.h"
#include "files/circuit_file.h"
#include "gate_inputs.h"
#include "netlist_formats.h"
#include "reference_passes.h"
#include "sim/evaluation.h"
#include "tool_command.h"
#include "tool_run.h"

namespace lcs::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(LCS_FIXTURES_DIR) / "tool";
const fs::path kIscas = LCS_ISCAS85_DIR;

std::string fixture(const std::string& name) { return (kFixtures / name).string(); }

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// ---- Command lines: exit status and where the words go.

TEST(CircuitToolTest, HelpAndUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out_has, err_has;
  } cases[] = {
      {{}, 2, "", "Usage: circuit-tool COMMAND"},
      {{"--help"}, 0, "import-bench NETLIST OUT", ""},
      {{"help", "table"}, 0, "binary counting order", ""},
      {{"eval", "--help"}, 0, "in line-number order, with an", ""},
      {{"render", "x.txt", "--help"}, 0, "--inputs BITS", ""},
      {{"frobnicate"}, 2, "", "unknown command 'frobnicate'"},
      {{"check"}, 2, "", "expected 1 argument, got 0"},
      {{"check", "a", "b"}, 2, "", "expected 1 argument, got 2"},
      {{"eval", "--bogus", fixture("not.txt")}, 2, "", "unknown option '--bogus'"},
      {{"render", fixture("not.txt"), "x.png", "--inputs"}, 2, "", "needs a value"},
      {{"render", "--inputs", "11", fixture("not.txt"), "x.png"}, 2, "", "needs 1 character 0"},
      {{"render", "--crop", "-1", fixture("not.txt"), "x.png"}, 2, "", "--crop needs a margin"},
      {{"render", "--crop", "201", fixture("not.txt"), "x.png"}, 2, "", "--crop needs a margin"},
      {{"render", "--crop", "1x", fixture("not.txt"), "x.png"}, 2, "", "--crop needs a margin"},
      {{"render", "--area", "1,2,3", fixture("not.txt"), "x.png"}, 2, "", "--area needs X,Y"},
      {{"render", "--area", "1,2,3,4,5", fixture("not.txt"), "x.png"}, 2, "", "--area needs"},
      {{"render", "--area", "0,0,0,5", fixture("not.txt"), "x.png"}, 2, "", "--area needs X,Y"},
      {{"render", "--area", "0,0,5,5", "--crop", "3", fixture("not.txt"), "x.png"},
       2,
       "",
       "cannot be given together"},
      {{"render", "--tool", "pen", fixture("not.txt"), "x.png"}, 2, "", "--tool needs one of"},
      {{"render", "--language", "../English", fixture("not.txt"), "x.png"},
       2,
       "",
       "--language needs the name"},
      {{"render", "--language", "Klingon", fixture("not.txt"), "x.png"}, 2, "", "no language"},
      {{"check", "/nonexistent/c.txt"}, 1, "", "/nonexistent/c.txt: cannot read the file"},
      {{"export-verilog", "--module", "9x", fixture("not.txt")}, 2, "", "not a usable"},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    ToolRun r = tool(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.out.find(c.out_has), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(c.err_has), std::string::npos) << r.err;
  }
}

// The overview as it should read, kept as a file (tests/fixtures/tool/overview.txt, written and
// read over by hand; change it with the overview): the command list with its summaries in one
// column, the examples, the exit statuses. Every command of the table is in the list once and
// has one example, in the table's order.
TEST(CircuitToolTest, OverviewReadsAsWrittenAndListsEveryCommandOnce) {
  const std::string expected = read(kFixtures / "overview.txt");
  ASSERT_FALSE(expected.empty());
  const ToolRun bare = tool({});
  EXPECT_EQ(bare.status, 2);
  EXPECT_EQ(bare.out, "");
  EXPECT_EQ(bare.err, expected);
  const ToolRun help = tool({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out.substr(0, expected.size()), expected);
  EXPECT_NE(help.out.find("GNU General Public License", expected.size()), std::string::npos);
  const ToolRun unknown = tool({"frobnicate"});
  EXPECT_EQ(unknown.err, "circuit-tool: unknown command 'frobnicate'\n\n" + expected);

  // The command list and the examples, against the table.
  std::vector<std::string> listed, examples;
  std::istringstream in(help.out);
  std::string part;
  for (std::string row; std::getline(in, row);) {
    if (row == "Commands:" || row == "Examples:") {
      part = row;
      continue;
    }
    if (row.empty()) part.clear();
    if (part == "Commands:") listed.push_back(row.substr(2, row.find(' ', 2) - 2));
    if (part == "Examples:") examples.push_back(row);
  }
  std::vector<std::string> names;
  for (const tool::ToolCommand& c : tool::tool_commands()) names.emplace_back(c.name);
  EXPECT_EQ(listed, names);
  ASSERT_EQ(examples.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i)
    EXPECT_NE(examples[i].find("circuit-tool " + names[i] + " "), std::string::npos) << examples[i];
}

// A new command states its arguments in its synopsis only: optional and repeated arguments
// too, which no command had when the parser was written.
TEST(CircuitToolTest, CommandLinesAreReadByTheSynopsis) {
  struct Case {
    const char* synopsis;
    std::vector<std::string> args;
    std::vector<std::string> positional;  // when read
    std::string options;                  // when read: "name=value;" each
    std::string err;                      // when refused
  } cases[] = {
      {"[--lines] FILE", {"--lines", "f"}, {"f"}, "--lines=;", ""},
      {"[--lines] FILE", {"f", "--lines"}, {"f"}, "--lines=;", ""},
      {"FILE", {"-"}, {"-"}, "", ""},  // standard input's usual name is an argument
      {"[--whole] A B", {"--", "--whole", "-x"}, {"--whole", "-x"}, "", ""},
      {"[--module NAME] FILE", {"--module", "--x", "f"}, {"f"}, "--module=--x;", ""},
      {"[--module NAME] FILE", {"f", "--module"}, {}, "", "option --module needs a value"},
      {"[--module NAME] FILE", {"--lines", "f"}, {}, "", "unknown option '--lines'"},
      {"FILE [OUT]", {"f"}, {"f"}, "", ""},
      {"FILE [OUT]", {"f", "o"}, {"f", "o"}, "", ""},
      {"FILE [OUT]", {"f", "o", "x"}, {}, "", "expected 1 to 2 arguments, got 3"},
      {"FILE...", {"a", "b", "c"}, {"a", "b", "c"}, "", ""},
      {"FILE...", {}, {}, "", "expected at least 1 argument, got 0"},
      {"A B", {"a"}, {}, "", "expected 2 arguments, got 1"},
  };
  for (const Case& c : cases) {
    std::string joined = std::string(c.synopsis) + " <-";
    for (const auto& a : c.args) joined += " " + a;
    SCOPED_TRACE(joined);
    tool::Args a;
    std::ostringstream err;
    const bool ok = tool::parse_args("cmd", c.synopsis, c.args, &a, err);
    EXPECT_EQ(ok, c.err.empty()) << err.str();
    if (!ok) {
      EXPECT_EQ(err.str(), "circuit-tool cmd: " + c.err +
                               "\nRun \"circuit-tool cmd --help\" for its usage.\n");
      continue;
    }
    EXPECT_EQ(a.positional, c.positional);
    std::string options;
    for (const auto& [k, v] : a.options) options += k + "=" + v + ";";
    EXPECT_EQ(options, c.options);
  }
}

// ---- What the tool reads and writes, through the executable

TEST(CircuitToolTest, OnlyRegularFilesWithinTheLimitAreRead) {
  TempWorkDir work;
  const std::string c17 = (kIscas / "c17.bench").string();
  ASSERT_EQ(tool({"import-bench", c17, "c17.txt"}).status, 0);
  ASSERT_EQ(std::system("mkfifo fifo && truncate -s 65M big.txt && truncate -s 257M big.bench"), 0);
  fs::create_directory("folder");
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"check", "/dev/zero"}, "/dev/zero: cannot read the file: not a regular file"},
      {{"check", "fifo"}, "fifo: cannot read the file: not a regular file"},  // and no wait
      {{"check", "folder"}, "folder: cannot read the file: not a regular file"},
      {{"import-bench", "/dev/urandom", "out.txt"}, "/dev/urandom: cannot read the file: not a"},
      {{"check", "big.txt"}, "big.txt: the file is larger than 67108864 bytes, the most it may"},
      {{"import-bench", "big.bench", "out.txt"}, "big.bench: the file is larger than 268435456"},
      {{"test", "c17.txt", "fifo"}, "fifo: cannot read the file: not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    ToolRun r = tool(c.args);
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
  }
  EXPECT_FALSE(fs::exists("out.txt"));
}

TEST(CircuitToolTest, OutputThatCannotBeWrittenFailsWithAMessage) {
  TempWorkDir work;
  ASSERT_EQ(tool({"import-bench", (kIscas / "c7552.bench").string(), "c7552.txt"}).status, 0);
  ASSERT_EQ(tool({"import-bench", (kIscas / "c17.bench").string(), "c17.txt"}).status, 0);
  work.write("v.txt", "00000\n11111\n");
  fs::copy(kIscas / "c17.bench", "c17.bench");
  work.write("c17.table", tool({"table", "c17.txt"}).out);
  struct Case {
    std::string name, script;
    int status;
    std::string err;
  } cases[] = {
      {"check, disk full", "$T check c17.txt > /dev/full", 1, "No space left on device"},
      {"table, stdout closed", "$T table c17.txt >&-", 1, "cannot write the output"},
      {"eval, disk full", "$T eval c17.txt < v.txt > /dev/full", 1, "No space left on device"},
      {"eval, stdin a folder", "$T eval c17.txt < . > out.txt", 1,
       "<stdin>: standard input is a directory"},
      // A file size limit cuts the module at 64 KiB, as a full disk would.
      {"export cut at 64 KiB", "trap '' XFSZ; ulimit -f 64; $T export-verilog c7552.txt > c7552.v",
       1, "File too large"},
      {"import, summary lost", "$T import-bench c17.bench x.txt > /dev/full", 1, "No space left"},
      {"equiv, disk full", "$T equiv c17.txt c17.txt > /dev/full", 2, "No space left on device"},
      {"test, disk full", "$T test c17.txt c17.table > /dev/full", 2, "No space left on device"},
      {"help, disk full", "$T --help > /dev/full", 1, "No space left on device"},
      {"good", "$T check c17.txt > out.txt", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run_shell(c.script), c.status);
    EXPECT_NE(work.read("err.txt").find(c.err), std::string::npos) << work.read("err.txt");
  }
}

// A stream that takes nothing, as a full disk or a closed pipe.
class RefusingBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

// The exit status of every command of the table for every kind of failure it can meet, each
// beside a run of the same command that works (so that a row fails for its own reason). A
// command added to the table without its rows fails here by name. The statuses, as the manual
// page gives them: 0 done, yes; 1 a problem with the input, or the answer "different"/"failed"
// of equiv, test and grade, for which a problem with the input is 2; 2 a wrong command line.
TEST(CircuitToolTest, EveryCommandGivesItsExitStatusForEveryFailure) {
  TempWorkDir work;
  fs::copy(fixture("not.txt"), "not.txt");
  fs::copy(fixture("bad_row.txt"), "bad.txt");
  work.write("not.bench", "INPUT(a)\nOUTPUT(y)\ny = NOT(a)\n");
  work.write("bad.bench", "INPUT(a)\nOUTPUT(y)\ny = FROB(a)\n");
  work.write("not.table", "0 | 1\n1 | 0\n");
  work.write("bad.table", "0 | 1\n1 | 2\n");
  work.write("xor.table", "00 | 0\n01 | 1\n10 | 1\n11 | 0\n");
  const std::string unwritable = "no/such/folder/out";
  enum Failure {
    kWorks,
    kUsage,
    kMissing,
    kBadCircuit,
    kBadNetlist,
    kBadTable,
    kBadInput,
    kOutput
  };
  const char* const failure_names[] = {
      "works",       "usage",     "missing file", "bad circuit",
      "bad netlist", "bad table", "bad input",    "output not written"};
  struct Row {
    Failure failure;
    std::vector<std::string> args;  // after the command's name
    int status;
    std::string in = "";
    bool stdout_refuses = false;  // the command's standard output takes nothing
    bool in_report = false;       // the reason is in the report, not a message
  };
  const std::map<std::string, std::vector<Row>> rows = {
      {"check",
       {{kWorks, {"not.txt"}, 0},
        {kUsage, {"--bogus", "not.txt"}, 2},
        {kMissing, {"missing.txt"}, 1},
        {kBadCircuit, {"bad.txt"}, 1},
        {kOutput, {"not.txt"}, 1, "", true}}},
      {"eval",
       {{kWorks, {"not.txt"}, 0, "0\n"},
        {kUsage, {"not.txt", "not.txt"}, 2, "0\n"},
        {kMissing, {"missing.txt"}, 1, "0\n"},
        {kBadCircuit, {"bad.txt"}, 1, "0\n"},
        {kBadNetlist, {"bad.bench"}, 1, "0\n"},
        {kBadInput, {"not.txt"}, 1, "01\n"},
        {kOutput, {"not.txt"}, 1, "0\n", true}}},
      {"table",
       {{kWorks, {"not.txt"}, 0},
        {kUsage, {"--order", "sideways", "not.txt"}, 2},
        {kMissing, {"missing.txt"}, 1},
        {kBadCircuit, {"bad.txt"}, 1},
        {kBadNetlist, {"bad.bench"}, 1},
        {kBadInput, {"--expr", "y = a &"}, 1},
        {kOutput, {"not.txt"}, 1, "", true}}},
      {"render",
       {{kWorks, {"not.txt", "out.png"}, 0},
        {kUsage, {"not.txt"}, 2},
        {kMissing, {"missing.txt", "out.png"}, 1},
        {kBadCircuit, {"bad.txt", "out.png"}, 1},
        {kOutput, {"not.txt", unwritable + ".png"}, 1}}},
      {"equiv",
       {{kWorks, {"not.txt", "not.bench"}, 0},
        {kUsage, {"not.txt"}, 2},
        {kMissing, {"not.txt", "missing.txt"}, 2},
        {kBadCircuit, {"bad.txt", "not.txt"}, 2},
        {kBadNetlist, {"not.txt", "bad.bench"}, 2},
        {kOutput, {"not.txt", "not.bench"}, 2, "", true}}},
      {"test",
       {{kWorks, {"not.txt", "not.table"}, 0},
        {kUsage, {"--timeout", "1", "not.txt", "not.table"}, 2},
        {kMissing, {"not.txt", "missing.table"}, 2},
        {kBadCircuit, {"bad.txt", "not.table"}, 2},
        {kBadNetlist, {"bad.bench", "not.table"}, 2},
        {kBadTable, {"not.txt", "bad.table"}, 2},
        {kOutput, {"not.txt", "not.table"}, 2, "", true}}},
      {"grade",
       {{kWorks, {"--table", "not.table", "not.txt"}, 0},
        {kUsage, {"--table", "not.table"}, 2},
        {kMissing, {"--table", "not.table", "missing.txt"}, 2, "", false, true},
        {kBadCircuit, {"--table", "not.table", "bad.txt"}, 2, "", false, true},
        {kBadNetlist, {"--reference", "bad.bench", "not.txt"}, 2},
        {kBadTable, {"--table", "bad.table", "not.txt"}, 2},
        {kOutput, {"--table", "not.table", "not.txt"}, 2, "", true},
        {kOutput, {"--table", "not.table", "--output", unwritable + ".txt", "not.txt"}, 2}}},
      {"import-bench",
       {{kWorks, {"not.bench", "imported.txt"}, 0},
        {kUsage, {"not.bench"}, 2},
        {kMissing, {"missing.bench", "imported.txt"}, 1},
        {kBadNetlist, {"bad.bench", "imported.txt"}, 1},
        {kOutput, {"not.bench", unwritable + ".txt"}, 1},
        {kOutput, {"not.bench", "imported.txt"}, 1, "", true}}},
      {"export-verilog",
       {{kWorks, {"not.txt"}, 0},
        {kUsage, {"--module", "9x", "not.txt"}, 2},
        {kMissing, {"missing.txt"}, 1},
        {kBadCircuit, {"bad.txt"}, 1},
        {kOutput, {"not.txt"}, 1, "", true}}},
      {"expr",
       {{kWorks, {"not.table"}, 0},
        {kUsage, {"--form", "both", "not.table"}, 2},
        {kMissing, {"missing.table"}, 1},
        {kBadCircuit, {"bad.txt"}, 1},
        {kBadNetlist, {"bad.bench"}, 1},
        {kBadTable, {"bad.table"}, 1},
        {kOutput, {"not.table"}, 1, "", true}}},
      {"synth",
       {{kWorks, {"not.table", "-o", "synth.txt"}, 0},
        {kUsage, {"--style", "wires", "not.table", "-o", "synth.txt"}, 2},
        {kMissing, {"missing.table", "-o", "synth.txt"}, 1},
        {kBadCircuit, {"bad.txt", "-o", "synth.txt"}, 1},
        {kBadTable, {"bad.table", "-o", "synth.txt"}, 1},
        {kOutput, {"not.table", "-o", unwritable + ".txt"}, 1}}},
      {"kmap",  // maps are drawn for two inputs or more
       {{kWorks, {"xor.table"}, 0},
        {kUsage, {"--order", "sideways", "xor.table"}, 2},
        {kMissing, {"missing.table"}, 1},
        {kBadTable, {"bad.table"}, 1},
        {kOutput, {"xor.table", "-o", unwritable + ".png"}, 1},
        {kOutput, {"xor.table"}, 1, "", true}}},
  };
  std::set<std::string> commands;
  for (const tool::ToolCommand& c : tool::tool_commands()) {
    const std::string name(c.name);
    SCOPED_TRACE(name);
    commands.insert(name);
    auto it = rows.find(name);
    if (it == rows.end()) {
      ADD_FAILURE() << "no exit-status rows for the command " << name;
      continue;
    }
    std::set<Failure> met;
    for (const Row& r : it->second) {
      std::string line = name;
      for (const std::string& a : r.args) line += " " + a;
      SCOPED_TRACE(std::string(failure_names[r.failure]) + ": " + line);
      std::vector<std::string> args{name};
      args.insert(args.end(), r.args.begin(), r.args.end());
      std::istringstream in(r.in);
      std::ostringstream out, err;
      RefusingBuffer refusing;
      std::ostream closed(&refusing);
      const int status = tool::run_tool(args, in, r.stdout_refuses ? closed : out, err);
      EXPECT_EQ(status, r.status) << err.str();
      if (r.failure == kWorks)
        EXPECT_EQ(err.str(), "");
      else if (r.in_report)
        EXPECT_NE(out.str().find("not graded"), std::string::npos) << out.str();
      else
        EXPECT_NE(err.str(), "") << "a failure without a message";
      met.insert(r.failure);
    }
    // Every command has a command line, reads a file and writes its result.
    for (Failure f : {kWorks, kUsage, kMissing, kOutput})
      EXPECT_TRUE(met.count(f)) << "no row for: " << failure_names[f];
  }
  for (const auto& [name, r] : rows) EXPECT_TRUE(commands.count(name)) << name << " is no command";
  EXPECT_FALSE(fs::exists("no")) << "a folder was made for an output";
}

// Text a file sends to the terminal through a message is escaped; garbage stops at 100 problems;
// netlists read alike whatever their line ends.
// A command that ends early by an exception (memory ran out, an internal fault) gives a message
// and the status of a failure, never an abort and never a yes/no command's answer.
TEST(CircuitToolTest, ACommandEndedByAnExceptionFailsWithAMessage) {
  struct Case {
    std::string command;
    std::function<int()> body;
    int status;
    std::string err;
  } cases[] = {
      {"equiv", []() -> int { throw std::bad_alloc(); }, 2, "circuit-tool: out of memory\n"},
      {"grade", []() -> int { throw std::logic_error("no \x1b[2J"); }, 2,
       "circuit-tool: internal error: no \\x1b[2J\n"},
      {"check", []() -> int { throw std::bad_alloc(); }, 1, "circuit-tool: out of memory\n"},
      {"eval", []() -> int { throw std::runtime_error("lost"); }, 1,
       "circuit-tool: internal error: lost\n"},
      {"equiv", [] { return 1; }, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + " " + c.err);
    std::ostringstream err;
    EXPECT_EQ(tool::run_guarded({c.command, "a.txt", "b.txt"}, err, c.body), c.status);
    EXPECT_EQ(err.str(), c.err);
  }
  // The same through the command line: memory runs out while eval reads its input vectors.
  class FailingBuffer : public std::streambuf {
   protected:
    int_type underflow() override { throw std::bad_alloc(); }
  } failing;
  std::istream in(&failing);
  in.exceptions(std::ios::badbit);
  std::ostringstream out, err;
  EXPECT_EQ(tool::run_tool({"eval", fixture("not.txt")}, in, out, err), 1);
  EXPECT_EQ(err.str(), "circuit-tool: out of memory\n");
}

TEST(CircuitToolTest, MessagesEscapeWhatTheyEchoAndStayFew) {
  TempWorkDir work;
  std::string bad = read(kFixtures / "bad_row.txt");
  bad.replace(bad.find("zero"), 4, std::string("\x1b[2J\xc2\x9b", 6) + std::string(1, '\0'));
  work.write("escape.txt", bad);
  ToolRun r = tool({"check", "escape.txt"});
  EXPECT_EQ(r.status, 1);
  // The reader quotes the row's content itself, as the program's error box shows it.
  EXPECT_NE(r.err.find("\"\\x1b[2J\\u009b\\0\""), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
  EXPECT_EQ(r.err.find("\xc2\x9b"), std::string::npos);
  work.write("escape.bench", "INPUT(a)\nOUTPUT(q)\nq = \x1b]0;owned\x07\xff\xe2\x82\xac(a)\n");
  r = tool({"import-bench", "escape.bench", "out.txt"});
  EXPECT_NE(r.err.find("unknown gate type '\\x1b]0;owned\\x07\\xff\xe2\x82\xac'"),
            std::string::npos)
      << r.err;

  std::string garbage;
  for (int i = 0; i < 100000; ++i) garbage += "garbage " + std::to_string(i) + "\n";
  work.write("garbage.bench", garbage);
  r = tool({"import-bench", "garbage.bench", "out.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 101) << r.err.substr(0, 300);
  EXPECT_NE(r.err.find("garbage.bench:100: expected"), std::string::npos);
  EXPECT_NE(r.err.find("garbage.bench: further problems are not listed\n"), std::string::npos);

  const std::string net = "INPUT(a)\nINPUT(b)\nOUTPUT(q)\nq = NAND(a, b) # x\n\nOUTPUT(a)\n";
  std::string cr = net, crlf;
  std::replace(cr.begin(), cr.end(), '\n', '\r');
  for (char c : net) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  work.write("lf.bench", net);
  work.write("cr.bench", cr);
  work.write("crlf.bench", crlf);
  ASSERT_EQ(tool({"import-bench", "lf.bench", "lf.txt"}).status, 0);
  for (const char* name : {"cr", "crlf"}) {
    SCOPED_TRACE(name);
    r = tool({"import-bench", std::string(name) + ".bench", std::string(name) + ".txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(work.read(std::string(name) + ".txt"), work.read("lf.txt"));
  }
  // A bad row keeps its number with every line end.
  cr += "q = FROB(a)\r";
  work.write("cr.bench", cr);
  EXPECT_NE(tool({"import-bench", "cr.bench", "x.txt"}).err.find("cr.bench:7: unknown gate"),
            std::string::npos);
}

// ---- check

TEST(CircuitToolTest, CheckReportsProblemsWithTheirRowsOrASummary) {
  struct Case {
    std::string file;
    int status;
    std::string out, err_prefix;
  } cases[] = {
      {"not.txt", 0,
       "not.txt: good: 2 lines, 1 input line, gates NOT 1 OR 0 NOR 0 XOR 0 AND 0 NAND 0, 1 "
       "lamp\n",
       ""},
      {"loop.txt", 0,
       "loop.txt: good: 2 lines, 1 input line, gates NOT 1 OR 0 NOR 0 XOR 0 AND 0 NAND 0, 2 "
       "lamps, with feedback (through line 1)\n",
       ""},
      {"bad_row.txt", 1, "", "bad_row.txt:6: "},
      {"no_begin.txt", 1, "", "no_begin.txt: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ToolRun r = tool({"check", fixture(c.file)});
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, c.out.empty() ? "" : fixture("") + c.out);
    if (!c.err_prefix.empty()) {
      EXPECT_EQ(r.err.rfind(fixture(c.err_prefix), 0), 0u) << r.err;
    }
  }
}

// ---- eval, table, export on small files

TEST(CircuitToolTest, EvalAppliesVectorsAsRunModeDoes) {
  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::string in;
    int status;
    std::string out, err_has;
  } cases[] = {
      {"not gate", {"eval", fixture("not.txt")}, "0\n1\n# comment\n\n0\r\n", 0, "1\n0\n1\n", ""},
      {"every line", {"eval", "--lines", fixture("not.txt")}, "0\n1\n", 0, "01\n10\n", ""},
      // The loop flips once per pass (3 passes for 2 lines): each evaluation inverts it, and a
      // repeated vector presses nothing, so nothing is evaluated.
      {"feedback keeps state",
       {"eval", fixture("loop.txt")},
       "0\n1\n1\n0\n",
       0,
       "10\n01\n01\n10\n",
       ""},
      {"wrong length",
       {"eval", fixture("not.txt")},
       "1\n01\n",
       1,
       "0\n",
       "<stdin>:2: expected 1 character 0 or 1 (input lines 1)"},
      {"not a bit", {"eval", fixture("not.txt")}, "x\n", 1, "", "<stdin>:1:"},
      // Long lines: a comment is passed over whole, a wrong row reported with its number.
      {"long lines",
       {"eval", fixture("not.txt")},
       "#" + std::string(100000, 'x') + "\n0\n" + std::string(100000, '1') + "\n1\n",
       1,
       "1\n",
       "<stdin>:3: expected 1 character"},
      {"refused file", {"eval", fixture("bad_row.txt")}, "0\n", 1, "", "bad_row.txt:6:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ToolRun r = tool(c.args, c.in);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_NE(r.err.find(c.err_has), std::string::npos) << r.err;
  }
}

TEST(CircuitToolTest, TableListsEveryInputCombination) {
  ToolRun r = tool({"table", fixture("not.txt")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "# inputs (line numbers): 1 | lamps: 0\n0 | 1\n1 | 0\n");
  // With feedback each row starts from the freshly opened circuit: Run, then the presses.
  r = tool({"table", fixture("loop.txt")});
  EXPECT_EQ(r.out, "# inputs (line numbers): 2 | lamps: 0 1\n0 | 10\n1 | 01\n");
}

TEST(CircuitToolTest, ExportVerilogWritesPrimitivesAndRefusesFeedback) {
  ToolRun r = tool({"export-verilog", fixture("not.txt")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("module not_circuit (line1, lamp0);"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  not g0 (line2, line1);\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  assign lamp0 = line2;\n"), std::string::npos) << r.out;
  r = tool({"export-verilog", fixture("loop.txt")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("loop.txt: the circuit has feedback"), std::string::npos) << r.err;
}

// A random circuit: input lines 1 .. inputs, then a gate of a random kind on every further line,
// reading random lines (0: left open; with `acyclic` only lower lines, else any, loops too), and
// lamps on random lines.
CircuitModel random_circuit(std::mt19937& rng, int lines, int inputs, bool acyclic, int lamps) {
  CircuitModel m;
  m.line.assign(lines, Line{});
  m.line_z.assign(lines, 0);
  m.line_B.assign(lines, LineButtonRecord{});
  m.line_N = lines;
  for (int k = 0; k < inputs; ++k) m.line_B[k] = {1, k + 1, 85, 100};
  for (int out = inputs + 1; out <= lines; ++out) {
    GateKind k = kAllGateKinds[rng() % 6];
    auto any_line = [&] {
      return static_cast<int>(rng() % static_cast<unsigned>(acyclic ? out : lines + 1));
    };
    GateRecord g{1, any_line(), k == GateKind::Not ? 0 : any_line(), out, 200, 200};
    m.gates(k).push_back(g);
    ++m.counter(k);
  }
  for (int l = 0; l < lamps; ++l, ++m.Rh)
    m.butH.push_back({1, static_cast<int>(rng() % (lines + 1)), 300, 300});
  std::string why;
  EXPECT_TRUE(check_invariants(m, &why)) << why;
  return m;
}

// One evaluation done literally with the tests' own truth tables (testing/reference_passes.h):
// every pass, in kind order.
void plain_passes(CircuitModel& m) {
  for (size_t pass = 0; pass < m.line.size() + 1; ++pass)
    for (GateKind k : reference::kPassOrder)
      for (const GateRecord& g : m.gates(k)) {
        if (g.out == 0 || g.in1 == 0 || (has_second_input(k) && g.in2 == 0)) continue;
        const int p = m.line_z[g.in1 - 1], q = has_second_input(k) ? m.line_z[g.in2 - 1] : 0;
        m.line_z[g.out - 1] = reference::gate_rule(k, p, q);
      }
}

// eval's fast path against the plain passes, literally: every pass, after every single press.
TEST(CircuitToolTest, VectorRunEqualsPressingButtonsWithPlainPasses) {
  std::mt19937 rng(5);
  for (int trial = 0; trial < 300; ++trial) {
    SCOPED_TRACE(trial);
    const int lines = 2 + static_cast<int>(rng() % 10),
              inputs = 1 + static_cast<int>(rng() % std::min(3, lines - 1));
    CircuitModel m = random_circuit(rng, lines, inputs, false, 3);

    tool::VectorRun run(m);
    CircuitModel ref = m;
    plain_passes(ref);  // Run
    for (int v = 0; v < 8; ++v) {
      std::vector<std::uint8_t> bits(inputs);
      for (auto& b : bits) b = rng() & 1;
      run.apply(bits);
      for (int k = 0; k < inputs; ++k)
        if (ref.line_z[k] != bits[k]) {
          ref.line_z[k] = bits[k];
          plain_passes(ref);
        }
      ASSERT_EQ(run.values(), ref.line_z) << "vector " << v;
    }
  }
}

// With feedback a row of table is what the program shows for that vector from the freshly opened
// circuit: Run, then a press on each input line that is 1, in line-number order, each evaluated.
// Random circuits with loops and two to five inputs, every row against the plain passes and
// against eval given that vector alone.
TEST(CircuitToolTest, TableRowsOfCircuitsWithFeedbackStartFresh) {
  TempWorkDir work;
  std::mt19937 rng(23);
  int circuits = 0, history_shows = 0;
  for (int trial = 0; trial < 200 && circuits < 40; ++trial) {
    const int inputs = 2 + trial % 4, lines = inputs + 2 + static_cast<int>(rng() % 8);
    const CircuitModel m = random_circuit(rng, lines, inputs, false, 3);
    if (!tool::compile(m).feedback) continue;
    SCOPED_TRACE(trial);
    ++circuits;
    work.write("r.txt", write_circuit_file(m, [](ButtonHandle) { return std::string("b"); }));
    const ToolRun t = tool({"table", "r.txt"});
    ASSERT_EQ(t.status, 0) << t.err;
    std::istringstream rows(t.out);
    std::string row, all_vectors, rows_lamps;
    std::getline(rows, row);  // the header
    for (int r = 0; r < (1 << inputs); ++r) {
      ASSERT_TRUE(std::getline(rows, row)) << "row " << r << " is missing";
      std::string vector;
      CircuitModel ref = m;
      plain_passes(ref);  // Run
      for (int k = 0; k < inputs; ++k) {
        const int bit = (r >> (inputs - 1 - k)) & 1;  // line 1 the most significant
        vector += bit ? '1' : '0';
        if (!bit) continue;
        ref.line_z[k] = 1;
        plain_passes(ref);
      }
      std::string lamps;
      for (const LampRecord& l : ref.butH) lamps += l.line && ref.line_z[l.line - 1] ? '1' : '0';
      EXPECT_EQ(row, vector + " | " + lamps);
      const ToolRun alone = tool({"eval", "r.txt"}, vector + "\n");
      EXPECT_EQ(alone.out, lamps + "\n") << "eval of " << vector << " alone";
      all_vectors += vector + "\n";
      rows_lamps += lamps + "\n";
    }
    EXPECT_FALSE(std::getline(rows, row)) << "a row too many: " << row;
    // Whether the rows, taken one after another, would show the history.
    if (tool({"eval", "r.txt"}, all_vectors).out != rows_lamps) ++history_shows;
  }
  EXPECT_EQ(circuits, 40);
  EXPECT_GT(history_shows, 5) << "too few circuits whose rows depend on what came before";
}

// ---- import-bench
// ---- import-bench

// An independent reading of a netlist: n-input gates evaluated by name, BUF and XNOR as they are.
class NetlistFunction {
 public:
  explicit NetlistFunction(const std::string& text) {
    std::istringstream in(text);
    std::string row;
    while (std::getline(in, row)) {
      row = row.substr(0, row.find('#'));
      std::string s;
      for (char ch : row)
        if (!std::isspace(static_cast<unsigned char>(ch))) s += ch;
      if (s.empty()) continue;
      size_t open = s.find('('), eq = s.find('=');
      if (open == std::string::npos && eq != std::string::npos) {  // x = vdd, x = gnd
        std::string k = s.substr(eq + 1);
        for (char& ch : k) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        defs[s.substr(0, eq)] = {k, {}};
        continue;
      }
      std::string inner = s.substr(open + 1, s.size() - open - 2);
      std::string head = s.substr(0, eq == std::string::npos ? open : eq);
      std::string type = s.substr(eq == std::string::npos ? 0 : eq + 1,
                                  open - (eq == std::string::npos ? 0 : eq + 1));
      for (char& ch : type) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      if (eq == std::string::npos) {
        (type == "INPUT" ? inputs : outputs).push_back(inner);
        continue;
      }
      std::vector<std::string> args;
      std::stringstream ss(inner);
      for (std::string a; std::getline(ss, a, ',');) args.push_back(a);
      defs[head] = {type, args};
    }
  }
  // Output values for input values (in INPUT order).
  std::string operator()(const std::vector<int>& in) const {
    std::map<std::string, int> v;
    for (size_t i = 0; i < inputs.size(); ++i) v[inputs[i]] = in[i];
    std::function<int(const std::string&)> val = [&](const std::string& n) {
      if (auto it = v.find(n); it != v.end()) return it->second;
      const auto& [type, args] = defs.at(n);
      int all = 1, any = 0, parity = 0;
      for (const auto& a : args) {
        int x = val(a);
        all &= x;
        any |= x;
        parity ^= x;
      }
      int r = type == "AND"    ? all
              : type == "NAND" ? !all
              : type == "OR"   ? any
              : type == "NOR"  ? !any
              : type == "XOR"  ? parity
              : type == "XNOR" ? !parity
              : type == "NOT"  ? !all
              : type == "GND"  ? 0
                               : all;  // BUF, BUFF, VDD
      return v[n] = r;
    };
    std::string out;
    for (const auto& o : outputs) out.push_back(val(o) ? '1' : '0');
    return out;
  }
  std::vector<std::string> inputs, outputs;
  std::map<std::string, std::pair<std::string, std::vector<std::string>>> defs;
};

// The imported file read back as Open reads it, with the shape every line must have.
void expect_drawn_as_by_hand(const CircuitModel& m) {
  std::string why;
  ASSERT_TRUE(check_invariants(m, &why)) << why;
  for (size_t k = 0; k < m.line.size(); ++k) {
    const auto segs = segments_of(m.line[k]);
    ASSERT_EQ(m.line[k].size() % 4, 0u);
    for (size_t i = 0; i < segs.size(); ++i) {
      const Segment& s = segs[i];
      ASSERT_TRUE(s.x1 == s.x2 || s.y1 == s.y2) << "line " << k + 1 << " segment " << i;
      if (i == 0) continue;
      // Every further segment starts on an earlier one: the path goes on, or a branch begins.
      bool on_earlier = false;
      for (size_t j = 0; j < i && !on_earlier; ++j) {
        const Segment& e = segs[j];
        on_earlier = std::min(e.x1, e.x2) <= s.x1 && s.x1 <= std::max(e.x1, e.x2) &&
                     std::min(e.y1, e.y2) <= s.y1 && s.y1 <= std::max(e.y1, e.y2);
      }
      ASSERT_TRUE(on_earlier) << "line " << k + 1 << " segment " << i;
    }
  }
  // Lines of their own: no stretch shared by two lines, and no line ending on another one.
  std::map<int, std::vector<std::array<int, 3>>> across, down;  // y or x -> {lo, hi, line}
  for (size_t k = 0; k < m.line.size(); ++k)
    for (const Segment& s : segments_of(m.line[k])) {
      if (s.y1 == s.y2 && s.x1 != s.x2)
        across[s.y1].push_back({std::min(s.x1, s.x2), std::max(s.x1, s.x2), int(k)});
      if (s.x1 == s.x2 && s.y1 != s.y2)
        down[s.x1].push_back({std::min(s.y1, s.y2), std::max(s.y1, s.y2), int(k)});
    }
  for (auto* group : {&across, &down})
    for (auto& [at, spans] : *group) {
      std::sort(spans.begin(), spans.end());
      for (size_t i = 0; i < spans.size(); ++i)
        for (size_t j = i + 1; j < spans.size() && spans[j][0] < spans[i][1]; ++j)
          ASSERT_EQ(spans[i][2], spans[j][2]) << "lines share a stretch at " << at;
    }
  auto inside_other = [&](int x, int y, int k) {
    auto hit = [](const auto& group, int at, int along, int k) {
      auto it = group.find(at);
      if (it == group.end()) return false;
      for (const auto& sp : it->second)
        if (sp[2] != k && sp[0] < along && along < sp[1]) return true;
      return false;
    };
    return hit(across, y, x, k) || hit(down, x, y, k);
  };
  for (size_t k = 0; k < m.line.size(); ++k)
    for (const Segment& s : segments_of(m.line[k])) {
      ASSERT_FALSE(inside_other(s.x1, s.y1, int(k))) << "line " << k + 1 << " starts on another";
      ASSERT_FALSE(inside_other(s.x2, s.y2, int(k))) << "line " << k + 1 << " ends on another";
    }
  // Each terminal is reached by a vertical to its height and a horizontal into it, from a point
  // that meets the reach rule.
  auto expect_connector = [&](int line, int tx, int ty, int reach_x, const std::string& what) {
    const auto segs = segments_of(m.line[line - 1]);
    bool found = false;
    for (const Segment& h : segs) {
      if (h.x2 != tx || h.y2 != ty || h.y1 != ty || !(reach_x > h.x1)) continue;
      for (const Segment& v : segs)
        if (v.x1 == h.x1 && v.x2 == h.x1 && v.y2 == ty) found = true;
    }
    EXPECT_TRUE(found) << what << " on line " << line;
  };
  for (GateKind k : kAllGateKinds)
    for (const GateRecord& g : m.gates(k)) {
      const std::string name = gate_kind_name(k);
      if (k == GateKind::Not) {
        expect_connector(g.in1, g.x - kTerminalDx, g.y, g.x - kReachMargin, name + " input");
      } else {
        expect_connector(g.in1, g.x - kTerminalDx, g.y + kInputDy, g.x - kReachMargin,
                         name + " in1");
        expect_connector(g.in2, g.x - kTerminalDx, g.y - kInputDy, g.x - kReachMargin,
                         name + " in2");
      }
      const auto out = segments_of(m.line[g.out - 1]);
      ASSERT_FALSE(out.empty());
      EXPECT_EQ((std::pair{out[0].x1, out[0].y1}), (std::pair{g.x + kTerminalDx, g.y}));
      // The lower input takes the line from the lower source, so the two never cross on the way.
      if (k != GateKind::Not) {
        const auto first = segments_of(m.line[g.in1 - 1]), second = segments_of(m.line[g.in2 - 1]);
        ASSERT_FALSE(first.empty() || second.empty());
        EXPECT_GE(first[0].y1, second[0].y1)
            << name << " at (" << g.x << ", " << g.y << "): its first input's line comes from "
            << "above its second's";
      }
    }
  for (const LampRecord& l : m.butH) expect_connector(l.line, l.x, l.y, l.x, "lamp");
  for (size_t k = 0; k < m.line.size(); ++k) {
    if (m.line_B[k].empty()) continue;
    const auto segs = segments_of(m.line[k]);
    ASSERT_FALSE(segs.empty());
    EXPECT_EQ((std::pair{segs[0].x1, segs[0].y1}), (std::pair{kInputRailX, m.line_B[k].y + 2}));
  }
}

struct Imported {
  CircuitModel model;
  fs::path file;
};

// Imports through the command line and reads the file back with the program's reader.
Imported import_file(const TempWorkDir& work, const fs::path& netlist) {
  fs::path out = work.path() / (netlist.stem().string() + ".txt");
  ToolRun r = tool({"import-bench", netlist.string(), out.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  CircuitFileReadResult read_back = parse_circuit_file(read(out));
  EXPECT_TRUE(read_back.ok) << (read_back.problems.empty() ? "" : read_back.problems[0].message);
  return {read_back.model, out};
}

// eval on the file against the netlist's own function, on the given vectors.
void expect_eval_matches_netlist(const fs::path& circuit, const NetlistFunction& f,
                                 const std::vector<std::vector<int>>& vectors) {
  std::string in, expected;
  for (const auto& v : vectors) {
    for (int b : v) in.push_back(b ? '1' : '0');
    in.push_back('\n');
    expected += f(v) + "\n";
  }
  ToolRun r = tool({"eval", circuit.string()}, in);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.out, expected);
}

std::vector<std::vector<int>> random_vectors(size_t inputs, size_t count, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::vector<int>> v(count, std::vector<int>(inputs));
  for (auto& row : v)
    for (int& b : row) b = static_cast<int>(rng() & 1);
  return v;
}

std::vector<std::vector<int>> all_vectors(size_t inputs) {
  std::vector<std::vector<int>> v;
  for (size_t r = 0; r < (size_t{1} << inputs); ++r) {
    v.emplace_back(inputs);
    for (size_t i = 0; i < inputs; ++i) v.back()[i] = (r >> (inputs - 1 - i)) & 1;
  }
  return v;
}

// A file with a second name (a hard link) can only be written in place, and no system call
// does that in one step: a kill in the middle may cut the file. Killed at each system call of
// the import's write, both names read afterwards as the old circuit or the new one once the file
// is read again (check, like Open, finishes a cut-off save first) or saved again, and no backup
// stays.
TEST(CircuitToolTest, ImportOverAFileWithTwoNamesKilledAtEachSystemCallLosesNothing) {
  TempWorkDir work;
  ASSERT_EQ(std::system("command -v strace > /dev/null"), 0) << "strace is not installed";
  // The old circuit longer than the new one: a cut write leaves the new text and the old tail.
  const std::string old_bench = (kIscas / "c432.bench").string(),
                    new_bench = (kIscas / "c17.bench").string();
  fs::create_directory("saves");
  ASSERT_EQ(tool({"import-bench", new_bench, "saves/work.txt"}).status, 0);
  const std::string new_text = read("saves/work.txt");
  ASSERT_EQ(tool({"import-bench", old_bench, "saves/work.txt"}).status, 0);
  const std::string old_text = read("saves/work.txt");
  ASSERT_GT(old_text.size(), new_text.size());
  fs::create_hard_link("saves/work.txt", "saves/other-name.txt");
  // LeakSanitizer (in the sanitizer build) cannot work under ptrace: only its leak check is off.
  const std::string import = "env ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" '" +
                             std::string(LCS_CIRCUIT_TOOL) + "' import-bench '" + new_bench +
                             "' saves/work.txt";
  auto put_back_old = [&] {
    std::ofstream("saves/work.txt", std::ios::binary | std::ios::trunc) << old_text;
  };

  // Every call from the first look at the file's name on, each as its name and its occurrence
  // among the calls of that name (as strace's when= counts).
  ASSERT_EQ(std::system(("strace -o trace.txt " + import + " > /dev/null").c_str()), 0);
  put_back_old();
  std::vector<std::pair<std::string, int>> calls;
  {
    std::ifstream trace("trace.txt");
    std::map<std::string, int> seen;
    bool from = false;
    for (std::string row; std::getline(trace, row);) {
      const std::string name = row.substr(0, row.find('('));
      if (name.empty() ||
          name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos)
        continue;
      const int n = ++seen[name];
      from = from || (name != "execve" && row.find("saves/work.txt") != std::string::npos);
      if (from && name != "exit_group") calls.push_back({name, n});
    }
  }
  ASSERT_GT(calls.size(), 10u);
  int cut = 0;
  for (const auto& [name, n] : calls) {
    const std::string at = name + " #" + std::to_string(n);
    SCOPED_TRACE(at);
    std::system(("strace -o /dev/null -e trace=" + name + " -e inject=" + name +
                 ":signal=SIGKILL:when=" + std::to_string(n) + " " + import + " > /dev/null 2>&1")
                    .c_str());
    const std::string killed = read("saves/work.txt");
    if (killed != old_text && killed != new_text) ++cut;
    // The next reading of the file or, every other time, the next save of it finishes the cut
    // save first.
    const bool save_again = n % 2 == 0;
    ToolRun r = save_again ? tool({"import-bench", new_bench, "saves/work.txt"})
                           : tool({"check", "saves/work.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string now = read("saves/work.txt");
    if (save_again)
      EXPECT_EQ(now, new_text);
    else
      EXPECT_TRUE(now == old_text || now == new_text) << now.size() << " bytes";
    EXPECT_EQ(read("saves/other-name.txt"), now);
    EXPECT_TRUE(fs::equivalent("saves/work.txt", "saves/other-name.txt"));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator("saves")) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"other-name.txt", "work.txt"}));
    put_back_old();
  }
  // The kills did reach the moment the file is cut.
  EXPECT_GT(cut, 0);
  RecordProperty("calls killed", static_cast<int>(calls.size()));
}

TEST(CircuitToolTest, ImportRefusesBadNetlistsWithTheRow) {
  struct Case {
    std::string name, text, err;
  } cases[] = {
      {"unknown gate", "INPUT(a)\nOUTPUT(q)\nq = DFF(a)\n", "net.bench:3: unknown gate type 'DFF'"},
      {"undefined", "INPUT(a)\nOUTPUT(q)\n\nq = AND(a, b)\n", "net.bench:4: 'b' is used but never"},
      {"output undefined", "INPUT(a)\nOUTPUT(z)\n", "net.bench:2: output 'z' is never defined"},
      {"twice", "INPUT(a)\nOUTPUT(a)\na = NOT(a)\n",
       "net.bench:3: 'a' is defined twice (first on row 1)"},
      {"loop", "INPUT(a)\nOUTPUT(p)\np = AND(a, q)\nq = NOT(p)\n",
       "the netlist has a loop through"},
      {"not arity", "INPUT(a)\nINPUT(b)\nOUTPUT(q)\nq = NOT(a, b)\n",
       "net.bench:4: NOT takes one input, got 2"},
      {"garbage", "INPUT(a)\nthis is not a netlist\n", "net.bench:2: expected INPUT(name)"},
  };
  std::string chain = "INPUT(a0)\nOUTPUT(a25000)\n";
  for (int i = 0; i < 25000; ++i)
    chain += "a" + std::to_string(i + 1) + " = NOT(a" + std::to_string(i) + ")\n";
  TempWorkDir work;
  std::vector<Case> all(std::begin(cases), std::end(cases));
  all.push_back({"too deep to draw", chain, "net.bench: the drawing would reach"});
  for (const Case& c : all) {
    SCOPED_TRACE(c.name);
    work.write("net.bench", c.text);
    ToolRun r = tool({"import-bench", "net.bench", "out.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(work.path() / "out.txt"));
  }
}

// The summary says how large the drawing is and whether the window shows it whole.
TEST(CircuitToolTest, ImportSaysWhetherTheWindowShowsTheDrawing) {
  TempWorkDir work;
  struct Case {
    std::string netlist, says;
  } cases[] = {
      {"c17", "c17.txt: the drawing is 381 x 540 pixels and fits the program's window\n"},
      {"c432",
       "c432.txt: the drawing is 3263 x 2860 pixels, larger than the 1298 x 658 that the "
       "program's window shows"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.netlist);
    ToolRun r =
        tool({"import-bench", (kIscas / (c.netlist + ".bench")).string(), c.netlist + ".txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\n" + c.says), std::string::npos) << r.out;
  }
}

// Small netlists are packed until the window shows them whole, inputs and lamps top to bottom in
// their order, every line drawn on its own and the netlist's function kept.
TEST(CircuitToolTest, SmallNetlistsArePackedToFitTheWindow) {
  std::string adder, mux, wide;
  // A ripple-carry adder of five bits: 11 inputs, 6 outputs, 25 gates.
  for (int i = 0; i < 5; ++i)
    adder += "INPUT(a" + std::to_string(i) + ")\nINPUT(b" + std::to_string(i) + ")\n";
  adder += "INPUT(c0)\n";
  for (int i = 0; i < 5; ++i) {
    const std::string k = std::to_string(i), n = std::to_string(i + 1);
    adder += "OUTPUT(s" + k + ")\n";
    adder += "p" + k + " = XOR(a" + k + ", b" + k + ")\ns" + k + " = XOR(p" + k + ", c" + k +
             ")\ng" + k + " = AND(a" + k + ", b" + k + ")\nt" + k + " = AND(p" + k + ", c" + k +
             ")\nc" + n + " = OR(g" + k + ", t" + k + ")\n";
  }
  adder += "OUTPUT(c5)\n";
  // An eight-way multiplexer: 11 inputs, 34 gates once the wide gates are split.
  mux = "INPUT(s0)\nINPUT(s1)\nINPUT(s2)\nOUTPUT(y)\n";
  for (int i = 0; i < 8; ++i) mux += "INPUT(d" + std::to_string(i) + ")\n";
  mux += "n0 = NOT(s0)\nn1 = NOT(s1)\nn2 = NOT(s2)\n";
  std::string terms;
  for (int i = 0; i < 8; ++i) {
    mux += "m" + std::to_string(i) + " = AND(d" + std::to_string(i);
    for (int b = 0; b < 3; ++b) mux += ((i >> b) & 1 ? ", s" : ", n") + std::to_string(b);
    mux += ")\n";
    terms += (i ? ", m" : "m") + std::to_string(i);
  }
  mux += "y = OR(" + terms + ")\n";
  // Fourteen inputs, each inverted onto its own lamp: tall rather than deep.
  for (int i = 0; i < 14; ++i) wide += "INPUT(x" + std::to_string(i) + ")\n";
  for (int i = 0; i < 14; ++i)
    wide += "OUTPUT(y" + std::to_string(i) + ")\ny" + std::to_string(i) + " = NOT(x" +
            std::to_string(i) + ")\n";

  TempWorkDir work;
  for (const auto& [name, text] : {std::pair{"adder", adder}, {"mux", mux}, {"wide", wide}}) {
    SCOPED_TRACE(name);
    const fs::path netlist = work.write(std::string(name) + ".bench", text);
    ToolRun r = tool({"import-bench", netlist.string(), std::string(name) + ".txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("and fits the program's window"), std::string::npos) << r.out;
    Imported im = import_file(work, netlist);
    expect_drawn_as_by_hand(im.model);
    int w = 0, h = 0;
    for (const Line& l : im.model.line)
      for (const Segment& seg : segments_of(l))
        w = std::max({w, seg.x1, seg.x2}), h = std::max({h, seg.y1, seg.y2});
    for (GateKind k : kAllGateKinds)
      for (const GateRecord& g : im.model.gates(k))
        w = std::max(w, g.x + 20), h = std::max(h, g.y + 20);
    for (const LampRecord& l : im.model.butH) w = std::max(w, l.x + 20), h = std::max(h, l.y + 20);
    EXPECT_LE(w, 1298);
    EXPECT_LE(h, 658);
    int above = -1;
    for (const auto& b : im.model.line_B)
      if (!b.empty()) {
        EXPECT_GT(b.y, above) << "input line " << b.label << " is not below the one before";
        above = b.y;
      }
    above = -1;
    for (const LampRecord& l : im.model.butH) {
      EXPECT_GT(l.y, above) << "a lamp is not below the one before";
      above = l.y;
    }
    NetlistFunction f(text);
    expect_eval_matches_netlist(im.file, f, random_vectors(f.inputs.size(), 200, 5));
  }
}

// Gate forms and the awkward outputs: an output that is an input, one line on several outputs,
// buffers in a chain, wide gates, XNOR, unused inputs and gates, letter case and comments.
TEST(CircuitToolTest, ImportedSmallNetlistsComputeTheNetlistFunction) {
  const std::string net = R"(# every form
input(a)
INPUT(b)
Input(c)
INPUT(d)
INPUT(unused)
OUTPUT(a)      # an input straight to a lamp
OUTPUT(x3)
OUTPUT(x3)     # the same line on two lamps
OUTPUT(n3)
OUTPUT(o4)
OUTPUT(q)
OUTPUT(bb)
OUTPUT(s)
x3 = xnor(a, b, c)
n3 = NAND(a, b, d)
o4 = nor(a, b, c, d)
q = And(n3)
b1 = BUFF(b)
bb = buf(b1)
s = XOR(a, n3, o4, b, c)
dead = OR(c, d)
)";
  TempWorkDir work;
  work.write("forms.bench", net);
  Imported im = import_file(work, work.path() / "forms.bench");
  expect_drawn_as_by_hand(im.model);
  EXPECT_EQ(im.model.butH.size(), 8u);
  EXPECT_EQ(im.model.butH[0].line, 1);  // lamp 0 on input line 1 (a)
  EXPECT_EQ(im.model.butH[1].line, im.model.butH[2].line);
  EXPECT_EQ(im.model.butH[6].line, 2);  // BUF of BUF of b is b's line
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(im.model.line_B[k - 1].label, k);
  expect_eval_matches_netlist(im.file, NetlistFunction(net), all_vectors(5));
}

// A gate's inputs keep two in place and more on the heap: every way of copying and moving a list,
// between the two kinds of storage, keeps exactly its inputs (std::vector is the reference).
TEST(CircuitToolTest, GateInputsCopyAndMoveAsAVectorDoes) {
  auto list_of = [](size_t n, int base) {
    tool::GateInputs g;
    std::vector<int> v;
    for (size_t i = 0; i < n; ++i) {
      g.push_back(base + static_cast<int>(i));
      v.push_back(base + static_cast<int>(i));
    }
    return std::pair{g, v};
  };
  auto same = [](const tool::GateInputs& g, const std::vector<int>& v) {
    return std::vector<int>(g.begin(), g.end()) == v && g.size() == v.size();
  };
  for (size_t n = 0; n <= 5; ++n)
    for (size_t m = 0; m <= 5; ++m) {
      SCOPED_TRACE(std::to_string(n) + " inputs, over " + std::to_string(m));
      auto [g, v] = list_of(n, 10);
      ASSERT_TRUE(same(g, v));
      const tool::GateInputs copy(g);
      EXPECT_TRUE(same(copy, v));
      auto [over, w] = list_of(m, 50);
      over = g;
      EXPECT_TRUE(same(over, v));
      EXPECT_TRUE(same(g, v));  // the copy left the original as it was
      tool::GateInputs moved(std::move(over));
      EXPECT_TRUE(same(moved, v));
      auto [target, u] = list_of(m, 90);
      target = std::move(moved);
      EXPECT_TRUE(same(target, v));
      target.push_back(7);
      v.push_back(7);
      EXPECT_TRUE(same(target, v));
      target = *&target;
      EXPECT_TRUE(same(target, v));
      EXPECT_TRUE(same(tool::GateInputs(std::vector<int>(v)), v));
    }
}

// One net read by thousands of gates: NOT gates and lamps, whose terminal lies on their row, and
// two-input gates, in one column and across columns, all wanting the rows near the net's own.
TEST(CircuitToolTest, ImportOfALargeFanOutIsDrawnAndComputesTheNetlist) {
  std::string net = "INPUT(s)\nINPUT(a)\nOUTPUT(s)\nOUTPUT(a)\n";
  const int n = 1000;
  for (int i = 0; i < n; ++i) {
    const std::string k = std::to_string(i);
    net += "n" + k + " = NOT(s)\nm" + k + " = AND(s, a)\nx" + k + " = XOR(n" + k + ", s)\n";
    if (i % 10 == 0) net += "OUTPUT(n" + k + ")\nOUTPUT(x" + k + ")\nOUTPUT(s)\n";
    if (i % 10 == 5) net += "OUTPUT(m" + k + ")\n";
  }
  TempWorkDir work;
  work.write("fan.bench", net);
  Imported im = import_file(work, work.path() / "fan.bench");
  expect_drawn_as_by_hand(im.model);
  for (GateKind k : {GateKind::Not, GateKind::And, GateKind::Xor})
    EXPECT_EQ(im.model.gates(k).size(), size_t{n}) << gate_kind_name(k);
  expect_eval_matches_netlist(im.file, NetlistFunction(net), all_vectors(2));
}

// eval (64 vectors per word without feedback) against run mode's own evaluation, vector by
// vector: the buttons of the changed inputs pressed in line-number order, an evaluation each.
void expect_eval_equals_run_mode(CircuitModel m, const fs::path& file,
                                 const std::vector<std::vector<int>>& vectors) {
  std::vector<int> inputs;
  for (size_t k = 0; k < m.line_B.size(); ++k)
    if (!m.line_B[k].empty()) inputs.push_back(static_cast<int>(k));
  evaluate(m);  // Run
  std::string in, expected;
  for (const auto& v : vectors) {
    for (size_t i = 0; i < inputs.size(); ++i) {
      in.push_back(v[i] ? '1' : '0');
      if (m.line_z[inputs[i]] == v[i]) continue;
      m.line_z[inputs[i]] = v[i];
      evaluate(m);
    }
    in.push_back('\n');
    for (int z : m.line_z) expected.push_back(z ? '1' : '0');
    expected.push_back('\n');
  }
  ToolRun r = tool({"eval", "--lines", file.string()}, in);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, expected);
}

// Every register width the sweep may use, whatever this processor has: each is checked here.
TEST(CircuitToolTest, EvalOfRandomCircuitsEqualsRunMode) {
  TempWorkDir work;
  std::mt19937 rng(17);
  const tool::SweepRegisters widths[] = {tool::SweepRegisters::Words, tool::SweepRegisters::Avx2,
                                         tool::SweepRegisters::Avx512};
  for (int trial = 0; trial < 60; ++trial) {
    SCOPED_TRACE(trial);
    tool::limit_sweep_registers(widths[trial % 3]);
    // Gates read any line (some loops) or, in most circuits, only lower ones.
    const int lines = 8 + static_cast<int>(rng() % 120), inputs = 1 + static_cast<int>(rng() % 6);
    CircuitModel m = random_circuit(rng, lines, inputs, trial % 4 != 0, 4);
    work.write("r.txt", write_circuit_file(m, [](ButtonHandle) { return std::string("b"); }));
    expect_eval_equals_run_mode(m, work.path() / "r.txt", random_vectors(inputs, 150, trial));
  }
  tool::limit_sweep_registers(tool::SweepRegisters::Avx512);
}

class IscasImportTest : public ::testing::TestWithParam<const char*> {};

TEST_P(IscasImportTest, OpensDrawnAndComputesTheNetlistFunction) {
  const fs::path netlist = kIscas / (std::string(GetParam()) + ".bench");
  ASSERT_TRUE(fs::exists(netlist)) << netlist << " is missing from the repository";
  TempWorkDir work;
  Imported im = import_file(work, netlist);
  expect_drawn_as_by_hand(im.model);
  NetlistFunction f(read(netlist));
  ASSERT_EQ(im.model.butH.size(), f.outputs.size());
  expect_eval_matches_netlist(im.file, f, random_vectors(f.inputs.size(), 300, 7));
}

TEST_P(IscasImportTest, EvalEqualsRunMode) {
  const fs::path netlist = kIscas / (std::string(GetParam()) + ".bench");
  ASSERT_TRUE(fs::exists(netlist)) << netlist << " is missing from the repository";
  TempWorkDir work;
  Imported im = import_file(work, netlist);
  const size_t n = NetlistFunction(read(netlist)).inputs.size();
  expect_eval_equals_run_mode(im.model, im.file, random_vectors(n, 100, 3));
}

// The exported module, simulated by iverilog, agrees with eval; yosys reads it.
TEST_P(IscasImportTest, ExportedVerilogAgreesWithEval) {
  ASSERT_EQ(std::system("command -v iverilog > /dev/null 2>&1"), 0) << "iverilog is not installed";
  const fs::path netlist = kIscas / (std::string(GetParam()) + ".bench");
  ASSERT_TRUE(fs::exists(netlist)) << netlist << " is missing from the repository";
  TempWorkDir work;
  Imported im = import_file(work, netlist);
  ToolRun v = tool({"export-verilog", "--module", "dut", im.file.string()});
  ASSERT_EQ(v.status, 0) << v.err;
  work.write("dut.v", v.out);

  const size_t n =
      im.model.line_B.size() - std::count_if(im.model.line_B.begin(), im.model.line_B.end(),
                                             [](auto& b) { return b.empty(); });
  const size_t lamps = im.model.butH.size();
  auto vectors = random_vectors(n, 64, 11);
  std::string vec_text;
  for (const auto& row : vectors) {
    for (int b : row) vec_text.push_back(b ? '1' : '0');
    vec_text.push_back('\n');
  }
  work.write("vectors.txt", vec_text);
  // Port order: the input lines, then the lamps, as the module lists them.
  std::ostringstream tb;
  tb << "module tb;\n  reg [" << n - 1 << ":0] in;\n  wire [" << lamps - 1 << ":0] out;\n"
     << "  reg [" << n - 1 << ":0] mem [0:63];\n  integer i;\n  dut d(";
  for (size_t i = 0; i < n; ++i) tb << "in[" << n - 1 - i << "], ";
  for (size_t j = 0; j < lamps; ++j)
    tb << "out[" << lamps - 1 - j << "]" << (j + 1 < lamps ? ", " : "");
  tb << ");\n  initial begin\n    $readmemb(\"vectors.txt\", mem);\n"
     << "    for (i = 0; i < 64; i = i + 1) begin in = mem[i]; #1 $display(\"%b\", out); end\n"
     << "  end\nendmodule\n";
  work.write("tb.v", tb.str());
  ASSERT_EQ(std::system("iverilog -o sim tb.v dut.v > iverilog.log 2>&1"), 0)
      << work.read("iverilog.log");
  ASSERT_EQ(std::system("vvp -n sim > sim.txt 2>&1"), 0) << work.read("sim.txt");
  ToolRun e = tool({"eval", im.file.string()}, vec_text);
  ASSERT_EQ(e.status, 0) << e.err;
  EXPECT_EQ(work.read("sim.txt"), e.out);

  if (std::string(GetParam()) == "c17" || std::string(GetParam()) == "c880") {
    if (std::system("command -v yosys > /dev/null 2>&1") != 0) return;
    EXPECT_EQ(std::system("yosys -q -p 'read_verilog dut.v; hierarchy -check -top dut; proc' "
                          "> yosys.log 2>&1"),
              0)
        << work.read("yosys.log");
  }
}

INSTANTIATE_TEST_SUITE_P(Iscas85, IscasImportTest,
                         ::testing::Values("c17", "c432", "c499", "c880", "c1355", "c1908", "c2670",
                                           "c3540", "c5315", "c6288", "c7552"),
                         [](const auto& info) { return std::string(info.param); });

// ---- equiv

// A netlist by name, for editing in the tests: the reader's, with every signal spelt out.
struct PlainGate {
  std::string out, type;
  std::vector<std::string> ins;
  int row = 0;
};
struct PlainNetlist {
  std::vector<std::string> inputs, outputs;
  std::vector<PlainGate> gates;
};

PlainNetlist plain(const tool::BenchNetlist& n) {
  PlainNetlist p;
  for (tool::NetId i : n.inputs) p.inputs.emplace_back(n.name(i));
  for (tool::NetId o : n.outputs) p.outputs.emplace_back(n.name(o));
  for (const tool::BenchGate& g : n.gates) {
    PlainGate q{std::string(n.name(g.out)), tool::type_name(g.type), {}, g.row};
    for (tool::NetId in : n.ins(g)) q.ins.emplace_back(n.name(in));
    p.gates.push_back(std::move(q));
  }
  return p;
}

std::string bench_text(const PlainNetlist& n) {
  std::string t;
  for (const auto& i : n.inputs) t += "INPUT(" + i + ")\n";
  for (const auto& o : n.outputs) t += "OUTPUT(" + o + ")\n";
  for (const auto& g : n.gates) {
    if (g.type == "VDD" || g.type == "GND") {  // as ABC writes (and reads) them
      t += g.out + " = " + (g.type == "VDD" ? "vdd" : "gnd") + "\n";
      continue;
    }
    t += g.out + " = " + g.type + "(";
    for (size_t k = 0; k < g.ins.size(); ++k) t += (k ? ", " : "") + g.ins[k];
    t += ")\n";
  }
  return t;
}

// Rewrites and mutants of a netlist. Rewrites keep the function; each mutant changes one thing.
enum class Edit { GateKind, InputSwapped, LineMoved, DeMorgan, DoubleNegation, GateSplit };

PlainNetlist edited(PlainNetlist n, Edit e) {
  int fresh = 0;
  auto name = [&] { return "eq_" + std::to_string(fresh++); };
  std::vector<PlainGate> out;
  auto add = [&](std::string o, std::string type, std::vector<std::string> ins) {
    out.push_back({std::move(o), std::move(type), std::move(ins), 0});
    return out.back().out;
  };
  // A gate with two or more inputs near the middle of the file: the mutants' target.
  size_t target = n.gates.size() / 2;
  while (n.gates[target].ins.size() < 2) ++target;
  // Signals defined before the target in file order (ISCAS files list gates after their drivers).
  std::set<std::string> before(n.inputs.begin(), n.inputs.end());
  for (size_t i = 0; i < target; ++i) before.insert(n.gates[i].out);
  for (size_t i = 0; i < n.gates.size(); ++i) {
    PlainGate g = n.gates[i];
    const std::string& t = g.type;
    switch (e) {
      case Edit::GateKind:
        if (i == target)
          g.type = t == "AND"    ? "OR"
                   : t == "OR"   ? "AND"
                   : t == "NAND" ? "NOR"
                   : t == "NOR"  ? "NAND"
                   : t == "XOR"  ? "XNOR"
                                 : "XOR";
        break;
      case Edit::InputSwapped:  // an input of the gate replaced by a circuit input it does not read
        if (i == target)
          for (const auto& in : n.inputs)
            if (std::find(g.ins.begin(), g.ins.end(), in) == g.ins.end()) {
              g.ins[0] = in;
              break;
            }
        break;
      case Edit::LineMoved:  // an input of the gate moved to another, earlier, gate's line
        if (i == target)
          for (size_t k = target; k-- > 0;)
            if (std::find(g.ins.begin(), g.ins.end(), n.gates[k].out) == g.ins.end() &&
                before.count(n.gates[k].out)) {
              g.ins[1] = n.gates[k].out;
              break;
            }
        break;
      case Edit::DeMorgan:  // every third AND, NAND, OR, NOR as its dual over inverted inputs
        if (i % 3 == 0 && (t == "AND" || t == "NAND" || t == "OR" || t == "NOR")) {
          for (auto& in : g.ins) in = add(name(), "NOT", {in});
          g.type = t == "AND" ? "NOR" : t == "NAND" ? "OR" : t == "OR" ? "NAND" : "AND";
        }
        break;
      case Edit::DoubleNegation:  // every fourth gate reads each input through two NOT gates
        if (i % 4 == 0)
          for (auto& in : g.ins) in = add(name(), "NOT", {add(name(), "NOT", {in})});
        break;
      case Edit::GateSplit:
        if (g.ins.size() > 2 && t != "XOR" && t != "XNOR") {
          // A chain instead of the balanced tree: AND(a,b,c,d) = AND(AND(AND(a,b),c),d).
          const std::string inner = (t == "NAND" || t == "AND") ? "AND" : "OR";
          std::string acc = g.ins[0];
          for (size_t k = 1; k + 1 < g.ins.size(); ++k) acc = add(name(), inner, {acc, g.ins[k]});
          g.ins = {acc, g.ins.back()};
        } else if (i % 2 == 0 && g.ins.size() == 2 &&
                   (t == "AND" || t == "OR" || t == "NOR" || t == "NAND")) {
          // Into gates that share no structure with the original: a AND b = (a OR b) XOR
          // (a XOR b), a OR b = (a AND b) XOR (a XOR b), a NOR b = (a NAND b) XOR (a XOR b),
          // a NAND b = (a OR b) XOR (a XNOR b).
          const std::string x = add(name(), t == "NAND" ? "XNOR" : "XOR", g.ins);
          const std::string y = add(name(),
                                    t == "AND" || t == "NAND" ? "OR"
                                    : t == "OR"               ? "AND"
                                                              : "NAND",
                                    g.ins);
          g.type = "XOR";
          g.ins = {y, x};
        }
        break;
    }
    out.push_back(g);
  }
  n.gates = std::move(out);
  return n;
}

std::string edit_name(Edit e) {
  static const char* const names[] = {"GateKind", "InputSwapped",   "LineMoved",
                                      "DeMorgan", "DoubleNegation", "GateSplit"};
  return names[static_cast<int>(e)];
}

class IscasEquivalenceTest : public ::testing::TestWithParam<std::tuple<const char*, Edit>> {};

// Each pair is answered with the verdict that the edit implies, and a difference comes with a
// vector on which the netlists, read independently, really differ as reported.
TEST_P(IscasEquivalenceTest, VerdictOnRewritesAndMutants) {
  const auto [circuit, edit] = GetParam();
  const fs::path netlist = kIscas / (std::string(circuit) + ".bench");
  ASSERT_TRUE(fs::exists(netlist)) << netlist << " is missing from the repository";
  const std::string original = read(netlist);
  tool::BenchNetlist read;
  std::vector<FileProblem> problems;
  ASSERT_TRUE(tool::parse_bench(original, &read, &problems));
  const PlainNetlist n = plain(read);
  const std::string changed = bench_text(edited(n, edit));
  ASSERT_NE(changed, bench_text(n));
  TempWorkDir work;
  work.write("changed.bench", changed);
  ToolRun r = tool({"equiv", netlist.string(), "changed.bench"});
  const bool rewrite =
      edit == Edit::DeMorgan || edit == Edit::DoubleNegation || edit == Edit::GateSplit;
  if (rewrite) {
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.rfind("equivalent: ", 0), 0u) << r.out;
    return;
  }
  ASSERT_EQ(r.status, 1) << r.out << r.err;
  const std::string head = "different: on input vector ";
  ASSERT_EQ(r.out.rfind(head, 0), 0u) << r.out;
  const std::string bits = r.out.substr(head.size(), n.inputs.size());
  std::vector<int> v;
  for (char c : bits) v.push_back(c == '1');
  const std::string a = NetlistFunction(original)(v), b = NetlistFunction(changed)(v);
  EXPECT_NE(a, b);
  EXPECT_NE(r.out.find(netlist.string() + ": " + a + "\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("changed.bench: " + b + "\n"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Iscas85, IscasEquivalenceTest,
    ::testing::Combine(::testing::Values("c17", "c432", "c499", "c880", "c1355", "c1908", "c2670",
                                         "c3540", "c5315", "c6288", "c7552"),
                       ::testing::Values(Edit::GateKind, Edit::InputSwapped, Edit::LineMoved,
                                         Edit::DeMorgan, Edit::DoubleNegation, Edit::GateSplit)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param)) + "_" + edit_name(std::get<1>(info.param));
    });

// Circuit files on either side, and what is refused with exit status 2.
TEST(CircuitToolTest, EquivPairsCircuitFilesAndRefusesWhatIsNoFunction) {
  TempWorkDir work;
  const std::string c17 = (kIscas / "c17.bench").string();
  ASSERT_EQ(tool({"import-bench", c17, "c17.txt"}).status, 0);
  work.write("nand.bench", "INPUT(a)\nOUTPUT(q)\nq = NAND(a, a)\n");
  work.write("bad.bench", "INPUT(a)\nOUTPUT(q)\nq = FROB(a)\n");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out_has, err_has;
  } cases[] = {
      {{"equiv", "c17.txt", c17}, 0, "equivalent: c17.txt and", ""},
      // A NOT gate and a NAND with both inputs on one line; the circuit file's lamp is named.
      {{"equiv", fixture("not.txt"), "nand.bench"}, 0, "(2^1, proved)", ""},
      {{"equiv", fixture("loop.txt"), fixture("loop.txt")}, 2, "", "has feedback (through line"},
      {{"equiv", fixture("not.txt"), c17}, 2, "", "has 1 input and 1 output, "},
      {{"equiv", "missing.txt", c17}, 2, "", "missing.txt: cannot read the file"},
      {{"equiv", "bad.bench", c17}, 2, "", "bad.bench:3: unknown gate type"},
      {{"equiv", fixture("bad_row.txt"), c17}, 2, "", "bad_row.txt:6:"},
      {{"equiv", c17}, 2, "", "expected 2 arguments, got 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    ToolRun r = tool(c.args);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_NE(r.out.find(c.out_has), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(c.err_has), std::string::npos) << r.err;
  }
  // A difference names the lamp and the netlist output, and eval reproduces it.
  work.write("nor.bench", "INPUT(a)\nOUTPUT(q)\nq = NOR(a, a)\n");
  work.write("buf.bench", "INPUT(a)\nOUTPUT(q)\nq = BUF(a)\n");
  ToolRun r = tool({"equiv", fixture("not.txt"), "buf.bench"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(
      r.out,
      "different: on input vector 0\n  " + fixture("not.txt") +
          ": 1\n  buf.bench: 0\n  outputs that differ (counted from 0, as lamps are): 0 (lamp 0 / "
          "q)\n");
  EXPECT_EQ(tool({"eval", fixture("not.txt")}, "0\n").out, "1\n");

  // Lamps that nothing can light, one without a line and one on the output of a gate with an open
  // input, are the constant 0, as eval shows them.
  CircuitModel dark;
  ModelBuilder b(dark);
  const int a = b.input(100);
  const GateRef not_gate = b.gate(GateKind::Not, 300, 100), open = b.gate(GateKind::And, 300, 300);
  b.connect(a, not_gate, 1);
  b.connect(a, open, 1);
  const int q = b.output(not_gate), w = b.output(open);
  for (int y : {100, 200, 300}) b.lamp(500, y);
  b.connect_lamp(q, 0);
  b.connect_lamp(w, 2);
  work.write("dark.txt", write_circuit_file(dark, [](ButtonHandle) { return std::string("b"); }));
  ASSERT_EQ(tool({"eval", "dark.txt"}, "0\n1\n").out, "100\n000\n");
  const std::string outputs = "INPUT(a)\nOUTPUT(q)\nOUTPUT(z)\nOUTPUT(w)\nq = NOT(a)\n";
  work.write("dark.bench", outputs + "z = gnd\nw = gnd\n");
  EXPECT_EQ(tool({"equiv", "dark.txt", "dark.bench"}).status, 0);
  work.write("lit.bench", outputs + "z = BUF(a)\nw = gnd\n");
  EXPECT_EQ(tool({"equiv", "dark.txt", "lit.bench"}).status, 1);
  work.write("lit.bench", outputs + "z = gnd\nw = BUF(a)\n");
  EXPECT_EQ(tool({"equiv", "dark.txt", "lit.bench"}).status, 1);

  // A difference on one vector in 2^40, which no random simulation finds: the proof does, with
  // the vector. Against the constant 0 of a AND NOT a, and against an AND of the same inputs in
  // another grouping (equivalent).
  std::string ins, all, chain = "c0 = BUF(i0)\n";
  for (int i = 0; i < 40; ++i) {
    ins += "INPUT(i" + std::to_string(i) + ")\n";
    all += (i ? ", i" : "i") + std::to_string(i);
    if (i)
      chain += "c" + std::to_string(i) + " = AND(c" + std::to_string(i - 1) + ", i" +
               std::to_string(i) + ")\n";
  }
  work.write("and40.bench", ins + "OUTPUT(q)\nq = AND(" + all + ")\n");
  work.write("zero.bench", ins + "OUTPUT(q)\nn = NOT(i0)\nq = AND(i0, n)\n");
  work.write("chain40.bench", ins + "OUTPUT(c39)\n" + chain);
  r = tool({"equiv", "and40.bench", "zero.bench"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out.substr(0, 68), "different: on input vector " + std::string(40, '1') + "\n")
      << r.out;
  r = tool({"equiv", "and40.bench", "chain40.bench"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

// ---- test

TEST(CircuitToolTest, TestChecksRowsAgainstTheCircuit) {
  TempWorkDir work;
  ASSERT_EQ(tool({"import-bench", (kIscas / "c17.bench").string(), "c17.txt"}).status, 0);
  const std::string table = tool({"table", "c17.txt"}).out;
  // The table as printed, backwards, passes; so do don't-cares that hold.
  std::vector<std::string> rows;
  std::istringstream in(table);
  for (std::string row; std::getline(in, row);) rows.push_back(row);
  std::string reversed;
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) reversed += *it + "\r\n";
  work.write("reversed.table", reversed);
  struct Case {
    std::string name, table;
    int status;
    std::string out, err_has;
  } cases[] = {
      {"every row, any order", reversed, 0, "c17.txt: passed, 32 of 32 rows right\n", ""},
      {"don't cares", "# lamp 1 alone, then nothing at all\n00000 | -0\n0-0-0 | --  # any\n", 0,
       "c17.txt: passed, 2 of 2 rows right\n", ""},
      {"failing rows show their first failing vector", "00000|11\n01000 | 11\n0000- | 00\n", 1,
       "t.table:1: 00000 | expected 11, got 00\nt.table:3: 00001 | expected 00, got 01\n"
       "c17.txt: failed, 1 of 3 rows right\n",
       ""},
      {"wrong width", "0000 | 00\n", 2, "",
       "c17.txt has 5 input lines and 2 lamps; t.table has 4 inputs and 2 lamps (row 1)\n"},
      {"rows of two widths", "00000 | 00\n0000 | 0\n", 2, "",
       "t.table:2: expected 5 input values and 2 lamp values (as row 1 has), got 4 and 1"},
      {"no rows", "# a comment alone\n", 2, "", "t.table: the table has no rows"},
      {"not a value", "0000x | 00\n", 2, "", "t.table:1: values are 0, 1 or -"},
      {"no bar", "00000 00\n", 2, "", "t.table:1: expected input values, '|'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    work.write("t.table", c.table);
    ToolRun r = tool({"test", "c17.txt", "t.table"});
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(c.err_has), std::string::npos) << r.err;
  }
  // A file that is no table at all: a hundred problems and a last line that says so.
  std::string garbage;
  for (int i = 0; i < 300; ++i) garbage += "garbage\n";
  work.write("t.table", garbage);
  ToolRun g = tool({"test", "c17.txt", "t.table"});
  EXPECT_EQ(g.status, 2);
  EXPECT_EQ(std::count(g.err.begin(), g.err.end(), '\n'), 101);
  EXPECT_NE(g.err.find("t.table: further problems are not listed\n"), std::string::npos) << g.err;
  // With feedback each row starts from the freshly opened circuit, as table's rows do.
  work.write("loop.table", tool({"table", fixture("loop.txt")}).out);
  EXPECT_EQ(tool({"test", fixture("loop.txt"), "loop.table"}).status, 0);
  work.write("loop.table", "0 | 01\n");
  EXPECT_EQ(tool({"test", fixture("loop.txt"), "loop.table"}).out,
            "loop.table:1: 0 | expected 01, got 10\n" + fixture("loop.txt") +
                ": failed, 0 of 1 row right\n");
}

// ---- render

TEST(CircuitToolTest, RenderDrawsTheWindowAndItsRunState) {
  TempWorkDir work;
  work.write("c.bench", "INPUT(a)\nOUTPUT(q)\nq = NOT(a)\n");
  Imported im = import_file(work, work.path() / "c.bench");
  // The horizontal into the lamp: its middle, in window pixels (the canvas lies at (-2, -2)).
  const auto segs = segments_of(im.model.line[im.model.butH[0].line - 1]);
  const Segment& into_lamp = segs.back();
  const int px = (into_lamp.x1 + into_lamp.x2) / 2 - 2, py = into_lamp.y1 - 2;
  struct Case {
    std::vector<std::string> extra;
    QColor line;
  } cases[] = {
      {{}, QColor("#00bfff")},
      {{"--inputs", "0"}, QColor("#dc143c")},  // NOT of 0: the lamp's line at 1
      {{"--inputs", "1"}, QColor("#00bfff")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra.empty() ? "idle" : c.extra[1]);
    std::vector<std::string> args = {"render"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    args.push_back(im.file.string());
    args.push_back((work.path() / "shot.png").string());
    ToolRun r = tool(args);
    ASSERT_EQ(r.status, 0) << r.err;
    QImage shot(QString::fromStdString((work.path() / "shot.png").string()));
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), QSize(1300, 660));
    EXPECT_EQ(shot.pixelColor(px, py), c.line);
  }
  EXPECT_EQ(tool({"render", fixture("bad_row.txt"), "x.png"}).status, 1);
}

// The drawing commands bring the toolkit up themselves: offscreen where no platform is named (no
// display needed), the toolkit's own notes kept off standard error, and a failure of the toolkit
// reported under the command's name.
std::vector<std::string> qt_messages_seen;

TEST(CircuitToolTest, DrawingCommandsStartTheToolkitOffscreenAndNameItsFailures) {
  TempWorkDir work;
  work.write("c.bench", "INPUT(a)\nOUTPUT(q)\nq = NOT(a)\n");
  ASSERT_EQ(tool({"import-bench", "c.bench", "c.txt"}).status, 0);
  const struct {
    std::string name, command;
  } cases[] = {
      {"kmap", "\"$T\" kmap --expr 'f = a ^ b' -o pic.png > /dev/null"},
      {"render", "\"$T\" render c.txt pic.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(work.path() / "pic.png");
    EXPECT_EQ(
        run_shell("unset QT_QPA_PLATFORM DISPLAY WAYLAND_DISPLAY XDG_RUNTIME_DIR; " + c.command), 0)
        << work.read("err.txt");
    EXPECT_EQ(work.read("err.txt"), "");  // not even the note on the missing runtime folder
    EXPECT_TRUE(fs::is_regular_file(work.path() / "pic.png"));
    EXPECT_NE(run_shell("QT_QPA_PLATFORM=no-such-platform " + c.command), 0);
    const std::string err = work.read("err.txt");
    EXPECT_EQ(err.rfind("circuit-tool " + c.name + ": ", 0), 0u) << err;
    EXPECT_NE(err.find("platform plugin"), std::string::npos) << err;
  }
  // In-process, as a test runs them, the message handler that was there before is back after.
  for (const std::string name : {"kmap", "render"}) {
    SCOPED_TRACE(name);
    qt_messages_seen.clear();
    const QtMessageHandler before =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
          qt_messages_seen.push_back(m.toStdString());
        });
    const ToolRun r = name == "kmap" ? tool({"kmap", "--expr", "f = a ^ b", "-o", "pic.png"})
                                     : tool({"render", "c.txt", "pic.png"});
    qWarning("after the command");
    qInstallMessageHandler(before);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(qt_messages_seen, std::vector<std::string>{"after the command"});
  }
}

// ---- netlist formats: .bench constants, AIGER, BLIF, netlists past the drawing limits

const fs::path kNetlists = fs::path(LCS_FIXTURES_DIR) / "netlists";
const fs::path kEpfl = LCS_EPFL_DIR;

std::string netlist(const std::string& name) { return (kNetlists / name).string(); }

// The rows of a truth table without its header (which names inputs as each format does).
std::string table_rows(const ToolRun& r) { return r.out.substr(r.out.find('\n') + 1); }

// Every reader on real files and on small files of every rule: each read as the function its
// own truth table (written here by hand) says, in every command that reads netlists.
TEST(CircuitToolTest, NetlistFormatsReadAsTheirFunction) {
  struct Case {
    std::vector<std::string> args;
    std::string table;  // the rows of `table`
  } cases[] = {
      // a b | sum carry
      {{netlist("half_adder.aag")}, "00 | 00\n01 | 10\n10 | 10\n11 | 01\n"},
      // a b c | maj nor3 one zero buf_a any; ABC's .bench of the same (vdd, NOT vdd, BUFF).
      {{netlist("cover.blif")},
       "000 | 011001\n001 | 001001\n010 | 001001\n011 | 101001\n"
       "100 | 001011\n101 | 101011\n110 | 101011\n111 | 101011\n"},
      {{netlist("cover_abc.bench")},
       "000 | 011001\n001 | 001001\n010 | 001001\n011 | 101001\n"
       "100 | 001011\n101 | 101011\n110 | 101011\n111 | 101011\n"},
      // Latches cut: en q | q_and_en q_nand_en q_next (AIGER: next = en AND q).
      {{"--cut-latches", netlist("toggle.aag")}, "00 | 010\n01 | 010\n10 | 010\n11 | 101\n"},
      // BLIF: en q | q_and_en next.
      {{"--cut-latches", netlist("toggle.blif")}, "00 | 00\n01 | 00\n10 | 00\n11 | 11\n"},
  };
  TempWorkDir work;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    std::vector<std::string> args = {"table"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ToolRun r = tool(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(table_rows(r), c.table);
    // test and eval read the same function.
    work.write("expected.table", c.table);
    args[0] = "test";
    args.push_back("expected.table");
    r = tool(args);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    std::string vectors, lamps;
    for (size_t at = 0; at < c.table.size();) {
      const size_t bar = c.table.find(" | ", at), end = c.table.find('\n', at);
      vectors += c.table.substr(at, bar - at) + "\n";
      lamps += c.table.substr(bar + 3, end - bar - 3) + "\n";
      at = end + 1;
    }
    args.assign(1, "eval");
    args.insert(args.end(), c.args.begin(), c.args.end());
    r = tool(args, vectors);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, lamps);
  }
  // The header names a netlist's inputs and outputs, the symbols of an AIGER file included.
  EXPECT_EQ(tool({"table", netlist("half_adder.aag")}).out.substr(0, 41),
            "# inputs: a b | outputs: sum carry\n00 | 0");
  // ABC's binary AIGER and BLIF of c17 are the c17 netlist, also against its drawn import.
  const std::string c17 = (kIscas / "c17.bench").string();
  ASSERT_EQ(tool({"import-bench", netlist("c17.aig"), "c17.txt"}).status, 0);
  // ABC's constants drawn: the drawn circuit computes them too.
  ASSERT_EQ(tool({"import-bench", netlist("cover_abc.bench"), "cover.txt"}).status, 0);
  EXPECT_EQ(table_rows(tool({"table", "cover.txt"})), cases[2].table);
  for (const std::string& other :
       {netlist("c17.aig"), netlist("c17.blif"), std::string("c17.txt")}) {
    SCOPED_TRACE(other);
    ToolRun r = tool({"equiv", c17, other});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(table_rows(tool({"table", other})), table_rows(tool({"table", c17})));
  }
  // --netlist-format reads a file whatever its name; a constant .bench from ABC is equivalent
  // to the BLIF it was made from.
  work.write("c17.net", read(netlist("c17.blif")));
  EXPECT_EQ(tool({"equiv", "--netlist-format", "blif", "c17.net", netlist("c17.blif")}).status, 0);
  EXPECT_EQ(tool({"equiv", netlist("cover.blif"), netlist("cover_abc.bench")}).status, 0);
  ToolRun r = tool({"equiv", "--netlist-format", "edif", "c17.net", c17});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("unknown netlist format 'edif'"), std::string::npos) << r.err;
}

// Each rule of each reader refused with its row, one message, and the latches without the option.
TEST(CircuitToolTest, NetlistReadersRefuseWithTheRow) {
  struct Case {
    std::string file, text, err;
  } cases[] = {
      {"n.bench", "INPUT(a)\nq = vdd(a)\n", "n.bench:2: VDD is a constant and takes no"},
      {"n.bench", "OUTPUT(q)\nq = gnd\n", ""},  // a constant needs no input to be evaluated
      {"n.aag", "aag 1 1 0 1\n2\n2\n", "n.aag:1: the header needs five to nine numbers"},
      {"n.aag", "aig 1 1 0 1 0\n", "n.aag:2: the file ends early: expected an output literal"},
      {"n.aag", "aag 3 1 0 1 1\n2\n6\n6 2 9\n", "n.aag:4: '9' is not a literal of this file"},
      {"n.aag", "aag 3 1 0 1 1\n2\n6\n6 2 5\n", "n.aag:4: literal 5 is used, but variable 2"},
      {"n.aag", "aag 2 1 0 1 1\n2\n4\n2 2 2\n", "n.aag:4: variable 1 is defined twice (first on"},
      {"n.aag", "aag 3 1 0 1 2\n2\n4\n4 2 6\n6 4 2\n",
       "n.aag:4: the AND gate of literal 4 depends on itself (a loop)"},
      {"n.aag", "aag 1 1 0 0 0 1\n2\n3\n", "n.aag:1: the file has bad-state"},
      {"n.aag", "aag 2 1 1 1 0\n2\n4 2\n4\n", "n.aag:1: the circuit has 1 latch; only comb"},
      {"n.aag", "aag 1 1 0 1 0\n2\n2\nx0 a\n", "n.aag:4: expected a symbol"},
      {"n.aig", "aig 2 1 0 1 1\n4\n\x02", "n.aig:3: the binary AND gates end early"},
      {"n.aig", "aig 2 1 0 1 1\n4\n\x05\x01", "n.aig:3: AND gate 1 of the binary section reads"},
      {"n.aig", "aig 3 1 0 1 1\n4\n\x02\x01", "n.aig:1: a binary file has M = I + L + A"},
      {"n.blif", ".model m\n.inputs a\n.outputs q\n.names a q\n1 1\n0 0\n.end\n",
       "n.blif:6: the cover of 'q' mixes rows for 1 and for 0"},
      {"n.blif", ".inputs a\n.outputs q\n.names a q\n11 1\n",
       "n.blif:4: expected one character 0, 1 or - per input of 'q'"},
      {"n.blif", ".inputs a\n.outputs q\n.subckt x a=a q=q\n", "n.blif:3: '.subckt' is not read"},
      {"n.blif", ".inputs a\n.outputs q\n.latch a q 0\n", "n.blif:3: a latch: only combinational"},
      {"n.blif", ".inputs a\n.outputs q\n.names b q\n1 1\n", "n.blif:3: 'b' is used but never"},
      {"n.blif", "1 1\n", "n.blif:1: expected a .names, .inputs, .outputs or .end command"},
      {"n.blif", ".model a\n.end\n.model b\n", "n.blif:3: a second .model"},
  };
  TempWorkDir work;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    work.write(c.file, c.text);
    ToolRun r = tool({"eval", c.file}, "");
    if (c.err.empty()) {
      EXPECT_EQ(r.status, 0) << r.err;
      continue;
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(tool({"equiv", c.file, c.file}).status, 2);
  }
}

// At a limit its own message comes first and alone: not the outputs defined past where reading
// stopped. Under the limit, a netlist far beyond what is drawn is evaluated and compared; only the
// drawing is refused, saying which limit it would pass.
TEST(CircuitToolTest, NetlistsPastTheDrawingLimitsAndAtTheirOwn) {
  TempWorkDir work;
  // A bad row before the limit: still the limit's message alone.
  std::string big = "INPUT(a)\nINPUT(b)\nthis is no row\n";
  for (int o = 0; o < 150; ++o) big += "OUTPUT(q" + std::to_string(o) + ")\n";
  std::string rows;
  rows.reserve(tool::kMaxNetlistGates * 12 + 100);
  for (size_t g = 0; g < tool::kMaxNetlistGates; ++g)
    rows += "g" + std::to_string(g) + "=AND(a,b)\n";
  work.write("over.bench", big + rows + "g_over = NOT(a)\n" + "q0 = NOT(a)\n");
  ToolRun r = tool({"eval", "over.bench"}, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "over.bench:" + std::to_string(3 + 150 + tool::kMaxNetlistGates + 1) +
                       ": more than 2000000 gates, the most a netlist may have\n");
  work.write("over.aig", "aig 2000003 2 0 1 2000001\n2\n");
  r = tool({"equiv", "over.aig", "over.aig"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "over.aig:1: more than 2000000 gates, the most a netlist may have\n");

  // 60,000 gates, more than a drawing holds: a chain of XORs over the inputs (parity of a, b in
  // turn), and the same function as one XOR of its two inputs when the chain is even.
  std::string chain = "INPUT(a)\nINPUT(b)\nOUTPUT(x60000)\nx0 = BUF(a)\n";
  for (int i = 1; i <= 60000; ++i)
    chain += "x" + std::to_string(i) + " = XOR(x" + std::to_string(i - 1) + ", " +
             (i % 2 ? "b" : "a") + ")\n";
  work.write("chain.bench", chain);
  work.write("chain.table", "00 | 0\n01 | 0\n10 | 1\n11 | 1\n");
  work.write("a.bench", "INPUT(a)\nINPUT(b)\nOUTPUT(q)\nq = BUF(a)\n");
  EXPECT_EQ(tool({"eval", "chain.bench"}, "00\n01\n10\n11\n").out, "0\n0\n1\n1\n");
  EXPECT_EQ(table_rows(tool({"table", "chain.bench"})), "00 | 0\n01 | 0\n10 | 1\n11 | 1\n");
  EXPECT_EQ(tool({"test", "chain.bench", "chain.table"}).status, 0);
  EXPECT_EQ(tool({"equiv", "chain.bench", "a.bench"}).status, 0);
  r = tool({"import-bench", "chain.bench", "chain.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("chain.bench: the drawing would have 60000 gates, more than the 50000 a "
                        "circuit file may hold",
                        0),
            0u)
      << r.err;
  EXPECT_FALSE(fs::exists(work.path() / "chain.txt"));
}

// ABC's resyn2 script, which its abc.rc defines as an alias.
const std::string kResyn2 =
    "balance; rewrite; refactor; balance; rewrite; rewrite -z; balance; refactor -z; rewrite -z; "
    "balance";

// With --timeout, a pair that is not decided in time is "undecided" with exit status 3 and the
// outputs proved so far and those still open; without a terminal no progress is written.
TEST(CircuitToolTest, EquivTimeoutIsUndecidedWithWhatWasProved) {
  TempWorkDir work;
  // c6288 lists its last two outputs as P31, P30: swapped, it is the multiplier a * b.
  std::string c6288 = read(kIscas / "c6288.bench");
  const size_t p31 = c6288.find("OUTPUT(G6287gat)"), p30 = c6288.find("OUTPUT(G6288gat)");
  ASSERT_TRUE(p31 != std::string::npos && p30 != std::string::npos);
  c6288.replace(p30, 16, "OUTPUT(G6287gat)");
  c6288.replace(p31, 16, "OUTPUT(G6288gat)");
  work.write("c6288.bench", c6288);
  ToolRun r = tool({"equiv", "--timeout", "0.001", "c6288.bench", netlist("mul16_yosys.blif")});
  EXPECT_EQ(r.status, 3) << r.out << r.err;
  EXPECT_EQ(r.out.rfind("undecided: no answer within 0.001 seconds\n  outputs proved equal "
                        "(counted from 1, ",
                        0),
            0u)
      << r.out;
  const size_t open = r.out.find("\n  outputs still open (");
  ASSERT_NE(open, std::string::npos) << r.out;
  const int proved = std::stoi(r.out.substr(r.out.find(", ") + 2));
  const int still = std::stoi(r.out.substr(open + 23));
  EXPECT_EQ(proved + still, 32) << r.out;
  EXPECT_GT(still, 0) << r.out;
  EXPECT_EQ(r.out.find("1 (G545gat / p[0])") < open, proved > 0) << r.out;
  // grade against the same multiplier as reference: the submission is undecided, exit status 3.
  ASSERT_EQ(tool({"import-bench", "c6288.bench", "c6288.txt"}).status, 0);
  r = tool(
      {"grade", "--reference", netlist("mul16_yosys.blif"), "--timeout", "0.001", "c6288.txt"});
  EXPECT_EQ(r.status, 3) << r.out << r.err;
  EXPECT_NE(r.out.find("undecided: no answer within 0.001 seconds ("), std::string::npos) << r.out;
  // An answer found in time is the answer.
  r = tool({"equiv", "--timeout", "100", netlist("c17.blif"), (kIscas / "c17.bench").string()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  for (const std::string bad : {"0", "-1", "ten", "1e3", ""}) {
    r = tool({"equiv", "--timeout", bad, netlist("c17.blif"), netlist("c17.blif")});
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_NE(r.err.find("--timeout needs a number of seconds"), std::string::npos) << r.err;
  }
  // Standard error into a file: the answer alone, no progress.
  const std::string cmd = std::string(LCS_CIRCUIT_TOOL) + " equiv --timeout 0.3 c6288.bench '" +
                          netlist("mul16_yosys.blif") + "' > out.txt 2> err.txt";
  EXPECT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 3);
  EXPECT_EQ(work.read("err.txt"), "");
}

// Stopped while the last output pairs are being proved, before a query or inside the solver, the
// answer counts as proved exactly the pairs settled before that phase and those the phase
// finished, not the one it was working on.
TEST(CircuitToolTest, EquivStoppedAmongTheLastQueriesCountsWhatWasProved) {
  std::string c6288 = read(kIscas / "c6288.bench");  // as a * b: see the test above
  const size_t p31 = c6288.find("OUTPUT(G6287gat)"), p30 = c6288.find("OUTPUT(G6288gat)");
  c6288.replace(p30, 16, "OUTPUT(G6287gat)");
  c6288.replace(p31, 16, "OUTPUT(G6288gat)");
  tool::BenchNetlist x, y;
  std::vector<FileProblem> problems;
  ASSERT_TRUE(tool::parse_bench(c6288, &x, &problems));
  ASSERT_TRUE(tool::parse_blif(read(netlist("mul16_yosys.blif")), {}, &y, &problems));
  const tool::LogicFunction a = tool::function_of(x), b = tool::function_of(y);
  // When to stop: at the progress report of `done` outputs, after being asked `asks` more times
  // (0: before the next query; 1: the solver's first look, inside the query).
  struct Case {
    size_t done;
    int asks;
  } cases[] = {{0, 0}, {1, 1}, {3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.done) + " " + std::to_string(c.asks));
    size_t total = 0, last_done = 0;
    bool triggered = false;
    int asked = 0;
    tool::EquivalenceOptions options;
    options.progress = [&](const tool::EquivalenceProgress& p) {
      if (std::string(p.phase) != "proving outputs") return;
      total = p.total;
      last_done = p.done;
      triggered |= p.done == c.done;
    };
    options.stop = [&] { return triggered && asked++ >= c.asks; };
    // Only a safety net: should the phase never come, the test fails below instead of hanging.
    options.deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    const tool::EquivalenceResult r = tool::check_equivalence(a, b, options);
    ASSERT_TRUE(r.undecided);
    ASSERT_TRUE(triggered) << "the last phase never reached " << c.done << " of " << total;
    ASSERT_EQ(r.output_proved.size(), 32u);
    EXPECT_LT(last_done, total);
    EXPECT_EQ(static_cast<size_t>(std::count(r.output_proved.begin(), r.output_proved.end(), 1)),
              32 - total + last_done);
    // The low product bits are easy, the high ones are not.
    EXPECT_TRUE(r.output_proved[0] && r.output_proved[1]);
    EXPECT_FALSE(r.output_proved[31]);
  }
}

bool have_abc() { return std::system("command -v berkeley-abc > /dev/null 2>&1") == 0; }

// ABC's own verdict on two netlists, the independent reference.
std::string abc_cec(const TempWorkDir& work, const std::string& a, const std::string& b) {
  const std::string cmd = "cd '" + work.path().string() + "' && berkeley-abc -c 'cec " + a + " " +
                          b + "' > cec.txt 2>&1";
  if (std::system(cmd.c_str()) != 0) return "abc failed";
  const std::string out = work.read("cec.txt");
  if (out.find("Networks are equivalent") != std::string::npos) return "equivalent";
  if (out.find("NOT EQUIVALENT") != std::string::npos) return "different";
  return "abc said: " + out;
}

class EpflEquivalenceTest : public ::testing::TestWithParam<const char*> {};

// Each small EPFL circuit, read from its AIGER file, against ABC's optimised copy (equivalent) and
// against one-gate mutants of ABC's .bench of it; every verdict as ABC's cec gives it, and every
// difference on a vector where the mutant, read independently, really differs.
TEST_P(EpflEquivalenceTest, VerdictsAgreeWithAbc) {
  ASSERT_TRUE(have_abc()) << "berkeley-abc is a test dependency (scripts/install-deps.sh --test)";
  const std::string name = GetParam();
  const fs::path aig = kEpfl / (name + ".aig");
  ASSERT_TRUE(fs::exists(aig)) << aig;
  TempWorkDir work;
  fs::copy_file(aig, work.path() / "orig.aig");
  ASSERT_EQ(std::system(("cd '" + work.path().string() +
                         "' && berkeley-abc -c 'read orig.aig; strash; write_bench -l orig.bench; "
                         "dc2; " +
                         kResyn2 + "; write_aiger opt.aig' > abc.txt 2>&1")
                            .c_str()),
            0);
  ToolRun r = tool({"equiv", "orig.aig", "opt.aig"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string orig = work.read("orig.bench");
  tool::BenchNetlist n;
  std::vector<FileProblem> problems;
  ASSERT_TRUE(tool::parse_bench(orig, &n, &problems));
  for (Edit e : {Edit::GateKind, Edit::LineMoved}) {
    SCOPED_TRACE(edit_name(e));
    work.write("mutant.bench", bench_text(edited(plain(n), e)));
    const std::string abc = abc_cec(work, "orig.aig", "mutant.bench");
    ASSERT_TRUE(abc == "equivalent" || abc == "different") << abc;
    r = tool({"equiv", "orig.aig", "mutant.bench"});
    ASSERT_EQ(r.status, abc == "equivalent" ? 0 : 1) << abc << "\n" << r.out << r.err;
    if (r.status == 0) continue;
    const std::string head = "different: on input vector ";
    ASSERT_EQ(r.out.rfind(head, 0), 0u) << r.out;
    std::vector<int> v;
    for (char c : r.out.substr(head.size(), n.inputs.size())) v.push_back(c == '1');
    EXPECT_NE(NetlistFunction(orig)(v), NetlistFunction(work.read("mutant.bench"))(v));
  }
}

INSTANTIATE_TEST_SUITE_P(Epfl, EpflEquivalenceTest,
                         ::testing::Values("ctrl", "int2float", "router", "dec", "cavlc",
                                           "priority", "i2c", "adder"),
                         [](const auto& info) { return std::string(info.param); });

// The guide's pictures: a part of the window, the program in another language, a tool chosen.
TEST(CircuitToolTest, RenderKeepsThePartAskedForInTheLanguageAskedFor) {
  TempWorkDir work;
  // One AND gate centred at (300, 200): its button reaches 20 pixels each way, and canvas point
  // (x, y) shows at window point (x - 2, y - 2).
  const std::string gate =
      "<begin>\n<*Line_code*>\nnot\n<*butA_code*>\nnot\n<*butB_code*>\nnot\n<*butC_code*>\nnot\n"
      "<*butD_code*>\nnot\n<*butE_code*>\nid1,0,0,0,300,200\n<*butF_code*>\nnot\n<*butH_code*>\n"
      "not\n<*lineB_code*>\nnot\n<*line_N*>\n0\n<end>";
  const std::string file = work.write("gate.txt", gate).string();
  auto render = [&](std::vector<std::string> options) {
    const std::string png = (work.path() / "shot.png").string();
    std::filesystem::remove(png);
    options.insert(options.begin(), "render");
    options.push_back(file);
    options.push_back(png);
    ToolRun r = tool(options);
    EXPECT_EQ(r.status, 0) << r.err;
    return QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
  };
  const QImage whole = render({});
  ASSERT_EQ(whole.size(), QSize(1300, 660));
  struct Case {
    std::vector<std::string> options;
    QRect part;
  } cases[] = {
      {{"--crop", "10"}, QRect(QPoint(268, 168), QPoint(328, 228))},
      {{"--crop", "0"}, QRect(QPoint(278, 178), QPoint(318, 218))},
      {{"--area", "0,0,556,27"}, QRect(0, 0, 556, 27)},
      // Cut at the window's edge.
      {{"--area", "1200,600,500,500"}, QRect(1200, 600, 100, 60)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options[0] + " " + c.options[1]);
    const QImage part = render(c.options);
    EXPECT_EQ(part.size(), c.part.size());
    EXPECT_TRUE(part == whole.copy(c.part)) << "not that part of the window";
  }
  // A circuit just below the toolbar: the crop keeps none of the toolbar (its idle buttons are
  // #000066), though the margin reaches up into it.
  {
    std::string high = gate;
    high.replace(high.find("id1,0,0,0,300,200"), 17, "id1,0,0,0,300,45");
    const std::string high_file = work.write("high.txt", high).string();
    ToolRun r = tool({"render", "--crop", "30", high_file, (work.path() / "high.png").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const QImage part(QString::fromStdString((work.path() / "high.png").string()));
    EXPECT_EQ(part.width(), 101);
    EXPECT_LT(part.height(), 45 + 20 - 2 + 30 + 1);
    EXPECT_GT(part.height(), 45 + 20 - 2);
    int toolbar = 0;
    for (int y = 0; y < part.height(); ++y)
      for (int x = 0; x < part.width(); ++x) toolbar += part.pixelColor(x, y) == QColor("#000066");
    EXPECT_EQ(toolbar, 0);
  }
  // The toolbar in German differs from the English one: its labels are German.
  const QImage english = render({"--area", "0,0,556,27"});
  const QImage german = render({"--area", "0,0,556,27", "--language", "Deutsch"});
  EXPECT_EQ(german.size(), english.size());
  EXPECT_FALSE(german == english);
  EXPECT_TRUE(render({"--area", "0,0,556,27", "--language", "English"}) == english);
  // The line tool chosen: the palette is shown, its seventh button lit (#AAAA00), the others not.
  const QImage palette = render({"--tool", "line"});
  auto lit = [&](int y) {
    int n = 0;
    for (int py = y; py < y + 50; ++py)
      for (int px = 0; px < 40; ++px) n += palette.pixelColor(px, py) == QColor("#aaaa00");
    return n;
  };
  EXPECT_GT(lit(372), 500);
  EXPECT_EQ(lit(42), 0);
  EXPECT_EQ(lit(427), 0);
  EXPECT_EQ(tool({"render", "--crop", "5",
                  work.write("empty.txt",
                             "<begin>\n<*Line_code*>\nnot\n"
                             "<*butA_code*>\nnot\n<*butB_code*>\nnot\n<*butC_code*>\nnot\n<*butD_"
                             "code*>\nnot\n"
                             "<*butE_code*>\nnot\n<*butF_code*>\nnot\n<*butH_code*>\nnot\n<*lineB_"
                             "code*>\nnot\n"
                             "<*line_N*>\nnot\n")
                      .string(),
                  (work.path() / "e.png").string()})
                .status,
            1);
}

}  // namespace
}  // namespace lcs::testing
