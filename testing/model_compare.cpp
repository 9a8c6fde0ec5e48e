/*
 * Compares circuits as text or as models. One function replaces numbered ids at line starts, so
 * texts that differ only in those numbers become equal. The other checks two models in a fixed
 * order and names the first mismatch, so later differences stay unreported.
 */
#include "model_compare.h"

#include <algorithm>
#include <regex>

#include "files/circuit_file.h"

namespace lcs::testing {

std::string without_ids(const std::string& text) {
  static const std::regex id("(^|\n)(button|id)[0-9]+,");
  // $1 puts back the line break that the match consumed: "\nbutton12,5" becomes "\nid,5".
  return std::regex_replace(text, id, "$1id,");
}

std::string first_difference(const CircuitModel& a, const CircuitModel& b) {
  for (GateKind k : kAllGateKinds)
    if (a.gates(k) != b.gates(k)) return std::string(gate_kind_name(k)) + " gates";
  if (a.butH != b.butH) return "lamps";
  for (size_t k = 0; k < std::max(a.line.size(), b.line.size()); ++k)
    if (k >= a.line.size() || k >= b.line.size() || a.line[k] != b.line[k])
      return "line " + std::to_string(k + 1);
  if (a.line_z != b.line_z) return "line values";
  if (a.line_B != b.line_B) {
    for (size_t k = 0; k < std::min(a.line_B.size(), b.line_B.size()); ++k) {
      const LineButtonRecord &x = a.line_B[k], &y = b.line_B[k];
      if (!(x == y))
        return "line button " + std::to_string(k + 1) + ": " + std::to_string(x.button) + "," +
               std::to_string(x.label) + "," + std::to_string(x.x) + "," + std::to_string(x.y) +
               " against " + std::to_string(y.button) + "," + std::to_string(y.label) + "," +
               std::to_string(y.x) + "," + std::to_string(y.y);
    }
    // Every shared record matched, so only the lengths can differ.
    return "the number of line buttons";
  }
  if (a.line_N != b.line_N || a.line_N2 != b.line_N2) return "line_N or line_N2";
  if (a.not1 != b.not1 || a.or1 != b.or1 || a.nor1 != b.nor1 || a.xor1 != b.xor1 ||
      a.and1 != b.and1 || a.nand1 != b.nand1 || a.Rh != b.Rh)
    return "counters";
  if (a.canN != b.canN || a.kaku != b.kaku || a.line_x != b.line_x || a.line_y != b.line_y ||
      a.nowx != b.nowx || a.nowy != b.nowy || a.canid != b.canid)
    return "the open line's state";
  if (a.zikkou1 != b.zikkou1) return "the run flag";
  return "nothing";
}

}  // namespace lcs::testing
