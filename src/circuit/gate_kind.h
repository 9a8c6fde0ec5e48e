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

struct GateTraits {
  GateKind kind;
  const char* name;         // as messages and circuit-tool show it: "NOT"
  const char* file_marker;  // the row that opens the kind's section of a circuit file
  int inputs;               // 1: only in1 is used and in2 is always 0; 2: both
  // The output for the first input's value p and the second's q (q is 0 for one input).
  int (*rule)(int p, int q);
  const char* placed_colour;  // background of a placed gate's button
  // Images: data/symbol/A<image>.png on the palette, A<image>_mini.png on a placed gate.
  const char* image;
  GateBody body;
  bool bubble;      // a circle on the output (the inverting kinds)
  bool back_curve;  // a second curve behind the body (XOR)
  const char* verilog_primitive;
  // The gate type of a .bench netlist built with this kind: a wide gate of that type becomes a
  // balanced tree of two-input `tree` gates, with this kind at the root when the two differ.
  const char* netlist_name;
  std::optional<GateKind> tree;
  PaletteSlot palette_slot;
  Text tip;  // the palette button's tooltip and accessible name; a placed gate's name
};

inline constexpr std::array<GateTraits, kGateKinds> kGateTraits = {{
    {GateKind::Not, "NOT", "<*butA_code*>", 1, [](int p, int) { return p == 0 ? 1 : 0; }, "#ff7f50",
     "not", GateBody::Triangle, true, false, "not", "NOT", std::nullopt, PaletteSlot::Not,
     Text::NotGateTip},
    {GateKind::Or, "OR", "<*butB_code*>", 2,
     [](int p, int q) { return (p == 1 || q == 1) ? 1 : 0; }, "#c71585", "or", GateBody::OrShield,
     false, false, "or", "OR", GateKind::Or, PaletteSlot::Or, Text::OrGateTip},
    {GateKind::Nor, "NOR", "<*butC_code*>", 2,
     [](int p, int q) { return (p == 0 && q == 0) ? 1 : 0; }, "#4169e1", "nor", GateBody::OrShield,
     true, false, "nor", "NOR", GateKind::Or, PaletteSlot::Nor, Text::NorGateTip},
    {GateKind::Xor, "XOR", "<*butD_code*>", 2, [](int p, int q) { return (p - q != 0) ? 1 : 0; },
     "#228b22", "xor", GateBody::OrShield, false, true, "xor", "XOR", GateKind::Xor,
     PaletteSlot::Xor, Text::XorGateTip},
    {GateKind::And, "AND", "<*butE_code*>", 2,
     [](int p, int q) { return (p == 1 && q == 1) ? 1 : 0; }, "#8b4513", "and", GateBody::AndD,
     false, false, "and", "AND", GateKind::And, PaletteSlot::And, Text::AndGateTip},
    {GateKind::Nand, "NAND", "<*butF_code*>", 2, [](int p, int q) { return (p + q != 2) ? 1 : 0; },
     "#9400d3", "nand", GateBody::AndD, true, false, "nand", "NAND", GateKind::And,
     PaletteSlot::Nand, Text::NandGateTip},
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

// The kind whose netlist gate type is `name`, if any.
inline std::optional<GateKind> kind_of_netlist_name(std::string_view name) {
  for (const GateTraits& t : kGateTraits)
    if (name == t.netlist_name) return t.kind;
  return std::nullopt;
}

}  // namespace lcs
