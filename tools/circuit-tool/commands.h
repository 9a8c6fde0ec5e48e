#pragma once
// The commands of circuit-tool. Exit status: 0 success, 1 the circuit (or netlist, or input) has
// a problem, 2 the command line is wrong. Messages go to `err` as "FILE:ROW: what is wrong".

#include <array>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "circuit/model.h"

namespace lcs::tool {

// args: the arguments after the program name (COMMAND ...).
int run_tool(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
             std::ostream& err);
// Runs `body`, the command of `args`: an exception that escapes it (memory ran out, or an
// internal fault) becomes a message and the status of a failure, 2 for a command that answers
// yes or no (never that answer), 1 for the others.
int run_guarded(const std::vector<std::string>& args, std::ostream& err,
                const std::function<int()>& body);

struct RenderOptions {
  std::string circuit;                // the circuit file, as given
  std::string png;                    // where the picture goes
  std::optional<std::string> inputs;  // --inputs BITS: run mode with these inputs at 1
  std::string data_dir;               // --data DIR, or empty to look for the installed one
  bool whole = false;                 // --whole: a window large enough for the whole circuit
  std::optional<int> crop_margin;     // --crop MARGIN: only the circuit, this many pixels round it
  std::optional<std::array<int, 4>> area;  // --area X,Y,W,H: only this rectangle of the window
  std::string language;                    // --language NAME: the program in that language
  std::optional<int> tool;  // --tool NAME: Create pressed and this palette slot chosen
};

// The palette slot of a --tool name ("not" .. "nand", "line", "lamp"), if it is one.
std::optional<int> palette_slot_named(std::string_view name);

// Draws the circuit with the program's own window offscreen (render.cpp). `checked` is the
// circuit as the reader read it, for the number of input lines and a check that the window holds
// the same circuit.
int render_circuit(const RenderOptions& o, const CircuitModel& checked, std::ostream& err);

}  // namespace lcs::tool
