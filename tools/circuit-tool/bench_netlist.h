#pragma once
// Combinational netlists, as read from ISCAS .bench files (and from AIGER and BLIF, see
// netlist_formats.h): named signals, inputs, outputs and gates over them.
//
// .bench: INPUT(x), OUTPUT(x) and `x = GATE(a, b, ...)` rows, `x = vdd` and `x = gnd` for the
// constants as ABC writes them, `#` comments.

#include <string>
#include <vector>

#include "files/circuit_file.h"
#include "files/circuit_limits.h"

namespace lcs::tool {

struct BenchGate {
  std::string out;
  // Upper case: AND NAND OR NOR XOR XNOR NOT BUF (BUFF is read as BUF), and VDD and GND, the
  // constants 1 and 0, which have no inputs.
  std::string type;
  std::vector<std::string> ins;
  int row = 0;
};

struct BenchNetlist {
  std::vector<std::string> inputs;   // in INPUT order
  std::vector<std::string> outputs;  // in OUTPUT order (a name may repeat)
  std::vector<BenchGate> gates;      // in file order
  // What a user calls the inputs and outputs, where that is not the signal's name (AIGER's
  // symbols, whose signals have names of the reader's own); empty: the signal names.
  std::vector<std::string> input_names, output_names;
  const std::string& input_name(size_t i) const {
    return input_names.empty() ? inputs[i] : input_names[i];
  }
  const std::string& output_name(size_t i) const {
    return output_names.empty() ? outputs[i] : output_names[i];
  }
};

// The largest netlist read. What is never drawn (a netlist under equiv, eval, table and test) is
// bounded by these alone; a netlist that import-bench draws must also fit the limits of circuit
// files (kMaxGates and the others), which the import checks and names.
constexpr std::size_t kMaxNetlistBytes = 256u * 1024u * 1024u;
constexpr std::size_t kMaxNetlistGates = 2000000;

// The message of a netlist over kMaxNetlistGates, the same for every format.
std::string too_many_gates_message();

// Parses and checks a netlist: every name defined once, every used name defined, known gate types
// with a fitting number of inputs, no loop. Returns false with the problems found (by row; after
// kMaxFileProblems the rest are not listed). At a limit the limit's message is the only problem.
// Rows end at LF, CR LF or CR.
bool parse_bench(const std::string& text, BenchNetlist* out, std::vector<FileProblem>* problems);

// The checks of parse_bench past the rows, for netlists built by other readers: every name
// defined once, every used name and every output defined, no loop. The rows of the inputs and
// outputs are those of the file (missing ones: 0). Appends the problems (by row, at most
// kMaxFileProblems).
bool check_netlist(const BenchNetlist& n, const std::vector<int>& input_rows,
                   const std::vector<int>& output_rows, std::vector<FileProblem>* problems);

}  // namespace lcs::tool
