#pragma once
// Builds circuits directly in the model, without the editing gestures: input lines with their line
// buttons, gates and lamps with their buttons, output lines, and connections with the segments a
// user would have drawn (a horizontal stroke from the line's start, a vertical run to the height of
// the terminal, a horizontal stroke into it; later connections of the same line branch off the
// first stroke; a connection to a terminal left of the line's start detours below).
//
// ModelBuilder works on a bare CircuitModel and issues made-up button handles, for Qt-free tests.
// CircuitBuilder works on the application object: it makes the real buttons through the program's
// helpers and binds gate and lamp clicks to `but1` and `Rh` as placing does.
//
//   CircuitBuilder b(app);
//   int in = b.input(200);                      // line 1, its button over canvas point (87, 200)
//   GateRef g = b.gate(GateKind::Not, 300, 200);
//   b.connect(in, g);                           // in1 = 1
//   int out = b.output(g);                      // line 2, out = 2
//   b.connect_lamp(out, b.lamp(450, 200));

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "app/set.h"
#include "circuit/line_geometry.h"
#include "circuit/model.h"
#include "platform/canvas_button.h"

namespace lcs::testing {

struct GateRef {
  GateKind kind;
  int n;  // gate number: index in the kind's record list
};

class ModelBuilder {
 public:
  explicit ModelBuilder(CircuitModel& m) : m_(m) {}
  virtual ~ModelBuilder() = default;

  CircuitModel& model() { return m_; }

  // A new input line started at the rail at height y, with its line button record; its number.
  int input(int y) {
    m_.line_N2 = 0;
    const int k = ++m_.line_N;
    m_.line_B.push_back({make_line_button(k, y - 2), k, kLineButtonX, y - 2});
    m_.line_z.push_back(0);
    m_.line.emplace_back();
    start_.resize(k);
    start_[k - 1] = Point{kInputRailX, y};
    return k;
  }

  // A gate of kind k centred at (x, y), nothing connected.
  GateRef gate(GateKind k, int x, int y) {
    const int n = ++m_.counter(k);
    const ButtonHandle h = make_gate_button(k, n, x, y);
    m_.gates(k).push_back({h, 0, 0, 0, x, y});
    return {k, n};
  }

  // A lamp centred at (x, y), dark and unconnected; its number.
  int lamp(int x, int y) {
    const int n = ++m_.Rh;
    m_.butH.push_back({make_lamp_button(n, x, y), 0, x, y});
    return n;
  }

  // A new line started at g's output (no line button); its number.
  int output(GateRef g) {
    GateRecord& r = rec(g);
    m_.line_N2 = 0;
    const int k = ++m_.line_N;
    r.out = k;
    m_.line_z.push_back(0);
    m_.line.emplace_back();
    m_.line_B.push_back({});
    start_.resize(k);
    start_[k - 1] = Point{r.x + kTerminalDx, r.y};
    return k;
  }

  // Ends line k on an input of g: `which` 1 or 2, or 0 for the editor's choice (NOT: its input if
  // free; others: the second input when only the first is taken, else the first when free).
  // Returns false, changing nothing, when that input is taken or does not exist.
  bool connect(int k, GateRef g, int which = 0) {
    GateRecord& r = rec(g);
    const bool is_not = g.kind == GateKind::Not;
    if (which == 0) {
      if (is_not)
        which = 1;
      else
        which = (r.in1 != 0 && r.in2 == 0) ? 2 : 1;
    }
    if (which == 2 && is_not) return false;
    int& field = which == 1 ? r.in1 : r.in2;
    if (field != 0) return false;
    const int ty = is_not ? r.y : (which == 1 ? r.y + kInputDy : r.y - kInputDy);
    route(k, r.x - kTerminalDx, ty);
    field = k;
    return true;
  }

  // Ends line k on lamp n (its centre). False when the lamp already has a line.
  bool connect_lamp(int k, int n) {
    LampRecord& l = m_.butH[n];
    if (l.line != 0) return false;
    route(k, l.x, l.y);
    l.line = k;
    return true;
  }

