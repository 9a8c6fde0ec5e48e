#pragma once
// Combinational netlists, as read from ISCAS .bench files (and from AIGER and BLIF, see
// netlist_formats.h): named signals, inputs, outputs and gates over them.
//
// .bench: INPUT(x), OUTPUT(x) and `x = GATE(a, b, ...)` rows, `x = vdd` and `x = gnd` for the
// constants as ABC writes them, `#` comments.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/circuit_file.h"
#include "files/circuit_limits.h"

namespace lcs::tool {

// A signal: an index into the netlist's names.
using NetId = std::uint32_t;

// Names, each kept once: the characters of all of them back to back and a hash index over them,
// so that a netlist of millions of gates costs a few bytes per name rather than a string each.
class NetNames {
 public:
  // The name's id, a new one (the next number) if it has none yet.
  NetId intern(std::string_view name);
  std::string_view operator[](NetId id) const {
    const std::uint32_t from = id == 0 ? 0 : end_[id - 1];
    return std::string_view(chars_).substr(from, end_[id] - from);
  }
  size_t size() const { return end_.size(); }

 private:
  size_t slot_of(std::string_view name) const;  // where it is, or the empty slot it would take
  void grow();
  std::string chars_;
  std::vector<std::uint32_t> end_;  // per id: where its characters end
  static constexpr NetId kNone = ~NetId{0};
  std::vector<NetId> slots_;  // open addressing, linear probing; kNone: empty
};

// Upper case in the file, and in every message: AND NAND OR NOR XOR XNOR NOT BUF (BUFF is read as
// BUF), and VDD and GND, the constants 1 and 0, which have no inputs.
enum class BenchType : std::uint8_t { And, Nand, Or, Nor, Xor, Xnor, Not, Buf, Vdd, Gnd };
const char* type_name(BenchType t);
inline bool is_constant(BenchType t) { return t == BenchType::Vdd || t == BenchType::Gnd; }

struct BenchGate {
  NetId out = 0;
  BenchType type = BenchType::Buf;
  std::uint32_t first_in = 0, in_count = 0;  // its inputs: BenchNetlist::fanins from first_in
  int row = 0;
};

struct BenchNetlist {
  NetNames names;
  std::vector<NetId> inputs;     // in INPUT order
  std::vector<NetId> outputs;    // in OUTPUT order (a name may repeat)
  std::vector<BenchGate> gates;  // in file order
  std::vector<NetId> fanins;     // the gates' inputs, gate after gate
  // What a user calls the inputs and outputs, where that is not the signal's name (AIGER's
  // symbols, whose signals have names of the reader's own); empty: the signal names.
  std::vector<std::string> input_names, output_names;

  NetId net(std::string_view name) { return names.intern(name); }
  std::string_view name(NetId id) const { return names[id]; }
  std::span<const NetId> ins(const BenchGate& g) const {
    return {fanins.data() + g.first_in, g.in_count};
  }
  // Appends a gate; `ins` must not point into `fanins`, which may move.
  void add_gate(NetId out, BenchType type, std::span<const NetId> ins, int row) {
    gates.push_back({out, type, static_cast<std::uint32_t>(fanins.size()),
                     static_cast<std::uint32_t>(ins.size()), row});
    fanins.insert(fanins.end(), ins.begin(), ins.end());
  }
  void add_gate(NetId out, BenchType type, std::initializer_list<NetId> ins, int row) {
    add_gate(out, type, std::span<const NetId>(ins.begin(), ins.size()), row);
  }
  std::string input_name(size_t i) const {
    return input_names.empty() ? std::string(name(inputs[i])) : input_names[i];
  }
  std::string output_name(size_t i) const {
    return output_names.empty() ? std::string(name(outputs[i])) : output_names[i];
  }
};

// The largest netlist read. What is never drawn (a netlist under equiv, eval, table and test) is
// bounded by these alone; a netlist that import-bench draws must also fit the limits of circuit
// files (kMaxGates and the others), which the import checks and names.
constexpr std::size_t kMaxNetlistBytes = 256u * 1024u * 1024u;
constexpr std::size_t kMaxNetlistGates = 2000000;

// The message of a netlist over kMaxNetlistGates, the same for every format.
std::string too_many_gates_message();

// Parses and checks a netlist: every name defined once, every used name defined, known gate types
// with a fitting number of inputs, no loop. Returns false with the problems found (by row; after
// kMaxFileProblems the rest are not listed). At a limit the limit's message is the only problem.
// Rows end at LF, CR LF or CR.
bool parse_bench(const std::string& text, BenchNetlist* out, std::vector<FileProblem>* problems);

// The checks of parse_bench past the rows, for netlists built by other readers: every name
// defined once, every used name and every output defined, no loop. The rows of the inputs and
// outputs are those of the file (missing ones: 0). Appends the problems (by row, at most
// kMaxFileProblems).
bool check_netlist(const BenchNetlist& n, const std::vector<int>& input_rows,
                   const std::vector<int>& output_rows, std::vector<FileProblem>* problems);

}  // namespace lcs::tool
