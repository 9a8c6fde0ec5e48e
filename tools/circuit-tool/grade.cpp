/*
 * Grades circuit files against one key and never changes the key after it is loaded.
 * load_table_key or load_reference_key fills the key, expand_submissions turns arguments into
 * entries, and grade_all spreads grade_submission over threads that share the key read-only. Each
 * grade passes through read_circuit and then match, which compares row by row with a table or asks
 * the equivalence engine about a reference. The resulting Outcome is copied into a Grade, and only
 * then do --strict and the second look by position apply. Work that cannot be graded becomes a
 * Grade with a reason, so the results keep one entry per submission, in order.
 */
#include "grade.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <new>
#include <optional>
#include <sstream>
#include <thread>

#include "circuit_warnings.h"
#include "files/circuit_file.h"
#include "files/circuit_limits.h"
#include "loaders.h"
#include "text/text_file.h"

namespace lcs::tool {

namespace {

// Truth tables are small text files; a million rows is far more than any class needs.
constexpr size_t kMaxTableBytes = 64u * 1024u * 1024u;

std::string count(size_t n, const std::string& what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// Why a file could not be read, without its name.
std::string read_failure(const FileReadResult& r, size_t limit) {
  // The limit must be the one given to read_regular_file, since circuits and tables have different
  // ones and the message quotes it.
  if (r.status == FileReadResult::Status::TooLarge)
    return "the file is larger than " + std::to_string(limit) + " bytes, the most it may have";
  return "cannot read the file: " + escape_for_terminal(r.reason);
}

// Problems as FILE:ROW: reason lines, the name and the reasons escaped.
std::string problem_lines(const std::string& file, std::vector<FileProblem> problems) {
  for (FileProblem& p : problems) p.message = escape_for_terminal(p.message);
  return format_file_problems(escape_for_terminal(file), problems);
}

// A circuit file read as Open reads it; nullopt with why not: the reader's problems (row 0 for
// the file as a whole, *damaged set), or the one reason the file could not be read.
std::optional<CircuitModel> read_circuit(const std::string& file, std::vector<FileProblem>* why,
                                         bool* damaged) {
  *damaged = false;
  FileReadResult r = read_regular_file(file, kMaxCircuitFileBytes);
  if (!r.ok()) {
    why->push_back({0, read_failure(r, kMaxCircuitFileBytes)});
    return std::nullopt;
  }
  CircuitFileReadResult c = parse_circuit_file(r.content);
  std::string broken;
  // A file that parses must still hold the model's invariants before anything compiles it. If it
  // does not, the broken invariant becomes the single problem, on row 0.
  if (c.ok && check_invariants(c.model, &broken)) return std::move(c.model);
  *damaged = true;
  if (c.ok) c.problems = {{0, broken}};
  // Keeps the list from being empty on failure: grade_submission takes its front() without
  // checking.
  if (c.problems.empty()) c.problems.push_back({0, "the program would refuse this file"});
  *why = std::move(c.problems);
  return std::nullopt;
}

std::string feedback_reason(const CompiledCircuit& c) {
  return "the circuit has feedback (through line " + std::to_string(c.feedback_line) +
         "): its values depend on the number of evaluation passes, not only on its inputs, so "
         "it is not a function to compare with a reference";
}

// Signals of a function for 64 input vectors at once: word bit b is vector b's value.
void evaluate_function_words(const LogicFunction& f, const std::vector<std::uint64_t>& inputs,
                             std::vector<std::uint64_t>* signals) {
  // Signal 0 stays constant 0, inputs take 1 to f.inputs, and gate g is signal 1 + f.inputs + g.
  // With 2 inputs the first gate is signal 3. Gates are computed once in list order, so a gate may
  // read only signals before it; a later one would still read as 0. Every gate needs at least one
  // input, because ins[0] is read unconditionally.
  signals->assign(1 + f.inputs + f.gates.size(), 0);
  std::uint64_t* v = signals->data();
  for (int i = 0; i < f.inputs; ++i) v[1 + i] = inputs[i];
  for (size_t g = 0; g < f.gates.size(); ++g) {
    const LogicFunction::Gate& gate = f.gates[g];
    std::uint64_t r = v[gate.ins[0]];
    for (size_t k = 1; k < gate.ins.size(); ++k) {
      const std::uint64_t x = v[gate.ins[k]];
      if (gate.op == LogicFunction::Op::And)
        r &= x;
      else if (gate.op == LogicFunction::Op::Or)
        r |= x;
      else
        r ^= x;
    }
    if (gate.op == LogicFunction::Op::Not) r = ~r;
    // Inversion comes after all inputs are combined: for And, 1100 and 1010 give 1000, then 0111.
    // It flips all 64 bits, also those that stand for no row, so the caller has to mask the
    // result.
    if (gate.negate) r = ~r;
    v[1 + f.inputs + g] = r;
  }
}

std::string bits(const std::vector<std::uint8_t>& v) {
  std::string s;
  for (std::uint8_t b : v) s.push_back(b ? '1' : '0');
  return s;
}

// What one matching of a circuit against the key gives, before --strict and the second look.
struct Outcome {
  // The defaults describe a submission that was not graded, so an early return only has to set the
  // reason.
  Verdict verdict = Verdict::NotGraded;
  bool counted = false;
  std::uint64_t rows_right = 0, rows = 0;
  std::vector<FailingRow> failing;
  std::uint64_t more_failing = 0;
  std::string reason;
  bool undecided = false;
};

// Listed rows plus more_failing is the total that failed: 7 failures leave 5 listed and
// more_failing at 2.
void add_failing(Outcome* o, FailingRow row) {
  if (o->failing.size() < kListedFailingRows)
    o->failing.push_back(std::move(row));
  else
    ++o->more_failing;
}

std::string counts_differ(const CompiledCircuit& c, const GradeKey& key) {
  std::string s = "the circuit has " + count(c.input_lines.size(), "input line") + " and " +
                  count(c.lamps.size(), "lamp") + "; ";
  if (key.is_table)
    return s + "the table has " + count(key.inputs(), "input") + " and " +
           count(key.outputs(), "lamp");
  if (key.netlist)
    return s + "the reference has " + count(key.inputs(), "input") + " and " +
           count(key.outputs(), "output");
  return s + "the reference has " + count(key.inputs(), "input line") + " and " +
         count(key.outputs(), "lamp");
}

Outcome against_table(const CircuitModel& m, const CompiledCircuit& c, const GradeKey& key,
                      Order order) {
  Outcome o;
  const std::vector<RowFailure> failures = check_truth_table(m, key.table, order);
  o.counted = true;
  o.rows = key.table.rows.size();
  // Counts only the rows the table gives, not all input vectors, and relies on at most one failure
  // per row: 4 rows with 3 failures leave 1 right.
  o.rows_right = o.rows - failures.size();
  for (const RowFailure& f : failures)
    add_failing(&o, {f.inputs, std::string(key.table.lamps_of(*f.row)), f.actual});
  o.verdict = failures.empty() ? Verdict::Passed : Verdict::Failed;
  (void)c;
  return o;
}

Outcome against_reference(const CompiledCircuit& c, const GradeKey& key, Order order,
                          double timeout) {
  Outcome o;
  // Must come before function_of, as a circuit with feedback has no function of its inputs alone.
  // Only the reference path refuses feedback.
  if (c.feedback) {
    o.reason = feedback_reason(c);
    return o;
  }
  const LogicFunction f = function_of(c);
  // Has to be the order that match compiled the circuit with; otherwise input i of one side would
  // be compared with a different input of the other.
  const LogicFunction& ref = order == Order::Position ? key.by_position : key.by_number;
  EquivalenceOptions eo;
  if (timeout > 0)
    eo.deadline = std::chrono::steady_clock::now() +
                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                      std::chrono::duration<double>(timeout));
  const EquivalenceResult r = check_equivalence(f, ref, eo);
  // The verdict stays NotGraded, and the undecided flag is what lets grade_exit_status answer 3
  // instead of 2.
  if (r.undecided) {
    o.undecided = true;
    const size_t proved = std::count(r.output_proved.begin(), r.output_proved.end(), 1);
    std::ostringstream t;
    t << "undecided: no answer within " << timeout << " seconds (" << proved << " of "
      << r.output_proved.size() << " outputs proved equal)";
    o.reason = t.str();
    return o;
  }
  const int n = f.inputs;
  // Beyond the limit the rows are not enumerated, so the engine's one counterexample is the only
  // row listed. The submission went in as side a and the reference as side b, hence b_out is what
  // was expected and a_out what was got.
  if (n > kMaxCountedInputs) {
    o.verdict = r.equivalent ? Verdict::Passed : Verdict::Failed;
    if (!r.equivalent) add_failing(&o, {bits(r.vector), bits(r.b_out), bits(r.a_out)});
    return o;
  }
  o.counted = true;
  o.rows = std::uint64_t{1} << n;
  if (r.equivalent) {
    o.verdict = Verdict::Passed;
    o.rows_right = o.rows;
    return o;
  }
  // Every row, 64 at a time, in counting order with the first input the most significant bit.
  std::vector<std::uint64_t> in(n), sf, sr;
  std::uint64_t wrong = 0;
  for (std::uint64_t base = 0; base < o.rows; base += 64) {
    for (int i = 0; i < n; ++i) {
      // Bit b of this word is input i in row base + b. With 3 inputs, input 0 is shifted by 2 and
      // is set in rows 4 to 7, so its low eight bits are 11110000; input 2 alternates with every
      // row.
      std::uint64_t w = 0;
      for (int b = 0; b < 64; ++b)
        if (((base + b) >> (n - 1 - i)) & 1) w |= std::uint64_t{1} << b;
      in[i] = w;
    }
    evaluate_function_words(f, in, &sf);
    evaluate_function_words(ref, in, &sr);
    // Below 6 inputs the single block is only partly filled: 2 inputs give 4 rows and the mask
    // 1111. The test for 64 also avoids a shift by the full word width, which is undefined.
    const std::uint64_t valid =
        o.rows - base >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << (o.rows - base)) - 1;
    // Differences are ORed over the outputs, so a row with several wrong lamps still counts once.
    std::uint64_t diff = 0;
    for (size_t j = 0; j < f.outputs.size(); ++j) diff |= sf[f.outputs[j]] ^ sr[ref.outputs[j]];
    diff &= valid;
    wrong += static_cast<std::uint64_t>(std::popcount(diff));
    // Takes the lowest set bit and clears it: 1100 yields row base + 2, then 1000 yields row base
    // + 3. Blocks ascend too, so the listed rows are the lowest failing ones. The full count was
    // added before this loop, which may stop early.
    for (; diff && o.failing.size() < kListedFailingRows; diff &= diff - 1) {
      const int b = std::countr_zero(diff);
      FailingRow row;
      for (int i = 0; i < n; ++i) row.inputs.push_back((in[i] >> b) & 1 ? '1' : '0');
      for (size_t j = 0; j < f.outputs.size(); ++j) {
        row.expected.push_back((sr[ref.outputs[j]] >> b) & 1 ? '1' : '0');
        row.got.push_back((sf[f.outputs[j]] >> b) & 1 ? '1' : '0');
      }
      o.failing.push_back(std::move(row));
    }
  }
  if (wrong == 0) {  // the engine found a difference that no row shows: trust neither score
    wrong = 1;
    o.failing = {{bits(r.vector), bits(r.b_out), bits(r.a_out)}};
  }
  // Cannot go below zero, because each listed row has been counted in wrong.
  o.more_failing = wrong - o.failing.size();
  o.rows_right = o.rows - wrong;
  o.verdict = Verdict::Failed;
  return o;
}

// Both comparisons pair inputs and outputs by index, so the counts must agree first. A mismatch is
// not graded rather than failed.
Outcome match(const CircuitModel& m, const GradeKey& key, Order order, double timeout) {
  const CompiledCircuit c = compile(m, order);
  if (c.input_lines.size() != key.inputs() || c.lamps.size() != key.outputs()) {
    Outcome o;
    o.reason = counts_differ(c, key);
    return o;
  }
  return key.is_table ? against_table(m, c, key, order) : against_reference(c, key, order, timeout);
}

}  // namespace

