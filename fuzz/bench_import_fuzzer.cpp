// The netlist import of circuit-tool on arbitrary bytes. A netlist the parser accepts must import
// to a circuit that satisfies the model invariants, draws every segment horizontal or vertical,
// and survives a write and a read of the circuit file unchanged: `import-bench` writes files that
// the program must be able to open.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_import.h"
#include "bench_netlist.h"
#include "circuit/model.h"
#include "files/circuit_file.h"

namespace {

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "bench_import_fuzzer: %s\n", why.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  lcs::tool::BenchNetlist n;
  std::vector<lcs::FileProblem> problems;
  if (!lcs::tool::parse_bench(text, &n, &problems)) {
    if (problems.empty()) fail("refused without a problem");
    return 0;
  }
  if (!problems.empty()) fail("accepted with problems");
  // import-bench draws a constant from the first input line and refuses a netlist with a
  // constant and no input (import_bench's precondition), so such netlists end here as there.
  bool constant = false;
  for (const lcs::tool::BenchGate& g : n.gates) constant |= lcs::tool::is_constant(g.type);
  if (constant && n.inputs.empty()) return 0;
  lcs::CircuitModel m = lcs::tool::import_bench(n);
  std::string err;
  if (!lcs::check_invariants(m, &err)) fail("invalid import: " + err);
  for (size_t k = 0; k < m.line.size(); ++k)
    for (const lcs::Segment& s : lcs::segments_of(m.line[k]))
      if (s.x1 != s.x2 && s.y1 != s.y2) fail("diagonal segment on line " + std::to_string(k + 1));
  if (m.butH.size() != n.outputs.size()) fail("a lamp per output expected");
  for (size_t i = 0; i < n.inputs.size(); ++i)
    if (i >= m.line_B.size() || m.line_B[i].empty()) fail("input line without its button");

  auto id = [](lcs::ButtonHandle h) { return "button" + std::to_string(h); };
  const std::string written = lcs::write_circuit_file(m, id);
  lcs::CircuitFileReadResult r = lcs::parse_circuit_file(written);
  if (!r.ok)
    fail("imported circuit does not read back: " + lcs::format_file_problems("import", r.problems));
  if (r.model.line != m.line || r.model.line_N != m.line_N) fail("lines changed on reading back");
  return 0;
}
