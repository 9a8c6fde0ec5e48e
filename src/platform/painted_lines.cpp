#include "platform/painted_lines.h"

#include <algorithm>
#include <span>

namespace lcs {

void PaintedLines::paint(CanvasItemStore& store, const std::vector<Line>& lines,
                         const std::function<const std::string&(std::size_t)>& colour_of) {
  last_recoloured_ = 0;
  last_in_place_ = valid_ && store.revision() == revision_ && same_lines(store, lines) &&
                   paint_in_place(store, colour_of);
  if (!last_in_place_) valid_ = paint_full(store, lines, colour_of);
  revision_ = store.revision();
}

// The lines as last painted are read back from the items that painting made, which stay where
// they are until the store changes otherwise (and the revision says so): a copy of the lines, as
// large as the circuit's segments, is not kept beside them. A segment superseded within the
// drawing left no item of its own: it is the same drawing as long as its rectangle is that of
// the later item that took it out, since that item then takes it out in a full drawing too.
bool PaintedLines::same_lines(const CanvasItemStore& store, const std::vector<Line>& lines) const {
  if (lines.size() != groups_.size()) return false;
  const std::span<const CanvasItem> items = store.places_from(first_);
  auto differs = [](const CanvasItem& item, const int* r) {
    return item.x1 != r[0] || item.y1 != r[1] || item.x2 != r[2] || item.y2 != r[3];
  };
  std::size_t seg = 0, at = 0, twice = 0;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const Line& l = lines[k];
    if (l.size() != groups_[k]) return false;
    for (std::size_t i = 0; i + 4 <= l.size(); i += 4, ++seg) {
      const CanvasItem& item = drawn_.superseded[seg] ? items[drawn_.by[twice++]] : items[at++];
      if (differs(item, &l[i])) return false;
    }
  }
  return true;
}

bool PaintedLines::paint_in_place(CanvasItemStore& store,
                                  const std::function<const std::string&(std::size_t)>& colour_of) {
  const std::span<const CanvasItem> items = store.places_from(first_);
  std::size_t seg = 0;
  for (std::size_t k = 0; k < groups_.size(); ++k) {
    const std::size_t groups = groups_[k] / 4;
    const std::string& c = colour_of(k);
    if (c == colours_[k].name()) {
      seg += groups;
      continue;
    }
    const ItemColour colour(c);
    std::size_t at = starts_[k];
    for (std::size_t j = 0; j < groups; ++j, ++seg) {
      // Superseded within the drawing: what stays is a later segment's item, drawn in its colour.
      if (drawn_.superseded[seg]) continue;
      // The item is there, where it was drawn: only this class changed the store since.
      store.recolour(items[at++], colour);
      ++last_recoloured_;
    }
    colours_[k] = colour;
  }
  return true;
}

bool PaintedLines::paint_full(CanvasItemStore& store, const std::vector<Line>& lines,
                              const std::function<const std::string&(std::size_t)>& colour_of) {
  groups_.resize(lines.size());
  colours_.resize(lines.size());
  for (std::size_t k = 0; k < lines.size(); ++k) {
    groups_[k] = static_cast<std::uint32_t>(lines[k].size());
    colours_[k] = ItemColour(colour_of(k));
  }
  first_ = store.add_lines(lines, colours_, &drawn_);
  starts_.resize(lines.size());
  std::size_t seg = 0, at = 0;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    starts_[k] = static_cast<std::uint32_t>(at);
    for (std::size_t j = 0; j < lines[k].size() / 4; ++j, ++seg) at += !drawn_.superseded[seg];
  }
  return store.places_from(first_).size() == at && drawn_.by.size() == seg - at;
}

}  // namespace lcs