const char* verdict_name(Verdict v) {
  switch (v) {
    case Verdict::Passed:
      return "passed";
    case Verdict::Failed:
      return "failed";
    case Verdict::NotGraded:
      break;
  }
  return "not graded";
}

bool load_table_key(const std::string& file, GradeKey* key, std::string* why) {
  *key = GradeKey{};
  key->file = file;
  key->is_table = true;
  FileReadResult r = read_regular_file(file, kMaxTableBytes);
  if (!r.ok()) {
    *why = escape_for_terminal(file) + ": " + read_failure(r, kMaxTableBytes) + "\n";
    return false;
  }
  std::vector<FileProblem> problems;
  if (!parse_truth_table(r.content, kWidthOfFirstRow, kWidthOfFirstRow, &key->table, &problems)) {
    *why = problem_lines(file, problems);
    return false;
  }
  // This also keeps the row count above zero, by which grade_submission divides for the score.
  if (key->table.rows.empty()) {
    *why = escape_for_terminal(file) +
           ": the table has no rows, so every circuit would pass it; write one row per input "
           "vector to check, as circuit-tool table prints them\n";
    return false;
  }
  return true;
}

bool load_reference_key(const std::string& file, GradeKey* key, std::string* why) {
  *key = GradeKey{};
  key->file = file;
  key->netlist = is_netlist_file(file);
  // Through the loader that equiv uses, so that every netlist form it reads serves as a key.
  std::ostringstream problems;
  // The file is loaded once per order, as the function's input and output numbering depends on it.
  // When the first load fails the second is skipped, so its problems are not reported twice.
  if (!load_function(file, Order::Number, &key->by_number, problems) ||
      !load_function(file, Order::Position, &key->by_position, problems)) {
    *why = problems.str();
    return false;
  }
  return true;
}

