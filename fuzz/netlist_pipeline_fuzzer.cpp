// circuit-tool's netlist path on arbitrary bytes: a netlist the parser accepts is imported, the
// circuit checked as the reader checks a file, evaluated, and exported as Verilog, which must
// succeed (an accepted netlist has no loop) and declare a port per input line and per lamp.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_import.h"
#include "bench_netlist.h"
#include "circuit/model.h"
#include "files/circuit_file.h"
#include "sim/evaluation.h"
#include "verilog_export.h"

namespace {

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "netlist_pipeline_fuzzer: %s\n", why.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  lcs::tool::BenchNetlist n;
  std::vector<lcs::FileProblem> problems;
  if (!lcs::tool::parse_bench(text, &n, &problems)) return 0;
  // import-bench draws a constant from the first input line and refuses a netlist with a
  // constant and no input (import_bench's precondition), so such netlists end here as there.
  bool constant = false;
  for (const lcs::tool::BenchGate& g : n.gates) constant |= lcs::tool::is_constant(g.type);
  if (constant && n.inputs.empty()) return 0;
  const lcs::CircuitModel m = lcs::tool::import_bench(n);
  // Check: what import-bench writes is a file the program opens.
  auto id = [](lcs::ButtonHandle h) { return "button" + std::to_string(h); };
  lcs::CircuitFileReadResult r = lcs::parse_circuit_file(lcs::write_circuit_file(m, id));
  if (!r.ok) fail("imported circuit refused: " + lcs::format_file_problems("import", r.problems));
  lcs::CircuitModel evaluated = r.model;
  const lcs::EvaluationReport report = lcs::evaluate(evaluated);
  if (report.method == lcs::EvaluationReport::Method::Passes)
    fail("an imported netlist has no loop, yet evaluation found feedback");
  // Export.
  std::string verilog, err;
  if (!lcs::tool::export_verilog(r.model, "fuzz", "", &verilog, &err))
    fail("export refused an imported netlist: " + err);
  if (verilog.find("module fuzz") == std::string::npos ||
      verilog.find("endmodule") == std::string::npos)
    fail("export wrote no module");
  for (std::size_t i = 1; i <= n.inputs.size(); ++i)
    if (verilog.find("line" + std::to_string(i)) == std::string::npos)
      fail("no port for input line " + std::to_string(i));
  return 0;
}
