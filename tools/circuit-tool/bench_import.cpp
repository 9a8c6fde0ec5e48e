#include "bench_import.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <unordered_map>

#include "circuit/line_geometry.h"

namespace lcs::tool {

namespace {

// Spacing. Rows are `row` pixels apart; odd columns sit half a row lower than even ones, so a
// line arriving from the column on the left (at that column's row heights) never runs level with
// a terminal (row +-10, or the row itself for NOT) or a departing line (row) of the column on the
// right: no two horizontal segments of different lines lie on top of each other.
struct Spacing {
  int row;         // row pitch; half of it must differ from the terminals' 10
  int channel;     // one private vertical channel per line per column gap, this far apart
  int start;       // first channel, right of the previous column's output
  int after_last;  // column centre past its gap's last channel (more than 18, to reach it)
};
constexpr Spacing kRoomy = {80, 12, 12, 30};  // for circuits that fit the window this way
constexpr Spacing kCompact = {40, 6, 8, 26};  // for the rest
constexpr int kTop = 60;
constexpr int kFitWidth = 1280, kFitHeight = 640;  // the window shows this much of the canvas
constexpr int kStub = 10;                          // an output nobody uses still shows a short line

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

class Builder {
 public:
  explicit Builder(const BenchNetlist& n) : n_(n) {
    for (size_t i = 0; i < n.gates.size(); ++i) gate_of_[n.gates[i].out] = static_cast<int>(i);
  }

  CircuitModel build() {
    for (const std::string& in : n_.inputs) net_of_[in] = new_net(0, -1);
    for (const BenchGate& g : n_.gates) resolve(g.out);  // also unused ones
    std::vector<int> lamp_net;
    for (const std::string& o : n_.outputs) lamp_net.push_back(resolve(o));
    CircuitModel roomy = layout(lamp_net, kRoomy);
    int w = 0, h = 0;
    for (const Line& l : roomy.line)
      for (const Segment& seg : segments_of(l)) {
        w = std::max({w, seg.x1, seg.x2});
        h = std::max({h, seg.y1, seg.y2});
      }
    for (const LampRecord& l : roomy.butH) w = std::max(w, l.x + 20);
    if (w <= kFitWidth && h <= kFitHeight) return roomy;
    return layout(lamp_net, kCompact);
  }

 private:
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

  // The net that carries a netlist name, building its gates on first use (inputs first).
  int resolve(const std::string& name) {
    if (auto it = net_of_.find(name); it != net_of_.end()) return it->second;
    const BenchGate& g = n_.gates[gate_of_.at(name)];
    std::vector<int> ins;
    for (const std::string& a : g.ins) ins.push_back(resolve(a));
    const size_t m = ins.size();
    int net = -1;
    auto inverted = [&](GateKind inner, GateKind outer) {
      if (m == 1) return make(GateKind::Not, ins[0], -1);
      size_t mid = m / 2;
      return make(outer, tree(inner, ins, 0, mid), tree(inner, ins, mid, m));
    };
    if (g.type == "BUF")
      net = ins[0];
    else if (g.type == "NOT")
      net = make(GateKind::Not, ins[0], -1);
    else if (g.type == "AND")
      net = tree(GateKind::And, ins, 0, m);
    else if (g.type == "OR")
      net = tree(GateKind::Or, ins, 0, m);
    else if (g.type == "XOR")
      net = tree(GateKind::Xor, ins, 0, m);
    else if (g.type == "NAND")
      net = inverted(GateKind::And, GateKind::Nand);
    else if (g.type == "NOR")
      net = inverted(GateKind::Or, GateKind::Nor);
    else /* XNOR */
      net = make(GateKind::Not, tree(GateKind::Xor, ins, 0, m), -1);
    net_of_[name] = net;
    return net;
  }

