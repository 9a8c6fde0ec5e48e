#include "truth_table.h"

#include <algorithm>
#include <optional>

#include "compiled_eval.h"

namespace lcs::tool {

namespace {

std::string strip_blanks(std::string_view s) {
  std::string r;
  for (char c : s)
    if (c != ' ' && c != '\t') r.push_back(c);
  return r;
}

bool only_of(std::string_view s, const char* allowed) {
  return s.find_first_not_of(allowed) == std::string_view::npos;
}

}  // namespace

bool parse_truth_table(const std::string& text, size_t inputs, size_t lamps, TruthTable* table,
                       std::vector<FileProblem>* problems) {
  *table = TruthTable{inputs, lamps, {}, {}};
  const size_t before = problems->size();
  auto problem = [&](int row, std::string what) { problems->push_back({row, std::move(what)}); };
  int row = 0;
  int first_row = 0;  // the row that set the widths, when it was up to the table
  std::string line;
  size_t pos = 0;
  while (pos <= text.size() && problems->size() - before < kMaxFileProblems) {
    const size_t end = std::min(text.find_first_of("\r\n", pos), text.size());
    line = strip_blanks(std::string_view(text).substr(pos, end - pos));
    pos = end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
    ++row;
    if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    if (line.empty()) continue;
    const size_t bar = line.find('|');
    if (bar == std::string::npos || line.find('|', bar + 1) != std::string::npos) {
      problem(row, "expected input values, '|' and lamp values");
      continue;
    }
    const std::string_view in = std::string_view(line).substr(0, bar);
    const std::string_view out = std::string_view(line).substr(bar + 1);
    if (!only_of(in, "01-") || !only_of(out, "01-")) {
      problem(row, "values are 0, 1 or - (does not matter)");
      continue;
    }
    if (table->inputs == kWidthOfFirstRow) {
      table->inputs = in.size();
      table->lamps = out.size();
      first_row = row;
    }
    if (in.size() != table->inputs || out.size() != table->lamps) {
      problem(row, "expected " + std::to_string(table->inputs) + " input values and " +
                       std::to_string(table->lamps) + " lamp values" +
                       (first_row ? " (as row " + std::to_string(first_row) + " has)" : "") +
                       ", got " + std::to_string(in.size()) + " and " + std::to_string(out.size()));
      continue;
    }
    if (static_cast<size_t>(std::count(in.begin(), in.end(), '-')) > kMaxDontCareInputs) {
      problem(row, "at most " + std::to_string(kMaxDontCareInputs) + " inputs of a row may be '-'");
      continue;
    }
    table->rows.push_back({row, table->cells.size()});
    table->cells.append(in).append(out);
  }
  // As in circuit files: a hundred problems say enough about a file that is not a table.
  if (pos <= text.size()) problems->push_back({0, "further problems are not listed"});
  return problems->size() == before;
}

std::vector<RowFailure> check_truth_table(const CircuitModel& m, const TruthTable& table,
                                          Order order) {
  const CompiledCircuit c = compile(m, order);
  return check_truth_table(c, m.line.size(), &m, table, order);
}

std::vector<RowFailure> check_truth_table(const CompiledCircuit& c, size_t lines,
                                          const CircuitModel* m, const TruthTable& table,
                                          Order order) {
  const size_t n = c.input_lines.size();
  std::vector<std::uint8_t> bits(n);
  std::string lamps;
  // The input vectors a row stands for: its '-' inputs counting in binary, the first most
  // significant.
  auto vector_of = [&](const TruthTable::Row& r, std::uint64_t combo) {
    const std::string_view in = table.inputs_of(r);
    size_t free = static_cast<size_t>(std::count(in.begin(), in.end(), '-'));
    for (size_t i = 0; i < n; ++i) bits[i] = in[i] == '-' ? (combo >> --free) & 1 : in[i] == '1';
  };
  auto matches = [&](const TruthTable::Row& r) {
    const std::string_view expected = table.lamps_of(r);
    for (size_t j = 0; j < lamps.size(); ++j)
      if (expected[j] != '-' && expected[j] != lamps[j]) return false;
    return true;
  };
  // Each row's first failing vector. Rows are tried in order and so are the vectors of a row,
  // also when batches hold the vectors of several rows, so failures come in row order.
  std::vector<RowFailure> failures;
  std::vector<char> failed(table.rows.size(), 0);
  auto fail = [&](size_t row) {
    failed[row] = 1;
    std::string in;
    for (std::uint8_t b : bits) in.push_back(b ? '1' : '0');
    failures.push_back({&table.rows[row], std::move(in), lamps});
  };

  // With feedback each vector is a run of its own, on the model.
  std::optional<VectorRun> run;
  if (c.feedback) run.emplace(*m, order);
  VectorBatch batch(c, lines);
  // Without feedback, vectors of consecutive rows share batches: which row and vector each is.
  std::vector<std::pair<size_t, std::uint64_t>> pending;
  auto flush = [&] {
    batch.evaluate();
    for (size_t k = 0; k < pending.size(); ++k) {
      const auto [row, combo] = pending[k];
      if (failed[row]) continue;
      lamps.clear();
      for (size_t j = 0; j < c.lamps.size(); ++j) lamps.push_back(batch.lamp(k, j) ? '1' : '0');
      if (!matches(table.rows[row])) {
        vector_of(table.rows[row], combo);
        fail(row);
      }
    }
    batch.clear();
    pending.clear();
  };
  for (size_t row = 0; row < table.rows.size(); ++row) {
    const TruthTable::Row& r = table.rows[row];
    const std::string_view in = table.inputs_of(r);
    const std::uint64_t combos = std::uint64_t{1} << std::count(in.begin(), in.end(), '-');
    for (std::uint64_t combo = 0; combo < combos && !failed[row]; ++combo) {
      vector_of(r, combo);
      if (c.feedback) {
        run->restart();
        run->apply(bits);
        run->lamp_values(&lamps);
        if (!matches(r)) fail(row);
        continue;
      }
      batch.add(bits);
      pending.emplace_back(row, combo);
      if (batch.full()) flush();
    }
  }
  if (!pending.empty()) flush();

  return failures;
}

}  // namespace lcs::tool
