#pragma once
// The circuit model and the editor state: plain data, no widgets.
//
// Buttons and canvas items live in the GUI; the model names them by handle. A handle of 0 is "no
// button" (a tombstone, or an empty line button record). Coordinates and handles that can be unset
// (the open end before the first line, the far end before the first drag, the rubber band before
// the first preview) are std::optional and empty while unset.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "circuit/gate_kind.h"
#include "circuit/shared_list.h"

namespace lcs {

using ButtonHandle = int;
constexpr ButtonHandle kNoButton = 0;
using ItemHandle = std::int64_t;

struct GateRecord {
  ButtonHandle button = kNoButton;  // kNoButton once erased (a tombstone)
  int in1 = 0;                      // line on the first input (y + 10; NOT: y)
  int in2 = 0;                      // line on the second input (y - 10); always 0 for NOT
  int out = 0;                      // line leaving the output
  int x = 0;                        // centre
  int y = 0;
  bool operator==(const GateRecord&) const = default;
};

struct LampRecord {
  ButtonHandle button = kNoButton;
  int line = 0;
  int x = 0;
  int y = 0;
  bool operator==(const LampRecord&) const = default;
};

// A line button record; an empty record has button == kNoButton.
struct LineButtonRecord {
  ButtonHandle button = kNoButton;
  int label = 0;
  int x = 0;
  int y = 0;
  bool empty() const { return button == kNoButton; }
  bool operator==(const LineButtonRecord&) const = default;
};

// A line is a flat list of integers read four at a time; trailing integers are ignored.
using Line = std::vector<int>;

struct Segment {
  int x1, y1, x2, y2;
  bool operator==(const Segment&) const = default;
};

using GateList = SharedList<GateRecord>;

// Its lists are shared between copies until a copy changes one (see SharedList): the undo history
// and the recovery writer keep whole copies of large circuits.
struct CircuitModel {
  // Gate records per kind, lamp records.
  GateList butA, butB, butC, butD, butE, butF;
  SharedList<LampRecord> butH;
  // Lines, their values and their line button records: parallel, entry k - 1 is line k.
  SharedList<Line> line;
  SharedList<int> line_z;
  SharedList<LineButtonRecord> line_B;
  int line_N = 0;   // highest line number issued; during a branch, the line being extended
  int line_N2 = 0;  // during a branch, the saved highest line number; else 0
  // Per-kind counters: highest number issued, -1 when none.
  int not1 = -1, or1 = -1, nor1 = -1, xor1 = -1, and1 = -1, nand1 = -1, Rh = -1;

  // Editor state of the open line.
  int canN = 0;
  int kaku = 0;
  std::optional<int> line_x, line_y;  // open end
  std::optional<int> nowx, nowy;      // far end
  std::optional<ItemHandle> canid;    // rubber band

  int zikkou1 = 0;  // run flag

  GateList& gates(GateKind k);
  const GateList& gates(GateKind k) const;
  int& counter(GateKind k);
  // The kind whose record list is `list`, or nullopt when it is none of butA .. butF.
  std::optional<GateKind> kind_of(const GateList& list) const;

  // Back to the values of a fresh start.
  void reset();

  bool operator==(const CircuitModel&) const = default;
};

// A copy for another thread to read while this one goes on editing `m`. A list that another copy
// (the undo history's) holds too is never written in place, so it is shared; one that only `m`
// holds may still be written through a reference a handler took before a modal question let this
// copy be made, so it is copied. Without `lines`, the copy has none (the caller takes them apart).
CircuitModel copy_for_reader(const CircuitModel& m, bool lines = true);

// Complete segments of a line, in order.
std::vector<Segment> segments_of(const Line& l);

// What a circuit file keeps of a circuit: the records and the numbering, with every live button
// alike (Open and undo make new buttons under other handles), but no values of the lines and no
// state of a line being drawn. Two models that a file cannot tell apart have equal structures.
CircuitModel structure_of(const CircuitModel& m);

// A 128-bit hash of structure_of(m), made without the copy: equal for two models exactly when
// their structures are (but for a collision, about one chance in 2^128), so keeping it instead of
// a structure costs 16 bytes rather than a second circuit.
struct StructureDigest {
  std::uint64_t low = 0, high = 0;
  bool operator==(const StructureDigest&) const = default;
};
StructureDigest structure_digest(const CircuitModel& m);

// Checks the structural invariants (parallel lists, valid line numbers, one output per line, no
// input line that is a gate output). Returns false and fills *err with the first violation.
bool check_invariants(const CircuitModel& m, std::string* err);

}  // namespace lcs
