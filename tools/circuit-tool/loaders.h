#pragma once
// Reading the files that commands take, each refusal reported as FILE:ROW: what is wrong.

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "arguments.h"
#include "bench_netlist.h"
#include "circuit/model.h"
#include "compiled_eval.h"
#include "equivalence.h"
#include "files/circuit_file.h"
#include "netlist_formats.h"

namespace lcs::tool {

// Reads a regular file of at most `limit` bytes whole, by the core's reader: anything else (a
// directory, a device such as /dev/zero, a FIFO that would block) is refused before a byte is
// read, and a file beyond the limit at once. Nothing, after reporting why as FILE: reason.
std::optional<std::string> read_file(const std::string& path, size_t limit, std::ostream& err);

// The problems as FILE:ROW: what is wrong, one per line, each message safe for a terminal.
void report(std::ostream& err, const std::string& file, std::vector<FileProblem> problems);

// Reads a circuit file as Open does; false after reporting why not.
bool load_circuit(const std::string& file, CircuitModel* m, std::ostream& err);

// The format a file is read in: --netlist-format when given, else its extension's; none for a
// circuit file.
std::optional<NetlistFormat> format_of(const Args& a, const std::string& file);
// False after reporting an unknown --netlist-format as a usage error of `cmd`.
bool netlist_format_ok(const Args& a, std::string_view cmd, std::ostream& err);

// Reads a netlist in the given format (--cut-latches from `a`); false after reporting why not.
bool load_netlist(const Args& a, const std::string& file, NetlistFormat format, BenchNetlist* n,
                  std::ostream& err);

// Whether a file is read as a netlist by its name alone (.bench, .aag, .aig, .blif, in any letter
// case).
bool is_netlist_file(const std::string& file);

// One side of `equiv`: a circuit file, a netlist in the format of its name or of
// --netlist-format in `a`, or expressions (see expression.h) when the name ends in .expr. A
// circuit with feedback is refused. A circuit's inputs and lamps come in `order`; a netlist's in
// its own. False after reporting why not.
bool load_function(const Args& a, const std::string& file, Order order, LogicFunction* f,
                   std::ostream& err);
// The same with no options: the format by the file's name.
bool load_function(const std::string& file, Order order, LogicFunction* f, std::ostream& err);

// What eval, table and test work on: a circuit file, or a netlist's function, which is never
// drawn and so is bounded by the netlist limits alone.
struct Subject {
  bool netlist = false;
  CircuitModel model;  // a circuit file's
  CompiledCircuit circuit;
  size_t lines = 0;
  std::vector<std::string> input_names, output_names;  // a netlist's
};
// A circuit's inputs and lamps in `order`; a netlist's in its own.
bool load_subject(const Args& a, const std::string& file, Order order, Subject* s,
                  std::ostream& err);

// Names for a header or a message, each escaped, between blanks; "none" for none.
std::string name_list(const std::vector<std::string>& v);

}  // namespace lcs::tool
