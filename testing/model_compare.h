#pragma once
// Comparing circuits the way a circuit file sees them, for round trips through Save and Open.

#include <string>

#include "circuit/model.h"

namespace lcs::testing {

// What a circuit file keeps of a model is the core's structure_of (circuit/model.h).

// A circuit file's text with the button identifiers blanked: they name widgets of one run of the
// program, while the rest of a file must match from run to run.
std::string without_ids(const std::string& text);

// The first part in which two models differ ("lamps", "line 3", ...), or "nothing", for messages.
std::string first_difference(const CircuitModel& a, const CircuitModel& b);

}  // namespace lcs::testing
