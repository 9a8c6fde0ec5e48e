#include "commands.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string_view>

#include "app/program_help.h"
#include "bench_import.h"
#include "bench_netlist.h"
#include "compiled_eval.h"
#include "equivalence.h"
#include "files/circuit_file.h"
#include "files/circuit_limits.h"
#include "function_eval.h"
#include "netlist_formats.h"
#include "text/text_file.h"
#include "truth_table.h"
#include "verilog_export.h"

namespace lcs::tool {

namespace {

constexpr int kOk = 0;
constexpr int kProblem = 1;
constexpr int kUsage = 2;
constexpr int kMaxTableInputs = 20;
// The part of the canvas that the program's window shows; the canvas does not scroll.
constexpr int kVisibleWidth = 1298, kVisibleHeight = 658;
// Truth tables for `test` are small text files; a million rows is far more than any class needs.
constexpr size_t kMaxTableBytes = 64u * 1024u * 1024u;

const char* const kOverview =
    R"(Usage: circuit-tool COMMAND [OPTIONS] ARGS...

Works on the circuit files of the logic circuit simulator (the files its Save writes and its Open
reads), with the same reader and the same evaluation as the program.

Commands:
  check FILE                     report every problem of a circuit file, or a one-line summary
  eval FILE                      read input vectors on standard input, print the lamp values
  table FILE                     print the truth table over all input lines
  render FILE OUT.png            draw the program's window for the circuit into a PNG picture
  equiv A B                      prove two circuits (or netlists) the same function
  test FILE TABLE                check a circuit against an expected truth table
  import-bench NETLIST OUT       turn a netlist (.bench, AIGER, BLIF) into a drawn circuit file
  export-verilog FILE            print the circuit as a structural Verilog module

Run "circuit-tool COMMAND --help" for the details of a command.

Examples:
  circuit-tool check c17.txt
  printf '00000\n10101\n' | circuit-tool eval c17.txt
  circuit-tool table c17.txt
  circuit-tool render --inputs 10101 c17.txt c17.png
  circuit-tool equiv c17.txt c17.bench
  circuit-tool test c17.txt c17-table.txt
  circuit-tool import-bench c17.bench c17.txt
  circuit-tool export-verilog c17.txt > c17.v

Exit status: 0 success; 1 the circuit, netlist or input has a problem (each reported on standard
error as FILE:ROW: what is wrong), or for equiv and test the answer "different" or "failed";
2 the command line is wrong, and for equiv and test also a file that cannot be read or used;
3 for equiv: undecided, no answer within its --timeout. Every command exits non-zero with a message when its output cannot be written.

Files are read only when they are regular files of at most 64 MiB (circuit files and truth
tables) or 256 MiB (netlists, with at most 2,000,000 gates).

Netlists: eval, table, test, equiv and import-bench also read combinational netlists, by the
file name's extension: ISCAS .bench (with ABC's constants "x = vdd" and "x = gnd"), AIGER 1.9
.aag (ASCII) and .aig (binary), and BLIF .blif (.model, .inputs, .outputs, .names covers, .end).
  --netlist-format FORMAT  read every file of the command as bench, aiger or blif
  --cut-latches            read a sequential netlist's combinational core: each latch's present
                           state one more input, its next state one more output (latches are
                           refused without it)
A netlist is never drawn by eval, table, test and equiv: only memory and the limits above bound
it. Its inputs and outputs are taken in the file's order.
)";

const std::map<std::string, const char*> kHelp = {
    {"check", R"(Usage: circuit-tool check FILE

Reads FILE with the reader that the program's Open uses. When the program would refuse the file,
prints every problem found, one per line, as FILE:ROW: what is wrong, and exits with 1. When the
file is good, prints one line: the number of lines (entries, erased ones included), input lines,
gates of each kind, lamps (erased gates and lamps are not counted), and whether the circuit has
feedback (a gate whose output comes back to one of its inputs through other gates).

Example:
  $ circuit-tool check c17.txt
  c17.txt: good: 11 lines, 5 input lines, gates NOT 0 OR 0 NOR 0 XOR 0 AND 0 NAND 6, 2 lamps
)"},
    {"eval", R"(Usage: circuit-tool eval [--lines] [--netlist-format FORMAT] [--cut-latches] FILE

Reads input vectors from standard input, one per line: one character 0 or 1 per input line (a
line started at the input rail, with its numbered line button), in line-number order. Empty lines
and lines starting with # are skipped (unless the circuit has no input lines: then every line is
an empty vector). For each vector prints one line: one character 0 or 1 per lamp that is not
erased, in lamp-number order (a lamp without a line prints 0, as it stays dark). With --lines it
prints instead the value of every line, one character per line number, erased lines included.

The vectors are applied as run mode shows them: the circuit starts as freshly opened (every value
0) and Run is pressed (one evaluation); then for each vector the buttons of the input lines whose
value differs from the previous vector are pressed one at a time, in line-number order, with an
evaluation after each press, exactly as a user pressing them would see. A vector equal to the
previous one presses nothing. For a circuit without feedback this gives the same values as one
evaluation of the vector; with feedback the answer can depend on the earlier vectors and on the
order of the presses, as in the program.

FILE may be a netlist (see circuit-tool --help): one character per input in the netlist's
order, one per output; --lines is for circuit files only.

Example (c17 imported; inputs are lines 1 to 5):
  $ printf '00000\n10101\n' | circuit-tool eval c17.txt
  00
  11
)"},
    {"table", R"(Usage: circuit-tool table [--netlist-format FORMAT] [--cut-latches] FILE

Prints the truth table over all input lines: a header naming the input lines (by line number) and
the lamps (by lamp number), then one row per combination of the inputs, in binary counting order
with the lowest-numbered input line as the most significant bit. Each row holds the input values,
" | " and the lamp values, in the header's order. Refuses circuits with more than 20 input lines.

Each row is what the program shows after opening the file, pressing Run and pressing the buttons
of the input lines that are 1, in line-number order. Without feedback that is simply the
circuit's function of its inputs. FILE may be a netlist (see circuit-tool --help): the header
then names its inputs and outputs.

Example (a NOT gate between line 1 and lamp 0):
  $ circuit-tool table not.txt
  # inputs (line numbers): 1 | lamps: 0
  0 | 1
  1 | 0
)"},
    {"render", R"(Usage: circuit-tool render [--inputs BITS] [--whole] [--data DIR] FILE OUT.png

Draws the program's main window for the circuit, with the program's own widgets (offscreen), and
saves it as a PNG picture: the canvas with its lines, the gates, lamps and line buttons, and the
toolbar, as the program shows the circuit right after Open.

  --inputs BITS  show run mode: press Run, then the buttons of the input lines whose character in
                 BITS is 1 (one character 0 or 1 per input line, in line-number order); lines are
                 drawn in the colour of their value and lamps light
  --whole        make the window as large as the whole circuit instead of the program's 1300 x 660
  --data DIR     the program's data folder (default: data/ or ../share/logic-circuit-simulator/data
                 next to this program, else the one of the source tree it was built from)

