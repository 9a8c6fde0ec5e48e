#include "platform/canvas_widget.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QHashFunctions>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

#include "platform/button_face.h"
#include "platform/canvas_accessible.h"
#include "platform/plain_text.h"

namespace lcs {

CanvasWidget::CanvasWidget(QWidget* parent, int width, int height, const QString& background)
    : QWidget(parent), background_(background) {
  setFixedSize(width, height);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::TabFocus);
  install_canvas_accessibility();
  // Keys are handles given out in turn, which fill the table evenly: it may be kept fuller than
  // the default half, which at hundreds of thousands of buttons is megabytes of empty slots.
  buttons_.max_load_factor(0.85f);
  store_.set_change_listener(
      [this](int x1, int y1, int x2, int y2) { note_dirty(x1, y1, x2, y2); });
}

CanvasWidget::~CanvasWidget() {
  // The buttons must not report to a canvas that is going, nor their interfaces outlive it.
  for (auto& [key, b] : buttons_) b->canvas_ = nullptr;
  for (const auto& [key, id] : accessible_ids_)
    if (QAccessible::accessibleInterface(id)) QAccessible::deleteAccessibleInterface(id);
}

void CanvasWidget::note_dirty(int x1, int y1, int x2, int y2) {
  // Only what lies on the canvas can be seen; the store's "everything changed" is clipped too.
  const int l = std::max(x1, 0), t = std::max(y1, 0);
  const int r = std::min(x2, width() - 1), b = std::min(y2, height() - 1);
  if (l > r || t > b) return;
  const QRect rect(QPoint(l, t), QPoint(r, b));
  dirty_bounds_ = dirty_bounds_.united(rect);
  if (dirty_.size() <= kMaxDirtyRects) dirty_.push_back(rect);
  post_flush();
}

void CanvasWidget::post_flush() {
  if (flush_posted_) return;
  flush_posted_ = true;
  QMetaObject::invokeMethod(this, &CanvasWidget::flush_dirty, Qt::QueuedConnection);
}

void CanvasWidget::flush_dirty() {
  flush_posted_ = false;
  removed_.clear();
  // Whatever changed a name (a connection, an erased line) changed the picture too.
  tell_names_changed(this);
  if (dirty_.empty()) return;
  QRegion region;
  if (dirty_.size() > kMaxDirtyRects) {
    region = dirty_bounds_;
  } else {
    for (const QRect& r : dirty_) region += r;
  }
  dirty_.clear();
  dirty_bounds_ = QRect();
  update(region);
}

void CanvasWidget::button_dirty(const QRect& parent_rect) {
  if (parent_rect.isEmpty()) return;
  const QRect r = parent_rect.translated(-pos());
  note_dirty(r.left(), r.top(), r.right(), r.bottom());
}

CanvasButton* CanvasWidget::add_button(int key) {
  auto b = std::make_unique<CanvasButton>(font(), this);
  CanvasButton* raw = b.get();
  raw->key_ = key;
  buttons_[key] = std::move(b);
  stack_current_ = false;
  tell_button_added(this, key);
  return raw;
}

