# Sourced by the real-window tests that click the palette: where its buttons are, as the layout
# program (layout.cpp, named by LCS_LAYOUT, which ctest sets) prints them from the program's own
# layout: palette_x, palette_not .. palette_lamp, and palette_ys in slot order.
if [ ! -x "${LCS_LAYOUT:-}" ]; then
  echo "FAIL: LCS_LAYOUT names no layout program (run the test through ctest)"
  exit 1
fi
eval "$("$LCS_LAYOUT")"
