// import-bench: a netlist turned into a drawn circuit file.

#include <algorithm>
#include <ostream>

#include "bench_import.h"
#include "files/circuit_file.h"
#include "files/circuit_limits.h"
#include "loaders.h"
#include "text/text_file.h"
#include "tool_command.h"
#include "tool_text.h"

namespace lcs::tool {

// A const object at namespace scope is private to its file by default; extern gives it external
// linkage, so that other files can refer to it.
extern const char kImportBenchHelp[] =
    R"(Reads a netlist in the ISCAS .bench form (INPUT(x), OUTPUT(x), x = GATE(a, b, ...) with AND,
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
)";

namespace {

// The part of the canvas that the program's window shows; the canvas does not scroll.
constexpr int kVisibleWidth = 1298, kVisibleHeight = 658;

// How far the drawing reaches, right and down, in pixels: lines, gate pictures and lamps.
std::pair<int, int> drawing_size(const CircuitModel& m) {
  // Measured from the origin, since the canvas starts at 0, 0; an empty model gives 0 x 0.
  int w = 0, h = 0;
  for (const Line& l : m.line)
    for (size_t i = 0; i + 3 < l.size(); i += 4) {
      // A line is a flat list of segments, four numbers each: x1, y1, x2, y2. The loop condition
      // skips an incomplete group at the end.
      w = std::max({w, l[i], l[i + 2]});
      h = std::max({h, l[i + 1], l[i + 3]});
    }
  // A gate picture reaches 20 pixels right of and below its centre, a lamp button 20 as well.
  for (GateKind k : kAllGateKinds)
    for (const GateRecord& g : m.gates(k))
      if (g.button != kNoButton) w = std::max(w, g.x + 20), h = std::max(h, g.y + 20);
  // Lamp records without a button are passed over, as gates are above, so they do not enlarge the
  // drawing.
  for (const LampRecord& l : m.butH)
    if (l.button != kNoButton) w = std::max(w, l.x + 20), h = std::max(h, l.y + 20);
  return {w, h};
}

}  // namespace

