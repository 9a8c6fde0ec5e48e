// The canvas item store keeps exactly the paint-over picture with bounded memory.

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace lcs
