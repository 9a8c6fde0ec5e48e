// The canvas item store keeps exactly the paint-over picture with bounded memory.

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace lcs
