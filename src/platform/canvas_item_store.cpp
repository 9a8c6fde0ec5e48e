#include "platform/canvas_item_store.h"

#include <algorithm>
#include <mutex>
#include <string_view>

namespace lcs {

size_t CanvasItemStore::RectHash::operator()(const RectKey& k) const {
  size_t h = static_cast<size_t>(k.x1) * 0x9E3779B97F4A7C15ull;
  h ^= static_cast<size_t>(k.y1) + 0x9E3779B9 + (h << 6) + (h >> 2);
  h ^= static_cast<size_t>(k.x2) + 0x85EBCA6B + (h << 6) + (h >> 2);
  h ^= static_cast<size_t>(k.y2) + 0xC2B2AE35 + (h << 6) + (h >> 2);
  return h;
}

namespace {

// The names, each once. Nodes of a set never move, so a pointer to a name stays good; the lock
// lets any thread name a colour.
const std::string* interned(std::string_view name) {
  static std::mutex lock;
  static std::unordered_set<std::string>* names = new std::unordered_set<std::string>;
  std::string key(name);
  std::lock_guard<std::mutex> hold(lock);
  auto it = names->find(key);
  if (it == names->end()) it = names->insert(std::move(key)).first;
  return &*it;
}

}  // namespace

ItemColour::ItemColour() {
  static const std::string* const empty = interned("");
  name_ = empty;
}
ItemColour::ItemColour(const std::string& name) : name_(interned(name)) {}
ItemColour::ItemColour(const char* name) : name_(interned(name)) {}

ItemHandle CanvasItemStore::add(int x1, int y1, int x2, int y2, ItemColour colour, bool deletable,
                                ItemHandle* superseded) {
  ItemHandle h = next_handle_++;
  ++added_;
  if (superseded) *superseded = 0;
  items_.push_back(CanvasItem{h, x1, y1, x2, y2, colour, deletable});
  auto it = std::prev(items_.end());
  if (!deletable) {
    // The older permanent item of the same rectangle goes; its index entry takes the new one.
    auto [slot, fresh] = permanent_by_rect_.try_emplace(RectKey{x1, y1, x2, y2}, it);
    if (!fresh) {
      if (superseded) *superseded = slot->second->handle;
      drop(find(slot->second->handle));
      slot.value() = it;
    }
  }
  by_handle_.push_back(Entry{h, it});
  compact();
  changed(x1, y1, x2, y2);
  return h;
}

// Only the rectangle index: the handle list grows by doubling as it is, and reserving it exactly
// at each drawing would copy it whole every time.
void CanvasItemStore::reserve(std::size_t more) {
  permanent_by_rect_.reserve(permanent_by_rect_.size() + more);
}

void CanvasItemStore::remove(ItemHandle h) {
  auto f = find(h);
  if (f == by_handle_.end()) return;
  const CanvasItem item = *f->it;
  erase_item(f);
  changed(item.x1, item.y1, item.x2, item.y2);
  compact();
}

CanvasItemStore::EntryIt CanvasItemStore::find(ItemHandle h) {
  auto f = std::lower_bound(by_handle_.begin(), by_handle_.end(), h,
                            [](const Entry& e, ItemHandle x) { return e.handle < x; });
  if (f == by_handle_.end() || f->handle != h || f->it == items_.end()) return by_handle_.end();
  return f;
}

void CanvasItemStore::compact(bool always) {
  if (dead_ == 0 || (!always && (dead_ < 1024 || dead_ * 2 < by_handle_.size()))) return;
  std::erase_if(by_handle_, [this](const Entry& e) { return e.it == items_.end(); });
  dead_ = 0;
}

bool CanvasItemStore::recolour(int x1, int y1, int x2, int y2, ItemColour colour) {
  auto f = permanent_by_rect_.find(RectKey{x1, y1, x2, y2});
  if (f == permanent_by_rect_.end()) return false;
  recolour(*f->second, colour);
  return true;
}

void CanvasItemStore::recolour(const CanvasItem& target, ItemColour colour) {
  // The items are ours; the list hands them out read-only.
  CanvasItem& item = const_cast<CanvasItem&>(target);
  if (item.colour == colour) return;
  if (recording_ && item.handle < mark_ && recoloured_since_mark_.insert(item.handle).second)
    removed_since_mark_.push_back(item);
  item.colour = colour;
  changed(item.x1, item.y1, item.x2, item.y2);
}

void CanvasItemStore::erase_item(EntryIt f) {
  auto it = f->it;
  if (!it->deletable) {
    auto r = permanent_by_rect_.find(RectKey{it->x1, it->y1, it->x2, it->y2});
    if (r != permanent_by_rect_.end() && r->second == it) permanent_by_rect_.erase(r);
  }
  drop(f);
}

void CanvasItemStore::drop(EntryIt f) {
  auto it = f->it;
  note_removed(*it);
  f->it = items_.end();
  ++dead_;
  items_.erase(it);
}

void CanvasItemStore::clear() {
  if (recording_)
    for (const CanvasItem& item : items_) note_removed(item);
  items_.clear();
  by_handle_.clear();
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
    auto f = find(h);
    if (f == by_handle_.end()) continue;
    auto r = find_handle(c.removed, h);
    if (r != c.removed.end() && *r == *f->it) {
      r->handle = 0;  // handles start at 1: marks it for the sweep below
      back = true;
    } else {
      c.added.push_back(*f->it);
    }
  }
  if (back) std::erase_if(c.removed, [](const CanvasItem& i) { return i.handle == 0; });
  // The items added since the take come after every older one.
  auto from = std::lower_bound(by_handle_.begin(), by_handle_.end(), mark_,
                               [](const Entry& e, ItemHandle x) { return e.handle < x; });
  for (auto it = from; it != by_handle_.end(); ++it)
    if (it->it != items_.end()) c.added.push_back(*it->it);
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
    auto f = find(item.handle);
    if (f == by_handle_.end()) continue;
    erase_item(f);
    if (each) changed(item.x1, item.y1, item.x2, item.y2);
  }
  // With no dead entries, the entry after a handle's place is the item it goes before. The items
  // coming are in handle order, so each one's place among the items already there does not
  // depend on those put back before it: their entries are gathered and merged in at the end.
  compact(true);
  const std::size_t old_entries = by_handle_.size();
  for (const CanvasItem& item : coming) {
    const ItemHandle h = item.handle;
    const auto old_end = by_handle_.begin() + static_cast<std::ptrdiff_t>(old_entries);
    auto next = std::lower_bound(by_handle_.begin(), old_end, h,
                                 [](const Entry& e, ItemHandle x) { return e.handle < x; });
    if (next != old_end && next->handle == h) continue;
    auto it = items_.insert(next == old_end ? items_.end() : next->it, item);
    by_handle_.push_back(Entry{h, it});
    if (!item.deletable) {
      // The newest permanent item of a rectangle is the one a new item would supersede.
      auto [r, fresh] = permanent_by_rect_.emplace(RectKey{item.x1, item.y1, item.x2, item.y2}, it);
      if (!fresh && r->second->handle < h) r.value() = it;
    }
    if (each) changed(item.x1, item.y1, item.x2, item.y2);
  }
  std::inplace_merge(
      by_handle_.begin(), by_handle_.begin() + static_cast<std::ptrdiff_t>(old_entries),
      by_handle_.end(), [](const Entry& a, const Entry& b) { return a.handle < b.handle; });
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
  for (auto it = items_.rbegin(); it != items_.rend(); ++it)
    if (outline_covers(it->x1, it->y1, it->x2, it->y2, x, y)) return it->colour;
  return std::nullopt;
}

}  // namespace lcs
