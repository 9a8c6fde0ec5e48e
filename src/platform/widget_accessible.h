#pragma once
// What assistive technology sees of our own widgets: the main window as a frame named by its
// title, and each Button as a push button named by its accessible name (or its label), with the
// on/off state of a mode or tool button (Button::set_checked_rule) and a press action that
// returns at once and clicks from the event loop.

namespace lcs {

// Installs the accessibility factory for these widgets (once; later calls do nothing).
void install_widget_accessibility();

}  // namespace lcs
