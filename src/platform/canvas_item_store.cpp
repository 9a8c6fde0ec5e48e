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
    RectKey key{x1, y1, x2, y2};
    auto old = permanent_by_rect_.find(key);
    if (old != permanent_by_rect_.end()) {
      by_handle_.erase(old->second->handle);
      items_.erase(old->second);
      permanent_by_rect_.erase(old);
    }
  }
  items_.push_back(CanvasItem{h, x1, y1, x2, y2, colour, deletable});
  auto it = std::prev(items_.end());
  by_handle_.emplace(h, it);
  if (!deletable) permanent_by_rect_.emplace(RectKey{x1, y1, x2, y2}, it);
  changed(x1, y1, x2, y2);
  return h;
}

void CanvasItemStore::remove(ItemHandle h) {
  auto f = by_handle_.find(h);
  if (f == by_handle_.end()) return;
  CanvasItem item = *f->second;
  if (!item.deletable) permanent_by_rect_.erase(RectKey{item.x1, item.y1, item.x2, item.y2});
  items_.erase(f->second);
  by_handle_.erase(f);
  changed(item.x1, item.y1, item.x2, item.y2);
}

void CanvasItemStore::clear() {
  items_.clear();
  by_handle_.clear();
  permanent_by_rect_.clear();
  ++revision_;
  if (listener_) listener_(-100000, -100000, 100000, 100000);
}

void CanvasItemStore::changed(int x1, int y1, int x2, int y2) {
  ++revision_;
  if (listener_)
    listener_(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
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
