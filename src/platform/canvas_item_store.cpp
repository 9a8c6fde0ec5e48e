#include "platform/canvas_item_store.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

namespace lcs {

std::size_t CanvasItemStore::hash_of(const RectKey& k) {
  size_t h = static_cast<size_t>(k.x1) * 0x9E3779B97F4A7C15ull;
  h ^= static_cast<size_t>(k.y1) + 0x9E3779B9 + (h << 6) + (h >> 2);
  h ^= static_cast<size_t>(k.x2) + 0x85EBCA6B + (h << 6) + (h >> 2);
  h ^= static_cast<size_t>(k.y2) + 0xC2B2AE35 + (h << 6) + (h >> 2);
  return h;
}

namespace {

// The names, each once, by number. The table grows in blocks that never move, so a number stays
// good without a lock for reading it; the lock lets any thread name a new colour.
constexpr std::size_t kBlockBits = 10, kBlocks = std::size_t{1} << 12;
struct Names {
  std::mutex lock;
  std::unordered_map<std::string, std::uint32_t> numbers;
  std::array<std::atomic<const std::string**>, kBlocks> blocks{};
};

Names& names() {
  static Names* n = new Names;  // never destroyed: items may outlive any order of destruction
  return *n;
}

std::uint32_t interned(std::string_view name) {
  Names& n = names();
  std::string key(name);
  std::lock_guard<std::mutex> hold(n.lock);
  auto it = n.numbers.find(key);
  if (it != n.numbers.end()) return it->second;
  const std::size_t number = n.numbers.size();
  const std::size_t block = number >> kBlockBits;
  if (block >= kBlocks) throw std::length_error("too many colour names");
  const std::string** names_of_block = n.blocks[block].load(std::memory_order_relaxed);
  if (names_of_block == nullptr) {
    names_of_block = new const std::string*[std::size_t{1} << kBlockBits]();
    n.blocks[block].store(names_of_block, std::memory_order_release);
  }
  it = n.numbers.emplace(std::move(key), static_cast<std::uint32_t>(number)).first;
  // A node of the map never moves: its key is the one copy.
  names_of_block[number & ((std::size_t{1} << kBlockBits) - 1)] = &it->first;
  return it->second;
}

}  // namespace

ItemColour::ItemColour() {
  static const std::uint32_t empty = interned("");
  index_ = empty;
}
ItemColour::ItemColour(const std::string& name) : index_(interned(name)) {}
ItemColour::ItemColour(const char* name) : index_(interned(name)) {}

const std::string& ItemColour::name() const {
  // A number is handed out only once its name is in place, and read by the thread that has it.
  const std::string** block = names().blocks[index_ >> kBlockBits].load(std::memory_order_acquire);
  return *block[index_ & ((std::size_t{1} << kBlockBits) - 1)];
}

ItemHandle CanvasItemStore::add(int x1, int y1, int x2, int y2, ItemColour colour, bool deletable,
                                ItemHandle* superseded) {
  ItemHandle h = next_handle_++;
  ++added_;
  if (superseded) *superseded = 0;
  const auto at = static_cast<std::uint32_t>(slots_.size());
  slots_.push_back(CanvasItem{h, x1, y1, x2, y2, colour, deletable});
  if (!deletable) {
    // The older permanent item of the same rectangle goes; its index entry takes the new one.
    auto [entry, fresh] = permanent_by_rect_.insert(at);
    if (!fresh) {
      const std::uint32_t old = *entry;
      if (superseded) *superseded = slots_[old].handle;
      repoint(entry, at);
      drop(old);
    }
  }
  compact();
  changed(x1, y1, x2, y2);
  return h;
}

void CanvasItemStore::remove(ItemHandle h) {
  const std::size_t at = find(h);
  if (at == npos) return;
  const CanvasItem item = slots_[at];
  erase_item(at);
  changed(item.x1, item.y1, item.x2, item.y2);
  compact();
}

std::size_t CanvasItemStore::lower_place(ItemHandle h) const {
  auto f = std::lower_bound(slots_.begin(), slots_.end(), h, [](const CanvasItem& i, ItemHandle x) {
    return (i.handle < 0 ? -i.handle : i.handle) < x;
  });
  return static_cast<std::size_t>(f - slots_.begin());
}

std::size_t CanvasItemStore::find(ItemHandle h) const {
  if (h <= 0) return npos;
  const std::size_t at = lower_place(h);
  return at < slots_.size() && slots_[at].handle == h ? at : npos;
}

std::span<const CanvasItem> CanvasItemStore::places_from(ItemHandle first) const {
  const std::size_t at = lower_place(first);
  return std::span<const CanvasItem>(slots_.data() + at, slots_.size() - at);
}

std::uint32_t CanvasItemStore::PlaceMap::operator()(std::uint32_t p) const {
  const std::uint64_t below = (std::uint64_t{1} << (p % 64)) - 1;
  return before[p / 64] + static_cast<std::uint32_t>(std::popcount(live[p / 64] & below));
}

std::size_t CanvasItemStore::squeeze(PlaceMap* map) {
  const std::size_t words = (slots_.size() + 63) / 64;
  map->live.assign(words, 0);
  map->before.assign(words, 0);
  std::size_t to = 0;
  for (std::size_t from = 0; from < slots_.size(); ++from) {
    if (from % 64 == 0) map->before[from / 64] = static_cast<std::uint32_t>(to);
    if (slots_[from].handle < 0) continue;
    map->live[from / 64] |= std::uint64_t{1} << (from % 64);
    if (to != from) slots_[to] = slots_[from];
    ++to;
  }
  slots_.resize(to);
  dead_ = 0;
  // The picture is the same, but the items moved: whoever kept them must look again.
  ++revision_;
  return to;
}

void CanvasItemStore::compact(bool always) {
  if (dead_ == 0 || (!always && (dead_ < 1024 || dead_ * 2 < slots_.size()))) return;
  // The index only ever holds live items.
  PlaceMap moved;
  const std::size_t to = squeeze(&moved);
  if (permanent_by_rect_.bucket_count() <= 4 * to + 1024) {
    for (auto it = permanent_by_rect_.begin(); it != permanent_by_rect_.end(); ++it)
      repoint(it, moved(*it));
    return;
  }
  // An index far larger than the items (a drawing that made room for a million items of a few
  // thousand rectangles) is made anew at their size: walking all its buckets at every compaction
  // was quadratic. Every state of the store has at most one live permanent item per rectangle
  // (a new one supersedes the old, and undo only returns to earlier states), so the index is
  // exactly the newest permanent item of each rectangle.
  permanent_by_rect_ = RectIndex(0, SlotHash{this}, SlotEqual{this});
  std::size_t permanent = 0;
  for (const CanvasItem& i : slots_) permanent += !i.deletable;
  permanent_by_rect_.reserve(permanent);
  for (std::size_t at = 0; at < slots_.size(); ++at) {
    if (slots_[at].deletable) continue;
    auto [entry, fresh] = permanent_by_rect_.insert(static_cast<std::uint32_t>(at));
    if (!fresh) repoint(entry, static_cast<std::uint32_t>(at));
  }
}

CanvasItemStore::RectKey CanvasItemStore::Drawing::rect(std::size_t seg) const {
  if (seg == current) return current_rect;
  std::size_t k = line_seen;
  if (k >= first_seg.size() || seg < first_seg[k] ||
      (k + 1 < first_seg.size() && seg >= first_seg[k + 1])) {
    const auto after = std::upper_bound(first_seg.begin(), first_seg.end(), seg);
    k = static_cast<std::size_t>(after - first_seg.begin()) - 1;
    line_seen = k;
  }
  const Line& l = (*lines)[k];
  const std::size_t i = 4 * (seg - first_seg[k]);
  return RectKey{l[i], l[i + 1], l[i + 2], l[i + 3]};
}

void CanvasItemStore::map_of(const std::vector<bool>& goes, PlaceMap* map) {
  const std::size_t words = (goes.size() + 63) / 64;
  map->live.assign(words, 0);
  map->before.assign(words, 0);
  std::uint32_t live = 0;
  for (std::size_t p = 0; p < goes.size(); ++p) {
    if (p % 64 == 0) map->before[p / 64] = live;
    if (goes[p]) continue;
    map->live[p / 64] |= std::uint64_t{1} << (p % 64);
    ++live;
  }
}

ItemHandle CanvasItemStore::add_lines(const std::vector<Line>& lines,
                                      const std::vector<ItemColour>& colours,
                                      DrawnLines* drawn_lines) {
  const ItemHandle first = next_handle_;
  std::size_t count = 0;
  drawing_.first_seg.assign(lines.size(), 0);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    drawing_.first_seg[k] = count;
    count += lines[k].size() / 4;
  }
  std::vector<bool> goes(count, false);  // superseded by a later segment of the drawing
  if (count == 0 || slots_.size() + count >= kPending) {
    drawing_.first_seg = std::vector<std::size_t>();
    if (count != 0) throw std::length_error("too many canvas items");
    if (drawn_lines) *drawn_lines = DrawnLines();
    return first;
  }
  // Each segment takes the index entry of its rectangle, holding its number: the older item
  // there goes now, before anything is added, so the store never holds both; an earlier segment
  // there is superseded, and is never added at all (a drawing of a million segments over a
  // thousand rectangles adds a thousand items).
  drawing_.lines = &lines;
  // Per segment, the next one of its rectangle, while the drawing is under way.
  std::vector<std::uint32_t> by;
  if (drawn_lines) by.assign(count, 0);
  std::size_t seg = 0;
  for (const Line& l : lines)
    for (std::size_t i = 0; i + 4 <= l.size(); i += 4, ++seg) {
      const RectKey key{l[i], l[i + 1], l[i + 2], l[i + 3]};
      drawing_.current = seg;
      drawing_.current_rect = key;
      const auto held = kPending | static_cast<std::uint32_t>(seg);
      auto f = permanent_by_rect_.find(key);
      if (f == permanent_by_rect_.end()) {
        permanent_by_rect_.insert(held);
        continue;
      }
      if (*f & kPending) {
        goes[*f & ~kPending] = true;
        if (drawn_lines) by[*f & ~kPending] = static_cast<std::uint32_t>(seg);
      } else {
        drop(*f);
      }
      repoint(f, held);
    }
  PlaceMap moved, drawn;
  map_of(goes, &drawn);
  if (drawn_lines) {
    // The last segment of each rectangle is the one that stays: from the end, a superseded
    // segment's next one either stays or already names the one that does. Then the list keeps
    // only the superseded segments, in order, each with the number of its item among those that
    // stay (in place: a segment's entry never lies after it).
    for (std::size_t s = count; s-- > 0;)
      if (goes[s] && goes[by[s]]) by[s] = by[by[s]];
    std::size_t twice = 0;
    for (std::size_t s = 0; s < count; ++s)
      if (goes[s]) by[twice++] = drawn(by[s]);
    by.resize(twice);
    if (twice < by.capacity() / 2) by.shrink_to_fit();
    drawn_lines->by = std::move(by);
  }
  // The items left keep their order in the first places; the drawing's come after them, and
  // every entry is pointed at its item's place.
  std::size_t base = slots_.size();
  if (dead_ > 0) base = squeeze(&moved);
  for (auto it = permanent_by_rect_.begin(); it != permanent_by_rect_.end(); ++it)
    if (*it & kPending)
      repoint(it, static_cast<std::uint32_t>(base + drawn(*it & ~kPending)));
    else if (!moved.live.empty())
      repoint(it, moved(*it));
  drawing_.lines = nullptr;
  drawing_.current = static_cast<std::size_t>(-1);
  drawing_.first_seg = std::vector<std::size_t>();
  const std::size_t kept =
      count - static_cast<std::size_t>(std::count(goes.begin(), goes.end(), true));
  // As many places as the drawing needs, and a little for what is drawn after it (the rails, a
  // line on its own): growing by doubling would copy the million items to twice their room.
  const std::size_t need = base + kept;
  if (need > slots_.capacity()) slots_.reserve(need + need / 16);
  int l = 0, t = 0, r = 0, b = 0;  // what changed: the older items gone had the same rectangles
  seg = 0;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const ItemColour c = k < colours.size() ? colours[k] : ItemColour();
    const Line& line = lines[k];
    for (std::size_t i = 0; i + 4 <= line.size(); i += 4, ++seg) {
      const int x1 = line[i], y1 = line[i + 1], x2 = line[i + 2], y2 = line[i + 3];
      if (seg == 0) l = r = x1, t = b = y1;
      l = std::min({l, x1, x2}), r = std::max({r, x1, x2});
      t = std::min({t, y1, y2}), b = std::max({b, y1, y2});
      const ItemHandle h = next_handle_++;
      if (goes[seg]) continue;
      slots_.push_back(CanvasItem{h, x1, y1, x2, y2, c, false});
      if (kept <= 256) changed(x1, y1, x2, y2);
    }
  }
  added_ += count;
  if (kept > 256) changed(l, t, r, b);
  if (drawn_lines) drawn_lines->superseded = std::move(goes);
  return first;
}

