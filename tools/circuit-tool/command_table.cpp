// The commands of circuit-tool, one row each (see tool_command.h). A row's place is its place in
// the overview; each command's function and help text are in its own file.

#include <algorithm>
#include <iterator>

#include "algebra_commands.h"
#include "tool_command.h"

namespace lcs::tool {

// Defined in <command>_command.cpp.
int check_command(const Args&, std::istream&, std::ostream&, std::ostream&);
// These declarations must match the definitions exactly: a different parameter list would declare
// another overload, and the table's pointer to it would fail to link. dispatch() passes the tool's
// own streams through, so eval reads its vectors from the istream given here.
int eval_command(const Args&, std::istream&, std::ostream&, std::ostream&);
int table_command(const Args&, std::istream&, std::ostream&, std::ostream&);
int render_command(const Args&, std::istream&, std::ostream&, std::ostream&);
// Its row sets answers, as those of test and grade do, so an exception that escapes it ends in
// kCannotAnswer and cannot be mistaken for a "no".
int equiv_command(const Args&, std::istream&, std::ostream&, std::ostream&);
int test_command(const Args&, std::istream&, std::ostream&, std::ostream&);
// The command is typed with a hyphen, import-bench, while the function has an underscore; only the
// row's name is compared with the command line.
int import_bench_command(const Args&, std::istream&, std::ostream&, std::ostream&);
int export_verilog_command(const Args&, std::istream&, std::ostream&, std::ostream&);
int grade_command(const Args&, std::istream&, std::ostream&, std::ostream&);
// The arrays have no size here, which is enough because the rows store just their addresses. Those
// addresses are constant expressions, so the table can be constexpr although the texts are defined
// elsewhere.
extern const char kCheckHelp[], kEvalHelp[], kTableHelp[], kRenderHelp[], kEquivHelp[], kTestHelp[],
    kImportBenchHelp[], kExportVerilogHelp[], kGradeHelp[];

namespace {

// The synopsis is more than help text: dispatch() hands it to parse_args() together with the name,
// so a change to an option there has to agree with what the command reads from Args. A row that
// leaves out answers keeps the member's default. The functions and help texts of expr, synth and
// kmap are not declared above and come in through algebra_commands.h.
constexpr ToolCommand kToolCommands[] = {
    {.name = "check",
     .synopsis = "[--strict] FILE",
     .summary = "report every problem of a circuit file, or a summary and warnings",
     .example = "circuit-tool check c17.txt",
     .help = kCheckHelp,
     .run = check_command},
    {.name = "eval",
     .synopsis =
         "[--lines] [--order number|position] [--netlist-format FORMAT] [--cut-latches] FILE",
     .summary = "read input vectors on standard input, print the lamp values",
     .example = R"(printf '00000\n10101\n' | circuit-tool eval c17.txt)",
     .help = kEvalHelp,
     .run = eval_command},
    {.name = "table",
     .synopsis = "[--order number|position] [--netlist-format FORMAT] [--cut-latches] [--expr "
                 "EXPRS] [FILE]",
     .summary = "print the truth table over all input lines, or of expressions",
     .example = "circuit-tool table c17.txt",
     .help = kTableHelp,
     .run = table_command},
    {.name = "render",
     .synopsis = "[--inputs BITS] [--whole] [--crop MARGIN] [--area X,Y,W,H] [--language NAME] "
                 "[--tool NAME] [--data DIR] FILE OUT.png",
     .summary = "draw the program's window for the circuit into a PNG picture",
     .example = "circuit-tool render --inputs 10101 c17.txt c17.png",
     .help = kRenderHelp,
     .run = render_command},
    {.name = "equiv",
     .synopsis = "[--timeout SECONDS] [--order number|position] [--netlist-format FORMAT] "
                 "[--cut-latches] A B",
     .summary = "prove two circuits (or netlists) the same function",
     .example = "circuit-tool equiv c17.txt c17.bench",
     .help = kEquivHelp,
     .run = equiv_command,
     .answers = true},
    {.name = "test",
     .synopsis = "[--order number|position] [--netlist-format FORMAT] [--cut-latches] [--expr "
                 "EXPRS] FILE [TABLE]",
     .summary = "check a circuit against an expected truth table",
     .example = "circuit-tool test c17.txt c17-table.txt",
     .help = kTestHelp,
     .run = test_command,
     .answers = true},
    {.name = "grade",
     .synopsis = "[--table TABLE] [--reference KEY] [--order number|position] [--timeout SECONDS] "
                 "[--format text|csv|json|gradescope] [--output FILE] [--strict] SUBMISSION...",
     .summary = "grade a class against a table or a reference",
     .example =
         "circuit-tool grade --table half-adder.table --format csv --output grades.csv class/",
     .help = kGradeHelp,
     .run = grade_command,
     .answers = true},
    {.name = "import-bench",
     .synopsis = "[--netlist-format FORMAT] [--cut-latches] NETLIST OUT",
     .summary = "turn a netlist (.bench, AIGER, BLIF) into a drawn circuit file",
     .example = "circuit-tool import-bench c17.bench c17.txt",
     .help = kImportBenchHelp,
     .run = import_bench_command},
    {.name = "export-verilog",
     .synopsis = "[--module NAME] FILE",
     .summary = "print the circuit as a structural Verilog module",
     .example = "circuit-tool export-verilog c17.txt > c17.v",
     .help = kExportVerilogHelp,
     .run = export_verilog_command},
    {.name = "expr",
     .synopsis = "[--form sop|pos] [--syntax text|verilog|latex] [--order number|position] "
                 "[--time SECONDS] [--expr EXPRS] [SOURCE]",
     .summary = "print a minimal sum of products (or product of sums) per output",
     .example = "circuit-tool expr --form pos majority.table",
     .help = kExprHelp,
     .run = expr_command},
    {.name = "synth",
     .synopsis = "[--style sop|nand|nor|xor] [--order number|position] [--time SECONDS] "
                 "[--expr EXPRS] [-o CIRCUIT] [SOURCE]",
     .summary = "draw a circuit file from a truth table or expressions",
     .example = "circuit-tool synth --style nand majority.table -o majority.txt",
     .help = kSynthHelp,
     .run = synth_command},
    {.name = "kmap",
     .synopsis = "[--order number|position] [--expr EXPRS] [-o PICTURE.png] [SOURCE]",
     .summary = "print or draw the Karnaugh maps, with the minimal cover",
     .example = "circuit-tool kmap majority.table -o majority.png",
     .help = kKmapHelp,
     .run = kmap_command},
};

}  // namespace

// The span takes its length from the array, so a new row needs no count updated. The table has
// static storage, so the view stays valid for the whole run.
std::span<const ToolCommand> tool_commands() { return kToolCommands; }

// Returns a pointer into the static table, which the caller must not free, or nullptr for an
// unknown name. dispatch() handles "help", "--help" and "-h" before it looks up a command, so a
// row with one of those names could not be run.
const ToolCommand* find_tool_command(std::string_view name) {
  // Compares whole names with case: "eval" finds its row, "Eval" and "ev" find none. If two rows
  // shared a name, the first would win.
  const auto* c = std::find_if(std::begin(kToolCommands), std::end(kToolCommands),
                               [&](const ToolCommand& r) { return r.name == name; });
  // Iterators of a built-in array are plain pointers, so a match can be returned as it is. The end
  // pointer must become nullptr, because callers test for null before they use the row.
  return c == std::end(kToolCommands) ? nullptr : c;
}

}  // namespace lcs::tool
