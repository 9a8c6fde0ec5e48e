// circuit-tool's AIGER and BLIF readers on arbitrary bytes (the first byte picks the reader and
// whether latches are cut). A netlist a reader accepts must pass the checks of a .bench netlist
// (every name defined once, every use defined, no loop), name each input and output, and, when it
// is small enough to draw, import to a circuit that satisfies the model invariants with a lamp
// per output.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_import.h"
#include "circuit/model.h"
#include "netlist_formats.h"

namespace {

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "netlist_formats_fuzzer: %s\n", why.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  lcs::tool::NetlistReadOptions options;
  options.cut_latches = data[0] & 2;
  lcs::tool::BenchNetlist n;
  std::vector<lcs::FileProblem> problems;
  const bool aiger = data[0] & 1;
  const bool ok = aiger ? lcs::tool::parse_aiger(text, options, &n, &problems)
                        : lcs::tool::parse_blif(text, options, &n, &problems);
  if (!ok) {
    if (problems.empty()) fail("refused without a problem");
    if (problems.size() > lcs::kMaxFileProblems + 1) fail("too many problems listed");
    return 0;
  }
  if (!problems.empty()) fail("accepted with problems");
  std::vector<lcs::FileProblem> checked;
  if (!lcs::tool::check_netlist(n, {}, {}, &checked))
    fail("accepted a netlist that fails the checks: " + checked[0].message);
  if (!n.input_names.empty() && n.input_names.size() != n.inputs.size())
    fail("input names do not match the inputs");
  if (!n.output_names.empty() && n.output_names.size() != n.outputs.size())
    fail("output names do not match the outputs");
  bool constant = false;
  for (const lcs::tool::BenchGate& g : n.gates) constant |= lcs::tool::is_constant(g.type);
  if (n.gates.size() > 2000 || n.outputs.size() > 500 || (constant && n.inputs.empty())) return 0;
  lcs::CircuitModel m = lcs::tool::import_bench(n);
  std::string err;
  if (!lcs::check_invariants(m, &err)) fail("invalid import: " + err);
  if (m.butH.size() != n.outputs.size()) fail("a lamp per output expected");
  return 0;
}
