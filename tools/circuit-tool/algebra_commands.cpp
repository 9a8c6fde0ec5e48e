/*
 * Turns a logic function into minimal expressions, a drawn circuit file or Karnaugh maps. Each
 * command first checks its options and gives kUsage if one is wrong, then has load_function_source
 * fill a TabulatedFunction, whose on and dc sets stand at the same index as the output they
 * describe. From there expr and kmap minimise output by output and print, while synth builds a
 * netlist, draws it with import_bench, checks the drawing and writes the file. Results go to out
 * and complaints to err, with names and values from the user escaped for the terminal in most
 * messages.
 */
#include "algebra_commands.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <ostream>
#include <string_view>

#include "arguments.h"
#include "bench_import.h"
#include "expression.h"
#include "files/circuit_file.h"
#include "function_source.h"
#include "kmap.h"
#include "minimise.h"
#include "picture_file.h"
#include "synth.h"
#include "text/text_file.h"
#include "tool_command.h"

namespace lcs::tool {

// The default of 2 seconds and the exit status 3 are written out here by hand; they come from
// parse_seconds and kUndecided below, so a change there needs one here.
extern const char kExprHelp[] =
    R"(Give SOURCE or --expr EXPRS. Prints, for every output of SOURCE, a minimal sum of products (--form sop, the default) or a
minimal product of sums (--form pos). SOURCE is a circuit file (outputs: its lamps, lampN by lamp
number; inputs: x1 ... xN, its input lines in line-number order), a truth table as table prints
and test reads (x1 ... xN by column; "-" for a lamp value and every input vector that no row
gives are don't-cares, used to make the form smaller), or an ISCAS .bench netlist (its own
names). With --expr the function is given as expressions instead (see below).

Minimal means the fewest products (sums), then the fewest literals. The form is always exact for
up to 8 inputs. For 9 to 20 inputs the search for each output is given --time SECONDS (default 2):
when it ends in time the form is exact, otherwise the best form found is printed, marked
"possibly not minimal", and the exit status is 3.

  --form sop|pos       sum of products (default) or product of sums
  --syntax text        x1 x2' + x3 (the default; expressions that --expr reads back)
  --syntax verilog     assign lamp0 = x1 & ~x2 | x3;
  --syntax latex       lamp0 = x_{1} \overline{x_{2}} + x_{3}
  --order number       circuits: x1 is the first input line by number, lamps by number (default)
  --order position     circuits: x1 is the topmost input line on the rail, lamps top to bottom,
                       then left to right
  --time SECONDS       the search time for each output of more than 8 inputs (default 2)
  --expr EXPRS         expressions, given as the text itself or as @FILE for a file of them

Expressions: one statement NAME = EXPRESSION; per output (the last ";" may be left out). NOT is
!a, ~a or a' (postfix); AND is a & b, a * b or a b (side by side); XOR is a ^ b; OR is a | b or
a + b; parentheses group, 0 and 1 are constants. NOT binds tightest, then AND, XOR and OR. Names
are a letter or _ and then letters, digits and _. A first statement "input a, b, c;" gives the
inputs and their order; without it the inputs are the names used, in natural order (x2 before
x10). # starts a comment. Errors are reported as SOURCE:ROW:COLUMN: what is wrong (SOURCE is
"expr" for the text itself).

Exit status: 0 printed and minimal; 1 a source that cannot be read or used; 2 a wrong command
line; 3 printed, but at least one form possibly not minimal.

Examples:
  $ circuit-tool expr data/examples/08-majority.txt
  lamp0 = x1 x2 + x1 x3 + x2 x3;
  $ circuit-tool expr --form pos --expr 'f = a b + a c'
  f = a (b + c);
)";

// The example shows how the counts hang together: import_bench gives one line to each input and
// one to each gate output, so 3 input lines and 5 gates make 8 lines. The window size is repeated
// in synth_command and in the importer's spacing search, and the three have to agree.
extern const char kSynthHelp[] =
    R"(Give SOURCE or --expr EXPRS, and -o CIRCUIT. Writes a circuit file, which the program opens, that computes the function of SOURCE (a truth
