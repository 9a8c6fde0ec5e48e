#pragma once
// ISCAS .bench netlists: INPUT(x), OUTPUT(x) and `x = GATE(a, b, ...)` rows, `#` comments.

#include <string>
#include <vector>

#include "files/circuit_file.h"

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

// Parses and checks a netlist: every name defined once, every used name defined, known gate types
// with a fitting number of inputs, no loop. Returns false with every problem found (row-tagged).
bool parse_bench(const std::string& text, BenchNetlist* out, std::vector<FileProblem>* problems);

}  // namespace lcs::tool
