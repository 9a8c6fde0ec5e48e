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
//
// Compact: an item is its rectangle, its colour and its handle in one array in stacking order,
// and the rectangle index holds places in that array. Opening a circuit draws up to millions of
// items, and a list node and a map entry of its own per item were most of the memory and time.

#include <tsl/robin_set.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "circuit/model.h"

namespace lcs {

// A colour name ("#rrggbb" or a colour name, as given), kept once for the whole program: an item
// carries the number of its one copy, so copying and comparing items, which undo and Open do by
// the tens of thousands, is copying and comparing a few numbers, and an item is 32 bytes. Reads
// as the name it stands for.
class ItemColour final {
 public:
  ItemColour();                         // the empty name
  ItemColour(const std::string& name);  // NOLINT: a name is a colour
  ItemColour(const char* name);         // NOLINT
  const std::string& name() const;
  operator const std::string&() const { return name(); }  // NOLINT
  bool operator==(const ItemColour&) const = default;
  friend bool operator==(const ItemColour& a, const std::string& b) { return a.name() == b; }
  friend bool operator==(const ItemColour& a, const char* b) { return a.name() == b; }
  friend std::ostream& operator<<(std::ostream& os, const ItemColour& c) { return os << c.name(); }

 private:
  std::uint32_t index_;  // of the one copy, which lives as long as the program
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

// A copy of the items, bottom to top.
using CanvasItemList = std::vector<CanvasItem>;

// The items bottom to top, as the store holds them: a view that passes over the places of removed
// items not yet compacted away. Good until the store next changes.
class CanvasItemView final {
 public:
  class iterator {
   public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = CanvasItem;
    using difference_type = std::ptrdiff_t;
    using pointer = const CanvasItem*;
    using reference = const CanvasItem&;
    iterator() = default;
    iterator(const CanvasItem* at, const CanvasItem* end) : at_(at), end_(end) {
      while (at_ != end_ && at_->handle < 0) ++at_;
    }
    reference operator*() const { return *at_; }
    pointer operator->() const { return at_; }
    iterator& operator++() {
      do ++at_;
      while (at_ != end_ && at_->handle < 0);
      return *this;
    }
    iterator operator++(int) {
      iterator was = *this;
      ++*this;
      return was;
    }
    // Only where a live item lies before, as for any bidirectional range.
    iterator& operator--() {
      do --at_;
      while (at_->handle < 0);
      return *this;
    }
    iterator operator--(int) {
      iterator was = *this;
      --*this;
      return was;
    }
    bool operator==(const iterator& o) const { return at_ == o.at_; }

   private:
    const CanvasItem* at_ = nullptr;
    const CanvasItem* end_ = nullptr;
  };
  using const_iterator = iterator;
  using reverse_iterator = std::reverse_iterator<iterator>;
  using const_reverse_iterator = reverse_iterator;
  using value_type = CanvasItem;
  using size_type = std::size_t;

  CanvasItemView(const std::vector<CanvasItem>& all, std::size_t live)
      : begin_(all.data()), end_(all.data() + all.size()), live_(live) {}
  iterator begin() const { return iterator(begin_, end_); }
  iterator end() const { return iterator(end_, end_); }
  reverse_iterator rbegin() const { return reverse_iterator(end()); }
  reverse_iterator rend() const { return reverse_iterator(begin()); }
  std::size_t size() const { return live_; }
  bool empty() const { return live_ == 0; }
  const CanvasItem& back() const { return *std::prev(end()); }
  operator CanvasItemList() const { return CanvasItemList(begin(), end()); }  // NOLINT
  friend bool operator==(const CanvasItemView& a, const CanvasItemList& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  const CanvasItem* begin_;
  const CanvasItem* end_;
  std::size_t live_;
};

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
  // The same for an item of this store, as items() or places_from() shows it, found without a
  // lookup (a caller that drew thousands of items finds them again to recolour them later). Good
  // only while the store has not changed otherwise since the item was shown.
  void recolour(const CanvasItem& item, ItemColour colour);
  // Adds every complete segment (four numbers) of lines 1, 2, 3 ... in order as a permanent
  // item, line k in colours[k - 1]: the same items in the same order as add() for each in turn.
  // Returns the handle of the first (the next handle when there is none); their handles are
  // consecutive. The older items the drawing supersedes go before it is added, so the store never
  // holds both at once (an Open draws a million segments over the same million), and a segment
  // that a later one of the same drawing supersedes is never added. The items that stay are the
  // items from the first handle on, in drawing order, with no removed place among them.
  struct DrawnLines {
    std::vector<bool> superseded;  // per segment: a later segment of the drawing drew its rectangle
    // Per superseded segment, in order: the number among the items that stay (0 for the first) of
    // the one of its rectangle.
    std::vector<std::uint32_t> by;
  };
  ItemHandle add_lines(const std::vector<Line>& lines, const std::vector<ItemColour>& colours,
                       DrawnLines* drawn = nullptr);
  // Removes everything (used only by tools that draw a fresh picture, never by the program).
  void clear();