Example:
  $ circuit-tool render --inputs 10101 c17.txt c17.png
)"},
    {"import-bench",
     R"(Usage: circuit-tool import-bench [--netlist-format FORMAT] [--cut-latches] NETLIST OUT

Reads a netlist in the ISCAS .bench form (INPUT(x), OUTPUT(x), x = GATE(a, b, ...) with AND,
NAND, OR, NOR, XOR, XNOR, NOT, BUF or BUFF in any letter case, x = vdd and x = gnd for the
constants; # starts a comment), or in AIGER or BLIF (see circuit-tool --help), and writes a
circuit file that the program opens as a drawn circuit you can go on editing:
  - each INPUT is an input line from the input rail with its line button; input lines are lines
    1, 2, ... in the order of the INPUT rows, so eval vectors line up with the netlist;
  - each OUTPUT ends on a lamp of its own; lamps are numbered in the order of the OUTPUT rows;
  - gates with more than two inputs become balanced trees of two-input gates (NAND and NOR: an
    AND or OR tree and a final NAND or NOR), XNOR becomes XOR and NOT, BUF is the same line,
    a constant is the first input line XORed with itself (and inverted for 1);
  - gates stand in columns by depth; every line runs as one horizontal trunk on a row of its own
    at the height of its source, with a vertical channel of its own in each column gap where it
    has terminals, and ends on each terminal as connecting by hand does (vertical to the terminal
    height, then horizontal into it); fan-out is drawn as branches of the same line. Circuits that
    fit the program's window are drawn with roomier spacing.
Prints what the circuit holds and the size of the drawing, and says plainly when the drawing is
larger than the 1298 x 658 pixels of canvas that the program's window shows (the canvas does not
scroll, so only its top left part can be seen there; render --whole draws it whole).
Problems are reported as NETLIST:ROW: what is wrong, at most 100 of them. Rows may end in LF,
CR LF or CR. The netlist must be a regular file of at most 256 MiB with at most 2,000,000 gates,
and its drawing must keep to the limits of circuit files (50,000 gates and lamps, 100,000 lines,
1,000,000 segments); a larger netlist is refused with the limit that its drawing would pass (the
other commands read it without drawing it).

Example:
  $ circuit-tool import-bench c17.bench c17.txt
  c17.txt: 11 lines, 5 input lines, 6 gates, 2 lamps
  c17.txt: the drawing is 381 x 540 pixels and fits the program's window
)"},
    {"equiv",
     R"(Usage: circuit-tool equiv [--timeout SECONDS] [--netlist-format FORMAT] [--cut-latches] A B

Answers whether A and B are the same function: for every combination of their inputs, the same
outputs. Each of A and B is a circuit file, or a netlist by its extension (.bench, .aag, .aig,
.blif; see circuit-tool --help). Inputs are paired in order (a circuit's input lines in
line-number order, a netlist's inputs in the file's order), outputs likewise (a circuit's lamps
in lamp order, a netlist's outputs in order); different numbers of inputs or outputs are refused.

Prints "equivalent" and exits with 0 when it is proved for every input vector; prints "different"
with one input vector on which they differ, in the notation of eval, the outputs of both on it
and which outputs differ, and exits with 1. Exits with 2 for a wrong command line, a file that
cannot be read or is damaged, different numbers of inputs or outputs, or a circuit with feedback
(a gate whose output comes back to its inputs): its values depend on the number of evaluation
passes, not only on its inputs, so it is not a function to compare.

  --timeout SECONDS  stop after SECONDS (decimals allowed) without an answer: print "undecided"
                     with the outputs proved equal so far and those still open, and exit with 3

On a terminal, a long run shows on standard error what it is doing (the phase, and how many
signals or outputs of all are done); into a pipe or a file nothing but the answer is written.

How: random simulation of 4,096 vectors, 64 at once, finds most differences; then a proof with
the SAT solver CaDiCaL on a miter of both circuits, after merging gates that are structurally the
same and proving equal, one by one, the inner signals that simulation cannot tell apart.

Example (the c17 netlist against its import and against a copy with one gate changed):
  $ circuit-tool equiv c17.txt c17.bench
  equivalent: c17.txt and c17.bench give the same outputs for every input vector (2^5, proved)
  $ circuit-tool equiv c17.bench c17-mutant.bench
  different: on input vector 00000
    c17.bench: 00
    c17-mutant.bench: 10
    outputs that differ (counted from 1): 1 (G22gat / G22gat)
)"},
    {"test", R"(Usage: circuit-tool test [--netlist-format FORMAT] [--cut-latches] FILE TABLE

Checks the circuit FILE (or a netlist, see circuit-tool --help, its inputs and outputs in the
file's order) against the truth table TABLE, written as table prints it: one row per
line, the input values (one per input line, in line-number order), "|", and the lamp values (one
per lamp, in lamp order). Rows may come in any order and need not cover every combination; "-"
for an input means the row holds for both of its values (at most 24 per row), "-" for a lamp
means its value does not matter; "#" starts a comment, blanks are ignored.

Each row is evaluated as table does and each failing row is printed as TABLE:ROW: the first
input vector of the row that fails, the expected lamps and the lamps the circuit gives. A last
line says "passed" or "failed" with the number of rows right. Exit status: 0 every row passed,
1 a row failed, 2 a wrong command line or a circuit or table that cannot be read or does not
fit (each table problem reported as TABLE:ROW: what is wrong).

Example (a teacher's table for "lamp 0 is line 1 AND line 2", and a circuit with an OR gate):
  $ cat and.table
  # inputs (line numbers): 1 2 | lamps: 0
  11 | 1
  0- | 0
  -0 | 0
  $ circuit-tool test or.txt and.table
  and.table:3: 01 | expected 0, got 1
  and.table:4: 10 | expected 0, got 1
  or.txt: failed, 1 of 3 rows right
)"},
    {"export-verilog", R"(Usage: circuit-tool export-verilog [--module NAME] FILE

Prints a structural Verilog module of the circuit: one input port line<k> per input line k, one
output port lamp<n> per lamp n that is not erased, one primitive gate (not, or, nor, xor, and,
nand) per gate that has all its connections. A line that no gate drives, or whose gate lacks a
connection, is the constant 0, as in the program. The module name is NAME, or made from the file
name. A circuit with feedback is refused (exit status 1): its meaning in the program comes from
the fixed number of evaluation passes, which a combinational module cannot express.

Example:
  $ circuit-tool export-verilog c17.txt > c17.v && iverilog -o /dev/null c17.v
)"},
};

// Reads a regular file of at most `limit` bytes whole, by the core's reader: anything else (a
// directory, a device such as /dev/zero, a FIFO that would block) is refused before a byte is
// read, and a file beyond the limit at once. Nothing, after reporting why as FILE: reason.
std::optional<std::string> read_file(const std::string& path, size_t limit, std::ostream& err) {
  FileReadResult r = read_regular_file(path, limit);
  if (r.ok()) return std::move(r.content);
  err << path << ": ";
  if (r.status == FileReadResult::Status::TooLarge)
    err << "the file is larger than " << limit << " bytes, the most it may have\n";
  else
    err << "cannot read the file: " << r.reason << '\n';
  return std::nullopt;
}

// The problems as FILE:ROW: what is wrong, one per line, each message safe for a terminal.
void report(std::ostream& err, const std::string& file, std::vector<FileProblem> problems) {
  for (FileProblem& p : problems) p.message = escape_for_terminal(p.message);
  err << format_file_problems(file, problems);
}

// Reads a circuit file as Open does; false after reporting why not.
bool load_circuit(const std::string& file, CircuitModel* m, std::ostream& err) {
  const std::optional<std::string> text = read_file(file, kMaxCircuitFileBytes, err);
  if (!text) return false;
  CircuitFileReadResult r = parse_circuit_file(*text);
  if (!r.ok) {
    if (r.problems.empty()) r.problems.push_back({0, "the program would refuse this file"});
    report(err, file, r.problems);
    return false;
  }
  std::string why;
  if (!check_invariants(r.model, &why)) {
    err << file << ": " << escape_for_terminal(why) << '\n';
    return false;
  }
  *m = std::move(r.model);
  return true;
}

struct Args {
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;  // "--lines" -> "" for flags
};

// The netlist options every command that reads netlists takes.
const std::vector<std::string> kNetlistFlags = {"--cut-latches"};
const std::vector<std::string> kNetlistValued = {"--netlist-format"};

template <typename... Lists>
std::vector<std::string> joined(const std::vector<std::string>& first, const Lists&... rest) {
  std::vector<std::string> all = first;
  (all.insert(all.end(), rest.begin(), rest.end()), ...);
  return all;
}

// The format a file is read in: --netlist-format when given, else its extension's; none for a
// circuit file.
std::optional<NetlistFormat> format_of(const Args& a, const std::string& file) {
  if (auto it = a.options.find("--netlist-format"); it != a.options.end())
    return netlist_format_named(it->second);
  return netlist_format_of_file(file);
}

// Reads a netlist in the given format; false after reporting why not.
bool load_netlist(const Args& a, const std::string& file, NetlistFormat format, BenchNetlist* n,
                  std::ostream& err) {
  const std::optional<std::string> text = read_file(file, kMaxNetlistBytes, err);
  if (!text) return false;
  std::vector<FileProblem> problems;
  NetlistReadOptions options;
  options.cut_latches = a.options.count("--cut-latches") > 0;
  if (!parse_netlist(*text, format, options, n, &problems)) {
    report(err, file, problems);
    return false;
  }
  return true;
}

// What eval, table and test work on: a circuit file, or a netlist's function, which is never
// drawn and so is bounded by the netlist limits alone.
struct Subject {
  bool netlist = false;
  CircuitModel model;  // a circuit file's
  CompiledCircuit circuit;
  size_t lines = 0;
  std::vector<std::string> input_names, output_names;  // a netlist's
};

bool load_subject(const Args& a, const std::string& file, Subject* s, std::ostream& err) {
  if (const std::optional<NetlistFormat> format = format_of(a, file)) {
    BenchNetlist n;
    if (!load_netlist(a, file, *format, &n, err)) return false;
    LogicFunction f = function_of(n);
    n = BenchNetlist{};
    CompiledFunction c = compile_function(f);
    s->netlist = true;
    s->circuit = std::move(c.circuit);
    s->lines = c.lines;
    s->input_names = std::move(f.input_names);
    s->output_names = std::move(f.output_names);
    return true;
  }
  if (!load_circuit(file, &s->model, err)) return false;
  s->circuit = compile(s->model);
  s->lines = s->model.line.size();
  return true;
}

// A list of names for a header, each escaped, blanks and all: "none" for none.
std::string name_list(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& x : v) s += (s.empty() ? "" : " ") + escape_for_terminal(x);
  return s.empty() ? "none" : s;
}

// Parses options of a command: `flags` take no value, `valued` take the next argument.
bool parse_args(const std::string& cmd, const std::vector<std::string>& in, size_t npos,
                const std::vector<std::string>& flags, const std::vector<std::string>& valued,
                Args* a, std::ostream& err) {
  auto usage = [&](const std::string& why) {
    err << "circuit-tool " << cmd << ": " << why << "\nRun \"circuit-tool " << cmd
        << " --help\" for its usage.\n";
    return false;
  };
  bool only_positional = false;
  for (size_t i = 0; i < in.size(); ++i) {
    const std::string& s = in[i];
    if (!only_positional && s == "--") {
      only_positional = true;
    } else if (!only_positional && s.size() > 1 && s[0] == '-') {
      if (std::find(flags.begin(), flags.end(), s) != flags.end()) {
        a->options[s] = "";
      } else if (std::find(valued.begin(), valued.end(), s) != valued.end()) {
        if (i + 1 == in.size()) return usage("option " + s + " needs a value");
        a->options[s] = in[++i];
      } else {
        return usage("unknown option '" + s + "'");
      }
    } else {
      a->positional.push_back(s);
    }
  }
  if (a->positional.size() != npos)
    return usage("expected " + std::to_string(npos) + " argument" + (npos == 1 ? "" : "s") +
                 ", got " + std::to_string(a->positional.size()));
  return true;
}

bool parse_bits(std::string_view v, size_t n, std::vector<std::uint8_t>* bits) {
  if (!v.empty() && v.back() == '\r') v.remove_suffix(1);
  if (v.size() != n) return false;
  bits->resize(n);
  for (size_t i = 0; i < n; ++i) {
    if (v[i] != '0' && v[i] != '1') return false;
    (*bits)[i] = static_cast<std::uint8_t>(v[i] - '0');
  }
  return true;
}

// Lines of a stream read in large blocks, each handed out where it lies. Of a line longer than
// `longest` bytes only its first `longest` are handed out and the rest is passed over, so memory
// stays bounded whatever comes.
class LineReader {
 public:
  LineReader(std::istream& in, size_t longest) : in_(in), longest_(longest) {}
  bool next(std::string_view* line) {
    while (true) {
      const char* from = buf_.data() + begin_;
      const void* nl = std::memchr(from, '\n', end_ - begin_);
      if (skipping_) {  // the rest of a line too long
        if (nl) {
          begin_ = static_cast<const char*>(nl) - buf_.data() + 1;
          skipping_ = false;
          continue;
        }
        begin_ = end_;
      } else if (nl) {
        const size_t len = static_cast<const char*>(nl) - from;
        *line = std::string_view(from, len);
        begin_ += len + 1;
        return true;
      } else if (end_ - begin_ >= longest_) {
        *line = std::string_view(from, longest_);
        begin_ += longest_;
        skipping_ = true;
        return true;
      } else if (eof_) {
        if (begin_ == end_) return false;
        *line = std::string_view(from, end_ - begin_);
        begin_ = end_;
        return true;
      }
      if (eof_) return false;
      std::memmove(buf_.data(), buf_.data() + begin_, end_ - begin_);
      end_ -= begin_;
      begin_ = 0;
      if (buf_.size() - end_ < kBlock) buf_.resize(end_ + kBlock);
      const std::streamsize got = in_.rdbuf()->sgetn(buf_.data() + end_, kBlock);
      if (got <= 0)
        eof_ = true;
      else
        end_ += static_cast<size_t>(got);
    }
  }
  // The next len bytes where they lie, read in first if need be (nullptr where fewer are left),
  // for a caller that knows how long the next line should be and so can do without the search
  // for its end; skip(len) then passes them.
  const char* peek(size_t len) {
    if (skipping_) return nullptr;
    if (end_ - begin_ < len && !eof_) {
      std::memmove(buf_.data(), buf_.data() + begin_, end_ - begin_);
      end_ -= begin_;
      begin_ = 0;
      if (buf_.size() < len + kBlock) buf_.resize(len + kBlock);
      while (end_ < len && !eof_) {
        const std::streamsize got = in_.rdbuf()->sgetn(buf_.data() + end_, buf_.size() - end_);
        if (got <= 0)
          eof_ = true;
        else
          end_ += static_cast<size_t>(got);
      }
    }
    return end_ - begin_ >= len ? buf_.data() + begin_ : nullptr;
  }
  void skip(size_t len) { begin_ += len; }

 private:
  static constexpr size_t kBlock = 1 << 16;
  std::istream& in_;
  size_t longest_;
  std::vector<char> buf_ = std::vector<char>(kBlock);
  size_t begin_ = 0, end_ = 0;
  bool eof_ = false, skipping_ = false;
};

// The check of parse_bits without its copy: n characters 0 or 1 (and perhaps a CR).
bool is_vector(std::string_view s, size_t n) {
  if (s.size() != n && !(s.size() == n + 1 && s.back() == '\r')) return false;
  // Eight characters at a time: '0' and '1' differ from "0" only in bit 0.
  std::uint64_t bad = 0;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t x;
    std::memcpy(&x, s.data() + i, 8);
    bad |= (x ^ 0x3030303030303030ULL) & 0xfefefefefefefefeULL;
  }
  for (; i < n; ++i) bad |= static_cast<unsigned char>(s[i] ^ '0') & 0xfe;
  return bad == 0;
}

