/*
 * Presents the buttons a canvas paints itself to assistive technology, as children of the canvas
 * with a name, a state and a press action. Qt asks the canvas's interface for a child by index,
 * position or focus; that becomes a key, and interface_for finds or makes the button's interface.
 * The ids it registers are held in the canvas's accessible_ids(), which the tell_ functions also
 * read and update. These functions report additions, removals, new keys, names, checks and focus,
 * and the key map has to follow each removal or rekeying.
 */
#include "platform/canvas_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "platform/canvas_widget.h"

namespace lcs {

namespace {

// Holds a key rather than a button pointer and looks the button up at each question, so an
// interface that a client still holds after its button has gone answers as invalid instead of
// reading a dead object.
class ButtonAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  ButtonAccessible(CanvasWidget* canvas, int key) : canvas_(canvas), key_(key) {}

  int key() const { return key_; }
  void set_key(int key) { key_ = key; }

  bool isValid() const override { return button() != nullptr; }
  // With no QObject behind a button, Qt cannot find its interface from an object; the id kept by
  // interface_for takes that role.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return canvas_ ? canvas_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return canvas_ ? QAccessible::queryAccessibleInterface(canvas_.data()) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override {
    const CanvasButton* b = button();
    if (!b) return {};
    if (t == QAccessible::Name) {
      // Remembers what the client was told, so that name_changed() can compare it later; a name
      // nobody has read needs no change event.
      name_read_ = true;
      return told_name_ = canvas_->button_name(*b);
    }
    if (t == QAccessible::Description) return canvas_->button_description(*b);
    return {};
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    const CanvasButton* b = button();
    if (!b || !canvas_ || !canvas_->parentWidget()) return {};
    const QWidget* parent = canvas_->parentWidget();
    // Button geometry is in the coordinates of the canvas's parent, so the parent does the mapping
    // to the screen, as CanvasAccessible::childAt does in reverse.
    return QRect(parent->mapToGlobal(b->geometry().topLeft()), b->geometry().size());
  }
  QAccessible::Role role() const override { return QAccessible::Button; }
  QAccessible::State state() const override {
    QAccessible::State s;
    const CanvasButton* b = button();
    if (!b) {
      s.invalid = true;
      return s;
    }
    s.pressed = b->is_down();
    s.focusable = true;
    s.focused = canvas_->hasFocus() && canvas_->focused_key() == key_;
    // An empty optional means the button has no on/off state, and it is then not reported as
    // checkable at all.
    if (const std::optional<bool> checked = canvas_->button_checked(*b)) {
      s.checkable = true;
      s.checked = *checked;
    }
    return s;
  }
  // Qt reaches the actions through this cast; without it the button would be announced but could
  // not be pressed.
  void* interface_cast(QAccessible::InterfaceType t) override {
    return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                             : nullptr;
  }

  QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
  // The press and its completed click, as the mouse gives them, but from the event loop: the
  // caller (a screen reader, over D-Bus) must not wait on a question the click may ask.
  void doAction(const QString& name) override {
    if (!canvas_) return;
    if (name == setFocusAction()) {
      canvas_->focus_button(key_);
      return;
    }
    if (name != pressAction()) return;
    QMetaObject::invokeMethod(
        canvas_.data(),
        [canvas = canvas_, key = key_] {
          // The button is looked up again for the click because the press handler may have removed
          // it. The captured pointer is guarded too, as the canvas may go in between.
          if (CanvasButton* b = canvas ? canvas->button(key) : nullptr) b->invoke_press();
          if (CanvasButton* b = canvas ? canvas->button(key) : nullptr) b->invoke();
        },
        Qt::QueuedConnection);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  // The name was read and differs from what was read.
  bool name_changed() const {
    const CanvasButton* b = button();
    return b && name_read_ && told_name_ != canvas_->button_name(*b);
  }

 private:
  CanvasButton* button() const { return canvas_ ? canvas_->button(key_) : nullptr; }

  QPointer<CanvasWidget> canvas_;
  int key_;
  mutable QString told_name_;
  mutable bool name_read_ = false;
};

// The interface of the button under this key, made when first asked for and kept in Qt's
// registry; nullptr when there is no such button.
QAccessibleInterface* interface_for(CanvasWidget* canvas, int key) {
  auto& ids = canvas->accessible_ids();
  auto it = ids.find(key);
  // An id can outlive its interface in Qt's registry; then a new interface is made below and its
  // id replaces the old one.
  if (it != ids.end())
    if (QAccessibleInterface* i = QAccessible::accessibleInterface(it->second)) return i;
  if (!canvas->button(key)) return nullptr;
  auto* i = new ButtonAccessible(canvas, key);
  // Registering hands the interface to Qt's registry, which owns it from here until it is deleted
  // by id.
  ids[key] = QAccessible::registerAccessibleInterface(i);
  return i;
}

class CanvasAccessible final : public QAccessibleWidget {
 public:
  explicit CanvasAccessible(CanvasWidget* w) : QAccessibleWidget(w, QAccessible::Canvas) {}

