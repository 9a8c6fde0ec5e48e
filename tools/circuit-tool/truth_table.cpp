#include "truth_table.h"

#include "compiled_eval.h"
#include "text/text_file.h"

namespace lcs::tool {

namespace {

std::string strip_blanks(const std::string& s) {
  std::string r;
  for (char c : s)
    if (c != ' ' && c != '\t') r.push_back(c);
  return r;
}

bool only_of(const std::string& s, const char* allowed) {
  return s.find_first_not_of(allowed) == std::string::npos;
}

}  // namespace

bool parse_truth_table(const std::string& text, size_t inputs, size_t lamps,
                       std::vector<TableRow>* rows, std::vector<FileProblem>* problems) {
  const size_t before = problems->size();
  auto problem = [&](int row, std::string what) {
    // As circuit files do: a hundred problems say enough about a file that is not a table.
    if (problems->size() - before < 100) problems->push_back({row, std::move(what)});
  };
  int row = 0;
  for (std::string line : split_lines(text)) {
    ++row;
    if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    line = strip_blanks(line);
    if (line.empty()) continue;
    const size_t bar = line.find('|');
    if (bar == std::string::npos || line.find('|', bar + 1) != std::string::npos) {
      problem(row, "expected input values, '|' and lamp values");
      continue;
    }
    TableRow r{row, line.substr(0, bar), line.substr(bar + 1)};
    if (!only_of(r.inputs, "01-") || !only_of(r.outputs, "01-")) {
      problem(row, "values are 0, 1 or - (does not matter)");
      continue;
    }
    if (r.inputs.size() != inputs || r.outputs.size() != lamps) {
      problem(row, "expected " + std::to_string(inputs) + " input values and " +
                       std::to_string(lamps) + " lamp values, got " +
                       std::to_string(r.inputs.size()) + " and " +
                       std::to_string(r.outputs.size()));
      continue;
    }
    size_t dashes = 0;
    for (char c : r.inputs) dashes += c == '-';
    if (dashes > kMaxDontCareInputs) {
      problem(row, "at most " + std::to_string(kMaxDontCareInputs) + " inputs of a row may be '-'");
      continue;
    }
    rows->push_back(std::move(r));
  }
  return problems->size() == before;
}

std::vector<RowFailure> check_truth_table(const CircuitModel& m,
                                          const std::vector<TableRow>& rows) {
  const CompiledCircuit c = compile(m);
  const size_t n = c.input_lines.size();
  std::vector<RowFailure> failures;
  std::vector<std::uint8_t> bits(n);
  std::string lamps;
  VectorBatch batch(c, m.line.size());
  VectorRun run(m);
  for (const TableRow& r : rows) {
    std::vector<size_t> free;
    for (size_t i = 0; i < n; ++i)
      if (r.inputs[i] == '-') free.push_back(i);
    auto matches = [&](const std::string& actual) {
      for (size_t j = 0; j < actual.size(); ++j)
        if (r.outputs[j] != '-' && r.outputs[j] != actual[j]) return false;
      return true;
    };
    auto vector_of = [&](std::uint64_t combo) {
      for (size_t i = 0; i < n; ++i) bits[i] = r.inputs[i] == '1';
      for (size_t f = 0; f < free.size(); ++f) bits[free[f]] = (combo >> (free.size() - 1 - f)) & 1;
    };
    auto fail = [&](const std::string& actual) {
      std::string in;
      for (std::uint8_t b : bits) in.push_back(b ? '1' : '0');
      failures.push_back({&r, in, actual});
    };
    const std::uint64_t combos = std::uint64_t{1} << free.size();
    bool failed = false;
    for (std::uint64_t base = 0; base < combos && !failed; base += VectorBatch::kCapacity) {
      const std::uint64_t end = std::min<std::uint64_t>(combos, base + VectorBatch::kCapacity);
      if (c.feedback) {
        for (std::uint64_t k = base; k < end && !failed; ++k) {
          vector_of(k);
          run.restart();
          run.apply(bits);
          run.lamp_values(&lamps);
          if (!matches(lamps)) fail(lamps), failed = true;
        }
        continue;
      }
      batch.clear();
      for (std::uint64_t k = base; k < end; ++k) {
        vector_of(k);
        batch.add(bits);
      }
      batch.evaluate();
      for (std::uint64_t k = base; k < end && !failed; ++k) {
        lamps.clear();
        for (size_t j = 0; j < c.lamps.size(); ++j)
          lamps.push_back(batch.lamp(static_cast<size_t>(k - base), j) ? '1' : '0');
        if (!matches(lamps)) {
          vector_of(k);
          fail(lamps);
          failed = true;
        }
      }
    }
  }
  return failures;
}

}  // namespace lcs::tool
