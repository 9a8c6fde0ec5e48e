#include "platform/canvas_item_store.h"

#include <algorithm>

namespace lcs {

size_t CanvasItemStore::RectHash::operator()(const RectKey& k) const {
  size_t h = static_cast<size_t>(k.x1) * 0x9E3779B97F4A7C15ull;
  h ^= static_cast<size_t>(k.y1) + 0x9E3779B9 + (h << 6) + (h >> 2);
  h ^= static_cast<size_t>(k.x2) + 0x85EBCA6B + (h << 6) + (h >> 2);
  h ^= static_cast<size_t>(k.y2) + 0xC2B2AE35 + (h << 6) + (h >> 2);
  return h;
}

ItemHandle CanvasItemStore::add(int x1, int y1, int x2, int y2, const std::string& colour,
                                bool deletable) {
  ItemHandle h = next_handle_++;
  ++added_;
  if (!deletable) {
    auto old = permanent_by_rect_.find(RectKey{x1, y1, x2, y2});
    if (old != permanent_by_rect_.end()) erase_item(by_handle_.find(old->second->handle));
  }
  items_.push_back(CanvasItem{h, x1, y1, x2, y2, colour, deletable});
  auto it = std::prev(items_.end());
  by_handle_.emplace_hint(by_handle_.end(), h, it);
  if (!deletable) permanent_by_rect_.emplace(RectKey{x1, y1, x2, y2}, it);
  changed(x1, y1, x2, y2);
  return h;
}

void CanvasItemStore::remove(ItemHandle h) {
  auto f = by_handle_.find(h);
  if (f == by_handle_.end()) return;
  const CanvasItem item = *f->second;
  erase_item(f);
  changed(item.x1, item.y1, item.x2, item.y2);
}

bool CanvasItemStore::recolour(int x1, int y1, int x2, int y2, const std::string& colour) {
  auto f = permanent_by_rect_.find(RectKey{x1, y1, x2, y2});
  if (f == permanent_by_rect_.end()) return false;
  recolour(*f->second, colour);
  return true;
}

void CanvasItemStore::recolour(const CanvasItem& target, const std::string& colour) {
  // The items are ours; the list hands them out read-only.
  CanvasItem& item = const_cast<CanvasItem&>(target);
  if (item.colour == colour) return;
  if (recording_ && item.handle < mark_) {
    if (removed_since_mark_.try_emplace(item.handle, item).second)
      recoloured_since_mark_.push_back(item.handle);
  }
  item.colour = colour;
  changed(item.x1, item.y1, item.x2, item.y2);
}

void CanvasItemStore::erase_item(
    std::map<ItemHandle, std::list<CanvasItem>::iterator>::iterator f) {
  auto it = f->second;
  note_removed(*it);
  if (!it->deletable) {
    auto r = permanent_by_rect_.find(RectKey{it->x1, it->y1, it->x2, it->y2});
    if (r != permanent_by_rect_.end() && r->second == it) permanent_by_rect_.erase(r);
  }
  by_handle_.erase(f);
  items_.erase(it);
}

void CanvasItemStore::clear() {
  if (recording_)
    for (const CanvasItem& item : items_) note_removed(item);
  items_.clear();
  by_handle_.clear();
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
void CanvasItemStore::note_removed(const CanvasItem& item) {
  if (recording_ && item.handle < mark_) removed_since_mark_.try_emplace(item.handle, item);
}

void CanvasItemStore::set_recording(bool on) {
  recording_ = on;
  removed_since_mark_.clear();
  recoloured_since_mark_.clear();
  mark_ = next_handle_;
}

CanvasChanges CanvasItemStore::take_changes() {
  CanvasChanges c;
  if (!recording_) return c;
  c.removed = std::move(removed_since_mark_);
  removed_since_mark_.clear();
  // An older item recoloured and still there is in both, unless it has its old colour back.
  for (ItemHandle h : recoloured_since_mark_) {
    auto f = by_handle_.find(h);
    if (f == by_handle_.end()) continue;
    auto r = c.removed.find(h);
    if (r != c.removed.end() && r->second == *f->second)
      c.removed.erase(r);
    else
      c.added.emplace(h, *f->second);
  }
  recoloured_since_mark_.clear();
  for (auto it = by_handle_.lower_bound(mark_); it != by_handle_.end(); ++it)
    c.added.emplace_hint(c.added.end(), it->first, *it->second);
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
  for (const auto& [h, item] : going) {
    auto f = by_handle_.find(h);
    if (f == by_handle_.end()) continue;
    erase_item(f);
    if (each) changed(item.x1, item.y1, item.x2, item.y2);
  }
  for (const auto& [h, item] : coming) {
    if (by_handle_.count(h)) continue;
    auto next = by_handle_.lower_bound(h);
    auto it = items_.insert(next == by_handle_.end() ? items_.end() : next->second, item);
    by_handle_.emplace_hint(next, h, it);
    if (!item.deletable) {
      // The newest permanent item of a rectangle is the one a new item would supersede.
      auto [r, fresh] = permanent_by_rect_.emplace(RectKey{item.x1, item.y1, item.x2, item.y2}, it);
      if (!fresh && r->second->handle < h) r->second = it;
    }
    if (each) changed(item.x1, item.y1, item.x2, item.y2);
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
CanvasChanges then(CanvasChanges first, const CanvasChanges& second) {
  for (const auto& [h, item] : second.removed)
    if (first.added.erase(h) == 0) first.removed.emplace(h, item);
  for (const auto& [h, item] : second.added) {
    auto r = first.removed.find(h);
    if (r != first.removed.end() && r->second == item)
      first.removed.erase(r);
    else
      first.added.insert_or_assign(h, item);
  }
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
