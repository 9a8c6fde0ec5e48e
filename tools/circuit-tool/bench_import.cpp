#include "bench_import.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <numeric>

#include "circuit/line_geometry.h"

namespace lcs::tool {

namespace {

// What the importer builds every netlist gate from: an inverter and a two-input kind of each
// operation (the inverting kinds are used where they exist).
constexpr GateKind kInverter = *kind_computing(GateOp::First, true);
static_assert(kind_computing(GateOp::Or, false) && kind_computing(GateOp::Xor, false) &&
                  kind_computing(GateOp::And, false),
              "the importer needs a kind of each two-input operation");

// The operation and inversion of a (checked) netlist gate type: "NAND" is AND inverted.
std::pair<GateOp, bool> netlist_gate_type(BenchType type) {
  const std::string_view name = type_name(type);
  for (int op = 0; op < 4; ++op)
    for (int inv = 0; inv < 2; ++inv)
      if (name == kGateNames[op][inv].upper) return {static_cast<GateOp>(op), inv == 1};
  return {GateOp::First, false};  // the constants GND and VDD, which have no inputs
}

// Spacing. Every line owns one row, the height of its source (input line or gate output), from
// its source to the last column it feeds: it runs there as one horizontal trunk, which no gate
// sits on, and branches off in a private vertical channel in each column gap where it has
// terminals. Rows are `row` pixels apart, so the terminals of two-input gates (row +- 10) never
// lie on a row; a NOT gate or lamp (terminal on its row) only takes a row where no other line
// ends in the gap before it. So no two horizontal segments of different lines lie on top of each
// other, and no line ends on another.
struct Spacing {
  int row;         // row pitch, more than twice the terminals' 10
  int channel;     // channels of one gap, this far apart
  int start;       // first channel, right of the previous column's output
  int after_last;  // column centre past its gap's last channel (more than 18, to reach it)
  // Input lines stand on every input_step-th row: with 2 the first gates can sit between them,
  // near the inputs they read.
  int input_step;
};
// Tried in turn, roomiest first: the first whose drawing the window shows whole is taken. A
// netlist that fits under none is drawn with kLarge, compact but still easy to follow when drawn
// whole.
constexpr Spacing kSpacings[] = {
    {80, 12, 12, 30, 2}, {60, 10, 10, 28, 2}, {48, 8, 10, 28, 2}, {40, 6, 8, 26, 2},
    {32, 6, 8, 26, 2},   {32, 6, 8, 26, 1},   {24, 6, 8, 26, 1},
};
constexpr Spacing kLarge = {40, 6, 8, 26, 2};
constexpr int kTop = 60;
// The part of the canvas the window shows.
constexpr int kFitWidth = 1298, kFitHeight = 658;
constexpr int kStub = 10;  // an output nobody uses still shows a short line

struct XGate {
  GateKind kind;
  int a = -1, b = -1;  // nets; b == -1 for NOT
  int out = -1;
  int depth = 0;
  int x = 0, y = 0;
};

struct Terminal {
  int y;
  int x;  // where the line ends: X - 13 for a gate input, X for a lamp
};

// The fitting rows of one column, found nearest first without walking over the rows already
// ruled out. A row, once unfit in a column (given out, or barred by the lines passing there),
// stays unfit until the next column, so each row keeps a link towards the nearest row above it
// and the nearest below it that may still fit, shortened as it is followed (union-find with path
// compression). Placing many gates that want the same row (a net with a large fan-out) then costs
// about as much as placing gates that each want a row of their own, where a plain walk outwards
// from the wanted row would pass every row given out before. Links are reset per column by a
// stamp, so a new column costs nothing.
class RowSearch {
 public:
  void next_column() { ++stamp_; }
  // The nearest row at or above `row` (-1: none) and at or below it for which `unfit` is false
  // and that take() has not had in this column. `unfit` must give the same answer for a row
  // throughout a column.
  template <class Unfit>
  int up(int row, const Unfit& unfit) {
    return walk(row, -1, up_, unfit);
  }
  template <class Unfit>
  int down(int row, const Unfit& unfit) {
    return walk(row, 1, down_, unfit);
  }
  void take(int row) {
    touch(row);
    taken_[row] = 1;
  }