std::vector<Submission> expand_submissions(const std::vector<std::string>& args) {
  namespace fs = std::filesystem;
  std::vector<Submission> out;
  for (const std::string& a : args) {
    std::error_code ec;
    // A path that does not exist is not a directory and goes on as a file; reading it later gives
    // the reason.
    if (!fs::is_directory(a, ec)) {
      out.push_back({a, ""});
      continue;
    }
    std::vector<std::string> found;
    // If opening or advancing fails, ec is set and the loop ends, so the one check after it covers
    // both. Names found before a failure are dropped: the folder is then a single entry with a
    // problem. Subfolders are not entered.
    fs::directory_iterator it(a, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
      const fs::path& p = it->path();
      // The comparison is exact, so a name ending in .TXT is passed over.
      if (p.extension() != ".txt") continue;
      std::error_code dir_ec;
      if (fs::is_directory(p, dir_ec)) continue;  // a folder named x.txt is no submission
      found.push_back(p.string());
    }
    if (ec) {
      out.push_back({a, "cannot list the folder: " + escape_for_terminal(ec.message())});
      continue;
    }
    if (found.empty()) {
      out.push_back({a, "the folder holds no .txt files to grade"});
      continue;
    }
    // Directory iteration has no defined order. This one is by bytes, so B.txt comes before a.txt.
    std::sort(found.begin(), found.end());
    for (std::string& f : found) out.push_back({std::move(f), ""});
  }
  return out;
}

