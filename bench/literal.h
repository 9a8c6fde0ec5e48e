#pragma once
// The baseline: the program's algorithms done literally, as the benchmark runs them beside ours.
// Evaluation is the tests' reference passes (reference_passes.h); this adds the parts around it:
// an append-only item list in compact form, painting a frame from it, and the literal clearing
// of a circuit by Open (every line erased in turn, each erasure drawing all lines and both rails
// again).

#include <QImage>
#include <cstdint>
#include <vector>

#include "circuit/model.h"

namespace lcs::bench {

// Every item ever drawn, in creation order (the colours are the program's fixed texts).
struct CompactCanvas {
  struct Item {
    int x1, y1, x2, y2;
    const char* colour;
  };
  std::vector<Item> items;
  void add(int x1, int y1, int x2, int y2, const char* colour) {
    items.push_back({x1, y1, x2, y2, colour});
  }
};

// Items one literal evaluation adds: (lines + 1) x complete segments.
std::uint64_t literal_evaluation_items(const CircuitModel& m);
// Items the literal clearing of Open adds.
std::uint64_t literal_clearing_items(const CircuitModel& m);

// Paints every item that meets the image, bottom to top, as the canvas would with a literal list.
void paint_frame(const CompactCanvas& c, QImage& image);

// Open's clearing done literally: line_syou for lines 1 .. N in turn on a copy of the lines (each
// paints its line in the background, empties it, draws every line and then both rails again).
void literal_clear(const CircuitModel& m, CompactCanvas& c);

// Drawing every line in "#00bfff" (the reader's last step).
void literal_paint_all(const CircuitModel& m, CompactCanvas& c);

}  // namespace lcs::bench
