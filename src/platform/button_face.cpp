#include "platform/button_face.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QRect>
#include <QStringList>
#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace lcs {

namespace {

// The size a label needs, by font, label and width in characters. A circuit of thousands of
// buttons has a handful of fonts and short numbers for labels, and laying out the text anew for
// each button was a large part of opening it. Text measures the same in a font for the whole run.
struct MeasureKey {
  QFont font;
  QString label;    // empty when the width is given in characters
  int width_chars;  // or, for fitting a word, the width in pixels
  bool operator==(const MeasureKey&) const = default;
};

size_t qHash(const MeasureKey& k, size_t seed = 0) {
  return qHashMulti(seed, k.font, k.label, k.width_chars);
}

constexpr qsizetype kMeasureCacheSize = 1 << 17;

// The metrics of a font, made once per font (family, size and the rest): the buttons of a circuit,
// thousands of them, use a handful of fonts.
QFontMetrics metrics_of(const QFont& font) {
  static QHash<QFont, QFontMetrics> known;
  auto m = known.constFind(font);
  if (m != known.constEnd()) return *m;
  if (known.size() >= 64) known.clear();
  return *known.insert(font, QFontMetrics(font));
}

// Widths of numbers without laying them out. A new circuit of thousands of input lines has as
// many numbers to measure, and shaping each was a third of opening it. In a font whose digits
// keep their advance next to any other digit (no kerning between them, as in the usual tabular
// digits), a number's width is the rounded sum of its digits' advances, which are exact
// fractions of a pixel. That is checked once per font against laid-out text (every number up to
// two digits and a few long ones); a font that fails it has its numbers laid out as any text.
class DigitWidths {
 public:
  explicit DigitWidths(const QFont& font) {
    const QFontMetricsF fm(font);
    for (int d = 0; d < 10; ++d) advance_[d] = fm.horizontalAdvance(QChar(u'0' + d));
    const QFontMetrics exact(font);
    QStringList samples = {QStringLiteral("1234567890"), QStringLiteral("99999"),
                           QStringLiteral("100000"), QStringLiteral("11111"),
                           QStringLiteral("47474")};
    for (int n = 0; n < 100; ++n)
      samples << QString::number(n) << QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    usable_ = std::all_of(samples.begin(), samples.end(),
                          [&](const QString& s) { return width(s) == exact.horizontalAdvance(s); });
  }
  // The width of a label of digits only, or nullopt when it is anything else or the font failed
  // the check.
  std::optional<int> of(const QString& label) const {
    if (!usable_ || !is_number(label)) return std::nullopt;
    return width(label);
  }
  static bool is_number(const QString& label) {
    return !label.isEmpty() &&
           std::all_of(label.begin(), label.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
  }

 private:
  int width(const QString& digits) const {
    qreal w = 0;
    for (QChar c : digits) w += advance_[c.unicode() - u'0'];
    return qRound(w);
  }
  std::array<qreal, 10> advance_{};
  bool usable_ = false;
};

QSize measure(const QFont& font, const QString& label, int width_chars) {
  // Numbers in the font of the last one measured, without a lookup: the buttons of a size share
  // one font, so comparing it is comparing a pointer.
  static std::optional<QFont> last_font;
  static std::optional<DigitWidths> last_digits;
  static int last_height = 0;
  if (width_chars == 0 && DigitWidths::is_number(label)) {
    if (!last_font || !(*last_font == font)) {
      // Each font is checked once, even when numbers of several fonts take turns.
      static QHash<QFont, DigitWidths> checked;
      auto known = checked.constFind(font);
      if (known == checked.constEnd()) {
        if (checked.size() >= 64) checked.clear();
        known = checked.insert(font, DigitWidths(font));
      }
      last_digits = *known;
      last_font = font;
      last_height = QFontMetrics(font).height() + 6;
    }
    if (std::optional<int> w = last_digits->of(label)) return QSize(*w + 6, last_height);
  }
  static QHash<MeasureKey, QSize> cache;
  MeasureKey key{font, width_chars > 0 ? QString() : label, width_chars};
  auto found = cache.constFind(key);
  if (found != cache.constEnd()) return *found;
  // Numbers are the usual labels, each its own: the metrics of the font are kept at least.
  const QFontMetrics fm = metrics_of(font);
  const int h = fm.height() + 6;
  const int w = width_chars > 0 ? width_chars * fm.horizontalAdvance(QLatin1Char('0')) + 4
                                : fm.horizontalAdvance(label) + 6;
  // Bounded: labels beyond the cache's size are measured each time.
  if (cache.size() < kMeasureCacheSize) cache.insert(key, QSize(w, h));
  return QSize(w, h);
}

}  // namespace

// Painted by hand rather than through a style sheet: a style sheet per button costs a restyle on
// every colour change, which made opening a circuit with thousands of buttons slow.
void ButtonFace::paint_face(QPainter& p, const QRect& r, bool down) const {
  paint_face(p, r, down, background_, foreground_, label_font(), pixmap_, label_);
}

void ButtonFace::paint_face(QPainter& p, const QRect& r, bool down, const QString& background,
                            const QString& foreground, const QFont& font, const QPixmap& image,
                            const QString& label) {
  QColor bg(background);
  if (down) bg = bg.darker(125);
  p.fillRect(r, bg);
  if (!image.isNull()) {
    p.drawPixmap(r.left() + (r.width() - image.width()) / 2,
                 r.top() + (r.height() - image.height()) / 2, image);
    return;
  }
  p.setPen(QColor(foreground));
  p.setFont(font);
  p.drawText(r, Qt::AlignCenter, label);
}

QSize ButtonFace::content_size(const QFont& font, const QString& label, int width_chars) {
  return measure(font, label, width_chars);
}

void ButtonFace::set_background(const QString& colour) {
  if (colour == background_) return;
  background_ = colour;
  face_changed();
}

void ButtonFace::set_foreground(const QString& colour) {
  if (colour == foreground_) return;
  foreground_ = colour;
  face_changed();
}

QFont ButtonFace::sized_font(const QFont& base, int points) {
  // Thousands of line and lamp buttons are given the same size of the same font: they share one
  // font rather than each making its own copy, which also makes comparing them in the measure
  // cache a pointer comparison.
  struct Sized {
    QFont base;
    int points;
    QFont font;
  };
  static std::vector<Sized> sized;
  auto known = std::find_if(sized.begin(), sized.end(),
                            [&](const Sized& s) { return s.points == points && s.base == base; });
  if (known != sized.end()) return known->font;
  QFont font = base;
  font.setPointSize(points);
  if (sized.size() < 16) sized.push_back({base, points, font});
  return font;
}

void ButtonFace::set_font_size(int points) {
  font_ = sized_font(font_, points);
  font_changed();
  resize_to_content();
  face_changed();
}

void ButtonFace::set_width_chars(int chars) {
  width_chars_ = chars;
  resize_to_content();
}

void ButtonFace::set_label(const QString& text) {
  label_ = text;
  if (pixmap_.isNull()) {
    resize_to_content();
    face_changed();
  }
}

void ButtonFace::set_image(const QPixmap& pixmap) {
  pixmap_ = pixmap;
  // Exactly the image's size: a gate image's pins must land on the terminals of the lines drawn
  // beneath it, and palette images fill their 55-pixel slots with a gap.
  size_ = pixmap.size();
  resize_face(size_);
  face_changed();
}

void ButtonFace::resize_to_content() {
  if (!pixmap_.isNull()) return;
  size_ = measure(font_, label_, width_chars_);
  resize_face(size_);
}

int ButtonFace::fitting_points(const QFont& base, const QString& text, int width) {
  // Asked at every paint of a button of fixed width: each word is fitted once per font and width.
  static QHash<MeasureKey, int> fitted;
  const MeasureKey key{base, text, width};
  if (auto known = fitted.constFind(key); known != fitted.constEnd()) return *known;
  constexpr int kSmallestPoints = 8;
  QFont f = base;
  while (metrics_of(f).horizontalAdvance(text) > width - 4 && f.pointSize() > kSmallestPoints)
    f.setPointSize(f.pointSize() - 1);
  if (fitted.size() >= 4096) fitted.clear();
  fitted.insert(key, f.pointSize());
  return f.pointSize();
}

void ButtonFace::set_label_points(int points) {
  label_points_ = points;
  face_changed();
}

QFont ButtonFace::label_font() const {
  QFont f = font_;
  if (label_points_ > 0 && label_points_ < f.pointSize()) f.setPointSize(label_points_);
  // A button sized to its text always fits it.
  if (width_chars_ > 0) f.setPointSize(fitting_points(f, label_, size_.width()));
  return f;
}

void ButtonFace::paint_focus_mark(QPainter& p, const QRect& r) {
  if (r.width() < 6 || r.height() < 6) return;
  auto ring = [&](const QRect& q, const QColor& c) {
    p.fillRect(q.left(), q.top(), q.width(), 1, c);
    p.fillRect(q.left(), q.bottom(), q.width(), 1, c);
    p.fillRect(q.left(), q.top() + 1, 1, q.height() - 2, c);
    p.fillRect(q.right(), q.top() + 1, 1, q.height() - 2, c);
  };
  ring(r.adjusted(1, 1, -1, -1), Qt::white);
  ring(r.adjusted(2, 2, -2, -2), Qt::black);
}

}  // namespace lcs