  int childCount() const override { return static_cast<int>(canvas()->button_count()); }
  QAccessibleInterface* child(int index) const override {
    const auto& buttons = canvas()->buttons();
    if (index < 0 || static_cast<size_t>(index) >= buttons.size()) return nullptr;
    // An index is a place in the stack, not a key: with keys 2, 5 and 9, index 1 gives the button
    // with key 5.
    return interface_for(canvas(), buttons[static_cast<size_t>(index)].first);
  }
  // The stack is in key order, so a child's place is found by its key.
  int indexOfChild(const QAccessibleInterface* child) const override {
    const auto* b = dynamic_cast<const ButtonAccessible*>(child);
    if (!b || !b->isValid()) return -1;
    const auto& buttons = canvas()->buttons();
    auto it = std::lower_bound(buttons.begin(), buttons.end(), b->key(),
                               [](const auto& entry, int key) { return entry.first < key; });
    // The search stops at the first key not below the one sought: among 2, 5 and 9, key 6 lands on
    // 9, and this check turns that into -1.
    if (it == buttons.end() || it->first != b->key()) return -1;
    return static_cast<int>(it - buttons.begin());
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    const QWidget* parent = canvas()->parentWidget();
    if (!parent) return nullptr;
    const std::optional<int> key = canvas()->key_at(parent->mapFromGlobal(QPoint(x, y)));
    return key ? interface_for(canvas(), *key) : nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    if (!canvas()->hasFocus()) return nullptr;
    const std::optional<int> key = canvas()->focused_key();
    return key ? interface_for(canvas(), *key) : nullptr;
  }

 private:
  CanvasWidget* canvas() const { return static_cast<CanvasWidget*>(widget()); }
};

QAccessibleInterface* canvas_factory(const QString&, QObject* object) {
  if (auto* c = qobject_cast<CanvasWidget*>(object)) return new CanvasAccessible(c);
  // A null result lets Qt go on to its other factories for widgets that are not canvases.
  return nullptr;
}

void send(QAccessibleInterface* i, QAccessible::Event type) {
  if (!i) return;
  QAccessibleEvent e(i, type);
  QAccessible::updateAccessibility(&e);
}

}  // namespace

void install_canvas_accessibility() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(canvas_factory);
}

bool accessibility_active() { return QAccessible::isActive(); }

// The button must already be in the canvas, or interface_for finds nothing and no event is sent.
void tell_button_added(CanvasWidget* canvas, int key) {
  if (!accessibility_active()) return;
  send(interface_for(canvas, key), QAccessible::ObjectCreated);
}

// The button's interface goes with it, so that a button made later under the same key (undo
// makes buttons again under their old keys) is not mistaken for it.
void tell_button_removing(CanvasWidget* canvas, int key) {
  auto& ids = canvas->accessible_ids();
  if (accessibility_active()) send(interface_for(canvas, key), QAccessible::ObjectDestroyed);
  // Looked up only after the event, since interface_for may just have added an entry for this key,
  // which has to be removed as well.
  auto it = ids.find(key);
  if (it == ids.end()) return;
  const QAccessible::Id id = it->second;
  ids.erase(it);
  if (QAccessible::accessibleInterface(id)) QAccessible::deleteAccessibleInterface(id);
}

// Runs even while accessibility is inactive, because the map must keep matching the canvas. Going
// from key 5 to 7 moves the same id and interface, so a client holding it keeps the same button.
void tell_button_rekeyed(CanvasWidget* canvas, int from, int to) {
  auto& ids = canvas->accessible_ids();
  auto it = ids.find(from);
  if (it == ids.end()) return;
  const QAccessible::Id id = it->second;
  ids.erase(it);
  if (auto* i = dynamic_cast<ButtonAccessible*>(QAccessible::accessibleInterface(id))) {
    i->set_key(to);
    ids[to] = id;
  }
}

void tell_button_checked(CanvasWidget* canvas, int key) {
  if (!accessibility_active()) return;
  QAccessibleInterface* i = interface_for(canvas, key);
  if (!i) return;
  // Marks which part of the state changed, not its new value; the listener reads that from
  // state(), so the button must have changed before this call.
  QAccessible::State changed;
  changed.checked = true;
  QAccessibleStateChangeEvent e(i, changed);
  QAccessible::updateAccessibility(&e);
}

void tell_names_changed(CanvasWidget* canvas) {
  if (!accessibility_active()) return;
  // Gathered before anything is sent: a listener that asks for children in response can reach
  // interface_for, which inserts into the map being walked.
  std::vector<QAccessibleInterface*> changed;
  for (const auto& [key, id] : canvas->accessible_ids())
    if (auto* i = dynamic_cast<ButtonAccessible*>(QAccessible::accessibleInterface(id));
        i && i->name_changed())
      changed.push_back(i);
  for (QAccessibleInterface* i : changed) {
    i->text(QAccessible::Name);  // read now: told once
    send(i, QAccessible::NameChanged);
  }
}

void tell_button_focused(CanvasWidget* canvas, int key) {
  if (!accessibility_active()) return;
  // Queued, then checked again on delivery: if focus passes from 3 to 4 to 5 before the event loop
  // runs, the calls for 3 and 4 find another key focused and stay silent.
  QMetaObject::invokeMethod(
      canvas,
      [canvas = QPointer<CanvasWidget>(canvas), key] {
        if (!canvas || !canvas->hasFocus() || canvas->focused_key() != key) return;
        if (accessibility_active()) send(interface_for(canvas, key), QAccessible::Focus);
      },
      Qt::QueuedConnection);
}

}  // namespace lcs