const CanvasWidget::ButtonStack& CanvasWidget::buttons() const {
  if (!stack_current_) {
    stack_.clear();
    stack_.reserve(buttons_.size());
    for (const auto& [key, b] : buttons_) stack_.emplace_back(key, b.get());
    std::sort(stack_.begin(), stack_.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    stack_current_ = true;
  }
  return stack_;
}

CanvasButton* CanvasWidget::button(int key) const {
  auto it = buttons_.find(key);
  return it == buttons_.end() ? nullptr : it->second.get();
}

void CanvasWidget::remove_button(int key) {
  auto it = buttons_.find(key);
  if (it == buttons_.end()) return;
  // Told while the button is still there to be named.
  tell_button_removing(this, key);
  it = buttons_.find(key);
  button_dirty(it->second->geometry());
  it->second->canvas_ = nullptr;
  std::unique_ptr<CanvasButton> gone = std::move(it.value());
  buttons_.erase(it);
  if (handling_ > 0) removed_.push_back(std::move(gone));
  stack_current_ = false;
  if (pressed_ == key) pressed_.reset();
  if (focused_ == key) focused_.reset();
  post_flush();
}

void CanvasWidget::rekey_button(int from, int to) {
  auto it = buttons_.find(from);
  if (it == buttons_.end() || from == to || buttons_.count(to)) return;
  std::unique_ptr<CanvasButton> b = std::move(it.value());
  buttons_.erase(it);
  button_dirty(b->geometry());
  b->key_ = to;
  buttons_.emplace(to, std::move(b));
  stack_current_ = false;
  if (pressed_ == from) pressed_ = to;
  if (focused_ == from) focused_ = to;
  tell_button_rekeyed(this, from, to);
}

std::optional<int> CanvasWidget::key_at(QPoint parent_point) const {
  const ButtonStack& stack = buttons();
  for (auto it = stack.rbegin(); it != stack.rend(); ++it)
    if (it->second->geometry().contains(parent_point)) return it->first;
  return std::nullopt;
}

CanvasButton* CanvasWidget::button_at(QPoint parent_point) const {
  const std::optional<int> key = key_at(parent_point);
  return key ? button(*key) : nullptr;
}

CanvasButton* CanvasWidget::pressed_button() const {
  return pressed_ ? button(*pressed_) : nullptr;
}

const QColor& CanvasWidget::colour(ItemColour name) const {
  auto it = colours_.find(&name.name());
  if (it == colours_.end())
    it = colours_.emplace(&name.name(), QColor(QString::fromStdString(name))).first;
  return it->second;
}

void CanvasWidget::paint_canvas(QPainter& p, const QRect& clip) const {
  p.fillRect(clip, QColor(background_));
  const int cl = clip.left(), cr = clip.right(), ct = clip.top(), cb = clip.bottom();
  ItemColour last_name;
  const QColor* c = nullptr;
  for (const CanvasItem& it : store_.items()) {
    const int l = std::min(it.x1, it.x2), r = std::max(it.x1, it.x2);
    const int t = std::min(it.y1, it.y2), b = std::max(it.y1, it.y2);
    if (r < cl || l > cr || b < ct || t > cb) continue;
    if (!c || last_name != it.colour) {
      c = &colour(it.colour);
      last_name = it.colour;
    }
    // Outline exactly one pixel wide, covering both corners.
    p.fillRect(l, t, r - l + 1, 1, *c);
    if (b != t) p.fillRect(l, b, r - l + 1, 1, *c);
    if (b - t > 1) {
      p.fillRect(l, t + 1, 1, b - t - 1, *c);
      if (r != l) p.fillRect(r, t + 1, 1, b - t - 1, *c);
    }
  }
  // The buttons, each within the clip, above every item.
  const QRect parent_clip = clip.translated(pos());
  p.save();
  p.setClipRect(clip, Qt::IntersectClip);
  for (const CanvasButton* b : seen_buttons(parent_clip)) paint_button(p, *b);
  if (focused_ && hasFocus())
    if (const CanvasButton* b = button(*focused_); b && b->geometry().intersects(parent_clip))
      ButtonFace::paint_focus_mark(p, b->geometry().translated(-pos()));
  p.restore();
}

// Every face fills its whole rectangle and paints nothing outside it (a text face is a picture of
// exactly that size, an image exactly fills its button), so a button lying wholly under the
// buttons above it shows no pixel: leaving it out gives the same picture. A circuit at the limits
// stacks a hundred thousand line buttons on a few hundred rows, and painting each of them, faces
// that then lay hidden, was nearly all of opening it. Only buttons on the same row (the same top
// and bottom) are taken to cover each other, which is how they pile up.
const std::vector<const CanvasButton*>& CanvasWidget::seen_buttons(const QRect& parent_clip) const {
  seen_.clear();
  for (auto it = covered_.begin(); it != covered_.end(); ++it) it.value().clear();
  const ButtonStack& stack = buttons();
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    const QRect& g = it->second->geometry();
    if (!g.intersects(parent_clip)) continue;
    const std::uint64_t row =
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(g.top())) << 32) |
        static_cast<std::uint32_t>(g.bottom());
    auto& spans = covered_[row];
    const int l = g.left(), r = g.right();
    // The first span that ends at or after l - 1 (touching spans are merged).
    auto s = std::lower_bound(
        spans.begin(), spans.end(), l,
        [](const std::pair<int, int>& span, int x) { return span.second < x - 1; });
    if (s != spans.end() && s->first <= l && s->second >= r) continue;  // wholly under others
    seen_.push_back(it->second);
    // Merge [l, r] with every span it touches.
    int nl = l, nr = r;
    auto e = s;
    while (e != spans.end() && e->first <= r + 1) {
      nl = std::min(nl, e->first);
      nr = std::max(nr, e->second);
      ++e;
    }
    s = spans.erase(s, e);
    spans.insert(s, {nl, nr});
  }
  // Rows forgotten once they are many, so a canvas that once held many keeps no more than it needs.
  if (covered_.size() > 4 * seen_.size() + 1024) covered_.clear();
  std::reverse(seen_.begin(), seen_.end());
  return seen_;
}

