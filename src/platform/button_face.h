#pragma once
// What a button looks like: its colours, text or image, font and the size that content asks for,
// and the one function that paints it. Shared by the real push buttons of the toolbar, the palette
// and the dialogs (platform/button.h) and by the light buttons the canvas paints itself
// (platform/canvas_button.h), so both show exactly the same pixels.
//
// The handlers read the mode back from the exact colour texts a button was given ("#AAAA00"
// highlighted, "#000066" idle), so the texts are kept as given.

#include <QFont>
#include <QPixmap>
#include <QSize>
#include <QString>

class QPainter;
class QRect;

namespace lcs {

class ButtonFace {
 public:
  virtual ~ButtonFace() = default;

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
  // Sizes the button to show its image with no frame.
  void set_image(const QPixmap& pixmap);
  const QFont& face_font() const { return font_; }
  // The font the label is drawn in: the face's font, or, on a button of fixed width whose label
  // is wider than that (a long word of some language), the same family a few points smaller, so
  // that the whole word shows rather than its middle.
  QFont label_font() const;
  // Draws the label no larger than this many points (0: the face's font size), for a row of
  // buttons that keeps one size when one of them must shrink.
  void set_label_points(int points);
  // The largest size, from base's down to a smallest readable one, at which `text` fits `width`
  // pixels with two pixels clear of each edge.
  static int fitting_points(const QFont& base, const QString& text, int width);

  // Paints the face into `r`; a button held down shows its background darker.
  void paint_face(QPainter& p, const QRect& r, bool down) const;
  // The same for a face given by its parts, the label drawn in `font`: the canvas's light buttons
  // keep their looks in shared tables rather than as a face each.
  static void paint_face(QPainter& p, const QRect& r, bool down, const QString& background,
                         const QString& foreground, const QFont& font, const QPixmap& image,
                         const QString& label);
  // The size a text face asks for: `label` in `font`, or `width_chars` '0' widths wide.
  static QSize content_size(const QFont& font, const QString& label, int width_chars);
  // `base` at this many points; the buttons given one size of one font share one copy.
  static QFont sized_font(const QFont& base, int points);
  // The mark of the button with the keyboard focus, inside `r`: a white ring and a black one
  // within it, so that it shows on every face, light or dark.
  static void paint_focus_mark(QPainter& p, const QRect& r);

 protected:
  explicit ButtonFace(const QFont& font) : font_(font) {}
  // The text shown: the label, unless an image is shown instead.
  QString shown_text() const { return pixmap_.isNull() ? label_ : QString(); }
  // Called after the look changed (repaint), after the font changed, and with the size the
  // content now asks for.
  virtual void face_changed() = 0;
  virtual void font_changed() {}
  virtual void resize_face(QSize size) = 0;

 private:
  void resize_to_content();

  QString label_;
  QPixmap pixmap_;
  QString background_ = "#d9d9d9";
  QString foreground_ = "#000000";
  QFont font_;
  int width_chars_ = 0;
  int label_points_ = 0;
  QSize size_;  // as last asked of resize_face
};

}  // namespace lcs
