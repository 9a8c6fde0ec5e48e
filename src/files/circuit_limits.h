#pragma once
// The largest circuit the program promises to handle: the reader refuses anything beyond these,
// and the program opens, runs, toggles, renders and saves a file at each of them. They are far
// above what fits on the canvas, so no drawn circuit comes near them.

#include <cstddef>

namespace lcs {

// Size of a circuit file in bytes.
constexpr std::size_t kMaxCircuitFileBytes = 64u * 1024u * 1024u;
// Gate records of all kinds together, tombstones included.
constexpr std::size_t kMaxGates = 50000;
// Lamp records, tombstones included.
constexpr std::size_t kMaxLamps = 50000;
// Lines (and so line values and line button records), empty entries included.
constexpr std::size_t kMaxLines = 100000;
// Segments of all lines together.
constexpr std::size_t kMaxSegments = 1000000;

}  // namespace lcs