table, a circuit file or a netlist, as expr reads them) or of the expressions EXPRS: each output's
minimal form (see expr; don't-cares are used) built from the program's own gates, one lamp per
output. It passes "circuit-tool test CIRCUIT TABLE" for the table it came from and
"circuit-tool equiv CIRCUIT FILE.expr" for the expressions.

  --style sop    NOT, AND and OR gates: the minimal sum of products (default)
  --style nand   NAND gates only: the sum of products as NAND-NAND, NOT as NAND(a, a)
  --style nor    NOR gates only: the minimal product of sums as NOR-NOR, NOT as NOR(a, a)
  --style xor    NOT, AND, OR and XOR gates: each output as the cheaper of its sum of products
                 and its exclusive-or of products of plain inputs, so parity takes XOR gates
  --time, --order, --expr: as for expr
  -o CIRCUIT     the circuit file to write (written whole or not at all; an older file of that
                 name stays as it was when the writing fails)

The drawing: input lines 1, 2, ... from the input rail, top to bottom in input order (x1 first);
two-input gates in columns by depth (products of more literals become trees); lamps 0, 1, ... top
to bottom in output order; every segment horizontal or vertical and no line through a gate or a
lamp. It is laid out to fit the 1298 x 658 pixels of canvas that the program's window shows
whenever that is possible, and it says so plainly when the circuit is too large for it (the
program then shows its top left part; render --whole draws it whole).

Exit status: 0 written; 1 a source that cannot be used or a file that cannot be written; 2 a
wrong command line.

Example:
  $ circuit-tool synth data/examples/08-majority.table -o majority.txt
  majority.txt: 8 lines, 3 input lines, 5 gates, 1 lamp
  majority.txt: the drawing is 375 x 380 pixels and fits the program's window
)";

// The input range given here is enforced in kmap_command through kMinKmapInputs and
// kMaxKmapInputs, whose message also spells it out as 2 to 6.
extern const char kKmapHelp[] =
    R"(Give SOURCE or --expr EXPRS. Prints the Karnaugh map of each output of SOURCE (a truth table,
circuit file or netlist, as expr reads them) or of the expressions, for 2 to 6 inputs, with the
products of the minimal sum of products (as expr prints it) as loops; with -o also draws them into
the PNG picture PICTURE.png.

The rows and columns count in Gray code (00 01 11 10), so cells side by side differ in one input,
and so do the first and the last row or column. 2 inputs: x1 down, x2 across; 3: x1 down, x2 x3
across; 4: x1 x2 down, x3 x4 across; 5: two 4 x 4 maps side by side, for x1 = 0 and x1 = 1; 6:
four 4 x 4 maps side by side, for x1 x2 = 00, 01, 11 and 10.

On the terminal each product of the form gets a capital letter; each cell shows its value (1, 0, or -
for a don't-care) followed by the letters of the loops that hold it. In the picture each product
is a loop of its own colour (a loop that wraps round the edge of a map is drawn open at that
edge), don't-cares are on grey, and the form is written above the map. The picture is written
whole or not at all: an older file of that name stays as it was when the writing fails.

  --order ORDER     number (default) or position, as for expr
  --expr EXPRS      expressions, the text itself or @FILE, as for expr
  -o PICTURE.png    also draw the maps into this PNG picture

Exit status: 0 printed (and drawn); 1 a source that cannot be used, with fewer than 2 or more
than 6 inputs, or a picture that cannot be written; 2 a wrong command line.

Example:
  $ circuit-tool kmap --expr 'f = a b + c'
  f = a b + c;
    A: a b
    B: c
        b c
    a   00  01  11  10
      0 0   1B  1B  0
      1 0   1B  1AB 1A
)";

