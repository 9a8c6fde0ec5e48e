#include "platform/painted_lines.h"

#include <algorithm>
#include <array>

namespace lcs {

void PaintedLines::paint(CanvasItemStore& store, const std::vector<Line>& lines,
                         const std::function<const std::string&(std::size_t)>& colour_of) {
  last_recoloured_ = 0;
  last_in_place_ = valid_ && store.revision() == revision_ && same_lines(lines) &&
                   paint_in_place(store, colour_of);
  if (!last_in_place_) paint_full(store, lines, colour_of);
  revision_ = store.revision();
  valid_ = true;
}

// The lines as last painted are read back from the items that painting made, which stay where
// they are until the store changes otherwise (and the revision says so): a copy of the lines, as
// large as the circuit's segments, is not kept beside them.
bool PaintedLines::same_lines(const std::vector<Line>& lines) const {
  if (lines.size() != groups_.size()) return false;
  std::size_t seg = 0, twice = 0;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const Line& l = lines[k];
    if (l.size() != groups_[k]) return false;
    for (std::size_t i = 0; i + 4 <= l.size(); i += 4, ++seg) {
      const CanvasItem* item = items_[seg];
      if (item == nullptr) {
        // Superseded by a later segment of the same drawing: its rectangle is kept aside.
        if (twice == superseded_.size()) return false;
        const auto& [at, r] = superseded_[twice++];
        if (at != seg || r != SegmentRect{l[i], l[i + 1], l[i + 2], l[i + 3]}) return false;
      } else if (item->x1 != l[i] || item->y1 != l[i + 1] || item->x2 != l[i + 2] ||
                 item->y2 != l[i + 3]) {
        return false;
      }
    }
  }
  return true;
}

bool PaintedLines::paint_in_place(CanvasItemStore& store,
                                  const std::function<const std::string&(std::size_t)>& colour_of) {
  std::size_t seg = 0;
  for (std::size_t k = 0; k < groups_.size(); ++k) {
    const std::size_t groups = groups_[k] / 4;
    const std::string& c = colour_of(k);
    if (c == colours_[k].name()) {
      seg += groups;
      continue;
    }
    const ItemColour colour(c);
    for (std::size_t j = 0; j < groups; ++j, ++seg) {
      if (items_[seg] == nullptr) continue;
      // The item is there, where it was drawn: only this class changed the store since.
      store.recolour(*items_[seg], colour);
      ++last_recoloured_;
    }
    colours_[k] = colour;
  }
  return true;
}

void PaintedLines::paint_full(CanvasItemStore& store, const std::vector<Line>& lines,
                              const std::function<const std::string&(std::size_t)>& colour_of) {
  groups_.resize(lines.size());
  colours_.resize(lines.size());
  superseded_.clear();
  std::size_t segments = 0;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    groups_[k] = static_cast<std::uint32_t>(lines[k].size());
    segments += lines[k].size() / 4;
  }
  store.reserve(segments);
  // A segment is the last drawing of its rectangle unless a later one of this drawing supersedes
  // it. Nothing else adds items meanwhile, so the segments' handles are consecutive.
  std::vector<bool> last_of_rect(segments, true);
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
      if (gone != 0 && gone >= first) last_of_rect[static_cast<std::size_t>(gone - first)] = false;
    }
  }
  // Where the items of this drawing lie now that it is done: the store moves its items as it
  // grows and compacts. A superseded one is gone from the store (null); its rectangle is kept.
  store.items_from(first, segments, &items_);
  seg = 0;
  for (const Line& l : lines)
    for (std::size_t i = 0; i + 4 <= l.size(); i += 4, ++seg)
      if (!last_of_rect[seg]) {
        items_[seg] = nullptr;
        superseded_.emplace_back(seg, SegmentRect{l[i], l[i + 1], l[i + 2], l[i + 3]});
      }
}

}  // namespace lcs
