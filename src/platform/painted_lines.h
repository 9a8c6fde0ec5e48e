#pragma once
// Drawing all lines again, in line order, each in one colour, on top of everything: the display
// of an evaluation and of the reset. Done literally, every such drawing adds one item per segment
// on top, and the item store then drops the older item of the same rectangle, so the store ends
// with every other item where it was and the segments, in line order, at the top of the stack.
//
// When the previous drawing of all lines was the last change to the store, and the lines are the
// same, those segments already are the top of the stack in that order: drawing them again moves
// nothing and changes only colours. So only the items whose colour changes are given their new
// colour in place (for a rectangle drawn more than once, the item of its last drawing, which is
// the one that stays). The store then holds exactly what drawing every segment anew would leave,
// item for item, and the picture is the same. Any other change to the store in between (a line
// painted on its own, the rubber band, an erasure, an undo) or a change to the lines makes the
// next drawing a full one.
//
// Qt-free, so the benchmark and the tests can use it on a bare store.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "circuit/model.h"
#include "platform/canvas_item_store.h"

namespace lcs {

class PaintedLines final {
 public:
  // Draws every complete segment of lines 1, 2, 3 ... in order, line k in colour_of(k - 1).
  void paint(CanvasItemStore& store, const std::vector<Line>& lines,
             const std::function<const std::string&(std::size_t)>& colour_of);

  // How the last paint was done (for tests and the benchmark).
  bool last_was_in_place() const { return last_in_place_; }
  std::size_t last_recoloured() const { return last_recoloured_; }

 private:
  bool paint_in_place(CanvasItemStore& store,
                      const std::function<const std::string&(std::size_t)>& colour_of);
  // False when the store could not keep the drawing's items as it drew them.
  bool paint_full(CanvasItemStore& store, const std::vector<Line>& lines,
                  const std::function<const std::string&(std::size_t)>& colour_of);

  bool same_lines(const CanvasItemStore& store, const std::vector<Line>& lines) const;

  bool valid_ = false;
  std::uint64_t revision_ = 0;         // the store's revision right after the last paint
  std::vector<std::uint32_t> groups_;  // per line, its size (four numbers a segment) as painted
  std::vector<ItemColour> colours_;    // per line, its colour as last painted
  // The handle of the first item of the last full drawing: the items that stay of its segments
  // are the items from there on, in segment order, with no removed place among them
  // (CanvasItemStore::add_lines), until the store changes otherwise. A segment that a later one
  // of the same drawing superseded (the same rectangle drawn twice) is flagged, with the number
  // of the item of its rectangle among them. So no rectangle is kept here.
  ItemHandle first_ = 0;
  CanvasItemStore::DrawnLines drawn_;
  std::vector<std::uint32_t> starts_;  // per line, the number of its first item that stays
  bool last_in_place_ = false;
  std::size_t last_recoloured_ = 0;
};

}  // namespace lcs
