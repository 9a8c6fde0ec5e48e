#pragma once
// Two-level minimisation: a sum of products with the fewest products, and among those the fewest
// literals, for a function given by its ON set and its don't-cares.
//
// Exact method: every prime implicant (Quine-McCluskey, level by level with hash sets), then a
// minimum cover of the ON vectors by primes: essential primes first, then branch and bound on the
// vector with the fewest primes left, bounded below by a set of vectors no two of which share a
// prime (each needs a product of its own). The first bound comes from a greedy cover, so a search
// stopped by its deadline still has a good cover to give.
//
// Heuristic, when the primes cannot all be made before the deadline: each ON vector not yet
// covered is expanded into a prime by dropping literals while the product stays inside ON and
// don't-cares, then products covered by the others are dropped. Such a cover is marked as
// possibly not minimal.

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace lcs::tool {

// The most inputs a function to minimise may have, and the most for which the answer is always
// exact whatever the deadline.
constexpr int kMaxMinimiseInputs = 20;
constexpr int kAlwaysExactInputs = 8;

// A set of input vectors of a function of `inputs` inputs, one bit per vector. Vector v gives
// input i (counted from 0) the value of bit inputs - 1 - i of v: the first input is the most
// significant bit, as the rows of a truth table count.
struct VectorSet {
  explicit VectorSet(int n = 0) : inputs(n), words(((std::uint64_t{1} << n) + 63) / 64, 0) {}
  int inputs;
  std::vector<std::uint64_t> words;
  bool has(std::uint32_t v) const { return (words[v >> 6] >> (v & 63)) & 1; }
  void add(std::uint32_t v) { words[v >> 6] |= std::uint64_t{1} << (v & 63); }
  void remove(std::uint32_t v) { words[v >> 6] &= ~(std::uint64_t{1} << (v & 63)); }
  std::uint32_t size() const { return std::uint32_t{1} << inputs; }
};

// A product of literals, in the bits of the vectors: an input whose bit is in `care` appears, as
// itself where `value` has the bit and complemented where it does not.
struct Cube {
  std::uint32_t care = 0, value = 0;
  bool contains(std::uint32_t v) const { return (v & care) == value; }
  int literals() const { return __builtin_popcount(care); }
  bool operator==(const Cube&) const = default;
};

struct Minimised {
  std::vector<Cube> cubes;  // in the order of their literals, first input first
  bool exact = true;        // false: the best cover found in time, perhaps not minimal
};

// A minimal sum of products for ON with the don't-cares DC (a vector in both counts as don't
// care). With `deadline` (ignored for at most kAlwaysExactInputs inputs, which are always exact)
// the search stops there and returns the best cover it has.
Minimised minimise(const VectorSet& on, const VectorSet& dc,
                   std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);

}  // namespace lcs::tool
