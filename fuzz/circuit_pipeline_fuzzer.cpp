// A circuit file past the reader: every file the reader accepts is evaluated (with and without
// feedback, its values checked against the evaluation passes done literally while the circuit is
// small enough for them), painted onto an item store the way run mode paints it and compared on a
// small grid of points with the literal paint-over picture, toggled input by input, written back
// and read again. A crash, a hang past libFuzzer's timeout or any difference is a fault.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "circuit/model.h"
#include "files/circuit_file.h"
#include "platform/canvas_item_store.h"
#include "platform/painted_lines.h"
#include "reference_passes.h"
#include "sim/evaluation.h"

namespace {

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "circuit_pipeline_fuzzer: %s\n", why.c_str());
  std::abort();
}

// The literal passes cost lines x gates per evaluation; beyond this they are left out.
constexpr std::size_t kLiteralBudget = 2'000'000;
// Points of the small picture compared, per side.
constexpr int kGrid = 24;

std::size_t gate_count(const lcs::CircuitModel& m) {
  std::size_t n = 0;
  for (lcs::GateKind k : lcs::kAllGateKinds) n += m.gates(k).size();
  return n;
}

const std::string kOne = "#dc143c", kZero = "#00bfff";

// Our evaluation and painting against the literal passes, from the same values.
void evaluate_both(lcs::CircuitModel& m, lcs::CanvasItemStore& store, lcs::PaintedLines& painted) {
  const bool literal = (m.line.size() + 1) * (gate_count(m) + 1) <= kLiteralBudget;
  lcs::CircuitModel expected = m;
  lcs::evaluate(m);
  painted.paint(store, m.line, [&](std::size_t k) -> const std::string& {
    return m.line_z[k] == 1 ? kOne : kZero;
  });
  if (!literal) return;
  lcs::reference::AppendOnlyCanvas canvas;
  std::vector<std::string> lamps;
  lcs::reference::evaluate_passes(expected, canvas, lamps);
  if (expected.line_z != m.line_z) fail("values differ from the literal passes");
  // The picture, at a small size: a grid over the lines' extent plus every segment's ends.
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::vector<std::pair<int, int>> points;
  for (const lcs::Line& l : m.line)
    for (const lcs::Segment& s : lcs::segments_of(l)) {
      if (points.empty()) x0 = x1 = s.x1, y0 = y1 = s.y1;
      points.push_back({s.x1, s.y1});
      points.push_back({s.x2, s.y2});
      x0 = std::min({x0, s.x1, s.x2});
      x1 = std::max({x1, s.x1, s.x2});
      y0 = std::min({y0, s.y1, s.y2});
      y1 = std::max({y1, s.y1, s.y2});
    }
  for (int i = 0; i <= kGrid; ++i)
    for (int j = 0; j <= kGrid; ++j)
      points.push_back({x0 + static_cast<int>((static_cast<long long>(x1 - x0) * i) / kGrid),
                        y0 + static_cast<int>((static_cast<long long>(y1 - y0) * j) / kGrid)});
  if (points.size() > 4000) points.resize(4000);
  for (auto [x, y] : points)
    if (store.colour_at(x, y) != canvas.colour_at(x, y))
      fail("the picture differs from the literal passes at " + std::to_string(x) + "," +
           std::to_string(y));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  lcs::CircuitFileReadResult r = lcs::parse_circuit_file(text);
  if (!r.ok) {
    if (r.problems.empty()) fail("refused without a problem");
    return 0;
  }
  std::string err;
  if (!lcs::check_invariants(r.model, &err)) fail("accepted a model that breaks a rule: " + err);

  // Run mode: evaluate, then toggle each input line in turn (at most a few) and evaluate again.
  lcs::CircuitModel m = r.model;
  lcs::CanvasItemStore store;
  lcs::PaintedLines painted;
  evaluate_both(m, store, painted);
  int toggled = 0;
  for (const lcs::LineButtonRecord& b : m.line_B) {
    if (b.empty() || toggled == 4) continue;
    m.line_z[b.label - 1] ^= 1;
    ++toggled;
    evaluate_both(m, store, painted);
  }
  // A fresh store painted once shows the same picture as the one painted over and over.
  lcs::CanvasItemStore fresh;
  lcs::PaintedLines once;
  once.paint(fresh, m.line,
             [&](std::size_t k) -> const std::string& { return m.line_z[k] == 1 ? kOne : kZero; });
  for (const lcs::Line& l : m.line)
    for (const lcs::Segment& s : lcs::segments_of(l))
      if (fresh.colour_at(s.x1, s.y1) != store.colour_at(s.x1, s.y1))
        fail("repainting in place differs from painting anew");

  // Written back and read again: the same circuit, the same text.
  auto id = [](lcs::ButtonHandle h) { return "b" + std::to_string(h); };
  const std::string written = lcs::write_circuit_file(r.model, id);
  lcs::CircuitFileReadResult again = lcs::parse_circuit_file(written);
  if (!again.ok)
    fail("a good file does not read back: " + lcs::format_file_problems("w", again.problems));
  if (!(again.model == r.model)) fail("the circuit changed on reading back");
  if (lcs::write_circuit_file(again.model, id) != written)
    fail("the text changed on writing again");
  return 0;
}