// Text faces are painted once into a picture and then copied: shaping a text, and above all a
// colour emoji (the lamps), costs a millisecond, which tens of thousands of buttons cannot afford.
// The face is opaque, so the copy has the same pixels as painting it in place.
void CanvasWidget::paint_button(QPainter& p, const CanvasButton& b) const {
  const QRect r = b.geometry().translated(-pos());
  if (!b.image().isNull()) {
    b.paint_face(p, r);
    return;
  }
  const FaceKey key{b.label_index(), b.look_index(), r.width(), r.height(), b.is_down()};
  auto it = faces_.find(key);
  if (it == faces_.end()) {
    if (faces_.size() >= kMaxFaces) faces_.clear();
    QImage face(r.size(), QImage::Format_RGB32);
    QPainter fp(&face);
    b.paint_face(fp, QRect(QPoint(0, 0), r.size()));
    fp.end();
    it = faces_.emplace(key, std::move(face)).first;
  }
  p.drawImage(r.topLeft(), it->second);
}

size_t CanvasWidget::FaceKeyHash::operator()(const FaceKey& k) const {
  return qHashMulti(0, k.label, k.look, k.width, k.height, k.down);
}

void CanvasWidget::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  paint_canvas(p, e->rect());
}

bool CanvasWidget::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(e);
    const CanvasButton* b = button_at(mapToParent(help->pos()));
    const QString name = b ? button_name(*b) : QString();
    if (!name.isEmpty()) {
      QToolTip::showText(help->globalPos(), plain_tooltip(name), this,
                         b->geometry().translated(-pos()));
    } else {
      QToolTip::hideText();
      e->ignore();
    }
    return true;
  }
  return QWidget::event(e);
}

// A press on a button is the button's, as it would be on a push button: the left button calls its
// press handler and holds it down; the click it completes, released over it, calls its command.
// Other mouse buttons do nothing there. A press on the background is the canvas's gesture.
void CanvasWidget::mousePressEvent(QMouseEvent* e) {
  const Handling handling(this);
  const QPoint pt = e->position().toPoint();
  if (press_on_button_) return;  // a second mouse button during a press on a button
  if (const std::optional<int> key = key_at(mapToParent(pt))) {
    press_on_button_ = true;
    if (e->button() != Qt::LeftButton) return;
    CanvasButton* b = button(*key);
    b->invoke_press();
    // The handler may have taken the button away.
    pressed_ = key;
    if (CanvasButton* still = pressed_button(); still == b)
      still->set_down(true);
    else
      pressed_.reset();
    return;
  }
  if (e->button() == Qt::LeftButton && on_left_press) on_left_press(pt.x(), pt.y());
  if (e->button() == Qt::RightButton && on_right_press) on_right_press(pt.x(), pt.y());
}

void CanvasWidget::mouseMoveEvent(QMouseEvent* e) {
  const Handling handling(this);
  const QPoint pt = e->position().toPoint();
  if (press_on_button_) {
    if (CanvasButton* b = pressed_button()) b->set_down(b->geometry().contains(mapToParent(pt)));
    return;
  }
  if ((e->buttons() & Qt::LeftButton) && on_left_drag) on_left_drag(pt.x(), pt.y());
}

void CanvasWidget::mouseReleaseEvent(QMouseEvent* e) {
  const Handling handling(this);
  const QPoint pt = e->position().toPoint();
  if (press_on_button_) {
    if (e->buttons() != Qt::NoButton) return;  // the press ends with its last mouse button
    press_on_button_ = false;
    CanvasButton* b = pressed_button();
    pressed_.reset();
    if (b && b->is_down()) {
      b->set_down(false);
      b->invoke();
    }
    return;
  }
  if (e->button() == Qt::LeftButton && on_left_release) on_left_release(pt.x(), pt.y());
}

QString CanvasWidget::button_name(const CanvasButton& b) const {
  return name_of_button ? name_of_button(b) : b.name();
}

