#pragma once
// The evaluation passes done literally, as the baseline that the program's evaluation is compared
// with: the pass count is the number of entries of `line` plus one, and every pass computes every
// connected gate (kinds NOT, OR, NOR, XOR, AND, NAND, records in list order, each output written
// at once), then paints every line in the colour of its value onto an append-only item list, then
// sets every live, connected lamp. No early stop, no ordering, no supersession of items.
//
// Header-only and Qt-free over CircuitModel, so the tests and the benchmark share it.

#include <cstddef>
#include <iterator>
#include <optional>
#include <stdexcept>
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

// The gates' truth tables, written out here rather than taken from the evaluation under test:
// the output for the inputs (p, q) = (0, 0), (0, 1), (1, 0), (1, 1). NOT reads only p.
struct TruthTable {
  GateKind kind;
  int out[2][2];  // out[p][q]
};
inline constexpr TruthTable kTruthTables[] = {
    {GateKind::Not, {{1, 1}, {0, 0}}}, {GateKind::Or, {{0, 1}, {1, 1}}},
    {GateKind::Nor, {{1, 0}, {0, 0}}}, {GateKind::Xor, {{0, 1}, {1, 0}}},
    {GateKind::And, {{0, 0}, {0, 1}}}, {GateKind::Nand, {{1, 1}, {1, 0}}},
};
static_assert(std::size(kTruthTables) == kGateKinds, "every gate kind needs its truth table");

// The order in which a pass computes the kinds.
inline constexpr GateKind kPassOrder[] = {GateKind::Not, GateKind::Or,  GateKind::Nor,
                                          GateKind::Xor, GateKind::And, GateKind::Nand};
static_assert(std::size(kPassOrder) == kGateKinds, "every gate kind needs its place in a pass");

// A line value is 0 or 1; anything else means the model under test is broken, and the reference
// refuses to guess what a gate would make of it.
inline int gate_rule(GateKind k, int p, int q) {
  if ((p != 0 && p != 1) || (q != 0 && q != 1))
    throw std::logic_error("a line value other than 0 or 1 reached a gate");
  for (const TruthTable& t : kTruthTables)
    if (t.kind == k) return t.out[p][q];
  throw std::logic_error("a gate kind without a truth table");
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
    for (GateKind k : kPassOrder) {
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
