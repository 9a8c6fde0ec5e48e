#include "commands.h"

#include "app/program_help.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <sstream>

#include "bench_import.h"
#include "bench_netlist.h"
#include "compiled_eval.h"
#include "files/circuit_file.h"
#include "text/text_file.h"
#include "verilog_export.h"

namespace lcs::tool {

namespace {

constexpr int kOk = 0;
constexpr int kProblem = 1;
constexpr int kUsage = 2;
constexpr int kMaxTableInputs = 20;

const char* const kOverview =
    R"(Usage: circuit-tool COMMAND [OPTIONS] ARGS...

Works on the circuit files of the logic circuit simulator (the files its Save writes and its Open
reads), with the same reader and the same evaluation as the program.

Commands:
  check FILE                     report every problem of a circuit file, or a one-line summary
  eval FILE                      read input vectors on standard input, print the lamp values
  table FILE                     print the truth table over all input lines
  render FILE OUT.png            draw the program's window for the circuit into a PNG picture
  import-bench NETLIST OUT       turn an ISCAS .bench netlist into a drawn circuit file
  export-verilog FILE            print the circuit as a structural Verilog module

Run "circuit-tool COMMAND --help" for the details of a command.

Exit status: 0 success; 1 the circuit, netlist or input has a problem (each reported on standard
error as FILE:ROW: what is wrong); 2 the command line is wrong.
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
    {"eval", R"(Usage: circuit-tool eval [--lines] FILE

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

Example (c17 imported; inputs are lines 1 to 5):
  $ printf '00000\n10101\n' | circuit-tool eval c17.txt
  00
  11
)"},
    {"table", R"(Usage: circuit-tool table FILE

Prints the truth table over all input lines: a header naming the input lines (by line number) and
the lamps (by lamp number), then one row per combination of the inputs, in binary counting order
with the lowest-numbered input line as the most significant bit. Each row holds the input values,
" | " and the lamp values, in the header's order. Refuses circuits with more than 20 input lines.

Each row is what the program shows after opening the file, pressing Run and pressing the buttons
of the input lines that are 1, in line-number order. Without feedback that is simply the
circuit's function of its inputs.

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
    {"import-bench", R"(Usage: circuit-tool import-bench NETLIST OUT

Reads a netlist in the ISCAS .bench form (INPUT(x), OUTPUT(x), x = GATE(a, b, ...) with AND,
NAND, OR, NOR, XOR, XNOR, NOT, BUF or BUFF in any letter case; # starts a comment) and writes a
circuit file that the program opens as a drawn circuit you can go on editing:
  - each INPUT is an input line from the input rail with its line button; input lines are lines
    1, 2, ... in the order of the INPUT rows, so eval vectors line up with the netlist;
  - each OUTPUT ends on a lamp of its own; lamps are numbered in the order of the OUTPUT rows;
  - gates with more than two inputs become balanced trees of two-input gates (NAND and NOR: an
    AND or OR tree and a final NAND or NOR), XNOR becomes XOR and NOT, BUF is the same line;
  - gates stand in columns by depth; every line runs as one horizontal trunk on a row of its own
    at the height of its source, with a vertical channel of its own in each column gap where it
    has terminals, and ends on each terminal as connecting by hand does (vertical to the terminal
    height, then horizontal into it); fan-out is drawn as branches of the same line. Circuits that
    fit the program's window are drawn with roomier spacing.
Problems are reported as NETLIST:ROW: what is wrong.

Example:
  $ circuit-tool import-bench c17.bench c17.txt
  c17.txt: 11 lines, 5 input lines, 6 gates, 2 lamps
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

bool read_file(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  *text = ss.str();
  return !in.bad();
}

void report(std::ostream& err, const std::string& file, const std::vector<FileProblem>& problems) {
  for (const FileProblem& p : problems) {
    err << file;
    if (p.row > 0) err << ':' << p.row;
    err << ": " << p.message << '\n';
  }
}

// Reads a circuit file as Open does; false after reporting why not.
bool load_circuit(const std::string& file, CircuitModel* m, std::ostream& err) {
  std::string text;
  if (!read_file(file, &text)) {
    err << file << ": cannot read the file\n";
    return false;
  }
  CircuitFileReadResult r = parse_circuit_file(text);
  if (!r.ok) {
    if (r.problems.empty()) r.problems.push_back({0, "the program would refuse this file"});
    report(err, file, r.problems);
    return false;
  }
  std::string why;
  if (!check_invariants(r.model, &why)) {
    err << file << ": " << why << '\n';
    return false;
  }
  *m = std::move(r.model);
  return true;
}

struct Args {
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;  // "--lines" -> "" for flags
};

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

bool parse_bits(const std::string& s, size_t n, std::vector<std::uint8_t>* bits) {
  std::string v = s;
  if (!v.empty() && v.back() == '\r') v.pop_back();
  if (v.size() != n) return false;
  bits->resize(n);
  for (size_t i = 0; i < n; ++i) {
    if (v[i] != '0' && v[i] != '1') return false;
    (*bits)[i] = static_cast<std::uint8_t>(v[i] - '0');
  }
  return true;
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
  CircuitModel m;
  if (!load_circuit(file, &m, err)) return kProblem;
  const bool lines = a.options.count("--lines") > 0;
  VectorRun run(m);
  const size_t n = run.circuit().input_lines.size();
  std::string row, result;
  std::vector<std::uint8_t> bits;
  int rowno = 0;
  while (std::getline(in, row)) {
    ++rowno;
    if (n > 0 && (row.empty() || row == "\r" || row[0] == '#')) continue;
    if (!parse_bits(row, n, &bits)) {
      out.flush();
      err << "<stdin>:" << rowno << ": expected " << count(n, "character")
          << " 0 or 1 (input lines " << line_list(run.circuit().input_lines) << ")\n";
      return kProblem;
    }
    run.apply(bits);
    if (lines) {
      result.clear();
      for (int v : run.values()) result.push_back(v ? '1' : '0');
    } else {
      run.lamp_values(&result);
    }
    result.push_back('\n');
    out.write(result.data(), static_cast<std::streamsize>(result.size()));
  }
  return kOk;
}

int cmd_table(const Args& a, std::ostream& out, std::ostream& err) {
  const std::string& file = a.positional[0];
  CircuitModel m;
  if (!load_circuit(file, &m, err)) return kProblem;
  CompiledCircuit c = compile(m);
  const size_t n = c.input_lines.size();
  if (n > kMaxTableInputs) {
    err << file << ": the circuit has " << n << " input lines; a truth table is made for at most "
        << kMaxTableInputs << " (2^" << kMaxTableInputs << " rows)\n";
    return kProblem;
  }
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
    for (size_t base = 0; base < rows; base += 64) {
      for (size_t i = 0; i < n; ++i) {
        std::uint64_t w = 0;
        for (size_t b = 0; b < 64; ++b)
          if (((base + b) >> (n - 1 - i)) & 1) w |= std::uint64_t{1} << b;
        inputs[i] = w;
      }
      evaluate_words(c, m.line.size(), inputs, &scratch, &lamp_words);
      for (size_t b = 0; b < 64 && base + b < rows; ++b)
        emit(base + b, [&](size_t j) { return (lamp_words[j] >> b) & 1; });
    }
  } else {
    std::string lamp_chars;
    std::vector<std::uint8_t> bits(n);
    VectorRun run(m);
    for (size_t r = 0; r < rows; ++r) {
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

// The program's own writer: a temporary file beside the target, flushed to the disk, then renamed
// over it, so a failed write (a full disk, say) leaves the old file whole.
bool write_file_safely(const std::string& path, const std::string& text, std::string* why) {
  return write_file_atomically(path, text, why);
}

int cmd_import(const Args& a, std::ostream& out, std::ostream& err) {
  const std::string& netlist = a.positional[0];
  const std::string& target = a.positional[1];
  std::string text;
  if (!read_file(netlist, &text)) {
    err << netlist << ": cannot read the file\n";
    return kProblem;
  }
  BenchNetlist n;
  std::vector<FileProblem> problems;
  if (!parse_bench(text, &n, &problems)) {
    report(err, netlist, problems);
    return kProblem;
  }
  CircuitModel m = import_bench(n);
  std::string why;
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
  if (!write_file_safely(target, file, &why)) {
    err << target << ": " << why << '\n';
    return kProblem;
  }
  int gates = 0;
  for (GateKind k : kAllGateKinds) gates += static_cast<int>(m.gates(k).size());
  out << target << ": " << count(m.line.size(), "line") << ", "
      << count(n.inputs.size(), "input line") << ", " << count(gates, "gate") << ", "
      << count(m.butH.size(), "lamp") << "\n";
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

}  // namespace

int run_tool(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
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
  if (cmd == "check") {
    if (!parse_args(cmd, rest, 1, {}, {}, &a, err)) return kUsage;
    return cmd_check(a, out, err);
  }
  if (cmd == "eval") {
    if (!parse_args(cmd, rest, 1, {"--lines"}, {}, &a, err)) return kUsage;
    return cmd_eval(a, in, out, err);
  }
  if (cmd == "table") {
    if (!parse_args(cmd, rest, 1, {}, {}, &a, err)) return kUsage;
    return cmd_table(a, out, err);
  }
  if (cmd == "render") {
    if (!parse_args(cmd, rest, 2, {"--whole"}, {"--inputs", "--data"}, &a, err)) return kUsage;
    return cmd_render(a, err);
  }
  if (cmd == "import-bench") {
    if (!parse_args(cmd, rest, 2, {}, {}, &a, err)) return kUsage;
    return cmd_import(a, out, err);
  }
  if (!parse_args(cmd, rest, 1, {}, {"--module"}, &a, err)) return kUsage;
  return cmd_export(a, out, err);
}

}  // namespace lcs::tool
