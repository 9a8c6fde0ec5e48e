#pragma once
// Circuits drawn from functions: each output's minimal form built from the program's two-input
// gates in one of four styles, then drawn as import-bench draws a netlist (input lines from the
// rail top to bottom in order, gates in columns by depth, lamps top to bottom in output order).

#include <chrono>
#include <optional>

#include "bench_netlist.h"
#include "function_source.h"

namespace lcs::tool {

enum class SynthStyle {
  Sop,   // NOT, AND and OR: the minimal sum of products as it stands
  Nand,  // NAND only: the sum of products as NAND-NAND, inverters as NAND(a, a)
  Nor,   // NOR only: the minimal product of sums as NOR-NOR, inverters as NOR(a, a)
  Xor,   // NOT, AND, OR and XOR: per output the cheaper of its sum of products and its
         // exclusive-or of products of plain inputs (the Reed-Muller form), which factors parity
};

struct Synthesised {
  BenchNetlist netlist;  // two-input gates and NOTs only; inputs x1 ... in order
  bool exact = true;     // every form behind it proved minimal
};

// Needs at least one input. Gates that compute the same thing are built once.
Synthesised synthesise(const TabulatedFunction& f, SynthStyle style,
                       std::optional<std::chrono::steady_clock::time_point> deadline);

}  // namespace lcs::tool