int import_bench_command(const Args& a, std::istream& /*in*/, std::ostream& out,
                         std::ostream& err) {
  // Both positionals are read unchecked: the caller must have made sure that there are two.
  const std::string& netlist = a.positional[0];
  const std::string& target = a.positional[1];
  // A wrong format option is an error of the command line, so it is settled before any file is
  // read and gives kUsage instead of kProblem.
  if (!netlist_format_ok(a, "import-bench", err)) return kUsage;
  BenchNetlist n;
  // When neither the option nor the file name settles the format, the netlist is read as .bench.
  if (!load_netlist(a, netlist, format_of(a, netlist).value_or(NetlistFormat::Bench), &n, err))
    return kProblem;
  // A drawing is a circuit file, held to the program's limits; the netlist itself is not.
  auto beyond_drawing = [&](size_t have, const char* what, size_t limit) {
    // Returns the exit status after the message, so that each limit check can be a single return
    // statement.
    err << netlist << ": the drawing would have " << have << ' ' << what << ", more than the "
        << limit << " a circuit file may hold; equiv, eval, table and test read the netlist "
        << "itself, without drawing it\n";
    return kProblem;
  };
  // A lower bound, taken before the import so that a netlist far over the limit is refused without
  // building its drawing. An AND of four inputs counts once here but is drawn as three two-input
  // gates, which is why the gates are counted again on the finished model.
  size_t drawn_gates = 0;  // at least one per gate, a buffer excepted
  for (const BenchGate& g : n.gates) drawn_gates += g.type != BenchType::Buf;
  if (drawn_gates > kMaxGates) return beyond_drawing(drawn_gates, "gates", kMaxGates);
  if (n.outputs.size() > kMaxLamps) return beyond_drawing(n.outputs.size(), "lamps", kMaxLamps);
  // Has to come before the import, which makes a constant by XORing the first input line with
  // itself. Without inputs, the first constant is reported with its row; a netlist that has
  // neither inputs nor constants goes on.
  if (n.inputs.empty())
    for (const BenchGate& g : n.gates)
      if (is_constant(g.type)) {
        err << netlist << ":" << g.row << ": a constant is drawn from an input line, and the "
            << "netlist has none\n";
        return kProblem;
      }
  std::string why;
  CircuitModel m = import_bench(n);
  {
    // Exact counts this time, with the extra gates of trees, XNORs and constants included. Four
    // numbers make a segment, so a line of 12 numbers adds 3.
    size_t gates = 0, segments = 0;
    for (GateKind k : kAllGateKinds) gates += m.gates(k).size();
    for (const Line& l : m.line) segments += l.size() / 4;
    if (gates > kMaxGates) return beyond_drawing(gates, "gates", kMaxGates);
    if (m.line.size() > kMaxLines) return beyond_drawing(m.line.size(), "lines", kMaxLines);
    if (segments > kMaxSegments) return beyond_drawing(segments, "segments", kMaxSegments);
  }
  if (!check_invariants(m, &why)) {  // a fault of the importer, never of the netlist
    err << shown(netlist)
        << ": internal error, the imported circuit is not valid: " << escape_for_terminal(why)
        << '\n';
    return kProblem;
  }
  // The largest coordinate in either direction, as one limit holds for both. This uses the stored
  // positions, not the 20 pixels that pictures reach beyond them, because the stored numbers are
  // what the program reads back.
  int far = 0;
  for (const Line& l : m.line)
    for (int v : l) far = std::max(far, v);
  for (GateKind k : kAllGateKinds)
    for (const GateRecord& g : m.gates(k)) far = std::max({far, g.x, g.y});
  for (const LampRecord& l : m.butH) far = std::max({far, l.x, l.y});
  if (far > kCoordinateLimit) {
    err << shown(netlist) << ": the drawing would reach " << far << " pixels, beyond the "
        << kCoordinateLimit << " that the program reads; the netlist is too deep or too wide\n";
    return kProblem;
  }
  // The file needs a name for each button; here it is made from the handle, so handle 7 becomes
  // button7.
  std::string file =
      write_circuit_file(m, [](ButtonHandle h) { return "button" + std::to_string(h); });
  // What the program's Open would say of it: it must take every file this writes.
  if (CircuitFileReadResult back = parse_circuit_file(file); !back.ok) {
    err << shown(netlist) << ": internal error, the program would refuse the imported circuit:\n";
    // The problems are listed under the target's name, since their rows are those of the file that
    // would have been written, not of the netlist.
    report(err, target, back.problems);
    return kProblem;
  }
  // Comes after all the checks, so a refused netlist leaves an existing target file as it was. The
  // messages on `out` follow the write and therefore never announce a file that failed to be
  // written.
  if (!write_file_atomically(target, file, &why)) {
    err << shown(target) << ": " << escape_for_terminal(why) << '\n';
    return kProblem;
  }
  int gates = 0;
  // Counts the gates as drawn, so the figure can be higher than the number of gates in the
  // netlist, while the input lines are counted from the netlist.
  for (GateKind k : kAllGateKinds) gates += static_cast<int>(m.gates(k).size());
  out << shown(target) << ": " << count(m.line.size(), "line") << ", "
      << count(n.inputs.size(), "input line") << ", " << count(gates, "gate") << ", "
      << count(m.butH.size(), "lamp") << "\n";
  const auto [w, h] = drawing_size(m);
  out << shown(target) << ": the drawing is " << w << " x " << h << " pixels";
  // Both sides must fit, the limits themselves included: 381 x 540 fits, while 1300 x 200 is too
  // wide despite its small height.
  if (w <= kVisibleWidth && h <= kVisibleHeight) {
    out << " and fits the program's window\n";
  } else {
    out << ", larger than the " << kVisibleWidth << " x " << kVisibleHeight
        << " that the program's window shows (its canvas does not scroll): the program shows only "
           "its top left part; circuit-tool render --whole draws it whole\n";
  }
  // A drawing larger than the window is still a success: the file is valid, and the message above
  // is information, not an error.
  return kOk;
}

}  // namespace lcs::tool
