#pragma once
// The netlist formats circuit-tool reads, each into the same combinational netlist:
//   - ISCAS .bench (bench_netlist.h);
//   - AIGER 1.9, ASCII (.aag, header "aag") and binary (.aig, header "aig"): and-inverter graphs;
//   - BLIF (.blif): .model, .inputs, .outputs, .names with single-output covers, .end.
// Latches (AIGER's L, BLIF's .latch) are refused, or with cut_latches cut into an input (the
// latch's present state, after the netlist's own inputs) and an output (its next state, after the
// netlist's own outputs): the combinational core that equivalence checkers compare.
// Every reader reports FILE:ROW: reason and stops at the limits of bench_netlist.h with the
// limit's message alone.

#include <optional>
#include <string>
#include <vector>

#include "bench_netlist.h"

namespace lcs::tool {

enum class NetlistFormat { Bench, Aiger, Blif };

// By the file name's extension (in any letter case): .bench, .aag or .aig, .blif; none for
// anything else (a circuit file).
std::optional<NetlistFormat> netlist_format_of_file(const std::string& path);
// By the name --netlist-format takes: bench, aiger (also aag and aig), blif.
std::optional<NetlistFormat> netlist_format_named(const std::string& name);

struct NetlistReadOptions {
  bool cut_latches = false;
};

bool parse_netlist(const std::string& text, NetlistFormat format, const NetlistReadOptions& options,
                   BenchNetlist* out, std::vector<FileProblem>* problems);

// The readers themselves. AIGER: ASCII or binary as the header says. Signals get names of the
// reader's own; the symbols (or i0, o0, l0 ... where there are none) name inputs and outputs.
bool parse_aiger(const std::string& text, const NetlistReadOptions& options, BenchNetlist* out,
                 std::vector<FileProblem>* problems);
bool parse_blif(const std::string& text, const NetlistReadOptions& options, BenchNetlist* out,
                std::vector<FileProblem>* problems);

}  // namespace lcs::tool
