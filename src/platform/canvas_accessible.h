#pragma once
// What assistive technology sees of the canvas: a canvas whose children are its buttons, each a
// push button with its name, its description, its place on the screen, its on/off state where it
// has one, the keyboard focus, and a press action that does what a click does.
//
// Nothing is made per button until assistive technology asks for it: a button's interface is
// made when first asked for (or when there is something to tell of it while assistive technology
// listens) and kept in Qt's registry under the canvas's key for the button. So a circuit of tens
// of thousands of buttons costs nothing here while no screen reader runs.

namespace lcs {

class CanvasWidget;

// Installs the accessibility factory for canvas widgets (once; later calls do nothing).
void install_canvas_accessibility();

// True while assistive technology listens (Qt's accessibility is active).
bool accessibility_active();

// What the canvas tells assistive technology of its buttons; each does nothing unless
// accessibility_active(). A button that is being removed is told while it is still there.
void tell_button_added(CanvasWidget* canvas, int key);
void tell_button_removing(CanvasWidget* canvas, int key);
void tell_button_rekeyed(CanvasWidget* canvas, int from, int to);
void tell_button_checked(CanvasWidget* canvas, int key);
// Told from the event loop, after the canvas's own focus event.
void tell_button_focused(CanvasWidget* canvas, int key);
// The names of the buttons assistive technology knows that changed since it last read them (a
// connection made or erased changes a gate's or a lamp's name).
void tell_names_changed(CanvasWidget* canvas);

}  // namespace lcs
