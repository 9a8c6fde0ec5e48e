// Draws the gate and tool images of data/symbol and the window icon.
//
//   make-symbols DATA_DIR
//
// writes DATA_DIR/symbol/*.png and DATA_DIR/system/icon.ico. It needs no display: it draws into
// images only (QT_QPA_PLATFORM defaults to offscreen here).
//
// Two sets of gate images:
//  - palette images, 50 x 50, one per 55-pixel palette slot;
//  - placed-gate ("mini") images, 30 x 30, shown on a gate button centred on the gate's centre
//    (X, Y). The button lies on the main window while lines are drawn on the canvas, which sits at
//    (-2, -2) in that window, so image pixel (i, j) covers canvas point (X - 13 + i, Y - 13 + j).
//    The pins therefore run from the image's left edge at rows 3 and 23 (canvas Y - 10 and Y + 10;
//    NOT: row 13, canvas Y) and from the body to the right edge at row 13, where a line leaves the
//    output at canvas X + 13. A line that ends on an input is hidden by the button from X - 13 on
//    and the pin carries it on to the body, so wire and pin meet without a gap.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "circuit/colours.h"
#include "circuit/gate_kind.h"

namespace {

// The shape of each kind (body, bubble, second curve) and its file name come from the kinds' table.
using Kind = lcs::GateKind;
using lcs::GateBody;
using lcs::traits;

struct Style {
  QColor body_fill;
  QColor outline;
  QColor pin;
};

// Light bodies with dark outlines read on every button colour: the idle and highlight colours of
// circuit/colours.h and the six placed-gate colours.
const Style kStyle{QColor("#F4F4F4"), QColor("#111111"), QColor("#F4F4F4")};

bool has_bubble(Kind k) { return traits(k).bubble; }
bool is_or_family(Kind k) { return traits(k).body == GateBody::OrShield; }
bool one_input(Kind k) { return traits(k).inputs == 1; }

// The OR family's curved back: XOR's sits further right to leave room for its second curve
// while the pins still show before it.
double or_back(Kind k) { return traits(k).back_curve ? -7 : -9; }
constexpr double kXorGap = 3.5;  // from XOR's back to its extra curve

// Gate geometry in units where the inputs are at x = -13, y = +-10 and the output at x = +13
// (the terminal geometry of a placed gate); y grows downwards.
constexpr double kBubbleR = 2.5;

// The body outline, and where the body's output side ends (the bubble, if any, follows).
QPainterPath body_path(Kind k, double* out_x) {
  QPainterPath p;
  if (traits(k).body == GateBody::Triangle) {
    double right = 13 - 2 * kBubbleR - 1.5;  // triangle tip
    p.moveTo(-7, -9);
    p.lineTo(right, 0);
    p.lineTo(-7, 9);
    p.closeSubpath();
    *out_x = right;
  } else if (traits(k).body == GateBody::AndD) {
    double r = 12;
    double right = has_bubble(k) ? 13 - 2 * kBubbleR - 1.5 : 11;
    double flat = right - r;
    p.moveTo(-8, -r);
    p.lineTo(flat, -r);
    p.arcTo(QRectF(flat - r, -r, 2 * r, 2 * r), 90, -180);
    p.lineTo(-8, r);
    p.closeSubpath();
    *out_x = right;
  } else {
    double tip = has_bubble(k) ? 13 - 2 * kBubbleR - 1.5 : 11;
    double h = 12;
    double back = or_back(k);
    p.moveTo(back, -h);
    p.cubicTo(back + 10, -h, tip - 6, -h + 3, tip, 0);
    p.cubicTo(tip - 6, h - 3, back + 10, h, back, h);
    p.quadTo(back + 6, 0, back, -h);
    p.closeSubpath();
    *out_x = tip;
  }
  return p;
}

// Where the OR family's curved back crosses height y (inputs stop there).
double back_x(Kind k, double y) {
  if (is_or_family(k)) {
    // Quadratic from (b, 12) through control (b + 6, 0) to (b, -12): x = b + 3 * (1 - t^2).
    double t = y / 12.0;
    return or_back(k) + 3 * (1 - t * t);
  }
  return traits(k).body == GateBody::Triangle ? -7 : -8;
}

// halo: the XOR curve as a light stroke edged in dark (large images) or a dark stroke (small).
void draw_body(QPainter& g, Kind k, double outline_width, bool halo) {
  double out_x = 0;
  QPainterPath body = body_path(k, &out_x);
  g.setPen(QPen(kStyle.outline, outline_width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  g.setBrush(kStyle.body_fill);
  g.drawPath(body);
  if (traits(k).back_curve) {
    double b = or_back(k) - kXorGap;
    QPainterPath extra;
    extra.moveTo(b, -12);
    extra.quadTo(b + 6, 0, b, 12);
    g.setBrush(Qt::NoBrush);
    if (halo) {
      g.setPen(QPen(kStyle.outline, outline_width * 2 + 1.2, Qt::SolidLine, Qt::RoundCap));
      g.drawPath(extra);
      g.setPen(QPen(kStyle.pin, 1.2, Qt::SolidLine, Qt::RoundCap));
    } else {
      g.setPen(QPen(kStyle.outline, outline_width * 1.5, Qt::SolidLine, Qt::RoundCap));
    }
    g.drawPath(extra);
  }
  if (has_bubble(k)) {
    g.setPen(QPen(kStyle.outline, outline_width));
    g.setBrush(kStyle.body_fill);
    g.drawEllipse(QPointF(out_x + kBubbleR + 0.5, 0), kBubbleR, kBubbleR);
  }
}

// Output side of the body including the bubble, in gate units.
double output_edge(Kind k) {
  double out_x = 0;
  body_path(k, &out_x);
  return has_bubble(k) ? out_x + 2 * kBubbleR + 0.5 : out_x;
}

// A placed-gate image: 30 x 30, pins pixel-exact (see the top of this file).
QImage mini_image(Kind k) {
  constexpr int kSize = 30;
  constexpr int kCentre = 13;  // pixel column and row of the gate's centre
  QImage img(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter g(&img);
  // Pins first, one pixel high like the lines they continue, with a dark pixel row either side so
  // they read on light button colours too.
  auto pin = [&](int row, int from, int to) {
    g.fillRect(from, row - 1, to - from + 1, 3, kStyle.outline);
    g.fillRect(from, row, to - from + 1, 1, kStyle.pin);
  };
  if (one_input(k)) {
    pin(kCentre, 0, kCentre + static_cast<int>(back_x(k, 0)));
  } else {
    for (int dy : {-10, 10}) pin(kCentre + dy, 0, kCentre + static_cast<int>(back_x(k, dy)) + 1);
  }
  pin(kCentre, kCentre + static_cast<int>(output_edge(k)) - 1, kSize - 1);

  g.setRenderHint(QPainter::Antialiasing);
  g.translate(kCentre + 0.5, kCentre + 0.5);
  draw_body(g, k, 1.2, false);
  return img;
}

// A palette image: 50 x 50, the same symbol larger, centred.
QImage palette_image(Kind k) {
  constexpr int kSize = 50;
  QImage img(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter g(&img);
  g.setRenderHint(QPainter::Antialiasing);
  g.translate(kSize / 2.0, kSize / 2.0);
  g.scale(1.75, 1.75);
  QPen pin_pen(kStyle.pin, 1.6, Qt::SolidLine, Qt::FlatCap);
  QPen halo(kStyle.outline, 3.0, Qt::SolidLine, Qt::FlatCap);
  auto pin = [&](QPointF a, QPointF b) {
    g.setPen(halo);
    g.drawLine(a, b);
    g.setPen(pin_pen);
    g.drawLine(a, b);
  };
  if (one_input(k)) {
    pin({-13.5, 0}, {back_x(k, 0) + 0.5, 0});
  } else {
    for (double dy : {-7.0, 7.0}) pin({-13.5, dy}, {back_x(k, dy) + 1.0, dy});
  }
  pin({output_edge(k) - 0.5, 0}, {13.5, 0});
  draw_body(g, k, 1.1, true);
  return img;
}

// The line tool: a wire of horizontal and vertical segments in the idle line colour.
QImage line_tool_image() {
  constexpr int kSize = 50;
  QImage img(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter g(&img);
  g.setRenderHint(QPainter::Antialiasing);
  QPolygonF wire({{7, 39}, {22, 39}, {22, 12}, {43, 12}});
  g.setPen(QPen(QColor("#111111"), 6, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  g.drawPolyline(wire);
  g.setPen(QPen(QColor(lcs::kLineIdle), 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  g.drawPolyline(wire);
  g.setPen(QPen(QColor("#111111"), 1.5));
  g.setBrush(QColor("#F4F4F4"));
  g.drawEllipse(QPointF(7, 39), 4, 4);
  g.drawEllipse(QPointF(43, 12), 4, 4);
  return img;
}

// The window icon: an AND gate on the canvas colour, fed by a crimson and a sky-blue wire.
QImage icon_image() {
  constexpr int kSize = 64;
  QImage img(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter g(&img);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(Qt::NoPen);
  g.setBrush(QColor(lcs::kCanvasBackground));
  g.drawRoundedRect(QRectF(1, 1, kSize - 2, kSize - 2), 10, 10);
  g.translate(kSize / 2.0, kSize / 2.0);
  g.scale(2.1, 2.1);
  g.setPen(QPen(QColor(lcs::kLineOne), 2.2, Qt::SolidLine, Qt::FlatCap));
  g.drawLine(QPointF(-14, -7), QPointF(-7.5, -7));
  g.setPen(QPen(QColor(lcs::kLineIdle), 2.2, Qt::SolidLine, Qt::FlatCap));
  g.drawLine(QPointF(-14, 7), QPointF(-7.5, 7));
  g.setPen(QPen(QColor(lcs::kHighlight), 2.2, Qt::SolidLine, Qt::FlatCap));
  g.drawLine(QPointF(10.5, 0), QPointF(14, 0));
  draw_body(g, Kind::And, 1.0, true);
  return img;
}

// The plain colours of an image drawn in premultiplied ones (which QPainter draws in without
// converting), divided back here in integers rounded to nearest. Qt's own conversion rounds a
// channel of a partly transparent pixel differently on processors with and without SSE4.1, and
// the committed images must be what this program writes on any machine.
QImage unpremultiplied(const QImage& img) {
  QImage out(img.size(), QImage::Format_ARGB32);
  for (int y = 0; y < img.height(); ++y) {
    const auto* from = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    auto* to = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      const int a = qAlpha(from[x]);
      auto plain = [a](int c) { return a == 0 ? 0 : std::min(255, (c * 255 + a / 2) / a); };
      to[x] = qRgba(plain(qRed(from[x])), plain(qGreen(from[x])), plain(qBlue(from[x])), a);
    }
  }
  return out;
}

bool save(const QImage& drawn, const QString& path, const char* format) {
  const QImage img = unpremultiplied(drawn);
  if (!img.save(path, format)) {
    std::fprintf(stderr, "make-symbols: cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s\n", qPrintable(path));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-symbols DATA_DIR\n");
    return 2;
  }
  QDir data(QString::fromLocal8Bit(argv[1]));
  if (!data.mkpath("symbol") || !data.mkpath("system")) {
    std::fprintf(stderr, "make-symbols: cannot create folders in %s\n", argv[1]);
    return 1;
  }
  bool ok = true;
  for (const lcs::GateTraits& t : lcs::kGateTraits) {
    QString base = data.filePath(QString("symbol/A%1").arg(t.image));
    ok &= save(palette_image(t.kind), base + ".png", "PNG");
    ok &= save(mini_image(t.kind), base + "_mini.png", "PNG");
  }
  ok &= save(line_tool_image(), data.filePath("symbol/Aline.png"), "PNG");
  ok &= save(icon_image(), data.filePath("system/icon.ico"), "ICO");
  return ok ? 0 : 1;
}