bool CanvasItemStore::recolour(int x1, int y1, int x2, int y2, ItemColour colour) {
  auto f = permanent_by_rect_.find(RectKey{x1, y1, x2, y2});
  if (f == permanent_by_rect_.end()) return false;
  recolour(slots_[*f], colour);
  return true;
}

void CanvasItemStore::recolour(const CanvasItem& target, ItemColour colour) {
  // The items are ours; the view hands them out read-only.
  CanvasItem& item = const_cast<CanvasItem&>(target);
  if (item.colour == colour) return;
  if (recording_ && item.handle < mark_ && recoloured_since_mark_.insert(item.handle).second)
    removed_since_mark_.push_back(item);
  item.colour = colour;
  changed(item.x1, item.y1, item.x2, item.y2);
}

void CanvasItemStore::erase_item(std::size_t at) {
  if (!slots_[at].deletable) {
    auto r = permanent_by_rect_.find(key_of(slots_[at]));
    if (r != permanent_by_rect_.end() && *r == at) permanent_by_rect_.erase(r);
  }
  drop(at);
}

void CanvasItemStore::drop(std::size_t at) {
  note_removed(slots_[at]);
  slots_[at].handle = -slots_[at].handle;
  ++dead_;
}

void CanvasItemStore::clear() {
  if (recording_)
    for (const CanvasItem& item : items()) note_removed(item);
  slots_.clear();
  dead_ = 0;
  permanent_by_rect_.clear();
  ++revision_;
  if (listener_) listener_(-100000, -100000, 100000, 100000);
}

