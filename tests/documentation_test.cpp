// The keys, the commands and the licence as a user reads them: `--help` of both programs, the
// manual pages and the documents agree with the command table and with circuit-tool's own
// command list, and the keys in the table are the ones the main window binds. The README and the
// documents link only to what exists, and the README's picture is what the program draws today.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <QKeySequence>
#include <QShortcut>
#include <cstdio>
#include <regex>
#include <set>
#include <sstream>

#include "app/commands.h"
#include "app/program_help.h"
#include "app_fixture.h"
#include "arguments.h"
#include "commands.h"
#include "text/text_file.h"
#include "tool_command.h"

namespace lcs::testing {
namespace {

namespace fs = std::filesystem;

std::string source_file(const fs::path& rel) {
  auto text = read_whole_file(fs::path(LCS_SOURCE_DIR) / rel);
  EXPECT_TRUE(text) << rel << " is missing";
  return text.value_or("");
}

// The lines of `text` from the line `first` (included) up to the next line starting with `stop`.
std::string section(const std::string& text, const std::string& first, const std::string& stop) {
  const size_t a = text.find("\n" + first + "\n");
  if (a == std::string::npos) return "";
  const size_t b = text.find("\n" + stop, a + 1);
  return text.substr(a + 1, b == std::string::npos ? std::string::npos : b - a);
}

// Runs a command line, returning its standard output and exit status.
std::pair<std::string, int> run(const std::string& command) {
  FILE* p = popen(command.c_str(), "r");
  if (!p) return {"", -1};
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int status = pclose(p);
  return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

class DocumentationTest : public AppTest {};

TEST_F(DocumentationTest, KeyTableIsWhatTheMainWindowBinds) {
  set& s = start_app();
  ASSERT_TRUE(s.startup_ok());
  std::multiset<std::string> bound, listed;
  for (QShortcut* sc : s.win->findChildren<QShortcut*>()) {
    const QKeySequence k = sc->key();
    if (!k.isEmpty()) bound.insert(k.toString(QKeySequence::PortableText).toStdString());
  }
  for (const Command& r : kCommands) {
    std::istringstream in{std::string(r.sequences)};
    for (std::string seq; std::getline(in, seq, ';');)
      listed.insert(
          QKeySequence::fromString(QString::fromStdString(seq), QKeySequence::PortableText)
              .toString(QKeySequence::PortableText)
              .toStdString());
  }
  EXPECT_EQ(bound, listed);
}

TEST_F(DocumentationTest, RunningGuideManualPageAndHelpListEveryKey) {
  std::string readme_rows = "| Keys | Command | What it does |\n|---|---|---|\n";
  std::string man_keys = ".SH KEYS\n";
  for (const Command& r : kCommands) {
    if (r.keys.empty()) continue;
    readme_rows += "| `" + std::string(r.keys) + "` | " + std::string(r.command) + " | " +
                   std::string(r.description) + " |\n";
    man_keys += ".TP\n.BR \"" + std::string(r.keys) + "\" \" (" + std::string(r.command) + ")\"\n" +
                std::string(r.description) + "\n";
  }
  // Exactly these rows: a row more or less in either is drift.
  const std::string running = source_file("doc/running.md");
  EXPECT_NE(running.find(readme_rows + "\n"), std::string::npos)
      << "doc/running.md's key table should read:\n"
      << readme_rows;
  const std::string man = source_file("packaging/man/logic-circuit-simulator.1");
  EXPECT_EQ(section(man, ".SH KEYS", ".SH"), man_keys);

  const std::string help = program_help();
  for (const Command& r : kCommands) {
    if (r.keys.empty()) continue;
    SCOPED_TRACE(std::string(r.keys));
    const size_t at = help.find("  " + std::string(r.keys) + " ");
    ASSERT_NE(at, std::string::npos);
    const std::string line = help.substr(at, help.find('\n', at) - at);
    EXPECT_NE(line.find(" " + std::string(r.command) + " "), std::string::npos) << line;
    EXPECT_NE(line.find(std::string(r.description)), std::string::npos) << line;
  }
}

TEST_F(DocumentationTest, BothProgramsPrintTheirHelpWithTheLicenceAndNeedNoDisplay) {
  const struct {
    const char* name;
    std::string command;
    std::string expected;  // "" : only the licence is checked
  } cases[] = {
      {"program --help", std::string("'") + LCS_PROGRAM + "' --help", program_help()},
      {"program -h", std::string("'") + LCS_PROGRAM + "' -h", program_help()},
      {"program --version", std::string("'") + LCS_PROGRAM + "' --version", program_version()},
      {"circuit-tool --help", std::string("'") + LCS_CIRCUIT_TOOL + "' --help", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // No display: a program that opened a window before answering would fail here.
    auto [out, status] = run("env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb " + c.command);
    EXPECT_EQ(status, 0);
    if (!c.expected.empty()) {
      EXPECT_EQ(out, c.expected);
    }
    EXPECT_NE(out.find("GNU General Public License"), std::string::npos) << out;
    EXPECT_NE(out.find("version\n3 of the License, or (at your option) any later version"),
              std::string::npos)
        << out;
  }
}

TEST_F(DocumentationTest, CircuitToolManualPageDescribesExactlyTheCommandTable) {
  // The COMMANDS section as entries: ".TP", then ".BI name \" synopsis\"", then the text up to the
  // next ".TP" or ".PP".
  std::string man = section(source_file("packaging/man/circuit-tool.1"), ".SH COMMANDS", ".SH");
  for (size_t at; (at = man.find("\\-")) != std::string::npos;) man.erase(at, 1);  // roff's \-
  std::vector<std::pair<std::string, std::string>> entries;  // first line, text
  for (size_t at = man.find("\n.TP\n"); at != std::string::npos;) {
    const size_t first = at + 5, text = man.find('\n', first) + 1;
    const size_t next = std::min(man.find("\n.TP\n", text), man.find("\n.PP\n", text));
    entries.emplace_back(man.substr(first, text - 1 - first), man.substr(text, next - text));
    at = man.find("\n.TP\n", text - 1);
  }
  const auto commands = lcs::tool::tool_commands();
  ASSERT_EQ(entries.size(), commands.size()) << "one manual entry per command, in table order";
  const std::string walkthrough = source_file("doc/circuit-tool.md");
  for (size_t i = 0; i < commands.size(); ++i) {
    const lcs::tool::ToolCommand& c = commands[i];
    const std::string name(c.name);
    SCOPED_TRACE(name);
    // The arguments as the manual writes them: in italics, in lower case.
    std::string args = lcs::tool::positional_synopsis(c.synopsis);
    for (char& ch : args) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(entries[i].first, ".BI " + name + " \" " + args + "\"");
    // Every option of the synopsis is described in the command's entry.
    std::string_view syn = c.synopsis;
    for (size_t at; (at = syn.find("[--")) != std::string_view::npos;) {
      syn.remove_prefix(at + 1);
      const std::string option(syn.substr(0, syn.find_first_of(" ]")));
      EXPECT_NE(entries[i].second.find(option), std::string::npos) << option << " not in its entry";
    }
    EXPECT_NE(walkthrough.find("circuit-tool " + name), std::string::npos)
        << "not in doc/circuit-tool.md";
  }
}

// Every relative link and picture of the README and of the documents in doc/ names a file or
// folder of the repository; a moved or renamed file breaks the link it leaves behind.
TEST(DocumentsTest, EveryLinkResolves) {
  const fs::path root(LCS_SOURCE_DIR);
  std::vector<fs::path> documents = {root / "README.md", root / "CONTRIBUTING.md"};
  for (const auto& entry : fs::directory_iterator(root / "doc"))
    if (entry.path().extension() == ".md") documents.push_back(entry.path());
  const std::regex link(R"(\]\(([^)\s]+)\))");
  int links = 0;
  for (const fs::path& doc : documents) {
    SCOPED_TRACE(doc.string());
    const std::string text = source_file(fs::relative(doc, root));
    for (auto it = std::sregex_iterator(text.begin(), text.end(), link);
         it != std::sregex_iterator(); ++it) {
      std::string target = (*it)[1].str();
      if (target.rfind("http://", 0) == 0 || target.rfind("https://", 0) == 0 ||
          target.rfind("mailto:", 0) == 0)
        continue;
      if (const size_t hash = target.find('#'); hash != std::string::npos) target.resize(hash);
      if (target.empty()) continue;  // a link within the same document
      ++links;
      EXPECT_TRUE(fs::exists(doc.parent_path() / target)) << "broken link: " << target;
    }
  }
  EXPECT_GT(links, 10);
}

// The README opens with one fenced block of commands, one a line, and each is a program of the
// repository that can be run.
TEST(DocumentsTest, ReadmeCommandsExist) {
  const std::string readme = source_file("README.md");
  ASSERT_EQ(readme.rfind("```\n", 0), 0u) << "the README must open with its commands";
  const size_t end = readme.find("\n```\n", 4);
  ASSERT_NE(end, std::string::npos);
  std::istringstream lines(readme.substr(4, end - 4));
  int commands = 0;
  for (std::string line; std::getline(lines, line);) {
    SCOPED_TRACE(line);
    ++commands;
    ASSERT_EQ(line.find(' '), std::string::npos) << "a command with arguments";
    const fs::path program = fs::path(LCS_SOURCE_DIR) / line;
    EXPECT_TRUE(fs::is_regular_file(program));
    EXPECT_EQ(access(program.c_str(), X_OK), 0) << "not executable";
  }
  EXPECT_EQ(commands, 2);
}

// The README's picture is the full adder example in run mode as `circuit-tool render` draws it
// now: a change to the look of the window shows up here until the picture is drawn again with
//   circuit-tool render --inputs 101 data/examples/05-full-adder.txt doc/images/full-adder.png
TEST(DocumentsTest, ReadmePictureIsWhatTheProgramDraws) {
  const fs::path root(LCS_SOURCE_DIR);
  ASSERT_NE(source_file("README.md").find("(doc/images/full-adder.png)"), std::string::npos);
  const fs::path fresh =
      fs::temp_directory_path() / ("readme-picture-" + std::to_string(getpid()) + ".png");
  auto [out, status] =
      run(std::string("'") + LCS_CIRCUIT_TOOL + "' render --data '" + (root / "data").string() +
          "' --inputs 101 '" + (root / "data/examples/05-full-adder.txt").string() + "' '" +
          fresh.string() + "' 2>&1");
  ASSERT_EQ(status, 0) << out;
  const QImage want(QString::fromStdString((root / "doc/images/full-adder.png").string()));
  const QImage got(QString::fromStdString(fresh.string()));
  fs::remove(fresh);
  ASSERT_FALSE(want.isNull());
  ASSERT_EQ(got.size(), want.size());
  EXPECT_TRUE(got.convertToFormat(QImage::Format_RGB32) ==
              want.convertToFormat(QImage::Format_RGB32))
      << "doc/images/full-adder.png is not what circuit-tool render draws today";
}

TEST(LicenceTest, LicenceTextAndMachineReadableCopyright) {
  const std::string licence = source_file("LICENSE");
  EXPECT_NE(
      licence.find("GNU GENERAL PUBLIC LICENSE\n                       Version 3, 29 June 2007"),
      std::string::npos);
  EXPECT_NE(licence.find("END OF TERMS AND CONDITIONS"), std::string::npos);
  EXPECT_NE(source_file("README.md").find("GNU General Public License, version 3 or later"),
            std::string::npos);

  // DEP-5: a header paragraph, then Files paragraphs each with Copyright and License, and every
  // short licence name used has its own License paragraph with the text.
  const std::string copyright = source_file("packaging/copyright");
  EXPECT_EQ(copyright.rfind(
                "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0),
            0u);
  std::istringstream in(copyright);
  std::vector<std::vector<std::string>> paragraphs(1);
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) {
      if (!paragraphs.back().empty()) paragraphs.emplace_back();
    } else {
      paragraphs.back().push_back(line);
    }
  }
  std::set<std::string> used, defined;
  std::set<std::string> files;
  for (const auto& p : paragraphs) {
    if (p.empty()) continue;
    auto field = [&](const std::string& name) -> std::string {
      for (const std::string& l : p)
        if (l.rfind(name + ":", 0) == 0) return l.substr(name.size() + 1);
      return "\x01";
    };
    const std::string f = field("Files"), l = field("License"), c = field("Copyright");
    if (f != "\x01") {
      SCOPED_TRACE(f);
      EXPECT_NE(c, "\x01") << "a Files paragraph without Copyright";
      ASSERT_NE(l, "\x01") << "a Files paragraph without License";
      used.insert(l.substr(l.find_first_not_of(' ')));
      files.insert(f.substr(f.find_first_not_of(' ')));
    } else if (l != "\x01") {
      defined.insert(l.substr(l.find_first_not_of(' ')));
      EXPECT_GT(p.size(), 3u) << "the licence " << l << " lacks its text";
    }
  }
  for (const std::string& name : used) EXPECT_TRUE(defined.count(name)) << name;
  EXPECT_TRUE(used.count("GPL-3+"));
  EXPECT_TRUE(files.count("*"));
  EXPECT_TRUE(files.count("circuits/iscas85/*"));
}

}  // namespace
}  // namespace lcs::testing