// "1 lamp", "2 lamps".
std::string count(size_t n, const std::string& what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

std::string line_list(const std::vector<int>& v) {
  std::string s;
  for (int x : v) s += (s.empty() ? "" : " ") + std::to_string(x);
  return s.empty() ? "none" : s;
}

int cmd_check(const Args& a, std::ostream& out, std::ostream& err) {
  const std::string& file = a.positional[0];
  CircuitModel m;
  if (!load_circuit(file, &m, err)) return kProblem;
  CompiledCircuit c = compile(m);
  out << file << ": good: " << count(m.line.size(), "line") << ", "
      << count(c.input_lines.size(), "input line") << ", gates";
  for (GateKind k : kAllGateKinds) {
    int live = 0;
    for (const GateRecord& g : m.gates(k)) live += g.button != kNoButton;
    out << ' ' << gate_kind_name(k) << ' ' << live;
  }
  out << ", " << count(c.lamps.size(), "lamp");
  if (c.feedback) out << ", with feedback (through line " << c.feedback_line << ")";
  out << '\n';
  return kOk;
}

int cmd_eval(const Args& a, std::istream& in, std::ostream& out, std::ostream& err) {
  const std::string& file = a.positional[0];
  Subject s;
  if (!load_subject(a, file, &s, err)) return kProblem;
  const bool lines = a.options.count("--lines") > 0;
  if (lines && s.netlist) {
    err << "circuit-tool eval: --lines shows the lines of a circuit file; a netlist has none\n";
    return kUsage;
  }
  const CompiledCircuit& c = s.circuit;
  // With feedback the vectors are pressed in, one after another, as run mode does.
  std::optional<VectorRun> run;
  if (c.feedback) run.emplace(s.model);
  const size_t n = c.input_lines.size();
  // Without feedback every vector's values are its own, whatever came before: 64 at a time.
  VectorBatch batch(c, s.lines);
  std::string result;
  std::string_view row;
  // No vector is longer than its characters and a CR: of longer lines (comments, or wrong) the
  // start says enough.
  LineReader reader(in, std::max<size_t>(n + 2, 4096));
  std::vector<std::uint8_t> bits;
  auto flush_batch = [&] {
    if (batch.size() == 0) return;
    batch.evaluate();
    result.clear();
    batch.append_rows(lines, &result);
    out.write(result.data(), static_cast<std::streamsize>(result.size()));
    batch.clear();
  };
  int rowno = 0;
  while (out) {
    // Most rows are a vector and its line break: taken as such when they are, without looking
    // for the line's end first.
    if (const char* p = c.feedback || n == 0 ? nullptr : reader.peek(n + 1);
        p && p[n] == '\n' && batch.add_if_vector(p)) {
      ++rowno;
      reader.skip(n + 1);
      if (batch.full()) flush_batch();
      continue;
    }
    if (!reader.next(&row)) break;
    ++rowno;
    if (n > 0 && (row.empty() || row == "\r" || row[0] == '#')) continue;
    if (!c.feedback && is_vector(row, n)) {
      batch.add(row.data());
      if (batch.full()) flush_batch();
      continue;
    }
    if (!parse_bits(row, n, &bits)) {
      flush_batch();
      out.flush();
      err << "<stdin>:" << rowno << ": expected " << count(n, "character") << " 0 or 1 ("
          << (s.netlist ? "inputs " + name_list(s.input_names)
                        : "input lines " + line_list(c.input_lines))
          << ")\n";
      return kProblem;
    }
    run->apply(bits);
    if (lines) {
      result.clear();
      for (int v : run->values()) result.push_back(v ? '1' : '0');
    } else {
      run->lamp_values(&result);
    }
    result.push_back('\n');
    out.write(result.data(), static_cast<std::streamsize>(result.size()));
  }
  flush_batch();
  if (in.bad()) {
    err << "<stdin>: cannot read the input vectors\n";
    return kProblem;
  }
  return kOk;
}

int cmd_table(const Args& a, std::ostream& out, std::ostream& err) {
  const std::string& file = a.positional[0];
  Subject s;
  if (!load_subject(a, file, &s, err)) return kProblem;
  const CompiledCircuit& c = s.circuit;
  const size_t n = c.input_lines.size();
  if (n > kMaxTableInputs) {
    err << file << ": the " << (s.netlist ? "netlist" : "circuit") << " has "
        << count(n, s.netlist ? "input" : "input line") << "; a truth table is made for at most "
        << kMaxTableInputs << " (2^" << kMaxTableInputs << " rows)\n";
    return kProblem;
  }
  if (s.netlist)
    out << "# inputs: " << name_list(s.input_names) << " | outputs: " << name_list(s.output_names)
        << '\n';
  else
    out << "# inputs (line numbers): " << line_list(c.input_lines)
        << " | lamps: " << line_list(c.lamps) << '\n';
  const size_t lamps = c.lamps.size();
  const size_t rows = size_t{1} << n;
  const size_t width = n + 3 + lamps + 1;
  std::string buf;
  buf.reserve(std::min<size_t>(rows, 65536) * width);
  auto flush = [&] {
    out.write(buf.data(), static_cast<std::streamsize>(buf.size()));
    buf.clear();
  };
  // A table of 2^20 rows is not worth finishing once the output cannot be written.
  auto stopped = [&] { return !out; };
  std::string row(width, ' ');
  row[n + 1] = '|';
  row.back() = '\n';
  auto emit = [&](size_t r, const std::function<bool(size_t)>& lamp_bit) {
    for (size_t i = 0; i < n; ++i) row[i] = ((r >> (n - 1 - i)) & 1) ? '1' : '0';
    for (size_t j = 0; j < lamps; ++j) row[n + 3 + j] = lamp_bit(j) ? '1' : '0';
    buf += row;
    if (buf.size() >= (size_t{1} << 20)) flush();
  };
  if (!c.feedback) {
    // 64 rows per sweep: bit b of every word is row base + b.
    std::vector<std::uint64_t> inputs(n), scratch, lamp_words;
    for (size_t base = 0; base < rows && !stopped(); base += 64) {
      for (size_t i = 0; i < n; ++i) {
        std::uint64_t w = 0;
        for (size_t b = 0; b < 64; ++b)
          if (((base + b) >> (n - 1 - i)) & 1) w |= std::uint64_t{1} << b;
        inputs[i] = w;
      }
      evaluate_words(c, s.lines, inputs, &scratch, &lamp_words);
      for (size_t b = 0; b < 64 && base + b < rows; ++b)
        emit(base + b, [&](size_t j) { return (lamp_words[j] >> b) & 1; });
    }
  } else {
    std::string lamp_chars;
    std::vector<std::uint8_t> bits(n);
    VectorRun run(s.model);
    for (size_t r = 0; r < rows && !stopped(); ++r) {
      run.restart();
      for (size_t i = 0; i < n; ++i) bits[i] = (r >> (n - 1 - i)) & 1;
      run.apply(bits);
      run.lamp_values(&lamp_chars);
      emit(r, [&](size_t j) { return lamp_chars[j] == '1'; });
    }
  }
  flush();
  return kOk;
}

// How far the drawing reaches, right and down, in pixels: lines, gate pictures and lamps.
std::pair<int, int> drawing_size(const CircuitModel& m) {
  int w = 0, h = 0;
  for (const Line& l : m.line)
    for (size_t i = 0; i + 3 < l.size(); i += 4) {
      w = std::max({w, l[i], l[i + 2]});
      h = std::max({h, l[i + 1], l[i + 3]});
    }
  // A gate picture reaches 20 pixels right of and below its centre, a lamp button 20 as well.
  for (GateKind k : kAllGateKinds)
    for (const GateRecord& g : m.gates(k))
      if (g.button != kNoButton) w = std::max(w, g.x + 20), h = std::max(h, g.y + 20);
  for (const LampRecord& l : m.butH)
    if (l.button != kNoButton) w = std::max(w, l.x + 20), h = std::max(h, l.y + 20);
  return {w, h};
}

int cmd_import(const Args& a, std::ostream& out, std::ostream& err) {
  const std::string& netlist = a.positional[0];
  const std::string& target = a.positional[1];
  BenchNetlist n;
  if (!load_netlist(a, netlist, format_of(a, netlist).value_or(NetlistFormat::Bench), &n, err))
    return kProblem;
  // A drawing is a circuit file, held to the program's limits; the netlist itself is not.
  auto beyond_drawing = [&](size_t have, const char* what, size_t limit) {
    err << netlist << ": the drawing would have " << have << ' ' << what << ", more than the "
        << limit << " a circuit file may hold; equiv, eval, table and test read the netlist "
        << "itself, without drawing it\n";
    return kProblem;
  };
  size_t drawn_gates = 0;  // at least one per gate, a buffer excepted
  for (const BenchGate& g : n.gates) drawn_gates += g.type != "BUF";
  if (drawn_gates > kMaxGates) return beyond_drawing(drawn_gates, "gates", kMaxGates);
  if (n.outputs.size() > kMaxLamps) return beyond_drawing(n.outputs.size(), "lamps", kMaxLamps);
  if (n.inputs.empty())
    for (const BenchGate& g : n.gates)
      if (g.type == "VDD" || g.type == "GND") {
        err << netlist << ":" << g.row << ": a constant is drawn from an input line, and the "
            << "netlist has none\n";
        return kProblem;
      }
  std::string why;
  CircuitModel m = import_bench(n);
  {
    size_t gates = 0, segments = 0;
    for (GateKind k : kAllGateKinds) gates += m.gates(k).size();
    for (const Line& l : m.line) segments += l.size() / 4;
    if (gates > kMaxGates) return beyond_drawing(gates, "gates", kMaxGates);
    if (m.line.size() > kMaxLines) return beyond_drawing(m.line.size(), "lines", kMaxLines);
    if (segments > kMaxSegments) return beyond_drawing(segments, "segments", kMaxSegments);
  }
  if (!check_invariants(m, &why)) {  // a fault of the importer, never of the netlist
    err << netlist << ": internal error, the imported circuit is not valid: " << why << '\n';
    return kProblem;
  }
  int far = 0;
  for (const Line& l : m.line)
    for (int v : l) far = std::max(far, v);
  for (GateKind k : kAllGateKinds)
    for (const GateRecord& g : m.gates(k)) far = std::max({far, g.x, g.y});
  for (const LampRecord& l : m.butH) far = std::max({far, l.x, l.y});
  if (far > kCoordinateLimit) {
    err << netlist << ": the drawing would reach " << far << " pixels, beyond the "
        << kCoordinateLimit << " that the program reads; the netlist is too deep or too wide\n";
    return kProblem;
  }
  std::string file =
      write_circuit_file(m, [](ButtonHandle h) { return "button" + std::to_string(h); });
  // What the program's Open would say of it: it must take every file this writes.
  if (CircuitFileReadResult back = parse_circuit_file(file); !back.ok) {
    err << netlist << ": internal error, the program would refuse the imported circuit:\n";
    report(err, target, back.problems);
    return kProblem;
  }
  if (!write_file_atomically(target, file, &why)) {
    err << target << ": " << why << '\n';
    return kProblem;
  }
  int gates = 0;
  for (GateKind k : kAllGateKinds) gates += static_cast<int>(m.gates(k).size());
  out << target << ": " << count(m.line.size(), "line") << ", "
      << count(n.inputs.size(), "input line") << ", " << count(gates, "gate") << ", "
      << count(m.butH.size(), "lamp") << "\n";
  const auto [w, h] = drawing_size(m);
  out << target << ": the drawing is " << w << " x " << h << " pixels";
  if (w <= kVisibleWidth && h <= kVisibleHeight) {
    out << " and fits the program's window\n";
  } else {
    out << ", larger than the " << kVisibleWidth << " x " << kVisibleHeight
        << " that the program's window shows (its canvas does not scroll): the program shows only "
           "its top left part; circuit-tool render --whole draws it whole\n";
  }
  return kOk;
}

int cmd_export(const Args& a, std::ostream& out, std::ostream& err) {
  const std::string& file = a.positional[0];
  CircuitModel m;
  if (!load_circuit(file, &m, err)) return kProblem;
  std::string module = a.options.count("--module")
                           ? a.options.at("--module")
                           : verilog_module_name(std::filesystem::path(file).stem().string());
  if (module != verilog_module_name(module)) {
    err << "circuit-tool export-verilog: '" << module << "' is not a usable Verilog module name\n";
    return kUsage;
  }
  std::string v, why;
  if (!export_verilog(
          m, module,
          "Exported by circuit-tool from " + std::filesystem::path(file).filename().string(), &v,
          &why)) {
    err << file << ": " << why << '\n';
    return kProblem;
  }
  out << v;
  return kOk;
}

// One side of `equiv`: a circuit file, or a netlist in the format of its name or the option.
bool load_function(const Args& a, const std::string& file, LogicFunction* f, std::ostream& err) {
  if (const std::optional<NetlistFormat> format = format_of(a, file)) {
    BenchNetlist n;
    if (!load_netlist(a, file, *format, &n, err)) return false;
    *f = function_of(n);
    return true;
  }
  CircuitModel m;
  if (!load_circuit(file, &m, err)) return false;
  CompiledCircuit c = compile(m);
  if (c.feedback) {
    err << file << ": the circuit has feedback (through line " << c.feedback_line
        << "): its values depend on the number of evaluation passes, not only on the inputs, so "
           "it is not a function to compare\n";
    return false;
  }
  *f = function_of(c);
  return true;
}

std::string bit_string(const std::vector<std::uint8_t>& v) {
  std::string s;
  for (std::uint8_t b : v) s.push_back(b ? '1' : '0');
  return s;
}

// Exit status of equiv and test: 1 is their answer, so what stops them from answering is 2.
constexpr int kCannotAnswer = 2;
// No answer in the time given.
constexpr int kUndecided = 3;

// A number of seconds greater than 0 (decimals allowed), at most a year.
std::optional<double> parse_seconds(const std::string& s) {
  if (s.empty() || s.size() > 20 || s.find_first_not_of("0123456789.") != std::string::npos ||
      std::count(s.begin(), s.end(), '.') > 1 || s == ".")
    return std::nullopt;
  const double v = std::strtod(s.c_str(), nullptr);
  if (!(v > 0) || v > 366.0 * 24 * 3600) return std::nullopt;
  return v;
}

// Progress of a long run on standard error, when that is a terminal (never into a pipe or a
// file): one line, rewritten at most ten times a second, wiped before the answer.
class TerminalProgress {
 public:
  TerminalProgress(std::ostream& err, const char* command)
      : err_(err), command_(command), on_(&err == &std::cerr && isatty(STDERR_FILENO)) {}
  bool on() const { return on_; }
  void show(const EquivalenceProgress& p) {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    err_ << "\r\033[K" << command_ << ": " << p.phase << ' ' << p.done << " of " << p.total
         << std::flush;
    shown_ = true;
  }
  void clear() {
    if (shown_) err_ << "\r\033[K" << std::flush;
    shown_ = false;
  }

 private:
  std::ostream& err_;
  const char* command_;
  bool on_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point last_{};
};

int cmd_equiv(const Args& a, std::ostream& out, std::ostream& err) {
  const std::string& fa = a.positional[0];
  const std::string& fb = a.positional[1];
  LogicFunction f, g;
  if (!load_function(a, fa, &f, err) || !load_function(a, fb, &g, err)) return kCannotAnswer;
  if (f.inputs != g.inputs || f.outputs.size() != g.outputs.size()) {
    err << "circuit-tool equiv: " << fa << " has " << count(f.inputs, "input") << " and "
        << count(f.outputs.size(), "output") << ", " << fb << " has " << count(g.inputs, "input")
        << " and " << count(g.outputs.size(), "output")
        << "; inputs and outputs are paired in order, so both need the same numbers\n";
    return kCannotAnswer;
  }
  EquivalenceOptions options;
  if (auto it = a.options.find("--timeout"); it != a.options.end()) {
    const std::optional<double> seconds = parse_seconds(it->second);
    if (!seconds) {
      err << "circuit-tool equiv: --timeout needs a number of seconds greater than 0, got '"
          << escape_for_terminal(it->second) << "'\n";
      return kUsage;
    }
    options.deadline = std::chrono::steady_clock::now() +
                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                           std::chrono::duration<double>(*seconds));
  }
  TerminalProgress shown(err, "equiv");
  if (shown.on()) options.progress = [&](const EquivalenceProgress& p) { shown.show(p); };
  EquivalenceResult r = check_equivalence(f, g, options);
  shown.clear();
  if (r.undecided) {
    std::vector<size_t> proved, open;
    for (size_t o = 0; o < r.output_proved.size(); ++o)
      (r.output_proved[o] ? proved : open).push_back(o);
    auto list = [&](const std::vector<size_t>& v) {
      std::string t;
      for (size_t o : v)
        t += ' ' + std::to_string(o + 1) + " (" + escape_for_terminal(f.output_names[o]) + " / " +
             escape_for_terminal(g.output_names[o]) + ')';
      return t.empty() ? std::string(" none") : t;
    };
    out << "undecided: no answer within " << a.options.at("--timeout") << " seconds\n"
        << "  outputs proved equal (counted from 1, " << proved.size() << " of "
        << r.output_proved.size() << "):" << list(proved) << '\n'
        << "  outputs still open (" << open.size() << "):" << list(open) << '\n';
    return kUndecided;
  }
  if (r.equivalent) {
    out << "equivalent: " << fa << " and " << fb << " give the same outputs for every input vector"
        << (f.inputs > 0 ? " (2^" + std::to_string(f.inputs) + ", proved)" : "") << '\n';
    return kOk;
  }
  out << "different: on input vector " << bit_string(r.vector) << '\n'
      << "  " << fa << ": " << bit_string(r.a_out) << '\n'
      << "  " << fb << ": " << bit_string(r.b_out) << '\n'
      << "  outputs that differ (counted from 1):";
  for (size_t o = 0; o < r.a_out.size(); ++o)
    if (r.a_out[o] != r.b_out[o])
      out << ' ' << o + 1 << " (" << escape_for_terminal(f.output_names[o]) << " / "
          << escape_for_terminal(g.output_names[o]) << ')';
  out << '\n';
  return kProblem;
}