 private:
  void touch(int row) {
    if (row >= static_cast<int>(stamp_of_.size())) {
      const size_t n = std::max<size_t>(row + 1, stamp_of_.size() * 2);
      stamp_of_.resize(n, 0);
      up_.resize(n);
      down_.resize(n);
      taken_.resize(n);
      checked_.resize(n);
    }
    if (stamp_of_[row] == stamp_) return;
    stamp_of_[row] = stamp_;
    up_[row] = down_[row] = row;
    taken_[row] = 0;
    checked_[row] = 0;  // 0 not yet asked, 1 fits, 2 unfit
  }
  template <class Unfit>
  int walk(int row, int step, std::vector<int>& link, const Unfit& unfit) {
    path_.clear();
    int r = row;
    while (r >= 0) {
      touch(r);
      if (link[r] != r) {
        path_.push_back(r);
        r = link[r];
        continue;
      }
      if (!checked_[r]) checked_[r] = unfit(r) ? 2 : 1;
      if (!taken_[r] && checked_[r] == 1) break;
      link[r] = r + step;
      path_.push_back(r);
      r += step;
    }
    for (int p : path_) link[p] = r;
    return r;
  }

  std::uint32_t stamp_ = 1;
  std::vector<std::uint32_t> stamp_of_;
  std::vector<int> up_, down_;
  std::vector<char> taken_, checked_;
  std::vector<int> path_;
};

class Builder {
 public:
  explicit Builder(const BenchNetlist& n)
      : n_(n), gate_of_(n.names.size(), -1), net_of_(n.names.size(), -1) {
    for (size_t i = 0; i < n.gates.size(); ++i) gate_of_[n.gates[i].out] = static_cast<int>(i);
  }

  CircuitModel build() {
    for (NetId in : n_.inputs) net_of_[in] = new_net(0, -1);
    // Gates in an order where each follows the gates it reads (a walk with its own stack, as
    // netlists can be deep), built in that order; unused gates are built too.
    std::vector<int> state(n_.gates.size(), 0);  // 0 new, 1 on the stack, 2 built
    for (size_t root = 0; root < n_.gates.size(); ++root) {
      if (state[root]) continue;
      std::vector<std::pair<int, size_t>> stack{{static_cast<int>(root), 0}};
      state[root] = 1;
      while (!stack.empty()) {
        auto [g, next] = stack.back();
        if (next == n_.gates[g].in_count) {
          stack.pop_back();
          build_gate(n_.gates[g]);
          state[g] = 2;
          continue;
        }
        ++stack.back().second;
        const int d = gate_of_[n_.ins(n_.gates[g])[next]];
        if (d >= 0 && state[d] == 0) {
          state[d] = 1;
          stack.emplace_back(d, 0);
        }
      }
    }
    std::vector<int> lamp_net;
    for (NetId o : n_.outputs) lamp_net.push_back(net_of_[o]);
    for (const Spacing& sp : kSpacings) {
      CircuitModel m = layout(lamp_net, sp);
      const auto [w, h] = extent(m);
      if (w <= kFitWidth && h <= kFitHeight) return m;
    }
    return layout(lamp_net, kLarge);
  }

 private:
  // How far the drawing reaches right and down: lines, and gate pictures and lamp buttons 20
  // pixels past their centres.
  static std::pair<int, int> extent(const CircuitModel& m) {
    int w = 0, h = 0;
    for (const Line& l : m.line)
      for (const Segment& seg : segments_of(l)) {
        w = std::max({w, seg.x1, seg.x2});
        h = std::max({h, seg.y1, seg.y2});
      }
    for (GateKind k : kAllGateKinds)
      for (const GateRecord& g : m.gates(k)) w = std::max(w, g.x + 20), h = std::max(h, g.y + 20);
    for (const LampRecord& l : m.butH) w = std::max(w, l.x + 20), h = std::max(h, l.y + 20);
    return {w, h};
  }

  int new_net(int depth, int src_gate) {
    depth_.push_back(depth);
    src_gate_.push_back(src_gate);
    return static_cast<int>(depth_.size()) - 1;
  }

  int make(GateKind k, int a, int b) {
    XGate g;
    g.kind = k;
    g.a = a;
    g.b = b;
    g.depth = 1 + std::max(depth_[a], b >= 0 ? depth_[b] : 0);
    g.out = new_net(g.depth, static_cast<int>(gates_.size()));
    gates_.push_back(g);
    return g.out;
  }