QString CanvasWidget::button_description(const CanvasButton& b) const {
  return description_of_button ? description_of_button(b) : QString();
}

std::optional<bool> CanvasWidget::button_checked(const CanvasButton& b) const {
  return checked_of_button ? checked_of_button(b) : std::nullopt;
}

// Only while assistive technology listens: the state is asked for when it is wanted, and a
// circuit of thousands of buttons changes many faces at once.
void CanvasWidget::button_face_changed(CanvasButton& b) {
  if (!checked_of_button || !accessibility_active()) return;
  const bool checked = button_checked(b).value_or(false);
  if (checked == b.checked_told_) return;
  b.checked_told_ = checked;
  tell_button_checked(this, b.key_);
}

// Reading order: by the centre's row, then from left to right; the key breaks ties, so the order
// is total and every button is reached once.
namespace {
struct ReadingPlace {
  int y, x, key;
  auto operator<=>(const ReadingPlace&) const = default;
};
ReadingPlace reading_place(const CanvasButton& b, int key) {
  const QRect& g = b.geometry();
  return {g.top() + g.height() / 2, g.left() + g.width() / 2, key};
}
}  // namespace

std::optional<int> CanvasWidget::next_in_reading_order(std::optional<int> from,
                                                       bool forward) const {
  std::optional<ReadingPlace> start;
  if (from)
    if (const CanvasButton* b = button(*from)) start = reading_place(*b, *from);
  std::optional<ReadingPlace> best;
  for (const auto& [key, b] : buttons_) {
    const ReadingPlace p = reading_place(*b, key);
    if (start && (forward ? !(*start < p) : !(p < *start))) continue;
    if (!best || (forward ? p < *best : *best < p)) best = p;
  }
  if (!best) return std::nullopt;
  return best->key;
}

void CanvasWidget::set_focused(std::optional<int> key) {
  if (focused_)
    if (const CanvasButton* b = button(*focused_)) button_dirty(b->geometry());
  focused_ = key;
  if (focused_)
    if (const CanvasButton* b = button(*focused_)) button_dirty(b->geometry());
  if (focused_ && hasFocus()) tell_button_focused(this, *focused_);
}

void CanvasWidget::focus_button(int key) {
  if (!button(key)) return;
  if (!hasFocus()) {
    focused_ = key;
    setFocus(Qt::OtherFocusReason);
  } else {
    set_focused(key);
  }
}

// Tab and Shift+Tab bring the focus to the first or the last button. Otherwise (the window
// activated) the canvas keeps the button it had, or has the focus itself, on no button: a key
// pressed then presses nothing by surprise, and Tab goes on to the toolbar. The canvas paints its
// own focus mark; a repaint of the whole canvas, as a widget gaining focus asks for, is not
// needed.
void CanvasWidget::focusInEvent(QFocusEvent* e) {
  std::optional<int> key = focused_;
  if (e->reason() == Qt::TabFocusReason)
    key = next_in_reading_order(std::nullopt, true);
  else if (e->reason() == Qt::BacktabFocusReason)
    key = next_in_reading_order(std::nullopt, false);
  else if (key && !button(*key))
    key.reset();
  focused_.reset();
  set_focused(key);
}

void CanvasWidget::focusOutEvent(QFocusEvent*) {
  if (focused_)
    if (const CanvasButton* b = button(*focused_)) button_dirty(b->geometry());
}

bool CanvasWidget::focusNextPrevChild(bool next) {
  if (hasFocus() && focused_) {
    if (const std::optional<int> key = next_in_reading_order(focused_, next)) {
      set_focused(key);
      return true;
    }
  }
  return QWidget::focusNextPrevChild(next);
}

// Space or Return: the press and then the click, as a mouse gives them; held down, once.
void CanvasWidget::keyPressEvent(QKeyEvent* e) {
  const Handling handling(this);
  const int k = e->key();
  if ((k != Qt::Key_Space && k != Qt::Key_Return && k != Qt::Key_Enter) ||
      e->modifiers() & ~Qt::KeypadModifier || !focused_) {
    QWidget::keyPressEvent(e);
    return;
  }
  e->accept();
  if (e->isAutoRepeat() || press_on_button_) return;
  const int key = *focused_;
  if (CanvasButton* b = button(key)) b->invoke_press();
  // The press may have taken the button away.
  if (CanvasButton* b = button(key)) b->invoke();
}

}  // namespace lcs
