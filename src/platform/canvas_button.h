#pragma once
// A gate, lamp or line button on the canvas: not a widget but an item the canvas paints above all
// its lines, hit-tests and presses itself (see canvas_widget.h). It looks exactly like a real
// Button (the same ButtonFace) and offers the handlers the same calls.
//
// Coordinates are those of the canvas's parent (the main window), as for the real buttons beside
// it, so a handler places a gate button at the gate's centre in window coordinates.

#include <QRect>
#include <functional>

#include "platform/button_face.h"

namespace lcs {

class CanvasWidget;

class CanvasButton final : public ButtonFace {
 public:
  // A button that belongs to no canvas paints nowhere (tests hand such a stray to handlers).
  explicit CanvasButton(const QFont& font, CanvasWidget* canvas = nullptr);
  CanvasButton(const CanvasButton&) = delete;
  CanvasButton& operator=(const CanvasButton&) = delete;

  void place_centre(int x, int y);
  void place_top_left(int x, int y);
  // In the parent's coordinates.
  const QRect& geometry() const { return geometry_; }
  int x() const { return geometry_.x(); }
  int y() const { return geometry_.y(); }
  int width() const { return geometry_.width(); }
  int height() const { return geometry_.height(); }

  // The command called on a completed click.
  void set_command(std::function<void()> f) { command_ = std::move(f); }
  // The handler bound to the press of the left mouse button (not the completed click).
  void set_press_handler(std::function<void(CanvasButton*)> f) { press_ = std::move(f); }
  // While either runs, a button the handler takes away is kept until the event loop runs again:
  // it may be this one.
  void invoke();
  void invoke_press();

  // Shown as a tooltip and told to assistive technology.
  void set_name(const QString& name) {
    name_ = name;
    name_after_.clear();
    name_has_label_ = false;
  }
  // The name `before` + label + `after`, put together only when it is asked for: a circuit has
  // thousands of numbered buttons, and a name of its own for each was a part of opening one.
  void set_name_around_label(const QString& before, const QString& after) {
    name_ = before;
    name_after_ = after;
    name_has_label_ = true;
  }
  QString name() const { return name_has_label_ ? name_ + label() + name_after_ : name_; }

  // What the button stands for, as the program numbers it (a kind of its own and a number), so
  // that the names and states told to assistive technology can be looked up when asked for
  // rather than kept per button. -1: nothing in particular.
  void set_tag(int kind, int index) {
    tag_kind_ = kind;
    tag_index_ = index;
  }
  int tag_kind() const { return tag_kind_; }
  int tag_index() const { return tag_index_; }

  // False while the button is on its canvas; true once the canvas let it go.
  bool isHidden() const { return !canvas_; }
  bool is_down() const { return down_; }

 protected:
  void face_changed() override;
  void resize_face(QSize size) override;

 private:
  friend class CanvasWidget;
  void move_to(QPoint top_left);
  void set_down(bool down);

  CanvasWidget* canvas_;
  QRect geometry_;
  bool down_ = false;
  // The checked state last told (see CanvasWidget::button_checked).
  bool checked_told_ = false;
  int key_ = 0;  // the canvas's key for it
  int tag_kind_ = -1;
  int tag_index_ = 0;
  QString name_, name_after_;
  bool name_has_label_ = false;
  std::function<void()> command_;
  std::function<void(CanvasButton*)> press_;
};

}  // namespace lcs
