/*
 * Builds, for each output, the set of input vectors where it is 1 and the set where its value does
 * not matter. load_function_source picks the reader: non-empty expressions win, then a .bench
 * extension, then a <begin> start, and what is left is read as a truth table. Gate lists are
 * evaluated 64 vectors to a word; circuits with feedback run one vector at a time. The first input
 * is the most significant bit of a vector's number throughout. A false result comes with a
 * message, and the function must then not be used.
 */
#include "function_source.h"

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <ostream>

#include "bench_netlist.h"
#include "compiled_eval.h"
#include "files/circuit_file.h"
#include "files/circuit_limits.h"
#include "text/text_file.h"

namespace lcs::tool {

namespace {

constexpr size_t kMaxSourceBytes = 64u * 1024u * 1024u;

// The value of input i over the 64 vectors from `base` on (a multiple of 64).
std::uint64_t input_word(int n, int i, std::uint64_t base) {
  const int bit = n - 1 - i;
  // Bits 6 and up do not change within a block of 64 vectors, so the whole word is all ones or all
  // zeros. With n = 8, input 0 is bit 7 and is 1 from base 128 on.
  if (bit >= 6) return ((base >> bit) & 1) ? ~std::uint64_t{0} : 0;
  // Bit p of entry b equals bit b of p: entry 0 is set at the odd positions, entry 1 at 2, 3, 6, 7
  // and so on.
  static constexpr std::uint64_t kPattern[6] = {0xAAAAAAAAAAAAAAAAULL, 0xCCCCCCCCCCCCCCCCULL,
                                                0xF0F0F0F0F0F0F0F0ULL, 0xFF00FF00FF00FF00ULL,
                                                0xFFFF0000FFFF0000ULL, 0xFFFFFFFF00000000ULL};
  return kPattern[bit];
}

std::uint64_t valid_bits(int n) {
  // Two inputs have four vectors, giving the mask 15. From six inputs on the word is full, and the
  // shift by 64 that six would need is undefined.
  return n >= 6 ? ~std::uint64_t{0} : (std::uint64_t{1} << (std::uint64_t{1} << n)) - 1;
}

std::optional<std::string> read_source(const std::string& path, std::ostream& err) {
  FileReadResult r = read_regular_file(path, kMaxSourceBytes);
  if (r.ok()) return std::move(r.content);
  err << path << ": ";
  if (r.status == FileReadResult::Status::TooLarge)
    err << "the file is larger than " << kMaxSourceBytes << " bytes, the most it may have\n";
  else
    err << "cannot read the file: " << escape_for_terminal(r.reason) << '\n';
  return std::nullopt;
}

void report(std::ostream& err, const std::string& file, std::vector<FileProblem> problems) {
  // The messages can quote text from the file, so they are escaped before they reach the terminal;
  // the by-value parameter leaves the caller's list as it was.
  for (FileProblem& p : problems) p.message = escape_for_terminal(p.message);
  err << format_file_problems(file, problems);
}

// Has to run before a function is tabulated, because the sets double in size with each input.
bool too_many_inputs(const std::string& file, size_t n, std::ostream& err) {
  if (n <= static_cast<size_t>(kMaxMinimiseInputs)) return false;
  err << file << ": " << n << " inputs; functions are worked on for at most " << kMaxMinimiseInputs
      << " inputs\n";
  return true;
}

std::string strip_blanks(std::string_view s) {
  std::string r;
  for (char c : s)
    if (c != ' ' && c != '\t') r.push_back(c);
  return r;
}

}  // namespace

bool tabulate_truth_table(const std::string& text, TabulatedFunction* f,
                          std::vector<FileProblem>* problems) {
  // The shape comes from the first row with values; the header comment, when it is the one
  // `table` prints, names the lamps.
  size_t inputs = 0, lamps = 0;
  bool found = false;
  std::vector<std::string> lamp_names;
  // A CR LF pair gives an extra empty line here, which is skipped like a blank one. A last row
  // without a line end is still seen, since end then becomes the text's size.
  for (size_t pos = 0; pos <= text.size() && !found;) {
    const size_t end = std::min(text.find_first_of("\r\n", pos), text.size());
    const std::string_view raw = std::string_view(text).substr(pos, end - pos);
    std::string line = strip_blanks(raw);
    pos = end + 1;
    constexpr std::string_view kHeader = "#inputs(linenumbers):";
    // The header is matched with its blanks removed, but the numbers are taken from the raw line,
    // where blanks separate them: "3 12" would otherwise read as 312.
    if (line.rfind(kHeader, 0) == 0 && lamp_names.empty()) {
      const size_t mark = raw.find("lamps:");
      if (mark != std::string_view::npos) {
        std::string rest(raw.substr(mark + 6));
        size_t i = 0;
        while (i < rest.size()) {
          while (i < rest.size() && rest[i] == ' ') ++i;
          size_t j = i;
          while (j < rest.size() && std::isdigit(static_cast<unsigned char>(rest[j]))) ++j;
          if (j > i) lamp_names.push_back("lamp" + rest.substr(i, j - i));
          if (j == i) break;
          i = j;
        }
      }
    }
    // Comments are cut only after the header test, because the header is itself a comment.
    if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    if (line.empty()) continue;
    const size_t bar = line.find('|');
    if (bar == std::string::npos) break;  // parse_truth_table says what is wrong
    // "01 | 1" is "01|1" without blanks: the bar at 2 gives two inputs, and 4 - 2 - 1 leaves one
    // lamp.
    inputs = bar;
    lamps = line.size() - bar - 1;
    found = true;
  }
  if (!found) {
    problems->push_back({0, "no row of values: expected rows like 01 | 1"});
    return false;
  }
  if (inputs > static_cast<size_t>(kMaxMinimiseInputs)) {
    problems->push_back({0, std::to_string(inputs) +
                                " inputs; functions are worked on for at most " +
                                std::to_string(kMaxMinimiseInputs) + " inputs"});
    return false;
  }
  TruthTable t;
  // Checks every row against the shape of the first, so the loops below can index each row's
  // columns without testing lengths.
  if (!parse_truth_table(text, inputs, lamps, &t, problems)) return false;
  const int n = static_cast<int>(inputs);
  *f = TabulatedFunction{};
  for (size_t i = 0; i < inputs; ++i) f->inputs.push_back("x" + std::to_string(i + 1));
  // Header names are used only if there is one for each column; otherwise the lamps are numbered
  // from 0.
  if (lamp_names.size() != lamps) {
    lamp_names.clear();
    for (size_t j = 0; j < lamps; ++j) lamp_names.push_back("lamp" + std::to_string(j));
  }
  f->outputs = lamp_names;
  std::vector<VectorSet> zero(lamps, VectorSet(n));
  f->on = zero;
  std::vector<VectorSet> given = zero;  // vectors a row gives a 0 or 1 to
  for (const TruthTable::Row& r : t.rows) {
    const std::string_view in = t.inputs_of(r), out = t.lamps_of(r);
    // A row stands for every vector that has the fixed bits and any choice of the free ones: "1-0"
    // gives fixed 100 and free 010, so vectors 4 and 6.
    std::uint32_t fixed = 0, free = 0;
    for (int i = 0; i < n; ++i) {
      const std::uint32_t bit = std::uint32_t{1} << (n - 1 - i);
      if (in[i] == '1') fixed |= bit;
      if (in[i] == '-') free |= bit;
    }
    for (size_t j = 0; j < lamps; ++j) {
      // A '-' output marks nothing as given, so another row may still set a value for the same
      // vector without a contradiction.
      if (out[j] == '-') continue;
      const bool one = out[j] == '1';
      std::uint32_t sub = 0;
      while (true) {
        const std::uint32_t v = fixed | sub;
        // Overlapping rows are fine while they agree. A clash is reported at the later row, with f
        // already partly filled.
        if (given[j].has(v) && f->on[j].has(v) != one) {
          std::string vec;
          for (int i = 0; i < n; ++i) vec += ((v >> (n - 1 - i)) & 1) ? '1' : '0';
          problems->push_back({r.number, "contradicts an earlier row: on " + vec + " lamp value " +
                                             std::to_string(j + 1) + " was " + (one ? "0" : "1") +
                                             " there"});
          return false;
        }
        given[j].add(v);
        if (one) f->on[j].add(v);
        if (sub == free) break;
        // Steps to the next subset of the free bits: for free = 101 it goes 0, 1, 4, 5. The test
        // for the last subset must come first, since this step would wrap to 0 and loop forever.
        sub = (sub - free) & free;
      }
    }
  }
  for (size_t j = 0; j < lamps; ++j) {
    VectorSet dc(n);
    // Vectors that no row covers become don't-cares along with those marked '-'. The mask clears
    // the bits beyond the last vector when there are fewer than six inputs.
    for (size_t w = 0; w < dc.words.size(); ++w) dc.words[w] = ~given[j].words[w] & valid_bits(n);
    f->dc.push_back(std::move(dc));
  }
  return true;
}

TabulatedFunction tabulate(const LogicFunction& lf, const std::vector<std::string>& inputs,
                           const std::vector<std::string>& outputs) {
  TabulatedFunction f;
  f.inputs = inputs;
  f.outputs = outputs;
  const int n = lf.inputs;
  f.on.assign(lf.outputs.size(), VectorSet(n));
  // Copied while the ON sets are still empty: a gate list defines every vector, so there are no
  // don't-cares.
  f.dc = f.on;
  // Slot 0 is the constant 0, then come the inputs, then the gates. The slots are reused for each
  // word, so a gate must follow its operands or it would read values of the previous 64 vectors.
  std::vector<std::uint64_t> s(1 + n + lf.gates.size());
  const size_t words = f.on.empty() ? 0 : f.on[0].words.size();
  for (size_t w = 0; w < words; ++w) {
    s[0] = 0;
    for (int i = 0; i < n; ++i) s[1 + i] = input_word(n, i, w * 64);
    for (size_t g = 0; g < lf.gates.size(); ++g) {
      const LogicFunction::Gate& gate = lf.gates[g];
      std::uint64_t r = s[gate.ins[0]];
      for (size_t k = 1; k < gate.ins.size(); ++k) {
        const std::uint64_t x = s[gate.ins[k]];
        if (gate.op == LogicFunction::Op::And)
          r &= x;
        else if (gate.op == LogicFunction::Op::Or)
          r |= x;
        else if (gate.op == LogicFunction::Op::Xor)
          r ^= x;
      }
      // Not with negate inverts twice and gives the operand back, in step with compile_function.
      if (gate.op == LogicFunction::Op::Not) r = ~r;
      if (gate.negate) r = ~r;
      s[1 + n + g] = r;
    }
    for (size_t o = 0; o < lf.outputs.size(); ++o)
      f.on[o].words[w] = s[lf.outputs[o]] & valid_bits(n);
  }
  return f;
}

TabulatedFunction tabulate(const ExpressionSet& e) {
  TabulatedFunction f;
  f.inputs = e.inputs;
  for (const ExpressionSet::Output& o : e.outputs) f.outputs.push_back(o.name);
  f.on = evaluate_expressions(e);
  f.dc.assign(f.on.size(), VectorSet(static_cast<int>(e.inputs.size())));
  return f;
}

bool load_expressions(const std::string& expressions, ExpressionSet* e, std::ostream& err) {
  std::string text = expressions, source = "expr";
  // A leading '@' names a file to read, and its path then replaces "expr" in front of the
  // messages.
  if (!expressions.empty() && expressions[0] == '@') {
    source = expressions.substr(1);
    const std::optional<std::string> t = read_source(source, err);
    if (!t) return false;
    text = *t;
  }
  std::string why;
  if (!parse_expressions(text, source, e, &why)) {
    err << escape_for_terminal(why) << '\n';
    return false;
  }
  return true;
}

bool load_function_source(const std::string& source, const std::string& expressions, Order order,
                          TabulatedFunction* f, std::ostream& err) {
  if (!expressions.empty()) {
    ExpressionSet e;
    if (!load_expressions(expressions, &e, err)) return false;
    *f = tabulate(e);
    return true;
  }
  const std::optional<std::string> text = read_source(source, err);
  if (!text) return false;
  std::string ext = std::filesystem::path(source).extension().string();
  // The extension matches in any case, such as ".BENCH"; tolower needs the unsigned cast because a
  // negative char is undefined for it.
  for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (ext == ".bench") {
    BenchNetlist n;
    std::vector<FileProblem> problems;
    if (!parse_bench(*text, &n, &problems)) {
      report(err, source, problems);
      return false;
    }
    if (too_many_inputs(source, n.inputs.size(), err)) return false;
    const LogicFunction lf = function_of(n);
    *f = tabulate(lf, lf.input_names, lf.output_names);
    return true;
  }
  // The second test accepts a UTF-8 byte order mark before the tag.
  if (text->rfind("<begin>", 0) == 0 || text->rfind("\xEF\xBB\xBF<begin>", 0) == 0) {
    CircuitFileReadResult r = parse_circuit_file(*text);
    if (!r.ok) {
      // Without this, a refusal that lists no problem would give the user no reason.
      if (r.problems.empty()) r.problems.push_back({0, "the program would refuse this file"});
      report(err, source, r.problems);
      return false;
    }
    std::string why;
    if (!check_invariants(r.model, &why)) {
      err << source << ": " << escape_for_terminal(why) << '\n';
      return false;
    }
    const CircuitModel& m = r.model;
    // The inputs and lamps in the order asked for, as test and equiv match them.
    const CompiledCircuit c = compile(m, order);
    const size_t n = c.input_lines.size();
    if (too_many_inputs(source, n, err)) return false;
    std::vector<std::string> inputs, outputs;
    for (size_t i = 0; i < n; ++i) inputs.push_back("x" + std::to_string(i + 1));
    for (int lamp : c.lamps) outputs.push_back("lamp" + std::to_string(lamp));
    // Without feedback the lamps depend on the present inputs alone, so the quick word-wide
    // evaluation gives the full answer.
    if (!c.feedback) {
      *f = tabulate(function_of(c), inputs, outputs);
      return true;
    }
    // As `table` shows it: each vector from the freshly opened circuit, through run mode.
    const int nn = static_cast<int>(n);
    f->inputs = inputs;
    f->outputs = outputs;
    f->on.assign(c.lamps.size(), VectorSet(nn));
    f->dc = f->on;
    VectorRun run(m, order);
    std::vector<std::uint8_t> bits(n);
    std::string lamps;
    for (std::uint32_t v = 0; v < (std::uint32_t{1} << n); ++v) {
      // Feedback can hold state, so without a restart a vector's result could depend on the one
      // before it.
      run.restart();
      // With three inputs, v = 6 sets the bits 1, 1, 0.
      for (size_t i = 0; i < n; ++i) bits[i] = (v >> (n - 1 - i)) & 1;
      run.apply(bits);
      run.lamp_values(&lamps);
      for (size_t j = 0; j < lamps.size(); ++j)
        if (lamps[j] == '1') f->on[j].add(v);
    }
    return true;
  }
  std::vector<FileProblem> problems;
  // Any unrecognised file ends up here, so its errors speak of truth table rows.
  if (!tabulate_truth_table(*text, f, &problems)) {
    report(err, source, problems);
    return false;
  }
  return true;
}

}  // namespace lcs::tool
