/*
 * Records the drawing work of the literal algorithms as an item list, counts it and paints it.
 * literal_clear and literal_paint_all append segments through paint_line, and paint_frame replays
 * the list in order, so later items cover earlier ones. The counting functions need only segment
 * totals, and literal_clearing_items must match what literal_clear adds.
 */
#include "literal.h"

#include <QColor>
#include <QPainter>
#include <algorithm>
#include <unordered_map>

#include "circuit/line_geometry.h"

namespace lcs::bench {

namespace {

std::uint64_t segments(const CircuitModel& m) {
  std::uint64_t n = 0;
  for (const Line& l : m.line) n += l.size() / 4;
  return n;
}

void paint_line(const Line& l, const char* colour, CompactCanvas& c) {
  // An incomplete last group of coordinates is skipped, in step with size / 4 in segments.
  for (size_t i = 0; i + 4 <= l.size(); i += 4) c.add(l[i], l[i + 1], l[i + 2], l[i + 3], colour);
}

}  // namespace

std::uint64_t literal_evaluation_items(const CircuitModel& m) {
  return (m.line.size() + 1) * segments(m);
}

std::uint64_t literal_clearing_items(const CircuitModel& m) {
  // Erasing line k draws its own segments, then lines k + 1 .. N, then the two rails.
  std::uint64_t n = 0, after = segments(m);
  for (const Line& l : m.line) {
    const std::uint64_t own = l.size() / 4;
    // Lines of 2 and 3 segments give 2 + 3 + 2, then 3 + 0 + 2: 12 items.
    after -= own;
    n += own + after + 2;
  }
  return n;
}

void paint_frame(const CompactCanvas& c, QImage& image) {
  QPainter p(&image);
  const QRect clip = image.rect();
  p.fillRect(clip, QColor("#444444"));
  std::unordered_map<const char*, QColor> colours;
  const char* last = nullptr;
  QColor colour;
  for (const CompactCanvas::Item& it : c.items) {
    const int l = std::min(it.x1, it.x2), r = std::max(it.x1, it.x2);
    const int t = std::min(it.y1, it.y2), b = std::max(it.y1, it.y2);
    if (r < clip.left() || l > clip.right() || b < clip.top() || t > clip.bottom()) continue;
    // Colours are matched by address, not text, so each distinct pointer is parsed once per frame.
    if (it.colour != last) {
      auto f = colours.find(it.colour);
      if (f == colours.end()) f = colours.emplace(it.colour, QColor(it.colour)).first;
      colour = f->second;
      last = it.colour;
    }
    p.fillRect(l, t, r - l + 1, 1, colour);
    if (b != t) p.fillRect(l, b, r - l + 1, 1, colour);
    // The end rows are already filled: for y 10 to 14 this adds 11 to 13.
    if (b - t > 1) {
      p.fillRect(l, t + 1, 1, b - t - 1, colour);
      if (r != l) p.fillRect(r, t + 1, 1, b - t - 1, colour);
    }
  }
}

void literal_clear(const CircuitModel& m, CompactCanvas& c) {
  std::vector<Line> lines = m.line;
  for (size_t k = 0; k < lines.size(); ++k) {
    paint_line(lines[k], "#444444", c);
    // Emptied before the redraw, or line k would be painted again over its erasure.
    lines[k].clear();
    for (const Line& l : lines) paint_line(l, "#00bfff", c);
    c.add(kInputRailX, kRailTop, kInputRailX, kRailBottom, "#AA0000");
    c.add(kLeftRailX, kRailTop, kLeftRailX, kRailBottom, "green");
  }
}

void literal_paint_all(const CircuitModel& m, CompactCanvas& c) {
  for (const Line& l : m.line) paint_line(l, "#00bfff", c);
}

}  // namespace lcs::bench
