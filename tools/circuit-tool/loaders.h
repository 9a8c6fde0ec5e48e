#pragma once
// Reading the files that commands take, each refusal reported as FILE:ROW: what is wrong.

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "bench_netlist.h"
#include "circuit/model.h"
#include "compiled_eval.h"
#include "equivalence.h"
#include "files/circuit_file.h"

namespace lcs::tool {

// Reads a regular file of at most `limit` bytes whole, by the core's reader: anything else (a
// directory, a device such as /dev/zero, a FIFO that would block) is refused before a byte is
// read, and a file beyond the limit at once. Nothing, after reporting why as FILE: reason.
std::optional<std::string> read_file(const std::string& path, size_t limit, std::ostream& err);

// The problems as FILE:ROW: what is wrong, one per line, each message safe for a terminal.
void report(std::ostream& err, const std::string& file, std::vector<FileProblem> problems);

// Reads a circuit file as Open does; false after reporting why not.
bool load_circuit(const std::string& file, CircuitModel* m, std::ostream& err);

// Reads an ISCAS .bench netlist; false after reporting why not.
bool load_netlist(const std::string& file, BenchNetlist* n, std::ostream& err);

// Whether load_function reads the file as a netlist (by its name: .bench, in any letter case).
bool is_netlist_file(const std::string& file);

// One side of `equiv`: a circuit file, a netlist when is_netlist_file says so, or expressions (see
// expression.h) when the name ends in .expr. A circuit with feedback is refused. A circuit's inputs
// and lamps come in `order`; a netlist's in its own. False after reporting why not.
bool load_function(const std::string& file, Order order, LogicFunction* f, std::ostream& err);

}  // namespace lcs::tool
