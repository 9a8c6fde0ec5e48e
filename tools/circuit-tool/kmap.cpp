/*
 * Lays out the Karnaugh maps of a function's outputs and shows each output's cover as loops, as
 * text or as a picture. kmap_layout divides the inputs among maps, rows and columns, and
 * KmapLayout::vector_at turns a position back into an input vector, with which both forms look up
 * the cell's value. Covers are matched to outputs by index, so there must be one for each output.
 * A cube's index in its cover picks its letter in the text and its colour in the picture.
 */
#include "kmap.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <functional>

#include "expression.h"

namespace lcs::tool {

namespace {

// Positions 0, 1, 2, 3 give 00, 01, 11, 10: neighbours, the two ends included, differ in a single
// input, so the cells of a product lie next to each other or wrap round an edge.
int gray(int i) { return i ^ (i >> 1); }

// The highest bit comes first, in the order of the input names: position 2 with 2 bits gives 11.
// With 0 bits the label is empty.
std::string gray_label(int i, int bits) {
  std::string s;
  for (int b = bits - 1; b >= 0; --b) s += ((gray(i) >> b) & 1) ? '1' : '0';
  return s;
}

// The inputs in [from, from + count), joined by `sep`.
std::string var_names(const TabulatedFunction& f, int from, int count, const std::string& sep) {
  std::string s;
  for (int i = 0; i < count; ++i) s += (i ? sep : "") + f.inputs[from + i];
  return s;
}

// A product as its text: x1 x2' (1 for the empty product).
std::string product_text(const Cube& c, const std::vector<std::string>& inputs) {
  const std::string s = format_form("p", {c}, false, inputs, Syntax::Text);
  // Cuts off the four characters before the product and the one after it. This depends on the
  // exact text that format_form makes for a one-letter name, so the two have to change together.
  return s.substr(4, s.size() - 5);
}

// The runs of consecutive positions of [0, size) where `in` holds, in order.
std::vector<std::pair<int, int>> runs_of(int size, const std::function<bool(int)>& in) {
  // Both ends of a run are inclusive. In a row of four, positions 0 and 3 give the two runs {0, 0}
  // and {3, 3}, which the picture takes as the sign of a loop that wraps round.
  std::vector<std::pair<int, int>> runs;
  for (int i = 0; i < size; ++i) {
    if (!in(i)) continue;
    if (!runs.empty() && runs.back().second == i - 1)
      runs.back().second = i;
    else
      runs.push_back({i, i});
  }
  return runs;
}

// Loops by capital letters, A to Z, then A1 to Z1 and so on.
std::string loop_name(size_t k) {
  // 0 is A, 25 is Z, 26 is A1 and 52 is A2.
  return std::string(1, static_cast<char>('A' + k % 26)) + (k >= 26 ? std::to_string(k / 26) : "");
}

constexpr int kLeft = 96, kTop = 10, kMapGap = 64, kHead = 84, kBlockGap = 30;

// The height of one output's share of the picture. kmap_cell_origin and kmap_picture both step by
// it, which keeps titles, maps and image height in agreement.
int block_height(const KmapLayout& l) { return kHead + l.rows * kKmapCell + kBlockGap; }

constexpr unsigned kPalette[] = {0xd62728, 0x1f77b4, 0x2ca02c, 0xff7f0e,
                                 0x9467bd, 0x8c564b, 0xe377c2, 0x17becf};

}  // namespace

// The first input is the highest bit: map bits, then row bits, then column bits, the same order in
// which the names are handed out. With four inputs, row 2 and column 1 give 11 and 01, so the
// vector is 1101, or 13. For a single variable the Gray code equals the position, so both branches
// agree.
std::uint32_t KmapLayout::vector_at(int m, int r, int c) const {
  const std::uint32_t mb = map_vars == 1 ? m : gray(m);
  const std::uint32_t rb = row_vars == 1 ? r : gray(r);
  const std::uint32_t cb = col_vars == 1 ? c : gray(c);
  return (mb << (row_vars + col_vars)) | (rb << col_vars) | cb;
}

// Three inputs give one map of 2 x 4 cells, four give 4 x 4, and six give four maps of 4 x 4. n
// must be at least 1: with 0 the column count would come from a shift by -1.
KmapLayout kmap_layout(int n) {
  KmapLayout l;
  l.inputs = n;
  l.map_vars = std::max(0, n - 4);
  l.row_vars = n <= 3 ? 1 : 2;
  l.col_vars = n - l.map_vars - l.row_vars;
  l.maps = 1 << l.map_vars;
  l.rows = 1 << l.row_vars;
  l.cols = 1 << l.col_vars;
  return l;
}

std::string kmap_text(const TabulatedFunction& f, const std::vector<Minimised>& covers) {
  const KmapLayout l = kmap_layout(static_cast<int>(f.inputs.size()));
  std::string out;
  for (size_t o = 0; o < f.outputs.size(); ++o) {
    const std::vector<Cube>& cubes = covers[o].cubes;
    out += format_form(f.outputs[o], cubes, false, f.inputs, Syntax::Text);
    if (!covers[o].exact) out += "  # possibly not minimal";
    out += '\n';
    for (size_t k = 0; k < cubes.size(); ++k)
      out += "  " + loop_name(k) + ": " + product_text(cubes[k], f.inputs) + "\n";
    // Each cell: its value and the letters of its loops.
    auto cell = [&](std::uint32_t v) {
      // Don't-cares are tested first, so a vector in both sets shows as "-". The letters of the
      // loops follow the value: 1AB is a 1 covered by the first two products.
      std::string s = f.dc[o].has(v) ? "-" : f.on[o].has(v) ? "1" : "0";
      for (size_t k = 0; k < cubes.size(); ++k)
        if (cubes[k].contains(v)) s += loop_name(k);
      return s;
    };
    // One width for all maps of the output, so that their columns line up: the widest of the
    // labels and cells plus a space. A cell 1AB makes it 4.
    size_t width = static_cast<size_t>(l.col_vars) + 1;
    for (int m = 0; m < l.maps; ++m)
      for (int r = 0; r < l.rows; ++r)
        for (int c = 0; c < l.cols; ++c)
          width = std::max(width, cell(l.vector_at(m, r, c)).size() + 1);
    const std::string rows_name = var_names(f, l.map_vars, l.row_vars, " ");
    const std::string cols_name = var_names(f, l.map_vars + l.row_vars, l.col_vars, " ");
    // The width of the column of row labels, without the indent of two.
    const size_t lead = rows_name.size() + 3;
    auto pad = [](std::string s, size_t w) {
      if (s.size() < w) s += std::string(w - s.size(), ' ');
      return s;
    };
    for (int m = 0; m < l.maps; ++m) {
      if (l.maps > 1)
        out += "  " + var_names(f, 0, l.map_vars, " ") + " = " + gray_label(m, l.map_vars) + ":\n";
      out += "  " + std::string(lead, ' ') + cols_name + "\n";
      std::string header = "  " + pad(rows_name, lead);
      for (int c = 0; c < l.cols; ++c) header += pad(gray_label(c, l.col_vars), width);
      while (!header.empty() && header.back() == ' ') header.pop_back();
      out += header + "\n";
      for (int r = 0; r < l.rows; ++r) {
        // Sets the row label against the right side of the lead, one space before the cells. With
        // the name "x1 x2" the lead is 8: five spaces, two digits and a space. The lead is at
        // least 3 and a label has at most 2 digits, so the subtraction cannot go below zero.
        std::string row = "  " + std::string(lead - l.row_vars - 1, ' ') +
                          pad(gray_label(r, l.row_vars), static_cast<size_t>(l.row_vars) + 1);
        for (int c = 0; c < l.cols; ++c) row += pad(cell(l.vector_at(m, r, c)), width);
        while (!row.empty() && row.back() == ' ') row.pop_back();
        out += row + "\n";
      }
    }
    if (o + 1 < f.outputs.size()) out += "\n";
  }
  return out;
}

std::pair<int, int> kmap_cell_origin(const KmapLayout& l, size_t output, int map, int row,
                                     int col) {
  // The top left corner of a cell in pixels. Each earlier map moves it right by its columns and a
  // gap, each earlier output moves it down by a whole block.
  return {kLeft + map * (l.cols * kKmapCell + kMapGap) + col * kKmapCell,
          kTop + static_cast<int>(output) * block_height(l) + kHead + row * kKmapCell};
}

// The colours repeat after eight loops, so loop 8 has the colour of loop 0.
unsigned kmap_loop_colour(size_t k) { return kPalette[k % std::size(kPalette)]; }

// Needs a running QGuiApplication, as Qt's fonts do. The painting order matters: grey cells, then
// the translucent loops, then grid and values, so that the loops hide neither.
QImage kmap_picture(const TabulatedFunction& f, const std::vector<Minimised>& covers) {
  const KmapLayout l = kmap_layout(static_cast<int>(f.inputs.size()));
  QFont font("DejaVu Sans");
  // Sizes in pixels rather than points keep the text in proportion to the fixed cells whatever the
  // screen's resolution.
  font.setPixelSize(15);
  QFont small = font;
  small.setPixelSize(13);
  const QFontMetrics fm(font);
  int width = kLeft + l.maps * l.cols * kKmapCell + (l.maps - 1) * kMapGap + 30;
  std::vector<QString> titles;
  for (size_t o = 0; o < f.outputs.size(); ++o) {
    std::string t = format_form(f.outputs[o], covers[o].cubes, false, f.inputs, Syntax::Text);
    if (!covers[o].exact) t += "   (possibly not minimal)";
    titles.push_back(QString::fromStdString(t));
    // A long formula widens the picture instead of being cut off, with 16 pixels kept free on both
    // sides.
    width = std::max(width, 16 + fm.horizontalAdvance(titles.back()) + 16);
  }
  const int height = kTop + static_cast<int>(f.outputs.size()) * block_height(l);
  QImage image(width, height, QImage::Format_RGB32);
  // A new QImage holds undefined pixels until it is filled.
  image.fill(Qt::white);
  QPainter p(&image);
  // Off for sharp grid lines one pixel wide; it is switched on for the loops alone, between save
  // and restore.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  const QString rows_name = QString::fromStdString(var_names(f, l.map_vars, l.row_vars, ""));
  const QString cols_name =
      QString::fromStdString(var_names(f, l.map_vars + l.row_vars, l.col_vars, ""));
  for (size_t o = 0; o < f.outputs.size(); ++o) {
    const int y0 = kTop + static_cast<int>(o) * block_height(l);
    p.setPen(Qt::black);
    p.setFont(font);
    p.drawText(QPoint(16, y0 + 22), titles[o]);
    const std::vector<Cube>& cubes = covers[o].cubes;
    for (int m = 0; m < l.maps; ++m) {
      const auto [mx, my] = kmap_cell_origin(l, o, m, 0, 0);
      const QRect map(mx, my, l.cols * kKmapCell, l.rows * kKmapCell);
      p.setFont(small);
      p.setPen(Qt::black);
      if (l.maps > 1)
        p.drawText(QRect(mx, y0 + 30, map.width(), 18), Qt::AlignCenter,
                   QString::fromStdString(var_names(f, 0, l.map_vars, "") + " = " +
                                          gray_label(m, l.map_vars)));
      p.drawText(QRect(mx, y0 + 48, map.width(), 16), Qt::AlignCenter, cols_name);
      p.drawText(QRect(mx - kLeft + 4, my - 22, kLeft - 12, 18), Qt::AlignRight | Qt::AlignVCenter,
                 rows_name + " \\");
      for (int c = 0; c < l.cols; ++c)
        p.drawText(QRect(mx + c * kKmapCell, my - 20, kKmapCell, 18), Qt::AlignCenter,
                   QString::fromStdString(gray_label(c, l.col_vars)));
      for (int r = 0; r < l.rows; ++r)
        p.drawText(QRect(mx - 44, my + r * kKmapCell, 38, kKmapCell),
                   Qt::AlignRight | Qt::AlignVCenter,
                   QString::fromStdString(gray_label(r, l.row_vars)));
      // Cells: don't-cares on grey.
      p.setFont(font);
      for (int r = 0; r < l.rows; ++r)
        for (int c = 0; c < l.cols; ++c) {
          const std::uint32_t v = l.vector_at(m, r, c);
          const QRect cell(mx + c * kKmapCell, my + r * kKmapCell, kKmapCell, kKmapCell);
          const bool dc = f.dc[o].has(v);
          if (dc) p.fillRect(cell, QColor(0xd8, 0xd8, 0xd8));
        }
      // Loops, each inset by its own amount so that overlapping ones stay apart; a loop that
      // wraps round an edge is drawn as pieces open at that edge.
      p.save();
      // Ends the loops at the map's edge, which is what makes the pieces of a wrapping loop look
      // open there.
      p.setClipRect(map);
      p.setRenderHint(QPainter::Antialiasing, true);
      for (size_t k = 0; k < cubes.size(); ++k) {
        const Cube& cube = cubes[k];
        const int mask_shift = l.row_vars + l.col_vars;
        const std::uint32_t map_bits = (l.map_vars == 1 ? m : gray(m)) << mask_shift;
        const std::uint32_t map_mask = ((1u << l.map_vars) - 1) << mask_shift;
        // Skips a map whose variables contradict the product. With six inputs, care and value 0x20
        // ask for the first input at 1: map 2 has map bits 0x30, which the care mask reduces to
        // 0x20, so the loop is drawn there. This relies on value having no bits outside care.
        if ((map_bits & cube.care & map_mask) != (cube.value & map_mask)) continue;
        // Rows and columns can be tested apart because a product limits each input on its own: its
        // cells are all the crossings of its rows and columns.
        const auto row_runs = runs_of(l.rows, [&](int r) {
          const std::uint32_t bits = l.vector_at(0, r, 0) & ~map_mask;
          const std::uint32_t mask = ((1u << l.row_vars) - 1) << l.col_vars;
          return (bits & cube.care & mask) == (cube.value & mask);
        });
        const auto col_runs = runs_of(l.cols, [&](int c) {
          const std::uint32_t bits = l.vector_at(0, 0, c);
          const std::uint32_t mask = (1u << l.col_vars) - 1;
          return (bits & cube.care & mask) == (cube.value & mask);
        });
        const QColor colour(QRgb(0xff000000 | kmap_loop_colour(k)));
        QColor fill = colour;
        fill.setAlpha(56);
        // Insets of 4, 7, 10 and 13 pixels, then 4 again for the fifth loop.
        const int inset = 4 + 3 * static_cast<int>(k % 4);
        // There are at most four rows or columns in Gray order, so two runs can be nothing but the
        // first and the last position.
        const bool wrap_rows = row_runs.size() == 2;
        const bool wrap_cols = col_runs.size() == 2;
        for (const auto& [r0, r1] : row_runs)
          for (const auto& [c0, c1] : col_runs) {
            QRectF box(mx + c0 * kKmapCell + inset, my + r0 * kKmapCell + inset,
                       (c1 - c0 + 1) * kKmapCell - 2 * inset,
                       (r1 - r0 + 1) * kKmapCell - 2 * inset);
            // Open at the edge it wraps across: carried on past the map, where the clip ends it.
            if (wrap_cols && c0 == 0) box.setLeft(box.left() - kKmapCell);
            // A loop over columns 0 and 3 gets two pieces: the left one is extended to the left,
            // the right one to the right. A loop that wraps both ways is drawn as four corner
            // pieces.
            if (wrap_cols && c1 == l.cols - 1) box.setRight(box.right() + kKmapCell);
            if (wrap_rows && r0 == 0) box.setTop(box.top() - kKmapCell);
            if (wrap_rows && r1 == l.rows - 1) box.setBottom(box.bottom() + kKmapCell);
            QPainterPath path;
            path.addRoundedRect(box, 12, 12);
            p.fillPath(path, fill);
            p.setPen(QPen(colour, 3));
            p.drawPath(path);
          }
      }
      // Ends the clipping before the grid is drawn; the right and bottom border lines lie one
      // pixel outside the clip and would be lost.
      p.restore();
      // The grid and the values on top.
      p.setPen(QPen(Qt::black, 1));
      for (int r = 0; r <= l.rows; ++r)
        p.drawLine(mx, my + r * kKmapCell, mx + map.width(), my + r * kKmapCell);
      for (int c = 0; c <= l.cols; ++c)
        p.drawLine(mx + c * kKmapCell, my, mx + c * kKmapCell, my + map.height());
      for (int r = 0; r < l.rows; ++r)
        for (int c = 0; c < l.cols; ++c) {
          const std::uint32_t v = l.vector_at(m, r, c);
          // Eight pixels less in height put the value 4 pixels above the middle of the cell.
          const QRect cell(mx + c * kKmapCell, my + r * kKmapCell, kKmapCell, kKmapCell - 8);
          const char* text = f.dc[o].has(v) ? "-" : f.on[o].has(v) ? "1" : "0";
          p.drawText(cell, Qt::AlignCenter, text);
        }
    }
  }
  // Finishes painting before the image is returned, since the painter must not be active on it
  // while it is handed over.
  p.end();
  return image;
}

}  // namespace lcs::tool
