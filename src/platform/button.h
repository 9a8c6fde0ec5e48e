#pragma once
// A real push button (toolbar, palette, dialogs) with the look of platform/button_face.h.

#include <QPushButton>
#include <functional>

#include "platform/button_face.h"

namespace lcs {

class Button final : public QPushButton, public ButtonFace {
  Q_OBJECT
 public:
  explicit Button(QWidget* parent);

  // Positions by centre or by top-left corner, in the parent's coordinates.
  void place_centre(int x, int y);
  void place_top_left(int x, int y);

  // The command called on a completed click.
  void set_command(std::function<void()> f) { command_ = std::move(f); }
  // The handler bound to the press of the left mouse button (not the completed click).
  void set_press_handler(std::function<void(Button*)> f) { press_ = std::move(f); }

  // What a user's click does: the command, as a completed click would call it.
  void invoke() {
    if (command_) command_();
  }
  void invoke_press() {
    if (press_) press_(this);
  }

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void face_changed() override;
  void font_changed() override;
  void resize_face(QSize size) override;

 private:
  std::function<void()> command_;
  std::function<void(Button*)> press_;
};

}  // namespace lcs