  // A balanced tree of two-input gates of kind k over nets[lo, hi).
  int tree(GateKind k, const std::vector<int>& nets, size_t lo, size_t hi) {
    if (hi - lo == 1) return nets[lo];
    size_t mid = lo + (hi - lo) / 2;
    int left = tree(k, nets, lo, mid);
    int right = tree(k, nets, mid, hi);
    return make(k, left, right);
  }

  // Builds the two-input gates of a netlist gate whose inputs are all built: a balanced tree of
  // the kind of its operation, with the inverting kind at the root, or an inverter after the tree
  // when there is no such kind.
  void build_gate(const BenchGate& g) {
    std::vector<int> ins;
    for (NetId a : n_.ins(g)) ins.push_back(net_of_[a]);
    const size_t m = ins.size();
    const auto [op, inverted] = netlist_gate_type(g.type);
    const std::optional<GateKind> exact = kind_computing(op, inverted);
    int net = -1;
    if (is_constant(g.type)) {
      // A drawn line is 0 when an input line XORed with itself feeds it; the caller has seen to
      // it that there is an input line.
      const int input = net_of_[n_.inputs[0]];
      net = make(*kind_computing(GateOp::Xor, false), input, input);
      if (g.type == BenchType::Vdd) net = make(kInverter, net, -1);
    } else if (op == GateOp::First || m == 1) {  // the first input alone, or inverted
      net = !inverted ? ins[0] : make(kInverter, ins[0], -1);
    } else if (!inverted) {
      net = tree(*kind_computing(op, false), ins, 0, m);
    } else if (exact) {
      const GateKind inner = *kind_computing(op, false);
      const size_t mid = m / 2;
      net = make(*exact, tree(inner, ins, 0, mid), tree(inner, ins, mid, m));
    } else {
      net = make(kInverter, tree(*kind_computing(op, false), ins, 0, m), -1);
    }
    net_of_[g.out] = net;
  }