int cmd_test(const Args& a, std::ostream& out, std::ostream& err) {
  const std::string& file = a.positional[0];
  const std::string& table = a.positional[1];
  Subject s;
  if (!load_subject(a, file, &s, err)) return kCannotAnswer;
  const std::optional<std::string> text = read_file(table, kMaxTableBytes, err);
  if (!text) return kCannotAnswer;
  const CompiledCircuit& c = s.circuit;
  TruthTable t;
  std::vector<FileProblem> problems;
  if (!parse_truth_table(*text, c.input_lines.size(), c.lamps.size(), &t, &problems)) {
    report(err, table, problems);
    return kCannotAnswer;
  }
  const std::vector<RowFailure> failures = check_truth_table(c, s.lines, &s.model, t);
  for (const RowFailure& f : failures)
    out << table << ':' << f.row->number << ": " << f.inputs << " | expected " << t.lamps_of(*f.row)
        << ", got " << f.actual << '\n';
  out << file << ": " << (failures.empty() ? "passed" : "failed") << ", "
      << t.rows.size() - failures.size() << " of " << count(t.rows.size(), "row") << " right\n";
  return failures.empty() ? kOk : kProblem;
}

int cmd_render(const Args& a, std::ostream& err) {
  RenderOptions o;
  o.circuit = a.positional[0];
  o.png = a.positional[1];
  if (a.options.count("--inputs")) o.inputs = a.options.at("--inputs");
  if (a.options.count("--data")) o.data_dir = a.options.at("--data");
  o.whole = a.options.count("--whole") > 0;
  CircuitModel m;
  if (!load_circuit(o.circuit, &m, err)) return kProblem;
  if (o.inputs) {
    CompiledCircuit c = compile(m);
    std::vector<std::uint8_t> bits;
    if (!parse_bits(*o.inputs, c.input_lines.size(), &bits)) {
      err << "circuit-tool render: --inputs needs " << count(c.input_lines.size(), "character")
          << " 0 or 1 (input lines " << line_list(c.input_lines) << ")\n";
      return kUsage;
    }
  }
  return render_circuit(o, m, err);
}

