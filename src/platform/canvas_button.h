#pragma once
// A gate, lamp or line button on the canvas: not a widget but an item the canvas paints above all
// its lines, hit-tests and presses itself (see canvas_widget.h). It looks exactly like a real
// Button (the same face, painted by ButtonFace) and offers the handlers the same calls.
//
// A circuit at its limits has hundreds of thousands of these, so a button is a small record:
// its rectangle, its tag, and small numbers for the rest. Its look (colours, font and image) is
// one of the few looks the program's buttons have, kept once in a table shared by all buttons;
// its label is its number, or a text kept once in a table; its name is a pattern shared the same
// way and put together with the label when asked for. What a press or a click does is asked of
// the canvas (CanvasWidget::on_button_press, on_button_click), which tells buttons apart by their
// tag; a button may be given handlers of its own instead.
//
// Coordinates are those of the canvas's parent (the main window), as for the real buttons beside
// it, so a handler places a gate button at the gate's centre in window coordinates.

#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace lcs {

class CanvasWidget;

class CanvasButton final {
 public:
  // A button that belongs to no canvas paints nowhere (tests hand such a stray to handlers).
  explicit CanvasButton(const QFont& font, CanvasWidget* canvas = nullptr);
  ~CanvasButton();
  CanvasButton(const CanvasButton&) = delete;
  CanvasButton& operator=(const CanvasButton&) = delete;

  // ---- The face, as ButtonFace offers it (see button_face.h).
  void set_background(const QString& colour);
  const QString& background() const;
  void set_foreground(const QString& colour);
  const QString& foreground() const;
  // Font size in points, in the font the button was made with.
  void set_font_size(int points);
  // The button's text. An image button keeps it without showing it (gate buttons hold their number
  // there, where the handlers read it back).
  void set_label(const QString& text);
  QString label() const;
  // Sizes the button to show its image with no frame.
  void set_image(const QPixmap& pixmap);
  const QPixmap& image() const;
  const QFont& face_font() const;
  // Paints the face into `r` (held down while the button is down).
  void paint_face(QPainter& p, const QRect& r) const;
  // Which look the button has: buttons with the same look and label show the same pixels.
  std::uint32_t look_index() const { return look_; }
  // The label as one number: the same for the same label.
  std::int32_t label_index() const { return label_; }

  void place_centre(int x, int y);
  void place_top_left(int x, int y);
  // In the parent's coordinates.
  const QRect& geometry() const { return geometry_; }
  int x() const { return geometry_.x(); }
  int y() const { return geometry_.y(); }
  int width() const { return geometry_.width(); }
  int height() const { return geometry_.height(); }

  // The command called on a completed click, instead of the canvas's on_button_click.
  void set_command(std::function<void()> f);
  // The handler bound to the press of the left mouse button (not the completed click), instead
  // of the canvas's on_button_press.
  void set_press_handler(std::function<void(CanvasButton*)> f);
  // While either runs, a button the handler takes away is kept until the event loop runs again:
  // it may be this one.
  void invoke();
  void invoke_press();

  // Shown as a tooltip and told to assistive technology.
  void set_name(const QString& name);
  // The name `before` + label + `after`, put together only when it is asked for: a circuit has
  // thousands of numbered buttons, and a name of its own for each was a part of opening one.
  void set_name_around_label(const QString& before, const QString& after);
  // The name `pattern`.arg(label), the label taken as a number when it is one; also put together
  // only when asked for.
  void set_name_from_pattern(const QString& pattern);
  QString name() const;

  // What the button stands for, as the program numbers it (a kind of its own and a number), so
  // that the names and states told to assistive technology, and what a click does, can be looked
  // up when asked for rather than kept per button. -1: nothing in particular.
  void set_tag(int kind, int index) {
    tag_kind_ = static_cast<std::int16_t>(kind);
    tag_index_ = index;
  }
  int tag_kind() const { return tag_kind_; }
  int tag_index() const { return tag_index_; }

  // False while the button is on its canvas; true once the canvas let it go.
  bool isHidden() const { return !canvas_; }
  bool is_down() const { return down_; }

 private:
  friend class CanvasWidget;
  struct Handlers;
  void move_to(QPoint top_left);
  void set_down(bool down);
  // The look changed to `look`: resized to its content and repainted.
  void change_look(std::uint32_t look);
  void resize_to_content();
  void resize(QSize size);
  void face_changed();

  CanvasWidget* canvas_;
  std::unique_ptr<Handlers> handlers_;  // none unless given
  QRect geometry_;
  int key_ = 0;  // the canvas's key for it
  int tag_index_ = 0;
  // The label's number (>= 0), or -1 - its place in the table of texts.
  std::int32_t label_ = -1;
  std::uint32_t look_ = 0;  // in the table of looks
  std::uint32_t name_ = 0;  // in the table of names; 0: no name
  std::int16_t tag_kind_ = -1;
  bool down_ = false;
  // The checked state last told (see CanvasWidget::button_checked).
  bool checked_told_ = false;
};

}  // namespace lcs