Grade grade_submission(const Submission& s, const GradeKey& key, const GradeOptions& opt) {
  Grade g;
  g.file = s.file;
  if (!s.problem.empty()) {
    g.reason = s.problem;
    return g;
  }
  std::vector<FileProblem> problems;
  bool damaged = false;
  std::optional<CircuitModel> m = read_circuit(s.file, &problems, &damaged);
  if (!m) {
    const FileProblem& p = problems.front();
    g.reason = escape_for_terminal(p.message);
    // Only a file that was read but refused is called damaged. Three problems, the first on row 7,
    // give "damaged: row 7: ... (and 2 more problems)".
    if (damaged)
      g.reason =
          (p.row > 0 ? "damaged: row " + std::to_string(p.row) + ": " : "damaged: ") + g.reason;
    if (problems.size() > 1)
      g.reason += " (and " + count(problems.size() - 1, "more problem") + ")";
    return g;
  }
  // Collected before matching, so a submission that ends up not graded still carries its warnings.
  g.warnings = circuit_warnings(*m);
  Outcome o = match(*m, key, opt.order, opt.timeout);
  g.undecided = o.undecided;
  g.verdict = o.verdict;
  g.counted = o.counted;
  g.rows_right = o.rows_right;
  g.rows = o.rows;
  g.failing = std::move(o.failing);
  g.more_failing = o.more_failing;
  g.reason = std::move(o.reason);
  if (g.verdict == Verdict::NotGraded) return g;
  if (g.counted)
    g.score = static_cast<double>(g.rows_right) / static_cast<double>(g.rows);
  else
    g.score = g.verdict == Verdict::Passed ? 1 : 0;
  // Comes after the NotGraded return, so --strict never turns an ungraded submission into a failed
  // one. The row counts and failing rows stay as matched; only verdict, score and reason are
  // replaced.
  if (opt.strict && !g.warnings.empty()) {
    g.verdict = Verdict::Failed;
    g.score = 0;
    g.reason = "with --strict a warning is a failure, and the circuit has " +
               count(g.warnings.size(), "warning");
    return g;
  }
  // Runs the whole comparison again and keeps just whether it passed. An undecided second run
  // counts as no.
  if (g.verdict == Verdict::Failed && opt.order == Order::Number)
    g.passes_by_position = match(*m, key, Order::Position, opt.timeout).verdict == Verdict::Passed;
  return g;
}

