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
//
// Undo support: while recording is on, the store notes the net change since the last
// take_changes() (items that were there and are gone, items that are new), and apply() plays such
// a change forwards or backwards. Handles are never reused and the list is always in handle order
// (a handle is the creation order), so an item put back lands at its old stacking position.

#include <tsl/robin_map.h>

#include <cstdint>
#include <functional>
#include <list>
#include <memory_resource>
#include <optional>
#include <ostream>
#include <string>
#include <unordered_set>
#include <vector>

#include "circuit/model.h"

namespace lcs {

// A colour name ("#rrggbb" or a colour name, as given), kept once for the whole program: an item
// carries a pointer to its one copy, so copying and comparing items, which undo and Open do by
// the tens of thousands, is copying and comparing a few numbers. Reads as the name it stands for.
class ItemColour final {
 public:
  ItemColour();                         // the empty name
  ItemColour(const std::string& name);  // NOLINT: a name is a colour
  ItemColour(const char* name);         // NOLINT
  const std::string& name() const { return *name_; }
  operator const std::string&() const { return *name_; }  // NOLINT
  bool operator==(const ItemColour&) const = default;
  friend bool operator==(const ItemColour& a, const std::string& b) { return a.name() == b; }
  friend bool operator==(const ItemColour& a, const char* b) { return a.name() == b; }
  friend std::ostream& operator<<(std::ostream& os, const ItemColour& c) { return os << c.name(); }

 private:
  const std::string* name_;  // the one copy, which lives as long as the program
};

struct CanvasItem {
  ItemHandle handle;
  int x1, y1, x2, y2;  // corners of the outlined rectangle
  ItemColour colour;
  bool deletable;
  bool operator==(const CanvasItem&) const = default;
};

// The net change between two pictures: the items of the first that the second lacks, and the
// items of the second that the first lacks, each list in handle order with a handle at most once.
// An item added and deleted in between is in neither; an item recoloured in place is in both, in
// its old and its new colour. Plain lists rather than maps: an Open notes tens of thousands of
// items, and a node per item made noting them a large part of it.
struct CanvasChanges {
  std::vector<CanvasItem> removed;
  std::vector<CanvasItem> added;
  bool empty() const { return removed.empty() && added.empty(); }
  size_t size() const { return removed.size() + added.size(); }
};

// The change `first` followed by `second`, as one net change.
CanvasChanges then(CanvasChanges first, const CanvasChanges& second);
// The change that takes the picture back.
CanvasChanges inverse(CanvasChanges c);

// The items bottom to top.
using CanvasItemList = std::pmr::list<CanvasItem>;

class CanvasItemStore final {
 public:
  CanvasItemStore() = default;
  CanvasItemStore(const CanvasItemStore&) = delete;
  CanvasItemStore& operator=(const CanvasItemStore&) = delete;

  // Adds an outlined rectangle on top of everything; returns its handle.
  // When `superseded` is given, it receives the handle of the item the new one superseded, or 0.
  ItemHandle add(int x1, int y1, int x2, int y2, ItemColour colour, bool deletable = false,
                 ItemHandle* superseded = nullptr);
  // Deletes the item with this handle; unknown or deleted handles are ignored.
  void remove(ItemHandle h);
  // Gives the permanent item of this rectangle a new colour where it lies in the stack; false
  // when there is none. Drawing the rectangle anew would put it on top instead: this is for a
  // caller that knows the item already is where a new one would go.
  bool recolour(int x1, int y1, int x2, int y2, ItemColour colour);
  // The same for an item of this store, as items() shows it, found without a lookup (a caller
  // that drew thousands of items keeps them to recolour them later).
  void recolour(const CanvasItem& item, ItemColour colour);
  // Makes room in the rectangle index for this many more items at once, as a caller about to draw
  // them knows (a map that grows as it goes moves every entry each time it doubles).
  void reserve(std::size_t more);
  // Removes everything (used only by tools that draw a fresh picture, never by the program).
  void clear();

  // The colour shown at canvas point (x, y): the newest item whose outline covers it, or nullopt
  // for the background.
  std::optional<std::string> colour_at(int x, int y) const;
  size_t size() const { return items_.size(); }
  // Total items ever added (what a literal paint-over canvas would hold, less deletions).
  std::uint64_t added() const { return added_; }

  // Items bottom to top.
  const CanvasItemList& items() const { return items_; }
  // Bumped on every change, so a widget can tell whether it must repaint.
  std::uint64_t revision() const { return revision_; }

  // Recording of the net change (off by default: the tools and the benchmark never undo).
  // Turning it on or off forgets what was noted.
  void set_recording(bool on);
  bool recording() const { return recording_; }
  // The net change since recording began or since the last take, and a fresh start.
  CanvasChanges take_changes();
  // Plays a change forwards (its removed items go, its added items come) or backwards. The
  // picture must be the one the change starts from (forwards) or ends at (backwards), and the
  // change must come from an earlier take. Not recorded, and not counted in added().
  void apply(const CanvasChanges& c, bool forward);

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
  using ItemIt = CanvasItemList::iterator;
  // One entry per item ever added and not yet compacted away; a removed item's entry is dead
  // (its iterator is items_.end()) until the next compaction.
  struct Entry {
    ItemHandle handle;
    ItemIt it;
  };
  using EntryIt = std::vector<Entry>::iterator;
  void changed(int x1, int y1, int x2, int y2);
  void note_removed(const CanvasItem& item);
  // The live entry of this handle, or by_handle_.end().
  EntryIt find(ItemHandle h);
  // Takes the item out of every index and the list.
  void erase_item(EntryIt f);
  // Takes the item out of the list and marks its entry dead, leaving the rectangle index alone.
  void drop(EntryIt f);
  // Drops the dead entries once they outnumber the live ones.
  void compact(bool always = false);

  // The items' nodes come from a pool of the store's own: an Open draws tens of thousands, and
  // taking each from the general heap was a large part of drawing them.
  std::pmr::unsynchronized_pool_resource pool_;
  CanvasItemList items_{&pool_};
  // In handle order, which is the order of items_: handles only grow, so an added item's entry
  // goes at the end without a node of its own, and an item put back by apply() finds its place
  // among the items after it by a binary search.
  std::vector<Entry> by_handle_;
  std::size_t dead_ = 0;
  // Open addressing, the entries inline: tens of thousands of lookups per evaluation or Open
  // each chased a node of its own through memory in a node-based map.
  tsl::robin_map<RectKey, ItemIt, RectHash> permanent_by_rect_;
  ItemHandle next_handle_ = 1;
  std::uint64_t added_ = 0;
  std::uint64_t revision_ = 0;
  std::function<void(int, int, int, int)> listener_;
  bool recording_ = false;
  ItemHandle mark_ = 1;  // next_handle_ at the last take
  // Older items as they were at the take, a handle at most once, in the order they were noted.
  std::vector<CanvasItem> removed_since_mark_;
  std::unordered_set<ItemHandle> recoloured_since_mark_;  // older items recoloured in place
};

// True when the 1-pixel outline of the rectangle (x1, y1)-(x2, y2) covers (x, y).
bool outline_covers(int x1, int y1, int x2, int y2, int x, int y);

}  // namespace lcs