  CircuitModel layout(const std::vector<int>& lamp_net, const Spacing& sp) {
    const int nets = static_cast<int>(depth_.size());
    int deepest = 0;
    for (const XGate& g : gates_) deepest = std::max(deepest, g.depth);
    const int lamp_col = deepest + 1;
    const int cols = lamp_col + 1;

    // The rightmost column each net must reach.
    std::vector<int> reach(nets, -1);
    for (const XGate& g : gates_) {
      reach[g.a] = std::max(reach[g.a], g.depth);
      if (g.b >= 0) reach[g.b] = std::max(reach[g.b], g.depth);
    }
    for (int net : lamp_net) reach[net] = std::max(reach[net], lamp_col);

    // Row height of each net in each column it crosses (-1 where it is absent).
    std::vector<std::vector<int>> y_at(nets, std::vector<int>(cols, -1));
    std::vector<std::vector<int>> chan(nets, std::vector<int>(cols, -1));
    const int inputs = static_cast<int>(n_.inputs.size());
    for (int i = 0; i < inputs; ++i) y_at[i][0] = kTop + sp.row * i;

    std::vector<std::vector<int>> gates_in_col(cols);
    for (size_t i = 0; i < gates_.size(); ++i) gates_in_col[gates_[i].depth].push_back(int(i));
    std::vector<int> lamp_y(lamp_net.size()), lamp_x(lamp_net.size());
    std::vector<int> col_x(cols, kInputRailX);

    for (int c = 1; c < cols; ++c) {
      // Slots of this column: its gates (or lamps) and the lines passing through to the right.
      struct Slot {
        int kind;  // 0 gate, 1 lamp, 2 passing line
        int index;
        double key;
      };
      std::vector<Slot> slots;
      auto prev_y = [&](int net) { return y_at[net][c - 1]; };
      for (int gi : gates_in_col[c]) {
        const XGate& g = gates_[gi];
        double key = g.b >= 0 ? (prev_y(g.a) + prev_y(g.b)) / 2.0 : prev_y(g.a);
        slots.push_back({0, gi, key});
      }
      if (c == lamp_col)
        for (size_t l = 0; l < lamp_net.size(); ++l)
          slots.push_back({1, static_cast<int>(l), double(prev_y(lamp_net[l]))});
      std::vector<int> through;  // nets present on the left that go on to this column or past it
      for (int net = 0; net < nets; ++net) {
        if (prev_y(net) < 0 || reach[net] < c) continue;
        through.push_back(net);
        if (reach[net] > c) slots.push_back({2, net, double(prev_y(net))});
      }
      std::stable_sort(slots.begin(), slots.end(),
                       [](const Slot& a, const Slot& b) { return a.key < b.key; });

      // Channels of the gap left of this column, in the order of the lines' heights.
      std::stable_sort(through.begin(), through.end(),
                       [&](int a, int b) { return prev_y(a) < prev_y(b); });
      const int left = c == 1 ? kInputRailX : col_x[c - 1] + kTerminalDx;
      for (size_t i = 0; i < through.size(); ++i)
        chan[through[i]][c] = left + sp.start + sp.channel * static_cast<int>(i);
      const int last = left + sp.start + sp.channel * std::max<int>(0, int(through.size()) - 1);
      col_x[c] = last + sp.after_last;

      for (size_t i = 0; i < slots.size(); ++i) {
        int y = kTop + (c % 2) * (sp.row / 2) + sp.row * static_cast<int>(i);
        const Slot& s = slots[i];
        if (s.kind == 0) {
          gates_[s.index].x = col_x[c];
          gates_[s.index].y = y;
          y_at[gates_[s.index].out][c] = y;
        } else if (s.kind == 1) {
          lamp_x[s.index] = col_x[c];
          lamp_y[s.index] = y;
        } else {
          y_at[s.index][c] = y;
        }
      }
    }

    // Terminals per net and column; the lower input (in1, at Y + 10) takes the lower source.
    std::vector<std::vector<std::vector<Terminal>>> terms(nets,
                                                          std::vector<std::vector<Terminal>>(cols));
    std::vector<std::pair<int, int>> in12(gates_.size());  // nets on in1, in2
    for (size_t i = 0; i < gates_.size(); ++i) {
      const XGate& g = gates_[i];
      const int c = g.depth;
      if (g.b < 0) {
        terms[g.a][c].push_back({g.y, g.x - kTerminalDx});
        in12[i] = {g.a, -1};
        continue;
      }
      int lower = g.a, upper = g.b;
      if (y_at[g.b][c - 1] > y_at[g.a][c - 1]) std::swap(lower, upper);
      terms[lower][c].push_back({g.y + kInputDy, g.x - kTerminalDx});
      terms[upper][c].push_back({g.y - kInputDy, g.x - kTerminalDx});
      in12[i] = {lower, upper};
    }
    for (size_t l = 0; l < lamp_net.size(); ++l)
      terms[lamp_net[l]][lamp_col].push_back({lamp_y[l], lamp_x[l]});

    // The model.
    CircuitModel m;
    ButtonHandle next_handle = 1;
    m.line.resize(nets);
    m.line_z.assign(nets, 0);
    m.line_B.resize(nets);
    m.line_N = nets;
    for (int i = 0; i < inputs; ++i)
      m.line_B[i] = {next_handle++, i + 1, kLineButtonX, y_at[i][0] - 2};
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
      m.butH.push_back({next_handle++, lamp_net[l] + 1, lamp_x[l], lamp_y[l]});
      ++m.Rh;
    }

