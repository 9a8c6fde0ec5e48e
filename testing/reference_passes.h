#pragma once
// The evaluation passes done literally, as the baseline that the program's evaluation is compared
// with: the pass count is the number of entries of `line` plus one, and every pass computes every
// connected gate (kinds NOT, OR, NOR, XOR, AND, NAND, records in list order, each output written
// at once), then paints every line in the colour of its value onto an append-only item list, then
// sets every live, connected lamp. No early stop, no ordering, no supersession of items.
//
// Header-only and Qt-free over CircuitModel, so the tests and the benchmark share it.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "circuit/model.h"

namespace lcs::reference {

struct Item {
  int x1, y1, x2, y2;
  std::string colour;
};

// A canvas that keeps every item ever drawn, in creation order.
struct AppendOnlyCanvas {
  std::vector<Item> items;

  void add(int x1, int y1, int x2, int y2, const std::string& colour) {
    items.push_back({x1, y1, x2, y2, colour});
  }
  // The colour of the newest item whose one-pixel outline covers (x, y); nullopt: background.
  std::optional<std::string> colour_at(int x, int y) const {
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
      const int l = it->x1 < it->x2 ? it->x1 : it->x2, r = it->x1 < it->x2 ? it->x2 : it->x1;
      const int t = it->y1 < it->y2 ? it->y1 : it->y2, b = it->y1 < it->y2 ? it->y2 : it->y1;
      if (x < l || x > r || y < t || y > b) continue;
      if (x == l || x == r || y == t || y == b) return it->colour;
    }
    return std::nullopt;
  }
};

inline const char* const kOne = "#dc143c";
inline const char* const kZero = "#00bfff";
inline const char* const kLit = "#AAAA00";
inline const char* const kDark = "#888888";

inline int gate_rule(GateKind k, int p, int q) {
  switch (k) {
    case GateKind::Not:
      return p == 0 ? 1 : 0;
    case GateKind::Or:
      return (p == 1 || q == 1) ? 1 : 0;
    case GateKind::Nor:
      return (p == 0 && q == 0) ? 1 : 0;
    case GateKind::Xor:
      return (p - q != 0) ? 1 : 0;
    case GateKind::And:
      return (p == 1 && q == 1) ? 1 : 0;
    case GateKind::Nand:
      return (p + q != 2) ? 1 : 0;
  }
  return 0;
}

// Runs the passes on m. `lamp_colours` holds one background per lamp record (the current one on
// entry; resized with "#888888" if shorter); the passes set the entries of live, connected lamps.
// Every pass paints onto `canvas` (an AppendOnlyCanvas, or anything with the same add()).
template <class Canvas = AppendOnlyCanvas>
inline void evaluate_passes(CircuitModel& m, Canvas& canvas,
                            std::vector<std::string>& lamp_colours) {
  if (lamp_colours.size() < m.butH.size()) lamp_colours.resize(m.butH.size(), kDark);
  const std::size_t passes = m.line.size() + 1;
  for (std::size_t pass = 0; pass < passes; ++pass) {
    // Gates.
    for (GateKind k : kAllGateKinds) {
      for (const GateRecord& g : m.gates(k)) {
        if (g.out == 0 || g.in1 == 0) continue;
        if (k != GateKind::Not && g.in2 == 0) continue;
        const int p = m.line_z[g.in1 - 1];
        const int q = k == GateKind::Not ? 0 : m.line_z[g.in2 - 1];
        m.line_z[g.out - 1] = gate_rule(k, p, q);
      }
    }
    // Lines.
    for (std::size_t i = 0; i < m.line.size(); ++i) {
      const Line& l = m.line[i];
      const char* colour = m.line_z[i] == 1 ? kOne : kZero;
      for (std::size_t j = 0; j + 4 <= l.size(); j += 4)
        canvas.add(l[j], l[j + 1], l[j + 2], l[j + 3], colour);
    }
    // Lamps.
    for (std::size_t i = 0; i < m.butH.size(); ++i) {
      const LampRecord& lamp = m.butH[i];
      if (lamp.button == kNoButton || lamp.line == 0) continue;
      lamp_colours[i] = m.line_z[lamp.line - 1] == 1 ? kLit : kDark;
    }
  }
}

}  // namespace lcs::reference
