#pragma once
// A push button that remembers the exact colour texts it was given, because the handlers read the
// mode back from those texts ("#AAAA00" highlighted, "#000066" idle).

#include <QPushButton>
#include <functional>

namespace lcs {

class Button final : public QPushButton {
  Q_OBJECT
 public:
  explicit Button(QWidget* parent);

  void set_background(const QString& colour);
  const QString& background() const { return background_; }
  void set_foreground(const QString& colour);
  const QString& foreground() const { return foreground_; }
  // Font size in points, in the default family.
  void set_font_size(int points);
  // Width in characters of the button's font ('0' widths); 0 sizes the button to its content.
  void set_width_chars(int chars);
  // The button's text. An image button keeps it without showing it (gate buttons hold their number
  // there, where the handlers read it back).
  void set_label(const QString& text);
  const QString& label() const { return label_; }
  const QPixmap& image() const { return pixmap_; }
  // The font the label is drawn in: the button's font, or, on a button of fixed width whose label
  // is wider than that (a long word of some language), the same family a few points smaller, so
  // that the whole word shows rather than its middle.
  QFont label_font() const;
  // Draws the label no larger than this many points (0: the button's font size), for a row of
  // buttons that keeps one size when one of them must shrink.
  void set_label_points(int points);
  // The largest size, from base's down to a smallest readable one, at which `text` fits `width`
  // pixels with two pixels clear of each edge.
  static int fitting_points(const QFont& base, const QString& text, int width);
  // Sizes the button to show its image with no frame.
  void set_image(const QPixmap& pixmap);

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

 private:
  void resize_to_content();

  QString label_;
  QPixmap pixmap_;
  QString background_ = "#d9d9d9";
  QString foreground_ = "#000000";
  int font_points_ = 0;
  int width_chars_ = 0;
  int label_points_ = 0;
  std::function<void()> command_;
  std::function<void(Button*)> press_;
};

}  // namespace lcs
