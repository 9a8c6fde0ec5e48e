#pragma once
// The gate kinds and everything that differs between them, in one table. The evaluation, the
// circuit file, the palette, the placed buttons, the Verilog export, the netlist import and the
// image drawer all read a kind's traits from here, so a kind is added by adding its row (see
// CONTRIBUTING.md, "Adding a gate kind").
//
// Plain constexpr data with no Qt: tools/symbols includes it without linking the program.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "text/text_entries.h"

namespace lcs {

// In evaluation, file and palette order: the order of the rows of kGateTraits.
enum class GateKind { Not = 0, Or, Nor, Xor, And, Nand };
constexpr int kGateKinds = 6;

// The palette's buttons from top to bottom: one per gate kind, then the line tool and the lamp.
enum class PaletteSlot { Not = 0, Or, Nor, Xor, And, Nand, Line, Lamp };
constexpr int kPaletteSlots = 8;
inline constexpr int index_of(PaletteSlot s) { return static_cast<int>(s); }

// The outline the image drawer gives a kind's body.
enum class GateBody { Triangle, OrShield, AndD };

// What a kind computes of its inputs p and q, before its output is inverted or not. `First` is the
// first input alone: the one-input kinds (NOT is First, inverted).
enum class GateOp { First, Or, Xor, And };

// The output of an operation, inverted or not, on words of any width, into r: bit i of r is the
// gate on bit i of p and q. `ones` has every bit of a word set (1 for values 0 or 1). One function
// for every evaluation: the core's passes and circuit-tool's sweeps over 64-bit words and over
// vector registers; nothing else restates a gate's rule. (References, not values: vector
// registers passed by value would take the calling convention of the caller's instruction set.)
template <class Word>
[[gnu::always_inline]] constexpr void apply_gate(GateOp op, bool inverted, const Word& p,
                                                 const Word& q, const Word& ones, Word& r) {
  r = p;  // First, and what an operation out of range would leave (none is)
  switch (op) {
    case GateOp::First:
      break;
    case GateOp::Or:
      r = p | q;
      break;
    case GateOp::Xor:
      r = p ^ q;
      break;
    case GateOp::And:
      r = p & q;
      break;
  }
  if (inverted) r = r ^ ones;
}

// The names that follow from an operation and its inversion, as the field writes them.
struct GateNames {
  const char* upper;  // "NAND": messages, circuit-tool, the .bench gate type
  const char* lower;  // "nand": the image's name, the Verilog primitive
};
inline constexpr GateNames kGateNames[4][2] = {
    {{"BUF", "buf"}, {"NOT", "not"}},
    {{"OR", "or"}, {"NOR", "nor"}},
    {{"XOR", "xor"}, {"XNOR", "xnor"}},
    {{"AND", "and"}, {"NAND", "nand"}},
};

struct GateTraits {
  GateKind kind;
  GateOp op;
  bool inverted;
  const char* file_marker;    // the row that opens the kind's section of a circuit file
  const char* placed_colour;  // background of a placed gate's button
  PaletteSlot palette_slot;
  Text tip;  // the palette button's tooltip and accessible name; a placed gate's name

  // The rest follows from the operation and its inversion (make_gate_traits).
  const char* name;  // as messages and circuit-tool show it: "NOT"
  int inputs;        // 1: only in1 is used and in2 is always 0; 2: both
  // Images: data/symbol/A<image>.png on the palette, A<image>_mini.png on a placed gate.
  const char* image;
  GateBody body;
  bool bubble;      // a circle on the output (the inverting kinds)
  bool back_curve;  // a second curve behind the body (XOR, XNOR)
  const char* verilog_primitive;
  const char* netlist_name;  // the gate type of a .bench netlist that is this kind