void CanvasItemStore::changed(int x1, int y1, int x2, int y2) {
  ++revision_;
  if (listener_) listener_(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

// Handles grow with creation, so the items added since the last take are exactly those with a
// handle from mark_ on: only the removal of an older item needs noting. An item that came and
// went since the last take leaves no trace. So recording costs nothing per item drawn, and at
// most one note per item that was there at the take.
// An older item goes once (nothing put back is recorded), so only one recoloured before can have
// been noted already.
void CanvasItemStore::note_removed(const CanvasItem& item) {
  if (!recording_ || item.handle >= mark_) return;
  if (!recoloured_since_mark_.empty() && recoloured_since_mark_.count(item.handle)) return;
  removed_since_mark_.push_back(item);
}

void CanvasItemStore::set_recording(bool on) {
  recording_ = on;
  removed_since_mark_.clear();
  recoloured_since_mark_.clear();
  mark_ = next_handle_;
}

namespace {

bool by_handle(const CanvasItem& a, const CanvasItem& b) { return a.handle < b.handle; }

// The item of this handle in a list in handle order, or the list's end.
template <typename Items>
auto find_handle(Items& items, ItemHandle h) {
  auto it = std::lower_bound(items.begin(), items.end(), h,
                             [](const CanvasItem& i, ItemHandle x) { return i.handle < x; });
  return it != items.end() && it->handle == h ? it : items.end();
}

// The items of both lists in handle order; where both hold a handle, a's item if a_wins, else b's.
std::vector<CanvasItem> merged(const std::vector<CanvasItem>& a, const std::vector<CanvasItem>& b,
                               bool a_wins) {
  std::vector<CanvasItem> out;
  out.reserve(a.size() + b.size());
  auto i = a.begin(), j = b.begin();
  while (i != a.end() || j != b.end()) {
    if (j == b.end() || (i != a.end() && i->handle < j->handle)) {
      out.push_back(*i++);
    } else if (i == a.end() || j->handle < i->handle) {
      out.push_back(*j++);
    } else {
      out.push_back(a_wins ? *i : *j);
      ++i, ++j;
    }
  }
  return out;
}

}  // namespace

CanvasChanges CanvasItemStore::take_changes() {
  CanvasChanges c;
  if (!recording_) return c;
  c.removed = std::move(removed_since_mark_);
  removed_since_mark_.clear();
  std::sort(c.removed.begin(), c.removed.end(), by_handle);
  // An older item recoloured and still there is in both, unless it has its old colour back.
  std::vector<ItemHandle> recoloured(recoloured_since_mark_.begin(), recoloured_since_mark_.end());
  recoloured_since_mark_.clear();
  std::sort(recoloured.begin(), recoloured.end());
  bool back = false;  // the lookups go in handle order, as in then()
  for (ItemHandle h : recoloured) {
    const std::size_t at = find(h);
    if (at == npos) continue;
    auto r = find_handle(c.removed, h);
    if (r != c.removed.end() && *r == slots_[at]) {
      r->handle = 0;  // handles start at 1: marks it for the sweep below
      back = true;
    } else {
      c.added.push_back(slots_[at]);
    }
  }
  if (back) std::erase_if(c.removed, [](const CanvasItem& i) { return i.handle == 0; });
  // The items added since the take come after every older one.
  for (std::size_t at = lower_place(mark_); at < slots_.size(); ++at)
    if (slots_[at].handle > 0) c.added.push_back(slots_[at]);
  mark_ = next_handle_;
  return c;
}

void CanvasItemStore::apply(const CanvasChanges& c, bool forward) {
  const auto& going = forward ? c.removed : c.added;
  const auto& coming = forward ? c.added : c.removed;
  const bool was_recording = recording_;
  recording_ = false;
  // Few items: tell the listener each rectangle; many: one change of everything.
  const bool each = going.size() + coming.size() <= 256;
  for (const CanvasItem& item : going) {
    const std::size_t at = find(item.handle);
    if (at == npos) continue;
    erase_item(at);
    if (each) changed(item.x1, item.y1, item.x2, item.y2);
  }
  compact(true);
  // The items coming are in handle order: merged with the items there in one pass, each lands
  // at its old stacking position, and the index entries move with their items.
  std::vector<CanvasItem> merged;
  merged.reserve(slots_.size() + coming.size());
  std::vector<std::uint32_t> moved(slots_.size());
  std::vector<std::uint32_t> put_back;  // places of the permanent items put back
  std::size_t i = 0;
  for (const CanvasItem& item : coming) {
    while (i < slots_.size() && slots_[i].handle < item.handle) {
      moved[i] = static_cast<std::uint32_t>(merged.size());
      merged.push_back(slots_[i++]);
    }
    if (i < slots_.size() && slots_[i].handle == item.handle) continue;  // there already
    if (!item.deletable) put_back.push_back(static_cast<std::uint32_t>(merged.size()));
    merged.push_back(item);
    if (each) changed(item.x1, item.y1, item.x2, item.y2);
  }
  while (i < slots_.size()) {
    moved[i] = static_cast<std::uint32_t>(merged.size());
    merged.push_back(slots_[i++]);
  }
  if (merged.size() != slots_.size()) {
    slots_.swap(merged);
    merged = std::vector<CanvasItem>();
    for (auto it = permanent_by_rect_.begin(); it != permanent_by_rect_.end(); ++it)
      repoint(it, moved[*it]);
    for (std::uint32_t at : put_back) {
      // The newest permanent item of a rectangle is the one a new item would supersede.
      auto [entry, fresh] = permanent_by_rect_.insert(at);
      if (!fresh && slots_[*entry].handle < slots_[at].handle) repoint(entry, at);
    }
  }
  if (!each) {
    ++revision_;
    if (listener_) listener_(-100000, -100000, 100000, 100000);
  }
  recording_ = was_recording;
}

// By handle: an item the second change takes away is either one the first brought (then it
// never was) or one from before (then it is removed); an item the second brings cancels only an
// identical one the first took away (an item recoloured and then given its colour back).
// The lookups go in handle order, so an entry marked for the sweep always lies before the next one
// sought, and the list is still in order for the search.
CanvasChanges then(CanvasChanges first, const CanvasChanges& second) {
  std::vector<CanvasItem> newly_removed;
  bool cancelled = false;
  for (const CanvasItem& item : second.removed) {
    auto a = find_handle(first.added, item.handle);
    if (a != first.added.end()) {
      a->handle = 0;  // handles start at 1: marks it for the sweep below
      cancelled = true;
    } else {
      newly_removed.push_back(item);
    }
  }
  if (cancelled) std::erase_if(first.added, [](const CanvasItem& i) { return i.handle == 0; });
  first.removed = merged(first.removed, newly_removed, true);
  std::vector<CanvasItem> newly_added;
  cancelled = false;
  for (const CanvasItem& item : second.added) {
    auto r = find_handle(first.removed, item.handle);
    if (r != first.removed.end() && *r == item) {
      r->handle = 0;
      cancelled = true;
    } else {
      newly_added.push_back(item);
    }
  }
  if (cancelled) std::erase_if(first.removed, [](const CanvasItem& i) { return i.handle == 0; });
  first.added = merged(first.added, newly_added, false);
  return first;
}

CanvasChanges inverse(CanvasChanges c) {
  std::swap(c.removed, c.added);
  return c;
}

bool outline_covers(int x1, int y1, int x2, int y2, int x, int y) {
  int l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
  if (x < l || x > r || y < t || y > b) return false;
  return x == l || x == r || y == t || y == b;
}

std::optional<std::string> CanvasItemStore::colour_at(int x, int y) const {
  const CanvasItemView all = items();
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if (outline_covers(it->x1, it->y1, it->x2, it->y2, x, y)) return it->colour;
  return std::nullopt;
}

}  // namespace lcs
