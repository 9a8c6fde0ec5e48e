#pragma once
// What assistive technology sees of the canvas: a canvas whose children are its buttons, each a
// push button with its name, its place on the screen and a press action that does what a click
// does.

namespace lcs {

// Installs the accessibility factory for canvas widgets (once; later calls do nothing).
void install_canvas_accessibility();

}  // namespace lcs
