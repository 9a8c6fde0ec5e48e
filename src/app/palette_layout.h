#pragma once
// Where the palette's buttons stand in production mode: one column at the window's left edge, a
// slot of 55 pixels per button from the top down, in PaletteSlot order. Qt-free, so that the tests
// that click on a real window take the places from here (tests/real_window/layout.cpp).

#include "circuit/gate_kind.h"

namespace lcs {

inline constexpr int kPaletteX = 0;
inline constexpr int kPaletteFirstY = 40;  // below the toolbar
inline constexpr int kPaletteSlotHeight = 55;

// The top of the button of slot s.
inline constexpr int palette_y(PaletteSlot s) {
  return kPaletteFirstY + kPaletteSlotHeight * index_of(s);
}
inline constexpr int palette_y(int slot) { return palette_y(static_cast<PaletteSlot>(slot)); }

}  // namespace lcs