    // Lines: from the source, a horizontal to the line's channel in the next gap; in every gap a
    // vertical channel from the arrival height to the terminal heights and to the height at which
    // the line passes through the next column; into each terminal the connector shape (vertical to
    // the terminal height, then horizontal). Branches start strictly inside an earlier segment.
    for (int net = 0; net < nets; ++net) {
      Line& L = m.line[net];
      auto add = [&](int x1, int y1, int x2, int y2) { L.insert(L.end(), {x1, y1, x2, y2}); };
      const int src_col = src_gate_[net] < 0 ? 0 : gates_[src_gate_[net]].depth;
      const int sx = src_gate_[net] < 0 ? kInputRailX : gates_[src_gate_[net]].x + kTerminalDx;
      const int sy = y_at[net][src_col];
      if (reach[net] < 0) {
        add(sx, sy, sx + kStub, sy);
        continue;
      }
      for (int c = src_col + 1; c <= reach[net]; ++c) {
        const int x = chan[net][c];
        const int ya = y_at[net][c - 1];
        if (c == src_col + 1) add(sx, sy, x, ya);
        const bool departs = reach[net] > c;
        std::vector<int> ys;
        for (const Terminal& t : terms[net][c]) ys.push_back(t.y);
        if (departs) ys.push_back(y_at[net][c]);
        int up_n = 0, down_n = 0, up_e = ya, down_e = ya;
        for (int y : ys) {
          if (y < ya) ++up_n, up_e = std::min(up_e, y);
          if (y > ya) ++down_n, down_e = std::max(down_e, y);
        }
        const bool down_first = down_n >= up_n;
        const int e1 = down_first ? down_e : up_e;
        const int e2 = down_first ? up_e : down_e;
        const int s = down_first ? 1 : -1;
        add(x, ya, x, e1);
        if (e2 != ya) add(x, ya + s, x, e2);
        for (const Terminal& t : terms[net][c]) {
          if (t.y != e1 && t.y != e2) add(x, t.y, x, t.y);  // a branch begun on the channel
          add(x, t.y, t.x, t.y);
        }
        if (departs) add(x, y_at[net][c], chan[net][c + 1], y_at[net][c]);
      }
    }
    return m;
  }

  const BenchNetlist& n_;
  std::unordered_map<std::string, int> gate_of_;
  std::unordered_map<std::string, int> net_of_;
  std::vector<int> depth_;     // per net
  std::vector<int> src_gate_;  // per net: the gate driving it, -1 for an input
  std::vector<XGate> gates_;
};

}  // namespace

CircuitModel import_bench(const BenchNetlist& n) { return Builder(n).build(); }

}  // namespace lcs::tool