  // Erasing, with the model effects of the program's erase: tombstones keep x and y, an erased
  // line keeps its (empty) entry and is disconnected everywhere.
  void erase_gate(GateRef g) {
    GateRecord& r = rec(g);
    destroy_button(r.button);
    r = {kNoButton, 0, 0, 0, r.x, r.y};
  }
  void erase_lamp(int n) {
    LampRecord& l = m_.butH[n];
    destroy_button(l.button);
    l = {kNoButton, 0, l.x, l.y};
  }
  void erase_line(int k) {
    m_.line[k - 1].clear();
    m_.line_z[k - 1] = 0;
    if (!m_.line_B[k - 1].empty()) destroy_button(m_.line_B[k - 1].button);
    m_.line_B[k - 1] = {};
    for (GateKind kind : kAllGateKinds)
      for (GateRecord& r : m_.gates(kind))
        for (int* f : {&r.in1, &r.in2, &r.out})
          if (*f == k) *f = 0;
    for (LampRecord& l : m_.butH)
      if (l.line == k) l.line = 0;
  }

  GateRecord& rec(GateRef g) { return m_.gates(g.kind)[g.n]; }

 protected:
  virtual ButtonHandle make_line_button(int, int) { return next_fake_++; }
  virtual ButtonHandle make_gate_button(GateKind, int, int, int) { return next_fake_++; }
  virtual ButtonHandle make_lamp_button(int, int, int) { return next_fake_++; }
  virtual void destroy_button(ButtonHandle) {}

 private:
  struct Point {
    int x, y;
  };

  void add(int k, int x1, int y1, int x2, int y2) {
    Line& l = m_.line[k - 1];
    l.insert(l.end(), {x1, y1, x2, y2});
  }

  // Appends the strokes from line k's start (or, for a later connection, from the end of its
  // first stroke) to the terminal (tx, ty).
  void route(int k, int tx, int ty) {
    Point s = start_of(k);
    const int below = std::max(s.y, ty) + 30 + 4 * (k % 8);
    if (m_.line[k - 1].empty()) {
      if (tx > s.x + 20) {
        const int vx = s.x + (tx - s.x) / 2;
        add(k, s.x, s.y, vx, s.y);
        add(k, vx, s.y, vx, ty);
        add(k, vx, ty, tx, ty);
      } else {  // feedback: out to the right, down, back left, up, into the terminal
        const int ax = s.x + 10, bx = tx - 10;
        add(k, s.x, s.y, ax, s.y);
        add(k, ax, s.y, ax, below);
        add(k, ax, below, bx, below);
        add(k, bx, below, bx, ty);
        add(k, bx, ty, tx, ty);
      }
      return;
    }
    // A branch from the end of the first stroke.
    const Line& l = m_.line[k - 1];
    const Point b{l[2], l[3]};
    if (tx > b.x) {
      add(k, b.x, b.y, b.x, ty);
      add(k, b.x, ty, tx, ty);
    } else {
      add(k, b.x, b.y, b.x, below);
      add(k, b.x, below, tx - 10, below);
      add(k, tx - 10, below, tx - 10, ty);
      add(k, tx - 10, ty, tx, ty);
    }
  }

  Point start_of(int k) const {
    if (static_cast<size_t>(k) <= start_.size() && start_[k - 1]) return *start_[k - 1];
    const Line& l = m_.line[k - 1];
    if (l.size() >= 2) return {l[l.size() - 2], l[l.size() - 1]};
    return {kInputRailX, 0};
  }

  CircuitModel& m_;
  std::vector<std::optional<Point>> start_;
  ButtonHandle next_fake_ = 1;
};

// The same on the application object, with real buttons.
class CircuitBuilder final : public ModelBuilder {
 public:
  explicit CircuitBuilder(set& app) : ModelBuilder(app.model), app_(app) {}

  CanvasButton* line_button(int k) const { return app_.button(app_.model.line_B[k - 1].button); }
  CanvasButton* lamp_button(int n) const { return app_.button(app_.model.butH[n].button); }
  CanvasButton* gate_button(GateRef g) const {
    return app_.button(app_.model.gates(g.kind)[g.n].button);
  }

 protected:
  ButtonHandle make_line_button(int label, int centre_y) override {
    return app_.make_line_button(label, centre_y);
  }
  ButtonHandle make_gate_button(GateKind k, int n, int x, int y) override {
    const ButtonHandle h = app_.make_gate_button(k, n, x, y);
    set* app = &app_;
    app_.button(h)->set_command([app, k, n, x, y] { app->but1(app->model.gates(k), n, x, y); });
    return h;
  }
  ButtonHandle make_lamp_button(int n, int x, int y) override {
    const ButtonHandle h = app_.make_lamp_button(n, x, y);
    set* app = &app_;
    app_.button(h)->set_command([app, n, x, y] { app->Rh(n, x, y); });
    return h;
  }
  void destroy_button(ButtonHandle h) override { app_.destroy_button(h); }

 private:
  set& app_;
};

}  // namespace lcs::testing
