/*
 * Keeps the open line, its end and the line numbers stored in gates and lamps consistent; numbers
 * count from 1, and 0 means no line.
 */
#include "circuit/editing.h"

namespace lcs {

Line* open_line(CircuitModel& m) {
  if (m.line_N < 1 || static_cast<size_t>(m.line_N) > m.line.size()) return nullptr;
  return &m.line[m.line_N - 1];
}

void open_end_at(CircuitModel& m, int x, int y) {
  m.line_x = x;
  m.line_y = y;
  m.canN = 1;
  m.kaku = 1;
}

void end_branch(CircuitModel& m) {
  // Zeroing line_N2 makes a repeated call harmless.
  if (m.line_N2 != 0) {
    m.line_N = m.line_N2;
    m.line_N2 = 0;
  }
}

void append_connector(CircuitModel& m, Line& l, int vx, int vy, int tx, int ty) {
  // From (10, 20) to (50, 80) the line gains 10, 20, 10, 80 and then 10, 80, 50, 80.
  l.insert(l.end(), {vx, vy, vx, ty});
  m.line_x = vx;
  m.line_y = ty;
  m.nowx = tx;
  m.nowy = ty;
  l.insert(l.end(), {vx, ty, tx, ty});
}

void disconnect_line(CircuitModel& m, int n) {
  for (GateKind k : kAllGateKinds) {
    for (GateRecord& g : m.gates(k)) {
      // Separate tests, so a line feeding both inputs leaves both.
      if (g.in1 == n) g.in1 = 0;
      if (g.in2 == n) g.in2 = 0;
      if (g.out == n) g.out = 0;
    }
  }
  for (LampRecord& l : m.butH)
    if (l.line == n) l.line = 0;
}

}  // namespace lcs
