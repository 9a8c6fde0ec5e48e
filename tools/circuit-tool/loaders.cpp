/*
 * Turns a file named on the command line into something the commands can work on: a circuit model,
 * a netlist, a logic function to compare, or a compiled subject to evaluate. The format is settled
 * first, from the option or the file name, then the text is read under a size limit, parsed, and
 * converted or compiled. Failures are written to the caller's error stream and come back as false
 * or an empty optional, so callers need only stop.
 */
#include "loaders.h"

#include <ostream>

#include "bench_import.h"
#include "compiled_eval.h"
#include "files/circuit_limits.h"
#include "function_eval.h"
#include "function_source.h"
#include "text/text_file.h"
#include "tool_text.h"

namespace lcs::tool {

std::optional<std::string> read_file(const std::string& path, size_t limit, std::ostream& err) {
  FileReadResult r = read_regular_file(path, limit);
  if (r.ok()) return std::move(r.content);
  err << shown(path) << ": ";
  if (r.status == FileReadResult::Status::TooLarge)
    err << "the file is larger than " << limit << " bytes, the most it may have\n";
  else
    err << "cannot read the file: " << escape_for_terminal(r.reason) << '\n';
  return std::nullopt;
}

void report(std::ostream& err, const std::string& file, std::vector<FileProblem> problems) {
  // The list was taken by value, so escaping rewrites this copy and leaves the caller's messages
  // as they were.
  for (FileProblem& p : problems) p.message = escape_for_terminal(p.message);
  err << format_file_problems(shown(file), problems);
}

bool load_circuit(const std::string& file, CircuitModel* m, std::ostream& err) {
  // A save over the file that was cut off halfway is finished (the old text put back) first.
  std::string unfinished;
  // A failure here is reported but does not end the load: whatever the file now holds is still
  // read and judged below.
  if (!finish_interrupted_save(file, &unfinished)) err << escape_for_terminal(unfinished) << '\n';
  const std::optional<std::string> text = read_file(file, kMaxCircuitFileBytes, err);
  if (!text) return false;
  CircuitFileReadResult r = parse_circuit_file(*text);
  if (!r.ok) {
    // A refusal without a listed problem still gets one, at row 0, so that false is not returned
    // in silence.
    if (r.problems.empty()) r.problems.push_back({0, "the program would refuse this file"});
    report(err, file, r.problems);
    return false;
  }
  std::string why;
  // Text that parses can still break the model's rules. *m is assigned only after both checks, so
  // a failed load leaves the caller's model untouched.
  if (!check_invariants(r.model, &why)) {
    err << shown(file) << ": " << escape_for_terminal(why) << '\n';
    return false;
  }
  *m = std::move(r.model);
  return true;
}

// An unknown option value gives the same empty result as a circuit file, so netlist_format_ok has
// to be asked first to tell the two apart.
std::optional<NetlistFormat> format_of(const Args& a, const std::string& file) {
  if (auto it = a.options.find("--netlist-format"); it != a.options.end())
    return netlist_format_named(it->second);
  return netlist_format_of_file(file);
}

bool netlist_format_ok(const Args& a, std::string_view cmd, std::ostream& err) {
  auto it = a.options.find("--netlist-format");
  if (it == a.options.end() || netlist_format_named(it->second)) return true;
  err << "circuit-tool " << cmd << ": unknown netlist format '" << escape_for_terminal(it->second)
      << "' (known: bench, aiger, blif)\n";
  return false;
}

bool load_netlist(const Args& a, const std::string& file, NetlistFormat format, BenchNetlist* n,
                  std::ostream& err) {
  const std::optional<std::string> text = read_file(file, kMaxNetlistBytes, err);
  if (!text) return false;
  std::vector<FileProblem> problems;
  NetlistReadOptions options;
  options.cut_latches = a.options.count("--cut-latches") > 0;
  if (!parse_netlist(*text, format, options, n, &problems)) {
    report(err, file, problems);
    return false;
  }
  return true;
}

bool is_netlist_file(const std::string& file) { return netlist_format_of_file(file).has_value(); }

bool load_function(const std::string& file, Order order, LogicFunction* f, std::ostream& err) {
  return load_function(Args{}, file, order, f, err);
}

bool load_function(const Args& a, const std::string& file, Order order, LogicFunction* f,
                   std::ostream& err) {
  // Tested before the extension, so with --netlist-format given even a name ending in .expr is
  // read as a netlist.
  if (const std::optional<NetlistFormat> format = format_of(a, file)) {
    BenchNetlist n;
    if (!load_netlist(a, file, *format, &n, err)) return false;
    *f = function_of(n);
    return true;
  }
  std::string ext = std::filesystem::path(file).extension().string();
  // The cast matters: tolower is undefined for negative values, which a plain char above 127 can
  // be. X.EXPR thus matches .expr.
  for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (ext == ".expr") {
    ExpressionSet e;
    if (!load_expressions("@" + file, &e, err)) return false;
    *f = function_of(e);
    return true;
  }
  CircuitModel m;
  if (!load_circuit(file, &m, err)) return false;
  CompiledCircuit c = compile(m, order);
  if (c.feedback) {
    err << shown(file) << ": the circuit has feedback (through line " << c.feedback_line
        << "): its values depend on the number of evaluation passes, not only on the inputs, so "
           "it is not a function to compare\n";
    return false;
  }
  *f = function_of(c);
  return true;
}

// Unlike load_function, this accepts a circuit with feedback. The circuit path sets neither the
// netlist flag nor the names, so s should come in fresh.
bool load_subject(const Args& a, const std::string& file, Order order, Subject* s,
                  std::ostream& err) {
  if (const std::optional<NetlistFormat> format = format_of(a, file)) {
    BenchNetlist n;
    if (!load_netlist(a, file, *format, &n, err)) return false;
    LogicFunction f = function_of(n);
    // Only f is needed from here on; emptying the netlist first keeps both from taking up memory
    // during the compile.
    n = BenchNetlist{};
    CompiledFunction c = compile_function(f);
    s->netlist = true;
    s->circuit = std::move(c.circuit);
    s->lines = c.lines;
    // The names are moved out only after compile_function has read f.
    s->input_names = std::move(f.input_names);
    s->output_names = std::move(f.output_names);
    return true;
  }
  if (!load_circuit(file, &s->model, err)) return false;
  s->circuit = compile(s->model, order);
  s->lines = s->model.line.size();
  return true;
}

std::string name_list(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& x : v) s += (s.empty() ? "" : " ") + escape_for_terminal(x);
  return s.empty() ? "none" : s;
}

}  // namespace lcs::tool
