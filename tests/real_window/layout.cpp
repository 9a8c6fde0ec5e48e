// Prints where the real-window scripts click the palette, as shell assignments, from the program's
// own layout (app/palette_layout.h) rather than from copies of its numbers:
//   palette_x=20
//   palette_not=60 ... palette_nand=335 palette_line=390 palette_lamp=445
//   palette_ys=(60 115 170 225 280 335 390 445)
// Each point lies 20 pixels right of and below the top left corner of its button.

#include <cstdio>
#include <string>

#include "app/palette_layout.h"

int main() {
  using namespace lcs;
  constexpr int kInset = 20;
  std::printf("palette_x=%d\n", kPaletteX + kInset);
  std::string names[kPaletteSlots];
  for (const GateTraits& t : kGateTraits) names[index_of(t.palette_slot)] = t.image;
  names[index_of(PaletteSlot::Line)] = "line";
  names[index_of(PaletteSlot::Lamp)] = "lamp";
  std::string all;
  for (int i = 0; i < kPaletteSlots; ++i) {
    std::printf("palette_%s=%d\n", names[i].c_str(), palette_y(i) + kInset);
    all += (i ? " " : "") + std::to_string(palette_y(i) + kInset);
  }
  std::printf("palette_ys=(%s)\n", all.c_str());
  return 0;
}
