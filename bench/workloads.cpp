#include "workloads.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

#include "bench_import.h"
#include "bench_netlist.h"
#include "files/circuit_file.h"
#include "files/circuit_limits.h"

namespace lcs::bench {

namespace {

std::string net(int i) { return "n" + std::to_string(i); }

}  // namespace

std::string chain_netlist(int gates) {
  static const char* const kinds[] = {"NAND", "AND", "XOR", "NOR", "OR", "NOT"};
  std::ostringstream s;
  s << "# chain of " << gates << " gates\nINPUT(a)\nINPUT(b)\nOUTPUT(" << net(gates) << ")\n";
  std::string previous = "a";
  for (int i = 1; i <= gates; ++i) {
    const char* k = kinds[(i - 1) % 6];
    s << net(i) << " = " << k << "(" << previous;
    if (std::string(k) != "NOT") s << ", " << ((i % 2) ? "b" : "a");
    s << ")\n";
    previous = net(i);
  }
  return s.str();
}

std::string xor_tree_netlist(int gates) {
  std::ostringstream s;
  const int inputs = gates + 1;
  s << "# balanced XOR tree over " << inputs << " inputs\n";
  std::vector<std::string> level;
  for (int i = 0; i < inputs; ++i) {
    level.push_back("x" + std::to_string(i));
    s << "INPUT(" << level.back() << ")\n";
  }
  int made = 0;
  std::ostringstream body;
  while (level.size() > 1) {
    std::vector<std::string> next;
    for (size_t i = 0; i + 1 < level.size(); i += 2) {
      next.push_back(net(++made));
      body << next.back() << " = XOR(" << level[i] << ", " << level[i + 1] << ")\n";
    }
    if (level.size() % 2) next.push_back(level.back());
    level = std::move(next);
  }
  s << "OUTPUT(" << level[0] << ")\n" << body.str();
  return s.str();
}

std::string random_netlist(int gates, unsigned seed) {
  static const char* const kinds[] = {"NOT", "OR", "NOR", "XOR", "AND", "NAND"};
  std::mt19937 rng(seed);
  const int inputs = std::max(8, gates / 40);
  std::vector<std::string> nets;
  std::vector<int> readers;
  std::ostringstream head, body;
  head << "# random circuit, " << gates << " gates, seed " << seed << "\n";
  for (int i = 0; i < inputs; ++i) {
    nets.push_back("x" + std::to_string(i));
    readers.push_back(0);
    head << "INPUT(" << nets.back() << ")\n";
  }
  // Mostly recent nets, so depth grows slowly and most nets are read.
  auto pick = [&]() {
    const int n = static_cast<int>(nets.size());
    const int window = std::min(n, 64);
    int i = std::uniform_int_distribution<int>(0, 3)(rng) == 0
                ? std::uniform_int_distribution<int>(0, n - 1)(rng)
                : n - 1 - std::uniform_int_distribution<int>(0, window - 1)(rng);
    ++readers[i];
    return i;
  };
  for (int g = 1; g <= gates; ++g) {
    const char* k = kinds[std::uniform_int_distribution<int>(0, 5)(rng)];
    const int a = pick();
    body << net(g) << " = " << k << "(" << nets[a];
    if (std::string(k) != "NOT") {
      int b = pick();
      if (b == a) b = (a + 1) % static_cast<int>(nets.size());
      body << ", " << nets[b];
    }
    body << ")\n";
    nets.push_back(net(g));
    readers.push_back(0);
  }
  // Lamps on the nets nobody reads, at most 64 of them (the others end in a short stub).
  int lamps = 0;
  for (size_t i = nets.size(); i-- > static_cast<size_t>(inputs) && lamps < 64;)
    if (readers[i] == 0) {
      head << "OUTPUT(" << nets[i] << ")\n";
      ++lamps;
    }
  return head.str() + body.str();
}

std::string ring_netlist(int gates) {
  std::ostringstream s;
  s << "# ring of " << gates << " gates\nINPUT(a)\nINPUT(fb)\nOUTPUT(" << net(gates) << ")\n";
  s << net(1) << " = XOR(a, fb)\n";
  for (int i = 2; i <= gates; ++i) s << net(i) << " = NOT(" << net(i - 1) << ")\n";
  return s.str();
}

bool import_netlist(const std::string& bench_text, CircuitModel* out, std::string* err) {
  tool::BenchNetlist n;
  std::vector<FileProblem> problems;
  if (!tool::parse_bench(bench_text, &n, &problems)) {
    *err = format_file_problems("netlist", problems);
    return false;
  }
  *out = tool::import_bench(n);
  return check_invariants(*out, err);
}

void finish_workload(Workload* w) {
  const CircuitModel& m = w->model;
  w->gates = 0;
  for (GateKind k : kAllGateKinds)
    for (const GateRecord& g : m.gates(k)) w->gates += g.button != kNoButton;
  w->lines = static_cast<int>(m.line.size());
  w->segments = 0;
  for (const Line& l : m.line) w->segments += static_cast<int>(l.size() / 4);
  w->inputs = 0;
  for (const LineButtonRecord& b : m.line_B) w->inputs += !b.empty();
  w->lamps = 0;
  for (const LampRecord& l : m.butH) w->lamps += l.button != kNoButton;
  w->file = write_circuit_file(m, [](ButtonHandle h) { return "button" + std::to_string(h); });
}

bool make_workload(const std::string& name, int gates, unsigned seed, Workload* w,
                   std::string* err) {
  w->name = name;
  w->size = gates;
  std::string text;
  if (name == "chain")
    text = chain_netlist(gates);
  else if (name == "xor-tree")
    text = xor_tree_netlist(gates);
  else if (name == "random")
    text = random_netlist(gates, seed);
  else if (name == "ring")
    text = ring_netlist(gates);
  else {
    *err = "unknown workload " + name;
    return false;
  }
  if (!import_netlist(text, &w->model, err)) return false;
  CircuitModel& m = w->model;
  if (name == "chain") {
    // Each kind's records turned around: a pass then meets every gate before the gate feeding
    // it, and moves a value only one gate on.
    for (GateKind k : kAllGateKinds) std::reverse(m.gates(k).begin(), m.gates(k).end());
  } else if (name == "ring") {
    // The XOR's second input from the last gate's output closes the loop; the input line that
    // fed it stays drawn, now unconnected at that end.
    GateRecord* x = m.butD.empty() ? nullptr : &m.butD[0];
    int last = 0;
    for (const GateRecord& g : m.butA) last = std::max(last, g.out);
    if (!x || last == 0) {
      *err = "ring: no XOR gate or no NOT gate";
      return false;
    }
    x->in2 = last;
    // The NOT gates turned around too: a pass then moves a change one gate on, so a toggle
    // needs as many passes as the ring is long, and the state repeats only after two laps.
    std::reverse(m.butA.begin(), m.butA.end());
  }
  if (!check_invariants(m, err)) return false;
  finish_workload(w);
  return true;
}

namespace {

// Gates, lamps, lines and segments at the limits (or a fifth of them: `part` 5), as
// tests/limits_test.cpp builds them: line 1 comes from the rail, every gate and lamp reads it,
// inside the window where each is painted.
void fill_gates(CircuitModel& m, std::size_t part) {
  const std::size_t n = kMaxGates / part;
  for (size_t i = 0; i < n; ++i)
    m.butA.push_back({kPendingButton, 1, 0, 0, 150 + static_cast<int>(i % 1100),
                      60 + static_cast<int>(i / 1100) * 12});
  m.not1 = static_cast<int>(n) - 1;
}
void fill_lamps(CircuitModel& m, std::size_t part) {
  const std::size_t n = kMaxLamps / part;
  for (size_t i = 0; i < n; ++i)
    m.butH.push_back({kPendingButton, 1, 150 + static_cast<int>(i % 1100),
                      60 + static_cast<int>(i / 1100) * 12});
  m.Rh = static_cast<int>(n) - 1;
}
// Lines 2 .. lines, one segment each; with `segments` the rest of the segment limit goes to
// line 1, back and forth across the window.
void fill_lines(CircuitModel& m, std::size_t lines, std::size_t segments) {
  for (size_t k = 2; k <= lines; ++k) {
    const int y = 60 + static_cast<int>(k % 580);
    m.line.push_back({100, y, 200 + static_cast<int>(k % 1000), y});
    m.line_z.push_back(0);
    m.line_B.push_back({kPendingButton, static_cast<int>(k), 85, y - 2});
  }
  m.line_N = static_cast<int>(std::max<std::size_t>(lines, 1));
  Line& l = m.line[0];
  l.clear();
  int x = 100, y = 40;
  for (size_t s = 0; s < segments; ++s) {
    const int nx = s % 2 == 0 ? (x == 100 ? 1200 : 100) : x;
    const int ny = s % 2 == 0 ? y : 40 + static_cast<int>(s / 2 % 600);
    l.insert(l.end(), {x, y, nx, ny});
    x = nx;
    y = ny;
  }
}

}  // namespace

const std::vector<std::string>& limit_workload_names() {
  static const std::vector<std::string> names = {"gates",    "lamps", "lines",
                                                 "segments", "all",   "64mib"};
  return names;
}

bool limit_workload(const std::string& name, Workload* w, std::string* err, bool fifth) {
  const std::size_t part = fifth ? 5 : 1;
  CircuitModel m;
  m.line.push_back({100, 40, 300, 40});
  m.line_z.push_back(0);
  m.line_B.push_back({kPendingButton, 1, 85, 38});
  m.line_N = 1;
  const bool all = name == "all" || name == "64mib";
  if (name == "gates" || all) fill_gates(m, part);
  if (name == "lamps" || all) fill_lamps(m, part);
  if (name == "lines")
    fill_lines(m, kMaxLines / part, 1);
  else if (name == "segments")
    fill_lines(m, 1, kMaxSegments / part);
  else if (all)
    fill_lines(m, kMaxLines / part, (kMaxSegments - (kMaxLines - 1)) / part);
  if (!all && name != "gates" && name != "lamps" && name != "lines" && name != "segments") {
    *err = "unknown limit workload " + name;
    return false;
  }
  w->name = "limit-" + name + (fifth ? "/5" : "");
  w->size = 0;
  w->model = std::move(m);
  if (!check_invariants(w->model, err)) return false;
  finish_workload(w);
  if (name == "64mib") {
    // Rows before the first marker are read and passed over: the file is as large as any read.
    const std::size_t bytes = kMaxCircuitFileBytes / part;
    if (w->file.size() + 1 > bytes) {
      *err = "64mib: the circuit alone is larger than the limit";
      return false;
    }
    std::string pad(bytes - w->file.size(), 'x');
    for (std::size_t i = 99; i < pad.size(); i += 100) pad[i] = '\n';
    pad.back() = '\n';
    w->file = pad + w->file;
  }
  return true;
}

bool iscas_workload(const std::string& bench_path, Workload* w, std::string* err) {
  std::ifstream in(bench_path, std::ios::binary);
  if (!in) {
    *err = bench_path + ": cannot read";
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  std::string stem = bench_path.substr(bench_path.find_last_of('/') + 1);
  w->name = stem.substr(0, stem.find('.'));
  w->size = 0;
  if (!import_netlist(ss.str(), &w->model, err)) return false;
  finish_workload(w);
  return true;
}

}  // namespace lcs::bench
