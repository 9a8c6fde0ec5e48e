// Drawing all lines through PaintedLines, in place where it can, against drawing every segment
// anew: after every step the two stores hold the same items in the same order with the same
// colours, whatever else was drawn or deleted in between.

#include "platform/painted_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

namespace lcs::testing {
namespace {

struct Seen {
  int x1, y1, x2, y2;
  std::string colour;
  bool deletable;
  bool operator==(const Seen&) const = default;
};

std::vector<Seen> items_of(const CanvasItemStore& s) {
  std::vector<Seen> out;
  for (const CanvasItem& it : s.items())
    out.push_back({it.x1, it.y1, it.x2, it.y2, it.colour, it.deletable});
  return out;
}

// Lines on a small grid, so that they cross, share stretches and repeat whole segments (within a
// line and between lines), with a trailing group that is not drawn now and then.
std::vector<Line> random_lines(std::mt19937& rng) {
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  std::vector<Line> lines(1 + pick(8));
  for (Line& l : lines) {
    const int segments = pick(5);
    for (int i = 0; i < segments; ++i) {
      const int x = 10 * pick(6), y = 10 * pick(6), len = 10 * pick(4);
      if (pick(2))
        l.insert(l.end(), {x, y, x + len, y});
      else
        l.insert(l.end(), {x, y, x, y + len});
    }
    if (pick(6) == 0) l.insert(l.end(), {1, 2});
  }
  return lines;
}

TEST(PaintedLines, InPlaceEqualsDrawingEverySegmentAnew) {
  const std::string colours[] = {"#dc143c", "#00bfff", "#AAAA00", "#444444"};
  std::mt19937 rng(99);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  int in_place = 0, full = 0;
  for (int round = 0; round < 300; ++round) {
    CanvasItemStore ours, literal;
    PaintedLines painted;
    std::vector<Line> lines = random_lines(rng);
    std::vector<int> colour(lines.size());
    std::optional<ItemHandle> band_ours, band_literal;
    for (int step = 0; step < 25; ++step) {
      SCOPED_TRACE("round " + std::to_string(round) + " step " + std::to_string(step));
      const int what = pick(10);
      if (what < 6) {
        // All lines again, some in another colour (an evaluation, a reset).
        for (int& c : colour)
          if (pick(3) == 0) c = pick(4);
        auto colour_of = [&](size_t k) -> const std::string& { return colours[colour[k]]; };
        painted.paint(ours, lines, colour_of);
        for (size_t k = 0; k < lines.size(); ++k)
          for (size_t i = 0; i + 4 <= lines[k].size(); i += 4)
            literal.add(lines[k][i], lines[k][i + 1], lines[k][i + 2], lines[k][i + 3],
                        colour_of(k));
        (painted.last_was_in_place() ? in_place : full)++;
      } else if (what == 6) {
        // One line on its own (a question, an erasure).
        const size_t k = pick(static_cast<int>(lines.size()));
        const std::string& c = colours[pick(4)];
        for (size_t i = 0; i + 4 <= lines[k].size(); i += 4) {
          ours.add(lines[k][i], lines[k][i + 1], lines[k][i + 2], lines[k][i + 3], c);
          literal.add(lines[k][i], lines[k][i + 1], lines[k][i + 2], lines[k][i + 3], c);
        }
      } else if (what == 7) {
        // The rubber band: a new one after deleting the last.
        if (band_ours) ours.remove(*band_ours);
        if (band_literal) literal.remove(*band_literal);
        const int x = 10 * pick(6), y = 10 * pick(6);
        band_ours = ours.add(x, y, x + 20, y, "#00ff00", true);
        band_literal = literal.add(x, y, x + 20, y, "#00ff00", true);
      } else if (what == 8) {
        if (band_ours) ours.remove(*band_ours);
        if (band_literal) literal.remove(*band_literal);
      } else if (Line& l = lines[pick(static_cast<int>(lines.size()))]; pick(2) && !l.empty()) {
        // One number of one line moved by a step of the grid: the same sizes, one segment
        // elsewhere.
        l[pick(static_cast<int>(l.size()))] += 10;
      } else {
        // The lines change (a segment drawn, a line erased).
        l = random_lines(rng)[0];
      }
      ASSERT_EQ(items_of(ours), items_of(literal));
    }
  }
  EXPECT_GT(in_place, 1000);
  EXPECT_GT(full, 300);
}

// A rectangle drawn twice in one drawing leaves only the later item. When the earlier segment
// then moves (where nothing is drawn, or onto a rectangle drawn later), or the later one does,
// the next drawing shows the lines as they are now.
TEST(PaintedLines, ASegmentDrawnAgainLaterThatMovesIsDrawnWhereItIsNow) {
  const std::string colours[] = {"#444444", "#dc143c"};
  // Line 1's first segment is drawn again by line 2, twice.
  const std::vector<Line> drawn = {{0, 0, 10, 0, 0, 5, 10, 5},
                                   {0, 0, 10, 0, 20, 0, 20, 9, 0, 0, 10, 0}};
  struct Case {
    std::size_t line, at;  // the first number of the segment that moves
    std::array<int, 4> to;
  };
  for (const Case& c : {Case{0, 0, {0, 0, 12, 0}}, Case{1, 0, {0, 3, 10, 0}},
                        Case{0, 0, {20, 0, 20, 9}}, Case{1, 8, {0, 0, 10, 1}}}) {
    SCOPED_TRACE(std::to_string(c.line) + "/" + std::to_string(c.at));
    CanvasItemStore ours, literal;
    PaintedLines painted;
    std::vector<Line> lines = drawn;
    for (int pass = 0; pass < 2; ++pass) {
      auto colour_of = [&](size_t) -> const std::string& { return colours[pass]; };
      painted.paint(ours, lines, colour_of);
      for (const Line& l : lines)
        for (size_t i = 0; i + 4 <= l.size(); i += 4)
          literal.add(l[i], l[i + 1], l[i + 2], l[i + 3], colours[pass]);
      ASSERT_EQ(items_of(ours), items_of(literal));
      std::copy(c.to.begin(), c.to.end(), lines[c.line].begin() + static_cast<long>(c.at));
    }
  }
}

// Recording for undo: a change taken over in-place drawings, played backwards, gives back the
// store as it was at the take.
TEST(PaintedLines, RecordedChangeOfInPlaceDrawingsPlaysBack) {
  const std::string colours[] = {"#dc143c", "#00bfff"};
  std::mt19937 rng(5);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    CanvasItemStore store;
    store.set_recording(true);
    PaintedLines painted;
    std::vector<Line> lines = random_lines(rng);
    std::vector<int> colour(lines.size());
    auto colour_of = [&](size_t k) -> const std::string& { return colours[colour[k]]; };
    painted.paint(store, lines, colour_of);
    store.take_changes();
    const std::vector<Seen> before = items_of(store);
    for (int step = 0; step < 4; ++step) {
      for (int& c : colour) c = static_cast<int>(rng() % 2);
      painted.paint(store, lines, colour_of);
    }
    const std::vector<Seen> after = items_of(store);
    CanvasChanges c = store.take_changes();
    store.apply(c, false);
    ASSERT_EQ(items_of(store), before);
    store.apply(c, true);
    ASSERT_EQ(items_of(store), after);
  }
}

}  // namespace
}  // namespace lcs::testing
