/*
 * Finds the stored line under a point by rebuilding each line's segments from its flat integers
 * and testing them in turn.
 */
#include "circuit/line_geometry.h"

#include <cstdlib>

namespace lcs {

namespace {
bool strictly_between(int v, int a, int b) { return a > b ? (b < v && v < a) : (a < v && v < b); }
}  // namespace

bool segment_hit(const Segment& s, int px, int py) {
  // Vertical from y 200 to 50 at x 100: (104, 60) hits, (105, 60) and (100, 50) miss.
  if (s.x1 == s.x2) return strictly_between(py, s.y1, s.y2) && std::abs(s.x1 - px) < 5;
  if (s.y1 == s.y2) return strictly_between(px, s.x1, s.x2) && std::abs(s.y1 - py) < 5;
  return false;
}

std::optional<LineHit> first_line_hit(const CircuitModel& m, int px, int py) {
  for (size_t k = 0; k < m.line.size(); ++k) {
    const Line& l = m.line[k];
    // Adding to i, not subtracting from size(), keeps short lines from wrapping the unsigned
    // bound.
    for (size_t i = 0; i + 4 <= l.size(); i += 4) {
      Segment s{l[i], l[i + 1], l[i + 2], l[i + 3]};
      if (segment_hit(s, px, py)) return LineHit{static_cast<int>(k) + 1, s};
    }
  }
  return std::nullopt;
}

}  // namespace lcs