  // The colour shown at canvas point (x, y): the newest item whose outline covers it, or nullopt
  // for the background.
  std::optional<std::string> colour_at(int x, int y) const;
  size_t size() const { return slots_.size() - dead_; }
  // Total items ever added (what a literal paint-over canvas would hold, less deletions).
  std::uint64_t added() const { return added_; }

  // Items bottom to top.
  CanvasItemView items() const { return CanvasItemView(slots_, size()); }
  // The places from the item of handle `first` to the top, with the removed items not yet
  // compacted away (their handle negated): the live ones among them are the items from `first`
  // on, bottom to top. Good until the store next changes.
  std::span<const CanvasItem> places_from(ItemHandle first) const;
  // Bumped on every change, and when the items move (so that items shown before are stale), so a
  // widget can tell whether it must repaint.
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
  static RectKey key_of(const CanvasItem& i) { return RectKey{i.x1, i.y1, i.x2, i.y2}; }
  static std::size_t hash_of(const RectKey& k);
  // The rectangle index holds places in slots_ and hashes and compares the rectangles there, so
  // an entry is a place and a stored hash (12 bytes) rather than a copy of the rectangle. While
  // add_lines() works, an entry may hold the number of one of its segments instead (kPending).
  RectKey key_at(std::uint32_t at) const {
    return (at & kPending) ? drawing_.rect(at & ~kPending) : key_of(slots_[at]);
  }
  struct SlotHash {
    using is_transparent = void;
    const CanvasItemStore* store;
    std::size_t operator()(std::uint32_t at) const { return hash_of(store->key_at(at)); }
    std::size_t operator()(const RectKey& k) const { return hash_of(k); }
  };
  struct SlotEqual {
    using is_transparent = void;
    const CanvasItemStore* store;
    bool operator()(std::uint32_t a, std::uint32_t b) const {
      return store->key_at(a) == store->key_at(b);
    }
    bool operator()(std::uint32_t a, const RectKey& b) const { return store->key_at(a) == b; }
    bool operator()(const RectKey& a, std::uint32_t b) const { return a == store->key_at(b); }
  };
  static constexpr std::uint32_t kPending = std::uint32_t{1} << 31;
  // The segments of the drawing under way in add_lines(), by number.
  struct Drawing {
    const std::vector<Line>* lines = nullptr;
    std::vector<std::size_t> first_seg;  // per line, the number of its first segment
    std::size_t current = static_cast<std::size_t>(-1);  // the segment being drawn, and its
    RectKey current_rect{};                              // rectangle, asked for most
    mutable std::size_t line_seen = 0;  // the line of the last segment asked for: often the next
    RectKey rect(std::size_t seg) const;
  };
  using RectIndex =
      tsl::robin_set<std::uint32_t, SlotHash, SlotEqual, std::allocator<std::uint32_t>, true>;

  void changed(int x1, int y1, int x2, int y2);
  void note_removed(const CanvasItem& item);
  // The place of the live item of this handle, or npos.
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  std::size_t find(ItemHandle h) const;
  // The first place whose handle is at least h (live or not).
  std::size_t lower_place(ItemHandle h) const;
  // Takes the item out of the rectangle index and marks its place removed.
  void erase_item(std::size_t at);
  // Marks the place removed, leaving the rectangle index alone.
  void drop(std::size_t at);
  // Points the index entry of a rectangle at a place in slots_: the places keep their rectangle,
  // so the entry's hash and its place in the index stay right.
  static void repoint(RectIndex::iterator it, std::uint32_t at) {
    const_cast<std::uint32_t&>(*it) = at;
  }
  // Drops the removed places once they outnumber the live ones (or whenever there are any, with
  // `always`), moving the index entries with their items.
  void compact(bool always = false);
  // Where each item goes when the removed places are dropped: a bit per place and a count per 64
  // places, rather than a new place per item (4 bytes an item, at a million items).
  struct PlaceMap {
    std::vector<std::uint64_t> live;    // bit p % 64 of word p / 64: place p holds a live item
    std::vector<std::uint32_t> before;  // live items before word w
    std::uint32_t operator()(std::uint32_t p) const;
  };
  // Drops the removed places, keeping the order; returns the number of live items, which now
  // fill the first places, the item of place p at map(p). The index is left alone.
  std::size_t squeeze(PlaceMap* map);
  // The map of the places that stay, from a flag per place that says it goes.
  static void map_of(const std::vector<bool>& goes, PlaceMap* map);

  // Every item in handle order, which is the stacking order; a removed item keeps its place with
  // its handle negated until the next compaction. Handles only grow, so an added item goes at the
  // end, and one put back by apply() finds its place by a binary search.
  std::vector<CanvasItem> slots_;
  std::size_t dead_ = 0;
  // The newest live permanent item of each rectangle, by its place.
  RectIndex permanent_by_rect_{0, SlotHash{this}, SlotEqual{this}};
  Drawing drawing_;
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
