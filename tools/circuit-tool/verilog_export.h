#pragma once
// A circuit as a structural Verilog module: one input port per input line (`line<k>`), one
// output port per live lamp (`lamp<n>`), one primitive gate instance per computing gate. Lines
// that nothing drives (or whose gate lacks a connection, so never computes) are constant 0, as
// in the program after Open.

#include <string>

#include "circuit/model.h"

namespace lcs::tool {

// A Verilog identifier made from a file name ("c17" stays, "2-bit adder" becomes "c_2_bit_adder").
std::string verilog_module_name(const std::string& stem);

// False with *err set when the circuit has feedback, which a combinational module cannot show
// with the program's pass-by-pass meaning.
bool export_verilog(const CircuitModel& m, const std::string& module, const std::string& note,
                    std::string* out, std::string* err);

}  // namespace lcs::tool