std::vector<Grade> grade_all(const std::vector<Submission>& subs, const GradeKey& key,
                             const GradeOptions& o,
                             const std::function<void(size_t, size_t)>& progress) {
  std::vector<Grade> grades(subs.size());
  // hardware_concurrency may return 0 when it cannot tell, so at least one thread is used. The
  // next line caps this at the number of submissions: 3 files on 8 cores use 3 threads.
  unsigned threads = o.threads ? o.threads : std::max(1u, std::thread::hardware_concurrency());
  threads = static_cast<unsigned>(std::min<size_t>(threads, subs.size()));
  std::atomic<size_t> next{0};
  std::mutex mutex;
  std::condition_variable all_done;
  size_t done = 0;
  auto work = [&] {
    // fetch_add hands out each index once, so each slot of grades has one writer and needs no
    // lock.
    for (size_t i; (i = next.fetch_add(1)) < subs.size();) {
      // An exception leaving a thread would end the whole process; running out of memory costs
      // only this submission its grade.
      try {
        grades[i] = grade_submission(subs[i], key, o);
      } catch (const std::bad_alloc&) {
        grades[i] = Grade{};
        grades[i].file = subs[i].file;
        grades[i].reason = "not enough memory to grade it";
      }
      // Reached after a caught bad_alloc as well, or the reporting thread would wait forever for
      // the last count.
      std::lock_guard<std::mutex> lock(mutex);
      if (++done == subs.size()) all_done.notify_one();
    }
  };
  // With progress to report the calling thread only reports; else it grades as well.
  if (progress) progress(0, subs.size());
  std::vector<std::thread> pool;
  // For 4 threads this starts 4 workers when the caller reports, and 3 when the caller is the
  // fourth.
  for (unsigned t = progress ? 0 : 1; t < threads; ++t) pool.emplace_back(work);
  if (progress) {
    std::unique_lock<std::mutex> lock(mutex);
    // Wakes every 100 ms or when the last grade is in. The callback runs with the mutex held, so a
    // slow one delays the workers' counting, and inside this loop it sees done below the total.
    while (!all_done.wait_for(lock, std::chrono::milliseconds(100),
                              [&] { return done == subs.size(); }))
      progress(done, subs.size());
  } else {
    work();
  }
  // The workers use this function's locals by reference, so they must end before it returns.
  for (std::thread& t : pool) t.join();
  if (progress) progress(subs.size(), subs.size());
  return grades;
}

int grade_exit_status(const std::vector<Grade>& grades) {
  int status = 0;
  bool undecided = false;
  for (const Grade& g : grades) {
    // An ungraded submission outranks everything and returns at once. After that undecided wins
    // over failed: one failed and one undecided give 3. An empty list gives 0.
    if (g.verdict == Verdict::NotGraded && !g.undecided) return 2;
    undecided |= g.undecided;
    if (g.verdict == Verdict::Failed) status = 1;
  }
  return undecided ? 3 : status;
}

}  // namespace lcs::tool
