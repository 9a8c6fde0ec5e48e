#pragma once
// The canvas's items, kept as exactly what a user can see.
//
// Drawing is paint-over: items are only added, a line is recoloured by drawing it again on top, and
// only the rubber band is ever deleted. Kept literally, the item list would grow with every
// evaluation. This store keeps the same picture with bounded memory:
//  - items stack in creation order; the colour at a point is the newest item covering it;
//  - a new permanent item with the same rectangle as an older permanent one supersedes it (the
//    older one can never be seen again);
//  - a deletable item (the rubber band) supersedes nothing, so deleting it shows what lay beneath;
//  - deleting an unknown or already deleted handle does nothing.
// Qt-free, so tests, the benchmark and the command-line tool share it.

#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>

#include "circuit/model.h"

namespace lcs {

struct CanvasItem {
  ItemHandle handle;
  int x1, y1, x2, y2;  // corners of the outlined rectangle
  std::string colour;  // "#rrggbb" or a colour name, as given
  bool deletable;
};

class CanvasItemStore final {
 public:
  // Adds an outlined rectangle on top of everything; returns its handle.
  ItemHandle add(int x1, int y1, int x2, int y2, const std::string& colour,
                 bool deletable = false);
  // Deletes the item with this handle; unknown or deleted handles are ignored.
  void remove(ItemHandle h);
  // Removes everything (used only by tools that draw a fresh picture, never by the program).
  void clear();

  // The colour shown at canvas point (x, y): the newest item whose outline covers it, or nullopt
  // for the background.
  std::optional<std::string> colour_at(int x, int y) const;
  size_t size() const { return items_.size(); }
  // Total items ever added (what a literal paint-over canvas would hold, less deletions).
  std::uint64_t added() const { return added_; }

  // Items bottom to top.
  const std::list<CanvasItem>& items() const { return items_; }
  // Bumped on every change, so a widget can tell whether it must repaint.
  std::uint64_t revision() const { return revision_; }

  // Called after every change with the rectangle that changed (x1, y1, x2, y2 normalised).
  void set_change_listener(std::function<void(int, int, int, int)> f) { listener_ = std::move(f); }

 private:
  struct RectKey {
    int x1, y1, x2, y2;
    bool operator==(const RectKey&) const = default;
  };
  struct RectHash {
    size_t operator()(const RectKey& k) const;
  };
  void changed(int x1, int y1, int x2, int y2);

  std::list<CanvasItem> items_;
  std::unordered_map<ItemHandle, std::list<CanvasItem>::iterator> by_handle_;
  std::unordered_map<RectKey, std::list<CanvasItem>::iterator, RectHash> permanent_by_rect_;
  ItemHandle next_handle_ = 1;
  std::uint64_t added_ = 0;
  std::uint64_t revision_ = 0;
  std::function<void(int, int, int, int)> listener_;
};

// True when the 1-pixel outline of the rectangle (x1, y1)-(x2, y2) covers (x, y).
bool outline_covers(int x1, int y1, int x2, int y2, int x, int y);

}  // namespace lcs
