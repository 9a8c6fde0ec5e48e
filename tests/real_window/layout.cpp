// Prints where the real-window scripts click the palette, as shell assignments, from the program's
// own layout (app/palette_layout.h) rather than from copies of its numbers:
//   palette_x=15
//   palette_not=55 ... palette_nand=330 palette_line=385 palette_lamp=440
//   palette_ys=(55 110 165 220 275 330 385 440)
// Each point lies 15 pixels right of and below the top left corner of its button.

#include <cstdio>
#include <string>

#include "app/palette_layout.h"

int main() {
  using namespace lcs;
  constexpr int kInset = 15;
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
