// The canvas item store keeps exactly the paint-over picture with bounded memory.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "platform/canvas_item_store.h"

namespace lcs {
namespace {

std::string at(const CanvasItemStore& s, int x, int y) {
  auto c = s.colour_at(x, y);
  return c ? *c : "background";
}

TEST(CanvasItemStore, NewestItemCoveringAPointShowsAndOnlyTheOutlineCovers) {
  CanvasItemStore s;
  s.add(0, 10, 100, 10, "#00bfff");  // horizontal line
  s.add(50, 0, 50, 100, "#dc143c");  // vertical line crossing it
  EXPECT_EQ(at(s, 50, 10), "#dc143c");
  EXPECT_EQ(at(s, 49, 10), "#00bfff");
  EXPECT_EQ(at(s, 100, 10), "#00bfff");  // both ends are covered
  EXPECT_EQ(at(s, 101, 10), "background");
  s.add(20, 20, 40, 40, "green");  // a rectangle: outline only
  EXPECT_EQ(at(s, 20, 30), "green");
  EXPECT_EQ(at(s, 30, 40), "green");
  EXPECT_EQ(at(s, 30, 30), "background");
}

TEST(CanvasItemStore, RedrawingTheSameRectangleSupersedesTheOlderItem) {
  CanvasItemStore s;
  s.add(0, 10, 100, 10, "#00bfff");
  s.add(0, 10, 0, 50, "#00bfff");
  for (int pass = 0; pass < 50; ++pass) {
    s.add(0, 10, 100, 10, pass % 2 ? "#dc143c" : "#00bfff");
    s.add(0, 10, 0, 50, pass % 2 ? "#dc143c" : "#00bfff");
  }
  EXPECT_EQ(s.size(), 2u);
  EXPECT_EQ(at(s, 60, 10), "#dc143c");
  // Reversed corners are another rectangle to the store but the same picture on top.
  s.add(100, 10, 0, 10, "#00bfff");
  EXPECT_EQ(at(s, 60, 10), "#00bfff");
}

TEST(CanvasItemStore, RubberBandSupersedesNothingAndDeletingItShowsWhatLayBeneath) {
  CanvasItemStore s;
  s.add(0, 10, 100, 10, "#00bfff");
  ItemHandle band = s.add(0, 10, 100, 10, "#00ff00", /*deletable=*/true);
  EXPECT_EQ(at(s, 50, 10), "#00ff00");
  EXPECT_EQ(s.size(), 2u);
  s.remove(band);
  EXPECT_EQ(at(s, 50, 10), "#00bfff");
  // A later permanent item on the band's rectangle is kept even though a band was there.
  ItemHandle band2 = s.add(0, 10, 100, 10, "#00ff00", true);
  s.add(0, 10, 100, 10, "#dc143c");
  s.remove(band2);
  EXPECT_EQ(at(s, 50, 10), "#dc143c");
}

TEST(CanvasItemStore, DeletingTwiceOrAnUnknownHandleDoesNothing) {
  CanvasItemStore s;
  s.add(0, 0, 0, 100, "green");
  ItemHandle band = s.add(0, 50, 30, 50, "#00ff00", true);
  s.remove(band);
  s.remove(band);
  s.remove(12345);
  s.remove(0);
  EXPECT_EQ(s.size(), 1u);
  EXPECT_EQ(at(s, 0, 70), "green");
}

// The canvas repaints only what the listener is told: after drawing all lines at once, what it
// was told covers every item the drawing added and every older item it took out, whether the
// drawing is a few segments (told one by one) or many.
TEST(CanvasItemStore, DrawingAllLinesTellsTheListenerAllThatChanged) {
  for (int segments : {10, 300}) {
    SCOPED_TRACE(segments);
    CanvasItemStore s;
    std::vector<Line> lines(3);
    for (int i = 0; i < segments; ++i) {
      const int x = 7 * i, y = 3 * (i % 50);
      lines[static_cast<std::size_t>(i % 3)].insert(lines[static_cast<std::size_t>(i % 3)].end(),
                                                    {x, y, x + 5, y});
      if (i % 4 == 0) s.add(x, y, x + 5, y, "white");  // taken out by the drawing
    }
    s.add(-50, -50, -40, -50, "white");  // stays, far from the drawing
    std::vector<std::array<int, 4>> told;
    s.set_change_listener([&](int x1, int y1, int x2, int y2) {
      told.push_back({x1, y1, x2, y2});
    });
    s.add_lines(lines, {"#444444", "crimson", "#87ceeb"});
    ASSERT_EQ(s.size(), static_cast<std::size_t>(segments) + 1);
    for (const CanvasItem& it : s.items()) {
      if (it.x1 < 0) continue;
      const bool covered = std::any_of(told.begin(), told.end(), [&](const std::array<int, 4>& r) {
        return r[0] <= it.x1 && r[1] <= it.y1 && r[2] >= it.x2 && r[3] >= it.y2;
      });
      EXPECT_TRUE(covered) << it.x1 << "," << it.y1;
    }
  }
}

// Undo plays the net change of a step back and forth. Thousands of items superseded, deleted and
// recoloured, interleaved with those that stay, must come back item for item at their old places
// in the stack, and the store must go on superseding and deleting by handle afterwards.
TEST(CanvasItemStore, ChangesOfManyItemsPlayBackAndForthExactly) {
  CanvasItemStore s;
  std::mt19937 rng(7);
  std::vector<ItemHandle> bands;
  auto scramble = [&](int n) {
    for (int i = 0; i < n; ++i) {
      const int r = static_cast<int>(rng() % 3000);
      switch (rng() % 5) {
        case 0:
          bands.push_back(s.add(r, 0, r, 7, "#00ff00", true));
          break;
        case 1:
          if (!bands.empty()) {
            s.remove(bands[rng() % bands.size()]);
          }
          break;
        case 2:
          s.recolour(r, 1, r + 4, 1, rng() % 2 ? "crimson" : "#87ceeb");
          break;
        default:
          s.add(r, 1, r + 4, 1, rng() % 2 ? "#444444" : "crimson");
      }
    }
  };
  scramble(6000);
  // A large step, and a small one over a store that has just superseded many items.
  for (int ops : {9000, 40}) {
    const CanvasItemList before(s.items());
    s.set_recording(true);
    scramble(ops);
    const CanvasChanges step = s.take_changes();
    const CanvasItemList after(s.items());
    ASSERT_NE(before, after);
    for (int round = 0; round < 2; ++round) {
      s.apply(step, false);
      EXPECT_EQ(s.items(), before);
      s.apply(step, true);
      EXPECT_EQ(s.items(), after);
    }
    s.apply(step, false);
    s.set_recording(false);
    scramble(1500);
  }
  // A new item of a rectangle still supersedes the newest one there.
  const size_t size = s.size();
  s.add(5, 1, 9, 1, "#444444");
  s.add(5, 1, 9, 1, "white");
  EXPECT_LE(s.size(), size + 1);
  EXPECT_EQ(at(s, 7, 1), "white");
  for (ItemHandle b : bands) s.remove(b);
  for (const CanvasItem& item : s.items()) EXPECT_FALSE(item.deletable);
}

// The store against the rules done literally on a plain list: every item kept in creation order,
// a new permanent item taking out the older permanent one of its rectangle by a search of the
// whole list, a removal or a recolouring found the same way. Hundreds of thousands of steps, so the
// store grows, compacts and keeps its rectangle index through many rounds of both, a drawing of
// all lines at once supersedes exactly what drawing its items one by one would, and the items a
// caller finds from its first handle on are the ones it drew.
TEST(CanvasItemStore, ManyStepsKeepExactlyTheItemsOfTheRulesDoneLiterally) {
  CanvasItemStore s;
  std::vector<CanvasItem> literal;
  std::mt19937 rng(29);
  const char* colours[] = {"#444444", "crimson", "#87ceeb", "white"};
  auto newest_permanent = [&](int x1, int y1, int x2, int y2) {
    for (auto it = literal.rbegin(); it != literal.rend(); ++it)
      if (!it->deletable && it->x1 == x1 && it->y1 == y1 && it->x2 == x2 && it->y2 == y2)
        return std::prev(it.base());
    return literal.end();
  };
  std::vector<ItemHandle> handles;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    // A drawing in a row, as the lines are painted, kept to recolour in place: item by item, or
    // all lines at once (over the items of the last rounds, and repeating its own rectangles).
    const bool at_once = round % 2 == 1;
    const int run = static_cast<int>(rng() % 3000);
    std::vector<Line> lines(1 + rng() % 40);
    std::vector<ItemColour> line_colours;
    for (std::size_t k = 0; k < lines.size(); ++k) line_colours.emplace_back(colours[rng() % 4]);
    // Now and then recorded, as undo does, and played back and forth.
    const bool recorded = round % 4 == 1;
    const CanvasItemList before(s.items());
    s.set_recording(recorded);
    ItemHandle first = 0;
    for (int i = 0; i < run; ++i) {
      const int r = static_cast<int>(rng() % 2000);
      const std::size_t k =
          static_cast<std::size_t>(i) * lines.size() / static_cast<std::size_t>(run);
      const std::string c = at_once ? line_colours[k].name() : colours[rng() % 4];
      auto older = newest_permanent(r, 2, r + 3, 2);
      if (older != literal.end()) literal.erase(older);
      // At once, the handles are known only afterwards: segment i stands in as -(i + 1).
      const ItemHandle h = at_once ? -(i + 1) : s.add(r, 2, r + 3, 2, c);
      if (i == 0 && !at_once) first = h;
      lines[k].insert(lines[k].end(), {r, 2, r + 3, 2});
      literal.push_back({h, r, 2, r + 3, 2, c, false});
    }
    if (at_once) {
      for (Line& l : lines)
        if (rng() % 4 == 0) l.push_back(7);  // a trailing number draws nothing
      CanvasItemStore::DrawnLines drawn;
      first = s.add_lines(lines, line_colours, &drawn);
      ASSERT_EQ(drawn.superseded.size(), static_cast<std::size_t>(run));
      // The run's items that stay, by segment, and each one's number among them.
      std::vector<int> number_of(static_cast<std::size_t>(run), -1);
      std::vector<int> rect_of(2000, -1);  // by the rectangle's r: the number of its item
      int stay = 0;
      for (CanvasItem& it : literal)
        if (it.handle < 0) {
          number_of[static_cast<std::size_t>(-it.handle - 1)] = stay;
          rect_of[static_cast<std::size_t>(it.x1)] = stay++;
          it.handle = first - it.handle - 1;
        }
      ASSERT_TRUE(s.items() == literal);
      ASSERT_EQ(s.places_from(first).size(), static_cast<std::size_t>(stay));
      // The segments in drawing order, from the lines as drawn.
      std::size_t seg = 0, twice = 0;
      for (const Line& l : lines)
        for (std::size_t j = 0; j + 4 <= l.size(); j += 4, ++seg) {
          ASSERT_EQ(drawn.superseded[seg], number_of[seg] < 0) << seg;
          if (!drawn.superseded[seg]) continue;
          ASSERT_LT(twice, drawn.by.size());
          ASSERT_EQ(static_cast<int>(drawn.by[twice++]), rect_of[static_cast<std::size_t>(l[j])]);
        }
      ASSERT_EQ(twice, drawn.by.size());
      if (recorded) {
        const CanvasChanges step = s.take_changes();
        s.apply(step, false);
        ASSERT_EQ(s.items(), before);
        s.apply(step, true);
        ASSERT_TRUE(s.items() == literal);
      }
      s.set_recording(false);
    }
    // The live places from the first handle on are the run's items that stay, in order.
    std::vector<const CanvasItem*> drawn;
    for (const CanvasItem& it : s.places_from(first))
      if (it.handle > 0) drawn.push_back(&it);
    std::vector<ItemHandle> stayed;
    for (const CanvasItem& it : literal)
      if (it.handle >= first) stayed.push_back(it.handle);
    ASSERT_EQ(drawn.size(), stayed.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) ASSERT_EQ(drawn[i]->handle, stayed[i]);
    for (std::size_t i = 0; i < drawn.size(); i += 7) {
      for (CanvasItem& it : literal) {
        if (it.handle == drawn[i]->handle) it.colour = "white";
      }
      s.recolour(*drawn[i], "white");
    }
    // Single steps of every kind.
    for (int i = 0; i < 2000; ++i) {
      const int r = static_cast<int>(rng() % 2000);
      const char* c = colours[rng() % 4];
      switch (rng() % 6) {
        case 0: {
          const ItemHandle h = s.add(r, 0, r, 5, c, true);
          literal.push_back({h, r, 0, r, 5, c, true});
          handles.push_back(h);
          break;
        }
        case 1:
          if (!handles.empty()) {
            const ItemHandle h = handles[rng() % handles.size()];
            s.remove(h);
            std::erase_if(literal, [h](const CanvasItem& it) { return it.handle == h; });
          }
          break;
        case 2: {
          auto older = newest_permanent(r, 2, r + 3, 2);
          EXPECT_EQ(s.recolour(r, 2, r + 3, 2, c), older != literal.end());
          if (older != literal.end()) older->colour = c;
          break;
        }
        case 3: {
          // A removal by handle of a permanent item, as undo's apply does.
          if (!literal.empty()) {
            const ItemHandle h = literal[rng() % literal.size()].handle;
            s.remove(h);
            std::erase_if(literal, [h](const CanvasItem& it) { return it.handle == h; });
          }
          break;
        }
        default: {
          auto older = newest_permanent(r, 2, r + 3, 2);
          if (older != literal.end()) literal.erase(older);
          const ItemHandle h = s.add(r, 2, r + 3, 2, c);
          literal.push_back({h, r, 2, r + 3, 2, c, false});
          handles.push_back(h);
        }
      }
    }
    ASSERT_EQ(s.size(), literal.size());
    ASSERT_TRUE(s.items() == literal);
  }
}

}  // namespace
}  // namespace lcs
