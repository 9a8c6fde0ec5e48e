#pragma once
// The model's side of editing: the open line being drawn and the records that connecting and
// erasing change. Plain model code without widgets; the handlers of `set` that place, draw,
// connect and erase call it and then paint what changed.

#include "circuit/model.h"

namespace lcs {

// The open line's integers, or nullptr when line_N names no line (never the case when the
// program made the state itself; a guard against odd state).
Line* open_line(CircuitModel& m);

// Opens the line's end at (x, y): the next drag draws from there.
void open_end_at(CircuitModel& m, int x, int y);

// A branch ends with every click on a gate or lamp: line_N gets the highest line number back.
void end_branch(CircuitModel& m);

// Appends to the open line l the connector from (vx, vy) into a terminal at (tx, ty): a vertical
// stroke to the terminal's height, then a horizontal one into it. The open end is then the
// corner, the far end the terminal.
void append_connector(CircuitModel& m, Line& l, int vx, int vy, int tx, int ty);

// Takes line n off every gate input and output and every lamp, erased ones included.
void disconnect_line(CircuitModel& m, int n);

}  // namespace lcs