  // The output for the first input's value p and the second's q (each 0 or 1; q is 0 for one
  // input).
  constexpr int rule(int p, int q) const {
    int r = 0;
    apply_gate(op, inverted, p & 1, q & 1, 1, r);
    return r;
  }
};

// A row of the table: what is the kind's own, the rest derived.
constexpr GateTraits make_gate_traits(GateKind kind, GateOp op, bool inverted,
                                      const char* file_marker, const char* placed_colour,
                                      PaletteSlot slot, Text tip) {
  const GateNames& n = kGateNames[static_cast<int>(op)][inverted ? 1 : 0];
  const GateBody body = op == GateOp::First ? GateBody::Triangle
                        : op == GateOp::And ? GateBody::AndD
                                            : GateBody::OrShield;
  return {kind,
          op,
          inverted,
          file_marker,
          placed_colour,
          slot,
          tip,
          n.upper,
          op == GateOp::First ? 1 : 2,
          n.lower,
          body,
          inverted,
          op == GateOp::Xor,
          n.lower,
          n.upper};
}

inline constexpr bool kInverted = true;

inline constexpr std::array<GateTraits, kGateKinds> kGateTraits = {{
    make_gate_traits(GateKind::Not, GateOp::First, kInverted, "<*butA_code*>", "#ff7f50",
                     PaletteSlot::Not, Text::NotGateTip),
    make_gate_traits(GateKind::Or, GateOp::Or, !kInverted, "<*butB_code*>", "#c71585",
                     PaletteSlot::Or, Text::OrGateTip),
    make_gate_traits(GateKind::Nor, GateOp::Or, kInverted, "<*butC_code*>", "#4169e1",
                     PaletteSlot::Nor, Text::NorGateTip),
    make_gate_traits(GateKind::Xor, GateOp::Xor, !kInverted, "<*butD_code*>", "#228b22",
                     PaletteSlot::Xor, Text::XorGateTip),
    make_gate_traits(GateKind::And, GateOp::And, !kInverted, "<*butE_code*>", "#8b4513",
                     PaletteSlot::And, Text::AndGateTip),
    make_gate_traits(GateKind::Nand, GateOp::And, kInverted, "<*butF_code*>", "#9400d3",
                     PaletteSlot::Nand, Text::NandGateTip),
}};

inline constexpr int index_of(GateKind k) { return static_cast<int>(k); }
inline constexpr const GateTraits& traits(GateKind k) { return kGateTraits[index_of(k)]; }

constexpr std::array<GateKind, kGateKinds> make_all_gate_kinds() {
  std::array<GateKind, kGateKinds> all{};
  for (int i = 0; i < kGateKinds; ++i) all[i] = kGateTraits[i].kind;
  return all;
}
inline constexpr std::array<GateKind, kGateKinds> kAllGateKinds = make_all_gate_kinds();

constexpr bool rows_in_kind_order() {
  for (int i = 0; i < kGateKinds; ++i)
    if (index_of(kGateTraits[i].kind) != i) return false;
  return true;
}
static_assert(rows_in_kind_order(), "row i of kGateTraits describes the kind of value i");

constexpr bool palette_slots_distinct() {
  for (int i = 0; i < kGateKinds; ++i) {
    const int s = index_of(kGateTraits[i].palette_slot);
    if (s < 0 || s >= kPaletteSlots || s == index_of(PaletteSlot::Line) ||
        s == index_of(PaletteSlot::Lamp))
      return false;
    for (int j = 0; j < i; ++j)
      if (kGateTraits[j].palette_slot == kGateTraits[i].palette_slot) return false;
  }
  return true;
}
static_assert(palette_slots_distinct(), "each kind has its own gate slot on the palette");
static_assert(kPaletteSlots == kGateKinds + 2,
              "the palette holds the kinds, the line tool, the lamp");

// "NOT", "OR", ...
inline constexpr const char* gate_kind_name(GateKind k) { return traits(k).name; }
inline constexpr bool has_second_input(GateKind k) { return traits(k).inputs == 2; }

// The kind that computes `op`, inverted or not, if there is one.
inline constexpr std::optional<GateKind> kind_computing(GateOp op, bool inverted) {
  for (const GateTraits& t : kGateTraits)
    if (t.op == op && t.inverted == inverted) return t.kind;
  return std::nullopt;
}

constexpr bool kinds_distinct() {
  for (int i = 0; i < kGateKinds; ++i)
    if (kind_computing(kGateTraits[i].op, kGateTraits[i].inverted) != kGateTraits[i].kind)
      return false;
  return true;
}
static_assert(kinds_distinct(), "no two kinds compute the same function");

}  // namespace lcs
