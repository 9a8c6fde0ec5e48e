#pragma once
// The circuits the benchmark measures. Each is written as an ISCAS .bench netlist and drawn by
// circuit-tool's importer, which routes every line with horizontal and vertical segments ending on
// the terminals, as connecting by hand does; a few are then changed in the model (gate order
// turned around, a loop closed), which a netlist cannot say.

#include <string>
#include <vector>

#include "circuit/model.h"

namespace lcs::bench {

struct Workload {
  std::string name;    // "chain", "xor-tree", "random", "ring", "c7552" ...
  int size = 0;        // gates asked for (0 for the ISCAS-85 circuits)
  CircuitModel model;  // as the importer drew it (buttons numbered 1, 2, 3 ...)
  std::string file;    // the circuit file Save would write for it
  int gates = 0, lines = 0, segments = 0, inputs = 0, lamps = 0;
};

// Netlists (.bench text) of about `gates` gates.
// A chain: each gate reads the previous one and one of two inputs, the kinds running NAND, AND,
// XOR, NOR, OR, NOT, against the order in which a pass visits the kinds.
std::string chain_netlist(int gates);
// A balanced tree of two-input XOR gates over gates + 1 inputs.
std::string xor_tree_netlist(int gates);
// A random circuit without feedback: each gate reads nets made before it, mostly recent ones.
std::string random_netlist(int gates, unsigned seed);
// A chain: an XOR gate reading an input and a second input, then NOT gates. make_workload closes
// it into a ring (the XOR gate's second input from the last NOT gate) visited against its order.
std::string ring_netlist(int gates);

// Draws a netlist; false with *err when it is refused.
bool import_netlist(const std::string& bench_text, CircuitModel* out, std::string* err);

// The named workload at this size: "chain" (gate records of each kind also turned around, so
// every gate is visited before the one feeding it), "xor-tree", "random" (with `seed`), "ring"
// (the XOR's second input taken from the last NOT gate's output: a loop of `gates` gates that
// oscillates).
bool make_workload(const std::string& name, int gates, unsigned seed, Workload* w,
                   std::string* err);
// An ISCAS-85 circuit from its .bench file.
bool iscas_workload(const std::string& bench_path, Workload* w, std::string* err);

// A file at the reader's limits, as a user may open: "gates", "lamps", "lines" and "segments"
// (each one limit reached, everything hanging on one input line), "all" (every limit at once) and
// "64mib" (all of them, padded before its first row to exactly the largest file read). With
// `fifth`, the same file with a fifth of each (gates, lamps, lines, segments and bytes), named
// "limit-NAME/5": opening the file at the limits is five times its work.
bool limit_workload(const std::string& name, Workload* w, std::string* err, bool fifth = false);
const std::vector<std::string>& limit_workload_names();

// Fills the counts and the file text from the model.
void finish_workload(Workload* w);

}  // namespace lcs::bench