  CircuitModel layout(const std::vector<int>& lamp_net, const Spacing& sp) {
    const int nets = static_cast<int>(depth_.size());
    const int inputs = static_cast<int>(n_.inputs.size());
    int deepest = 0;
    for (const XGate& g : gates_) deepest = std::max(deepest, g.depth);
    const int lamp_col = deepest + 1;
    const int cols = lamp_col + 1;

    // The rightmost column each net feeds (-1: none).
    std::vector<int> reach(nets, -1);
    for (const XGate& g : gates_) {
      reach[g.a] = std::max(reach[g.a], g.depth);
      if (g.b >= 0) reach[g.b] = std::max(reach[g.b], g.depth);
    }
    for (int net : lamp_net) reach[net] = std::max(reach[net], lamp_col);
    auto src_col = [&](int net) { return src_gate_[net] < 0 ? 0 : gates_[src_gate_[net]].depth; };

    // Rows. A net owns its row in the columns from its source to the one before its last, and in
    // the gap before its last column. For each row: the first column where a two-input gate may
    // sit there, and the net that ends in that column's gap (a NOT gate or lamp may sit there only
    // when fed by that net, else from the column after).
    std::vector<int> row_of(nets, -1);
    std::vector<int> free_from, ending_net;
    auto occupy = [&](int row, int net) {
      if (static_cast<int>(free_from.size()) <= row) {
        free_from.resize(row + 1, 0);
        ending_net.resize(row + 1, -1);
      }
      row_of[net] = row;
      // An unused output still shows a short stub into the next gap.
      free_from[row] = reach[net] >= 0 ? reach[net] : src_col(net) + 1;
      ending_net[row] = net;
    };
    for (int i = 0; i < inputs; ++i) occupy(sp.input_step * i, i);
    // A two-input gate may sit on a row that its line has left by this column (its terminals lie
    // off the row); a NOT gate or lamp, whose terminal is on its row, only where the line ended
    // before the column's gap, or where the line that ends in that gap is its own.
    RowSearch loose, strict;
    int col = 0;  // the column being placed
    auto loose_unfit = [&](int row) {
      return row < static_cast<int>(free_from.size()) && free_from[row] > col;
    };
    auto strict_unfit = [&](int row) {
      return row < static_cast<int>(free_from.size()) && free_from[row] >= col;
    };
    std::vector<char> taken;  // rows already given out in the column being placed
    auto start_column = [&](int c) {
      col = c;
      loose.next_column();
      strict.next_column();
      taken.clear();
    };
    auto take = [&](int row) {
      if (static_cast<int>(taken.size()) <= row) taken.resize(row + 1, 0);
      taken[row] = 1;
      loose.take(row);
      strict.take(row);
    };
    // The fitting row nearest to `key`, the upper one of two as near.
    auto place = [&](double key, bool on_row_terminal, int feeder) {
      const int k = std::max(0, static_cast<int>(std::lround(key)));
      auto nearer = [k](int a, int b) {  // -1: none
        if (a < 0 || b < 0) return a < 0 ? b : a;
        const int da = std::abs(a - k), db = std::abs(b - k);
        return da != db ? (da < db ? a : b) : std::min(a, b);
      };
      if (!on_row_terminal) return nearer(loose.up(k, loose_unfit), loose.down(k, loose_unfit));
      int best = nearer(strict.up(k, strict_unfit), strict.down(k, strict_unfit));
      // The feeder's own row, where the feeder ends in this gap.
      const int own = row_of[feeder];
      if (own >= 0 && own < static_cast<int>(free_from.size()) && free_from[own] == col &&
          ending_net[own] == feeder && !(own < static_cast<int>(taken.size()) && taken[own]))
        best = nearer(best, own);
      return best;
    };

    std::vector<std::vector<int>> gates_in_col(cols);
    for (size_t i = 0; i < gates_.size(); ++i) gates_in_col[gates_[i].depth].push_back(int(i));
    std::vector<int> gate_row(gates_.size()), lamp_row(lamp_net.size());
    for (int c = 1; c < lamp_col; ++c) {
      std::vector<std::pair<double, int>> order;
      for (int gi : gates_in_col[c]) {
        const XGate& g = gates_[gi];
        order.push_back({g.b >= 0 ? (row_of[g.a] + row_of[g.b]) / 2.0 : row_of[g.a], gi});
      }
      std::stable_sort(order.begin(), order.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      start_column(c);
      for (const auto& [key, gi] : order) {
        const XGate& g = gates_[gi];
        gate_row[gi] = place(key, g.b < 0, g.a);
        take(gate_row[gi]);
      }
      // The rows become the outputs' only once the whole column stands.
      for (const auto& [key, gi] : order) occupy(gate_row[gi], gates_[gi].out);
    }
    // Lamps top to bottom in lamp order: each as near its line's row as it can be, below the
    // lamp before it.
    start_column(lamp_col);
    for (size_t l = 0, blocked = 0; l < lamp_net.size(); ++l) {
      const int below = l == 0 ? 0 : lamp_row[l - 1] + 1;
      for (; static_cast<int>(blocked) < below; ++blocked) take(static_cast<int>(blocked));
      lamp_row[l] = place(std::max(below, row_of[lamp_net[l]]), true, lamp_net[l]);
      take(lamp_row[l]);
    }
    auto row_y = [&](int row) { return kTop + sp.row * row; };

    // Terminals per net and column (rows for now); the lower input (in1, at Y + 10) takes the
    // lower source.
    struct Term {
      int y, gate, lamp;  // gate index or lamp index (-1 for the other)
    };
    std::vector<std::map<int, std::vector<Term>>> terms(nets);  // per net: column -> terminals
    std::vector<std::pair<int, int>> in12(gates_.size());
    for (size_t i = 0; i < gates_.size(); ++i) {
      const XGate& g = gates_[i];
      const int Y = row_y(gate_row[i]);
      if (g.b < 0) {
        terms[g.a][g.depth].push_back({Y, int(i), -1});
        in12[i] = {g.a, -1};
        continue;
      }
      int lower = g.a, upper = g.b;
      if (row_of[g.b] > row_of[g.a]) std::swap(lower, upper);
      terms[lower][g.depth].push_back({Y + kInputDy, int(i), -1});
      terms[upper][g.depth].push_back({Y - kInputDy, int(i), -1});
      in12[i] = {lower, upper};
    }
    for (size_t l = 0; l < lamp_net.size(); ++l)
      terms[lamp_net[l]][lamp_col].push_back({row_y(lamp_row[l]), -1, int(l)});

    // Columns and channels, left to right: the nets with terminals in a column get a channel each
    // in the gap before it, in the order of their rows.
    std::vector<std::vector<int>> nets_in_col(cols);
    for (int net = 0; net < nets; ++net)
      for (const auto& [c, ts] : terms[net]) nets_in_col[c].push_back(net);
    std::vector<int> col_x(cols, kInputRailX);
    std::vector<std::map<int, int>> chan(nets);  // per net: column -> channel x in the gap before
    for (int c = 1; c < cols; ++c) {
      std::vector<int>& here = nets_in_col[c];
      std::stable_sort(here.begin(), here.end(),
                       [&](int a, int b) { return row_of[a] < row_of[b]; });
      const int left = c == 1 ? kInputRailX : col_x[c - 1] + kTerminalDx;
      for (size_t i = 0; i < here.size(); ++i)
        chan[here[i]][c] = left + sp.start + sp.channel * static_cast<int>(i);
      col_x[c] =
          left + sp.start + sp.channel * std::max<int>(0, int(here.size()) - 1) + sp.after_last;
    }
    for (size_t i = 0; i < gates_.size(); ++i) {
      gates_[i].x = col_x[gates_[i].depth];
      gates_[i].y = row_y(gate_row[i]);
    }

    // The model.
    CircuitModel m;
    ButtonHandle next_handle = 1;
    m.line.resize(nets);
    m.line_z.assign(nets, 0);
    m.line_B.resize(nets);
    m.line_N = nets;
    for (int i = 0; i < inputs; ++i)
      m.line_B[i] = {next_handle++, i + 1, kLineButtonX, row_y(row_of[i]) - 2};
    for (size_t i = 0; i < gates_.size(); ++i) {
      const XGate& g = gates_[i];
      GateRecord r;
      r.button = next_handle++;
      r.in1 = in12[i].first + 1;
      r.in2 = in12[i].second + 1;
      r.out = g.out + 1;
      r.x = g.x;
      r.y = g.y;
      m.gates(g.kind).push_back(r);
      ++m.counter(g.kind);
    }
    for (size_t l = 0; l < lamp_net.size(); ++l) {
      m.butH.push_back({next_handle++, lamp_net[l] + 1, col_x[lamp_col], row_y(lamp_row[l])});
      ++m.Rh;
    }

    // Lines: the trunk from the source along the net's row to its channel in the last gap; in
    // each gap with terminals, verticals from the trunk up and down to the terminal heights and
    // into each terminal the connector shape (vertical to its height, then horizontal). Every
    // branch starts strictly inside an earlier segment of the line, where a right press with the
    // line tool would begin it.
    for (int net = 0; net < nets; ++net) {
      Line& L = m.line[net];
      auto add = [&](int x1, int y1, int x2, int y2) { L.insert(L.end(), {x1, y1, x2, y2}); };
      const int sx = src_gate_[net] < 0 ? kInputRailX : gates_[src_gate_[net]].x + kTerminalDx;
      const int y = row_y(row_of[net]);
      if (reach[net] < 0) {
        add(sx, y, sx + kStub, y);
        continue;
      }
      add(sx, y, chan[net].at(reach[net]), y);
      for (const auto& [c, ts] : terms[net]) {
        const int x = chan[net].at(c);
        const bool last = c == reach[net];  // the trunk ends here rather than passing on
        int up = y, down = y;
        for (const Term& t : ts) {
          up = std::min(up, t.y);
          down = std::max(down, t.y);
        }
        // In the last gap the first vertical goes on from the trunk's end and the second starts
        // one pixel into the first; elsewhere both start on the trunk, which passes through.
        const bool down_first = down != y;
        const int e1 = down_first ? down : up, e2 = down_first ? up : down;
        const int s = down_first ? 1 : -1;
        if (e1 != y) add(x, y, x, e1);
        if (e2 != y) add(x, last ? y + s : y, x, e2);
        for (const Term& t : ts) {
          const int tx = t.gate >= 0 ? gates_[t.gate].x - kTerminalDx : col_x[lamp_col];
          if (t.y == y) {
            // On the trunk's own row (a NOT gate or lamp straight ahead).
            if (last && e1 != y)
              add(x, y + s, x, y);
            else
              add(x, y, x, y);
          } else if (t.y != e1 && t.y != e2) {
            add(x, t.y, x, t.y);  // a branch begun on the channel
          }
          add(x, t.y, tx, t.y);
        }
      }
    }
    return m;
  }

  const BenchNetlist& n_;
  std::vector<int> gate_of_;   // per name: the gate defining it, -1 for none
  std::vector<int> net_of_;    // per name: its net, once built
  std::vector<int> depth_;     // per net
  std::vector<int> src_gate_;  // per net: the gate driving it, -1 for an input
  std::vector<XGate> gates_;
};

}  // namespace

CircuitModel import_bench(const BenchNetlist& n) { return Builder(n).build(); }

}  // namespace lcs::tool
