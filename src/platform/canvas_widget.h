#pragma once
// The drawing canvas: one widget that paints its item store and, above every item, the gate, lamp
// and line buttons, which are light items of its own (canvas_button.h), not widgets. It turns
// mouse gestures on the background into handler calls with canvas coordinates, and presses and
// clicks on a button into that button's handlers. It never changes the model itself.
//
// Why not one widget per button: thousands of sibling widgets over the canvas make Qt look for
// the widget under the pointer at every button shown, walk all siblings above a dirty one, and
// recurse once per sibling when painting (which overflows the stack at tens of thousands). The
// canvas paints the buttons inside its own repaint instead, so a repaint of any rectangle paints
// the lines and then the buttons over them: buttons are always above the lines.
//
// Stacking. Buttons stack by their key, lowest at the bottom. The program keys them by their
// handle, which grows with creation, so they stack in creation order, and a button made again
// under its old handle (undo) goes back to its old place.
//
// Repainting. Every change of the store or of a button names the rectangle it touched. Asking Qt
// to update each one as it comes costs a region union per item, which for the thousands of items
// of one evaluation takes far longer than the evaluation. So the widget keeps the rectangles that
// lie on the canvas (changes off its edges cannot be seen) and asks itself for one update when
// the event loop next runs: a few rectangles as they are, many as their bounding box.

#include <tsl/robin_map.h>

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/canvas_button.h"
#include "platform/canvas_item_store.h"
#include "platform/painted_lines.h"

namespace lcs {

class CanvasWidget final : public QWidget {
  Q_OBJECT
 public:
  CanvasWidget(QWidget* parent, int width, int height, const QString& background);
  ~CanvasWidget() override;

  CanvasItemStore& store() { return store_; }
  const CanvasItemStore& store() const { return store_; }
  const QString& background() const { return background_; }
  // The lines drawn in order on top of everything, kept so that drawing them again in new
  // colours can be done in place (see painted_lines.h).
  PaintedLines& painted_lines() { return painted_lines_; }

  std::function<void(int, int)> on_left_press;
  std::function<void(int, int)> on_left_drag;
  std::function<void(int, int)> on_left_release;
  std::function<void(int, int)> on_right_press;

  // ---- Buttons.
  // What a press of the left mouse button on a button, and a completed click, do, for every
  // button without handlers of its own (see CanvasButton::set_command): the program tells its
  // buttons apart by their tags, and one handler for all of them keeps a button small.
  std::function<void(CanvasButton&)> on_button_press;
  std::function<void(CanvasButton&)> on_button_click;
  // A new button with this key (unused), in the canvas's font, shown at once.
  CanvasButton* add_button(int key);
  CanvasButton* button(int key) const;
  // Takes the button away. Inside a handler the canvas called (a button's press or command, a
  // gesture, a key) it is deleted when the event loop next runs, as the button may be the one
  // being handled; otherwise at once, so that a caller replacing a whole circuit (Open, undo)
  // never holds two circuits' buttons.
  void remove_button(int key);
  // Marks a call into a handler for as long as it lives (see remove_button); none for no canvas.
  class Handling final {
   public:
    explicit Handling(CanvasWidget* canvas) : canvas_(canvas) {
      if (canvas_) ++canvas_->handling_;
    }
    ~Handling() {
      if (canvas_) --canvas_->handling_;
    }
    Handling(const Handling&) = delete;
    Handling& operator=(const Handling&) = delete;

   private:
    QPointer<CanvasWidget> canvas_;
  };
  // Gives a button another (unused) key, and so its place in the stack.
  void rekey_button(int from, int to);
  size_t button_count() const { return buttons_.size(); }
  using ButtonStack = std::vector<std::pair<int, CanvasButton*>>;
  // The buttons bottom to top.
  const ButtonStack& buttons() const;
  // The topmost button covering this point of the parent's coordinates, or nullptr.
  CanvasButton* button_at(QPoint parent_point) const;
  std::optional<int> key_at(QPoint parent_point) const;
  // A button's rectangle (parent's coordinates) must be painted again.
  void button_dirty(const QRect& parent_rect);

  // Paints the items and the buttons over them into a painter whose origin is the canvas's
  // top-left corner.
  void paint_canvas(QPainter& p, const QRect& clip) const;

