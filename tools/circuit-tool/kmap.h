#pragma once
// Karnaugh maps of functions of 2 to 6 inputs, with the products of the minimal cover as loops.
//
// Rows and columns count in Gray code (00 01 11 10), so neighbouring cells differ in one input,
// the first and last rows (and columns) included. Inputs split as a textbook does: 2 inputs x1 by
// x2; 3 inputs x1 by x2 x3; 4 inputs x1 x2 by x3 x4; 5 inputs two 4 x 4 maps for x1 = 0 and 1;
// 6 inputs four maps for x1 x2 = 00, 01, 11, 10, side by side.

#include <QImage>
#include <string>
#include <vector>

#include "function_source.h"
#include "minimise.h"

namespace lcs::tool {

constexpr int kMinKmapInputs = 2, kMaxKmapInputs = 6;

struct KmapLayout {
  int inputs = 0;
  int maps = 1, rows = 2, cols = 2;
  int map_vars = 0, row_vars = 1, col_vars = 1;  // inputs that choose the map, row and column
  // The vector in map m, row r, column c (each counted in Gray code order).
  std::uint32_t vector_at(int m, int r, int c) const;
};
KmapLayout kmap_layout(int inputs);

// The maps as text: per output its minimal form, each product named by a letter, then the cells:
// 1, 0 or - (don't care), followed by the letters of the products whose loops hold the cell.
std::string kmap_text(const TabulatedFunction& f, const std::vector<Minimised>& covers);

// The same as a picture: per output the form and its maps, cells with their values, don't-cares
// on grey, each product a loop of its own colour (a loop across an edge drawn open there).
QImage kmap_picture(const TabulatedFunction& f, const std::vector<Minimised>& covers);

// Where the picture puts things, for tests and pictures that point at a cell: the top left
// pixel of cell (map, row, column) of output o, and the side of a cell in pixels.
constexpr int kKmapCell = 48;
std::pair<int, int> kmap_cell_origin(const KmapLayout& l, size_t output, int map, int row, int col);
// The colour of the loop of product k.
unsigned kmap_loop_colour(size_t k);

}  // namespace lcs::tool
