#include "platform/painted_lines.h"

#include <algorithm>
#include <array>

namespace lcs {

void PaintedLines::paint(CanvasItemStore& store, const std::vector<Line>& lines,
                         const std::function<const std::string&(std::size_t)>& colour_of) {
  last_recoloured_ = 0;
  last_in_place_ = valid_ && store.revision() == revision_ && lines == lines_ &&
                   paint_in_place(store, colour_of);
  if (!last_in_place_) paint_full(store, lines, colour_of);
  revision_ = store.revision();
  valid_ = true;
}

bool PaintedLines::paint_in_place(CanvasItemStore& store,
                                  const std::function<const std::string&(std::size_t)>& colour_of) {
  std::size_t seg = 0;
  for (std::size_t k = 0; k < lines_.size(); ++k) {
    const Line& l = lines_[k];
    const std::size_t groups = l.size() / 4;
    const std::string& c = colour_of(k);
    if (c == colours_[k]) {
      seg += groups;
      continue;
    }
    const ItemColour colour(c);
    for (std::size_t j = 0; j < groups; ++j, ++seg) {
      if (!last_of_rect_[seg]) continue;
      // The item is there, where it was drawn: only this class changed the store since.
      store.recolour(*items_[seg], colour);
      ++last_recoloured_;
    }
    colours_[k] = c;
  }
  return true;
}

void PaintedLines::paint_full(CanvasItemStore& store, const std::vector<Line>& lines,
                              const std::function<const std::string&(std::size_t)>& colour_of) {
  lines_ = lines;
  colours_.resize(lines.size());
  std::size_t segments = 0;
  for (const Line& l : lines) segments += l.size() / 4;
  store.reserve(segments);
  // A segment is the last drawing of its rectangle unless a later one of this drawing supersedes
  // it. Nothing else adds items meanwhile, so the segments' handles are consecutive.
  last_of_rect_.assign(segments, 1);
  ItemHandle first = 0;
  std::size_t seg = 0;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const Line& l = lines[k];
    const ItemColour c(colour_of(k));
    colours_[k] = c;
    for (std::size_t i = 0; i + 4 <= l.size(); i += 4, ++seg) {
      ItemHandle gone = 0;
      const ItemHandle h = store.add(l[i], l[i + 1], l[i + 2], l[i + 3], c, false, &gone);
      if (seg == 0) first = h;
      if (gone != 0 && gone >= first) last_of_rect_[static_cast<std::size_t>(gone - first)] = 0;
    }
  }
  // Where the items of this drawing lie now that it is done: the store moves its items as it
  // grows and compacts.
  store.items_from(first, segments, &items_);
}

}  // namespace lcs