  // ---- What the tooltip and assistive technology say of a button. The program knows what a
  // button stands for (its tag); the canvas asks when it needs to. Unset, a button is named by
  // its own name, has no description and no on/off state.
  std::function<QString(const CanvasButton&)> name_of_button;
  std::function<QString(const CanvasButton&)> description_of_button;
  // Whether the button shows an on/off state, and which: nullopt for none.
  std::function<std::optional<bool>(const CanvasButton&)> checked_of_button;
  QString button_name(const CanvasButton& b) const;
  QString button_description(const CanvasButton& b) const;
  std::optional<bool> button_checked(const CanvasButton& b) const;
  // A button's look changed: a change of its on/off state is told to assistive technology.
  void button_face_changed(CanvasButton& b);

  // ---- Keyboard focus. The canvas takes focus with Tab like any button, and Tab and Shift+Tab
  // then move through its buttons in reading order (rows top to bottom by their centres, each
  // left to right) before leaving it; Space or Return does what a click on the button does. The
  // button with the focus is drawn with the focus mark while the canvas has focus.
  std::optional<int> focused_key() const { return focused_; }
  // Gives this button the focus within the canvas (and the canvas the keyboard focus).
  void focus_button(int key);
  // The next (or previous) button after `from` in reading order; from none, the first (or last).
  std::optional<int> next_in_reading_order(std::optional<int> from, bool forward) const;

  // Ids of the accessible interfaces made for buttons, by key (see canvas_accessible.h).
  tsl::robin_map<int, unsigned>& accessible_ids() const { return accessible_ids_; }

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  bool focusNextPrevChild(bool next) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  // Notes a changed rectangle (canvas coordinates, corners included).
  void note_dirty(int x1, int y1, int x2, int y2);
  // Hands what was noted to Qt as one update.
  void flush_dirty();
  void post_flush();
  const QColor& colour(ItemColour name) const;
  CanvasButton* pressed_button() const;
  void paint_button(QPainter& p, const CanvasButton& b) const;
  // The buttons that meet the clip and are not wholly under later ones, bottom to top.
  const std::vector<const CanvasButton*>& seen_buttons(const QRect& parent_clip) const;
  // Moves the focus within the canvas, repainting both buttons' marks.
  void set_focused(std::optional<int> key);

  CanvasItemStore store_;
  PaintedLines painted_lines_;
  QString background_;
  // By key, for the lookups of every handler; the stack in key order is sorted anew when next
  // needed after buttons came or went. A tree of them cost a node and a walk through memory per
  // button made or found, which opening a circuit of thousands of buttons felt.
  tsl::robin_map<int, std::unique_ptr<CanvasButton>> buttons_;
  mutable ButtonStack stack_;
  mutable bool stack_current_ = true;
  // Buttons taken away inside a handler, kept until the event loop runs again.
  std::vector<std::unique_ptr<CanvasButton>> removed_;
  int handling_ = 0;  // handler calls under way
  // The button under a left press still held, or none (its key: it may go meanwhile).
  std::optional<int> pressed_;
  // A press on a button belongs to it until the release, whichever mouse button it was.
  bool press_on_button_ = false;
  // The button with the focus within the canvas, kept while the canvas has none.
  std::optional<int> focused_;
  mutable tsl::robin_map<int, unsigned> accessible_ids_;
  static constexpr size_t kMaxDirtyRects = 32;
  std::vector<QRect> dirty_;
  QRect dirty_bounds_;
  bool flush_posted_ = false;
  // By the one copy of each colour name.
  mutable std::unordered_map<const std::string*, QColor> colours_;
  // Text faces painted once, by label, look, size and whether held down.
  struct FaceKey {
    std::int32_t label;
    std::uint32_t look;
    int width, height;
    bool down;
    bool operator==(const FaceKey&) const = default;
  };
  struct FaceKeyHash {
    size_t operator()(const FaceKey& k) const;
  };
  static constexpr size_t kMaxFaces = 4096;
  mutable std::unordered_map<FaceKey, QImage, FaceKeyHash> faces_;
  // Scratch of seen_buttons(), kept between paints: per button row (top and bottom), the spans
  // covered by the buttons above, disjoint and in order.
  mutable tsl::robin_map<std::uint64_t, std::vector<std::pair<int, int>>> covered_;
  mutable std::vector<const CanvasButton*> seen_;
};

}  // namespace lcs
