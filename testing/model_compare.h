#pragma once
// Comparing circuits the way a circuit file sees them, for round trips through Save and Open.

#include <string>

#include "circuit/model.h"

namespace lcs::testing {

// What a circuit file keeps: records and numbering, with live buttons all alike (handles differ
// from one Open to the next), no values and no state of a line being drawn. Two models that a
// file cannot tell apart have equal structures.
CircuitModel structure_of(const CircuitModel& m);

// A circuit file's text with the button identifiers blanked: they name widgets of one run of the
// program, while the rest of a file must match from run to run.
std::string without_ids(const std::string& text);

// The first part in which two models differ ("lamps", "line 3", ...), or "nothing", for messages.
std::string first_difference(const CircuitModel& a, const CircuitModel& b);

}  // namespace lcs::testing
