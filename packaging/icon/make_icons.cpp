// Draws the desktop icon at the hicolor sizes: an input rail feeding an AND gate whose output
// lights a lamp, in the program's own colours. Drawn as vectors for each size, so the large
// icons are sharp, rather than scaled up from the 32-pixel window icon.
//
// Usage: make_icons <output folder> <size>...
// writes <output folder>/<size>x<size>/logic-circuit-simulator.png for each size.

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <cstdio>
#include <cstdlib>

namespace {

// The picture in a 64 x 64 design grid.
void draw(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  // Canvas tile.
  p.setPen(QPen(QColor("#222222"), 2));
  p.setBrush(QColor("#444444"));
  p.drawRoundedRect(QRectF(2, 2, 60, 60), 10, 10);
  // Input rail.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor("#AA0000"));
  p.drawRect(QRectF(9, 9, 4, 46));
  // Input lines: one at 1 (crimson), one at 0 (sky blue); the output at 1.
  auto wire = [&p](const char* colour, QPointF a, QPointF b) {
    p.setPen(QPen(QColor(colour), 3.5, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(a, b);
  };
  wire("#dc143c", {13, 24}, {23, 24});
  wire("#00bfff", {13, 40}, {23, 40});
  wire("#dc143c", {44, 32}, {49, 32});
  // AND gate: a D shape.
  QPainterPath gate;
  gate.moveTo(22, 18);
  gate.lineTo(30, 18);
  gate.arcTo(QRectF(16, 18, 28, 28), 90, -180);
  gate.lineTo(22, 46);
  gate.closeSubpath();
  p.setPen(QPen(QColor("#FFFFFF"), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(QColor("#000066"));
  p.drawPath(gate);
  // Lit lamp.
  p.setPen(QPen(QColor("#FFFFFF"), 1.5));
  p.setBrush(QColor("#FFD700"));
  p.drawEllipse(QPointF(54, 32), 5.5, 5.5);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <output folder> <size>...\n", argv[0]);
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  for (int i = 2; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size < 8 || size > 1024) {
      std::fprintf(stderr, "make_icons: bad size '%s'\n", argv[i]);
      return 2;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
      QPainter p(&image);
      p.scale(size / 64.0, size / 64.0);
      draw(p);
    }
    const QString dir = QString("%1/%2x%2").arg(out).arg(size);
    const QString file = dir + "/logic-circuit-simulator.png";
    if (!QDir().mkpath(dir) || !image.save(file, "PNG")) {
      std::fprintf(stderr, "make_icons: cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}
