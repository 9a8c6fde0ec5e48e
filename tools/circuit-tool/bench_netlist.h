#pragma once
// ISCAS .bench netlists: INPUT(x), OUTPUT(x) and `x = GATE(a, b, ...)` rows, `#` comments.

#include <string>
#include <vector>

#include "files/circuit_file.h"
#include "files/circuit_limits.h"

namespace lcs::tool {

struct BenchGate {
  std::string out;
  std::string type;  // upper case: AND NAND OR NOR XOR XNOR NOT BUF (BUFF is read as BUF)
  std::vector<std::string> ins;
  int row = 0;
};

struct BenchNetlist {
  std::vector<std::string> inputs;   // in INPUT order
  std::vector<std::string> outputs;  // in OUTPUT order (a name may repeat)
  std::vector<BenchGate> gates;      // in file order
};

// The largest netlist read, in bytes and in gate rows: the circuit drawn from it must stay within
// the limits of circuit files (every netlist gate is at least one drawn gate).
constexpr std::size_t kMaxNetlistBytes = 16u * 1024u * 1024u;
constexpr std::size_t kMaxNetlistGates = kMaxGates;

// Parses and checks a netlist: every name defined once, every used name defined, known gate types
// with a fitting number of inputs, no loop. Returns false with the problems found (by row; after
// kMaxFileProblems the rest are not listed). Rows end at LF, CR LF or CR.
bool parse_bench(const std::string& text, BenchNetlist* out, std::vector<FileProblem>* problems);

}  // namespace lcs::tool
