#pragma once
// A real push button (toolbar, palette, dialogs) with the look of platform/button_face.h.
//
// Keyboard: it takes the focus with Tab (never with a click, so the mouse leaves no mark), shows
// the focus mark while it has it, and Space or Return clicks it.

#include <QPushButton>
#include <functional>
#include <optional>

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

  // A button that shows an on/off state (a mode or a tool): the rule says from its face whether
  // it is on. Assistive technology reads the state as checked, and hears of each change.
  void set_checked_rule(std::function<bool(const Button&)> rule);
  // The state by the rule; nullopt for a button without one.
  std::optional<bool> checked_state() const;

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void face_changed() override;
  void font_changed() override;
  void resize_face(QSize size) override;

 private:
  std::function<void()> command_;
  std::function<void(Button*)> press_;
  std::function<bool(const Button&)> checked_rule_;
  bool checked_told_ = false;
};

}  // namespace lcs