namespace {

// The exit status of expr alone: the forms were printed, but the search for at least one ran out
// of time.
constexpr int kUndecided = 3;

// Returns false in every case, so that the bool helpers below can report and fail in one return
// statement; a command that calls it directly ignores the result and returns kUsage itself.
bool usage(const std::string& cmd, const std::string& why, std::ostream& err) {
  err << "circuit-tool " << cmd << ": " << why << "\nRun \"circuit-tool " << cmd
      << " --help\" for its usage.\n";
  return false;
}

// One of `allowed` for option `name`, or its default.
bool choice(const std::string& cmd, const Args& o, const std::string& name,
            const std::vector<std::string>& allowed, std::string* value, std::ostream& err) {
  auto it = o.options.find(name);
  // The first entry of the list is the default, so the order of the lists at the calls matters:
  // {"sop", "pos"} means sop when --form is absent. The list must not be empty.
  if (it == o.options.end()) {
    *value = allowed[0];
    return true;
  }
  if (std::find(allowed.begin(), allowed.end(), it->second) != allowed.end()) {
    *value = it->second;
    return true;
  }
  std::string list;
  // The bar goes before every entry but the first, giving for example "sop|pos".
  for (size_t i = 0; i < allowed.size(); ++i) list += (i ? "|" : "") + allowed[i];
  return usage(cmd, name + " takes " + list + ", not '" + escape_for_terminal(it->second) + "'",
               err);
}

// SOURCE or --expr, exactly one of them.
bool source_of(const std::string& cmd, const Args& o, std::string* source, std::string* expressions,
               std::ostream& err) {
  auto e = o.options.find("--expr");
  // The number of positional arguments wanted: one SOURCE without --expr, none with it. So "expr
  // a.txt --expr 'f = a'" has one where none is wanted and is refused.
  const size_t want = e == o.options.end() ? 1 : 0;
  if (o.positional.size() != want)
    return usage(cmd,
                 want ? "expected one SOURCE (or --expr EXPRS), got " +
                            std::to_string(o.positional.size()) + " arguments"
                      : "--expr replaces SOURCE: give one of them",
                 err);
  // Just one of the two strings is set; the other stays empty as the caller declared it, and that
  // emptiness later tells which kind of source was given.
  if (want)
    *source = o.positional[0];
  else
    *expressions = e->second;
  // An empty text must stop here, because the commands read empty expressions as "a SOURCE was
  // given" when they choose the name for their messages.
  if (!want && expressions->empty()) return usage(cmd, "--expr needs expressions", err);
  return true;
}

// The input vectors where the output is 0: neither on nor don't-care. Both sets must be over the
// same inputs. With 2 inputs, on = 1000 and dc = 0001 in binary give ~1001 & 1111 = 0110.
VectorSet complement(const VectorSet& on, const VectorSet& dc) {
  VectorSet off(on.inputs);
  // A word holds 64 vectors, one bit each, so fewer than 6 inputs leave its upper bits unused and
  // the mask keeps the inversion from setting them: 3 inputs give (1 << 8) - 1, the low 8 bits.
  // From 6 inputs on the words are full, and the formula would shift by 64 or more, which is
  // undefined.
  const std::uint64_t valid = on.inputs >= 6
                                  ? ~std::uint64_t{0}
                                  : (std::uint64_t{1} << (std::uint64_t{1} << on.inputs)) - 1;
  for (size_t w = 0; w < off.words.size(); ++w) off.words[w] = ~(on.words[w] | dc.words[w]) & valid;
  return off;
}

std::string count(size_t n, const std::string& what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// An overload apart from the one-argument parse_seconds of arguments.h: this one looks up --time
// itself, supplies the default and allows at most a day. After a failure *seconds may hold the
// refused number, so callers must not go on with it.
bool parse_seconds(const std::string& cmd, const Args& o, double* seconds, std::ostream& err) {
  *seconds = 2;
  auto t = o.options.find("--time");
  if (t == o.options.end()) return true;
  char* end = nullptr;
  *seconds = std::strtod(t->second.c_str(), &end);
  // The empty text needs its own test, since strtod then stops at the terminating zero just as it
  // does after a good number. The finite test catches "nan", for which both range comparisons are
  // false.
  if (t->second.empty() || *end != '\0' || !std::isfinite(*seconds) || *seconds <= 0 ||
      *seconds > 86400)
    return usage(cmd, "--time takes a number of seconds above 0 and at most 86400", err);
  return true;
}

// The cast is needed because adding a duration in double gives a time point that does not convert
// to the clock's own type by itself. The limit of 86400 seconds in parse_seconds keeps the
// conversion well within range.
std::chrono::steady_clock::time_point after(double seconds) {
  return std::chrono::steady_clock::now() +
         std::chrono::duration_cast<std::chrono::steady_clock::duration>(
             std::chrono::duration<double>(seconds));
}

}  // namespace

int expr_command(const Args& o, std::istream& /*in*/, std::ostream& out, std::ostream& err) {
  const std::string cmd = "expr";
  std::string form, syntax, order, source, expressions;
  // The tests run in order and stop at the first failure, so one wrong command line gives one
  // message.
  if (!choice(cmd, o, "--form", {"sop", "pos"}, &form, err) ||
      !choice(cmd, o, "--syntax", {"text", "verilog", "latex"}, &syntax, err) ||
      !choice(cmd, o, "--order", {"number", "position"}, &order, err) ||
      !source_of(cmd, o, &source, &expressions, err))
    return kUsage;
  double seconds = 2;
  if (!parse_seconds(cmd, o, &seconds, err)) return kUsage;
  TabulatedFunction f;
  if (!load_function_source(source, expressions,
                            order == "position" ? Order::Position : Order::Number, &f, err))
    return kProblem;
  const Syntax sx = syntax == "verilog" ? Syntax::Verilog
                    : syntax == "latex" ? Syntax::Latex
                                        : Syntax::Text;
  const bool pos = form == "pos";
  // A remark about an unfinished search is put behind the comment sign of the chosen syntax, so
  // that the printed line can still be read as that syntax.
  const char* comment = sx == Syntax::Verilog ? "  // " : sx == Syntax::Latex ? "  % " : "  # ";
  bool all_exact = true;
  // Testing the stream as well ends the loop once writing has failed, instead of spending search
  // time on forms nobody will receive.
  for (size_t j = 0; j < f.outputs.size() && out; ++j) {
    // The deadline is set anew for each output, so one slow output takes no time from the next;
    // with many hard outputs the whole run can last that many times the limit.
    const auto deadline = after(seconds);
    // A product of sums comes from the zeros: a minimal sum of products of the complement,
    // negated, turns each product into a sum. For f = a b + a c the zeros are a' + b' c', which
    // gives f = a (b + c). The don't-cares are the same for both forms.
    const Minimised m = minimise(pos ? complement(f.on[j], f.dc[j]) : f.on[j], f.dc[j], deadline);
    out << escape_for_terminal(format_form(f.outputs[j], m.cubes, pos, f.inputs, sx));
    if (!m.exact) {
      out << comment << "possibly not minimal: the search stopped after " << seconds << " s";
      all_exact = false;
    }
    out << '\n';
  }
  // One form without proof is enough to change the status of the whole run, although every form
  // has been printed.
  return all_exact ? kOk : kUndecided;
}

int synth_command(const Args& o, std::istream& /*in*/, std::ostream& out, std::ostream& err) {
  const std::string cmd = "synth";
  std::string style, order, source, expressions;
  double seconds = 2;
  if (!choice(cmd, o, "--style", {"sop", "nand", "nor", "xor"}, &style, err) ||
      !choice(cmd, o, "--order", {"number", "position"}, &order, err) ||
      !source_of(cmd, o, &source, &expressions, err) || !parse_seconds(cmd, o, &seconds, err))
    return kUsage;
  auto target_it = o.options.find("-o");
  if (target_it == o.options.end() || target_it->second.empty()) {
    usage(cmd, "-o CIRCUIT names the circuit file to write", err);
    return kUsage;
  }
  const std::string target = target_it->second;
  TabulatedFunction f;
  if (!load_function_source(source, expressions,
                            order == "position" ? Order::Position : Order::Number, &f, err))
    return kProblem;
  // The name that messages put in front: the file, or "expr" for expressions. It relies on
  // source_of having refused empty expressions.
  const std::string from = expressions.empty() ? source : std::string("expr");
  // Even a constant needs an input line here: import_bench draws 0 as the first input fed twice
  // into an XOR gate, and 1 as the inverse of that, so it reads the first input without checking
  // for one.
  if (f.inputs.empty()) {
    err << escape_for_terminal(from)
        << ": the function has no inputs; a drawn circuit needs at least one input line\n";
    return kProblem;
  }
  if (f.outputs.empty()) {
    err << escape_for_terminal(from) << ": the function has no outputs\n";
    return kProblem;
  }
  const SynthStyle st = style == "nand"  ? SynthStyle::Nand
                        : style == "nor" ? SynthStyle::Nor
                        : style == "xor" ? SynthStyle::Xor
                                         : SynthStyle::Sop;
  const Synthesised s = synthesise(f, st, after(seconds));
  // Tested before import_bench, so that no layout is computed for a netlist over the limit.
  if (s.netlist.gates.size() > kMaxNetlistGates) {
    err << escape_for_terminal(from) << ": the circuit would have " << s.netlist.gates.size()
        << " gates, more than the " << kMaxNetlistGates << " a circuit file may hold\n";
    return kProblem;
  }
  CircuitModel m = import_bench(s.netlist);
  std::string why;
  if (!check_invariants(m, &why)) {  // a fault of the drawing, never of the source
    err << target << ": internal error, the drawn circuit is not valid: " << why << '\n';
    return kProblem;
  }
  // A line is a flat run of x1, y1, x2, y2, so its largest number is the furthest it reaches to
  // the right or down; both directions share one limit.
  int far = 0;
  for (const Line& l : m.line)
    for (int v : l) far = std::max(far, v);
  if (far > kCoordinateLimit) {
    err << escape_for_terminal(from) << ": the drawing would reach " << far
        << " pixels, beyond the " << kCoordinateLimit << " that the program reads\n";
    return kProblem;
  }
  // The importer numbers its handles upwards from 1 without repeats, so the names made from them,
  // such as button7, are distinct too.
  const std::string file =
      write_circuit_file(m, [](ButtonHandle h) { return "button" + std::to_string(h); });
  // The text is read back by the circuit file parser before anything is written, so a drawing it
  // refuses cannot replace an older file at the target.
  if (CircuitFileReadResult back = parse_circuit_file(file); !back.ok) {
    err << target << ": internal error, the program would refuse the drawn circuit\n";
    return kProblem;
  }
  if (!write_file_atomically(target, file, &why)) {
    err << escape_for_terminal(target) << ": " << escape_for_terminal(why) << '\n';
    return kProblem;
  }
  // Counted in the drawn model rather than in the netlist, because import_bench splits wide gates
  // into two-input ones: an AND of 4 inputs becomes 3 gates.
  size_t gates = 0;
  for (GateKind k : kAllGateKinds) gates += m.gates(k).size();
  const std::string shown = escape_for_terminal(target);
  out << shown << ": " << count(m.line.size(), "line") << ", "
      << count(f.inputs.size(), "input line") << ", " << count(gates, "gate") << ", "
      << count(m.butH.size(), "lamp") << '\n';
  // Measured by the same rule as the importer's own fitting test: the ends of the lines, and 20
  // pixels past the centre of each gate and lamp, so a gate at x = 300 reaches 320.
  int w = 0, h = 0;
  for (const Line& l : m.line)
    for (size_t i = 0; i + 3 < l.size(); i += 4) {
      w = std::max({w, l[i], l[i + 2]});
      h = std::max({h, l[i + 1], l[i + 3]});
    }
  for (GateKind k : kAllGateKinds)
    for (const GateRecord& g : m.gates(k)) w = std::max(w, g.x + 20), h = std::max(h, g.y + 20);
  for (const LampRecord& l : m.butH) w = std::max(w, l.x + 20), h = std::max(h, l.y + 20);
  out << shown << ": the drawing is " << w << " x " << h << " pixels";
  // The importer has already tried its spacings, roomy to tight, against these limits, so a
  // drawing that is too large here fitted under none of them. The file is written either way, and
  // the status stays kOk.
  if (w <= 1298 && h <= 658)
    out << " and fits the program's window\n";
  else
    out << ", larger than the 1298 x 658 that the program's window shows (its canvas does not "
           "scroll): the program shows only its top left part; circuit-tool render --whole draws "
           "it whole\n";
  // Here an unfinished search is only reported: the circuit still computes the function, so the
  // status is not kUndecided as it is for expr.
  if (!s.exact)
    out << shown << ": some forms are possibly not minimal: the search stopped after " << seconds
        << " s\n";
  return kOk;
}

int kmap_command(const Args& o, std::istream& /*in*/, std::ostream& out, std::ostream& err) {
  const std::string cmd = "kmap";
  std::string order, source, expressions;
  if (!choice(cmd, o, "--order", {"number", "position"}, &order, err) ||
      !source_of(cmd, o, &source, &expressions, err))
    return kUsage;
  std::string picture;
  if (auto it = o.options.find("-o"); it != o.options.end()) {
    picture = it->second;
    // A name of fewer than 4 characters gets an empty ending and is refused below; without the
    // test, size - 4 would wrap round and substr would throw.
    std::string ext = picture.size() >= 4 ? picture.substr(picture.size() - 4) : "";
    // The cast to unsigned char matters because tolower is undefined for negative values, which
    // bytes of a non-ASCII name can be. Lowering the case lets "MAP.PNG" through.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext != ".png") {
      usage(cmd, "the picture is saved as PNG; name it *.png", err);
      return kUsage;
    }
  }
  TabulatedFunction f;
  if (!load_function_source(source, expressions,
                            order == "position" ? Order::Position : Order::Number, &f, err))
    return kProblem;
  const std::string from = expressions.empty() ? source : std::string("expr");
  const int n = static_cast<int>(f.inputs.size());
  // This bound also keeps the minimising below small, which is why that runs without a deadline.
  if (n < kMinKmapInputs || n > kMaxKmapInputs) {
    err << escape_for_terminal(from) << ": " << count(n, "input")
        << "; Karnaugh maps are drawn for 2 to 6 inputs\n";
    return kProblem;
  }
  std::vector<Minimised> covers;
  // The covers stand in the order of f.outputs, one for each output. Text and picture are both
  // made from this one list, so their loops agree.
  for (size_t j = 0; j < f.outputs.size(); ++j) covers.push_back(minimise(f.on[j], f.dc[j]));
  // Line by line: the line breaks are the text's own.
  const std::string text = kmap_text(f, covers);
  for (size_t at = 0; at < text.size();) {
    // For a last line without a break end is npos, and substr cuts the huge length to what is
    // left. A break at the very end of the text adds no empty line.
    const size_t end = text.find('\n', at);
    out << escape_for_terminal(std::string_view(text).substr(at, end - at)) << '\n';
    at = end == std::string::npos ? text.size() : end + 1;
  }
  // Leaving here keeps the toolkit from being started when only the text is wanted.
  if (picture.empty()) return kOk;
  // The picture needs the toolkit's fonts, offscreen.
  OffscreenQt qt("kmap", OffscreenQt::Needs::Images);
  // Whole or not at all, as render writes its pictures.
  std::string why;
  // The maps are already on out at this point, so a picture that fails gives kProblem after a
  // complete text.
  if (!write_png_safely(kmap_picture(f, covers), picture, &why)) {
    err << escape_for_terminal(picture)
        << ": cannot write the picture: " << escape_for_terminal(why) << '\n';
    return kProblem;
  }
  return kOk;
}

}  // namespace lcs::tool