int dispatch(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
             std::ostream& err) {
  if (args.empty()) {
    err << kOverview;
    return kUsage;
  }
  const std::string& cmd = args[0];
  if (cmd == "--help" || cmd == "-h" || cmd == "help") {
    if (args.size() > 1 && kHelp.count(args[1])) {
      out << kHelp.at(args[1]);
      return kOk;
    }
    out << kOverview << "\n" << lcs::kLicenceNotice;
    return kOk;
  }
  auto help = kHelp.find(cmd);
  if (help == kHelp.end()) {
    err << "circuit-tool: unknown command '" << cmd << "'\n\n" << kOverview;
    return kUsage;
  }
  std::vector<std::string> rest(args.begin() + 1, args.end());
  for (const std::string& s : rest) {
    if (s == "--") break;
    if (s == "--help" || s == "-h") {
      out << help->second;
      return kOk;
    }
  }
  Args a;
  auto netlist_format_ok = [&] {
    auto it = a.options.find("--netlist-format");
    if (it == a.options.end() || netlist_format_named(it->second)) return true;
    err << "circuit-tool " << cmd << ": unknown netlist format '" << escape_for_terminal(it->second)
        << "' (known: bench, aiger, blif)\n";
    return false;
  };
  if (cmd == "check") {
    if (!parse_args(cmd, rest, 1, {}, {}, &a, err)) return kUsage;
    return cmd_check(a, out, err);
  }
  if (cmd == "eval") {
    if (!parse_args(cmd, rest, 1, joined({"--lines"}, kNetlistFlags), kNetlistValued, &a, err) ||
        !netlist_format_ok())
      return kUsage;
    return cmd_eval(a, in, out, err);
  }
  if (cmd == "table") {
    if (!parse_args(cmd, rest, 1, kNetlistFlags, kNetlistValued, &a, err) || !netlist_format_ok())
      return kUsage;
    return cmd_table(a, out, err);
  }
  if (cmd == "render") {
    if (!parse_args(cmd, rest, 2, {"--whole"}, {"--inputs", "--data"}, &a, err)) return kUsage;
    return cmd_render(a, err);
  }
  if (cmd == "equiv") {
    if (!parse_args(cmd, rest, 2, kNetlistFlags,
                    joined(kNetlistValued, std::vector<std::string>{"--timeout"}), &a, err) ||
        !netlist_format_ok())
      return kUsage;
    return cmd_equiv(a, out, err);
  }
  if (cmd == "test") {
    if (!parse_args(cmd, rest, 2, kNetlistFlags, kNetlistValued, &a, err) || !netlist_format_ok())
      return kUsage;
    return cmd_test(a, out, err);
  }
  if (cmd == "import-bench") {
    if (!parse_args(cmd, rest, 2, kNetlistFlags, kNetlistValued, &a, err) || !netlist_format_ok())
      return kUsage;
    return cmd_import(a, out, err);
  }
  if (!parse_args(cmd, rest, 1, {}, {"--module"}, &a, err)) return kUsage;
  return cmd_export(a, out, err);
}

}  // namespace

int run_tool(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
             std::ostream& err) {
  errno = 0;
  int status = dispatch(args, in, out, err);
  // As coreutils do: output that did not reach its file is a failure, whatever came before (a
  // full disk, a closed standard output, a file size limit).
  out.flush();
  if (!out) {
    const int e = errno;
    err << "circuit-tool: cannot write the output";
    if (e != 0) err << ": " << std::strerror(e);
    err << '\n';
    const bool answers = !args.empty() && (args[0] == "equiv" || args[0] == "test");
    if (status == kOk || answers) status = answers ? kCannotAnswer : kProblem;
  }
  return status;
}

}  // namespace lcs::tool
