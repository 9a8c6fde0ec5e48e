// The example circuits of data/examples: each is a good circuit file whose function is the truth
// table beside it, and whose drawing fits the window and keeps its lines clear of the gates.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "files/circuit_file.h"
#include "sim/evaluation.h"
#include "text/text_file.h"
#include "work_dir.h"

namespace lcs {
namespace {

namespace fs = std::filesystem;

const fs::path kExamples = lcs::testing::source_data_dir() / "examples";

std::vector<fs::path> example_files() {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(kExamples))
    if (e.path().extension() == ".txt") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

CircuitModel read_example(const fs::path& file) {
  auto text = read_whole_file(file);
  EXPECT_TRUE(text) << file;
  CircuitFileReadResult r = parse_circuit_file(text.value_or(""));
  EXPECT_TRUE(r.ok) << file << ": " << (r.problems.empty() ? "" : r.problems[0].message);
  return r.model;
}

// The input lines (those with a line button), in line-number order.
std::vector<int> input_lines(const CircuitModel& m) {
  std::vector<int> in;
  for (size_t k = 0; k < m.line_B.size(); ++k)
    if (!m.line_B[k].empty()) in.push_back(static_cast<int>(k) + 1);
  return in;
}

// What the program shows for one row: the file opened, Run pressed, then the buttons of the
// inputs that are 1 pressed in line-number order, the circuit evaluated after each.
std::string lamps_for(CircuitModel m, const std::vector<int>& inputs, const std::string& bits) {
  evaluate(m);
  for (size_t i = 0; i < inputs.size(); ++i) {
    if (bits[i] != '1') continue;
    m.line_z[inputs[i] - 1] = 1;
    evaluate(m);
  }
  std::string lamps;
  for (const LampRecord& l : m.butH) lamps += (l.line != 0 && m.line_z[l.line - 1]) ? '1' : '0';
  return lamps;
}

std::string joined(const std::vector<int>& v) {
  std::string s;
  for (int x : v) s += (s.empty() ? "" : " ") + std::to_string(x);
  return s;
}

TEST(Examples, TheFolderHoldsTheLessonsCircuits) {
  std::vector<std::string> names;
  for (const fs::path& f : example_files()) names.push_back(f.stem().string());
  for (const char* wanted :
       {"basic-gates", "nand-only", "de-morgan", "half-adder", "full-adder", "multiplexer",
        "decoder", "majority", "parity", "comparator", "nor-latch"}) {
    const bool found = std::any_of(names.begin(), names.end(), [&](const std::string& n) {
      return n.size() > 3 && n.substr(3) == wanted;
    });
    EXPECT_TRUE(found) << wanted;
  }
}

TEST(Examples, EachComputesItsTruthTable) {
  const auto files = example_files();
  ASSERT_FALSE(files.empty()) << kExamples;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    fs::path table_file = file;
    table_file.replace_extension(".table");
    auto table = read_whole_file(table_file);
    ASSERT_TRUE(table) << "no truth table beside the example: " << table_file;
    const CircuitModel m = read_example(file);
    const std::vector<int> inputs = input_lines(m);
    std::vector<int> lamps(m.butH.size());
    for (size_t i = 0; i < lamps.size(); ++i) lamps[i] = static_cast<int>(i);

    std::istringstream rows(*table);
    std::string row;
    std::getline(rows, row);
    EXPECT_EQ(row, "# inputs (line numbers): " + joined(inputs) + " | lamps: " + joined(lamps));
    size_t count = 0;
    while (std::getline(rows, row)) {
      SCOPED_TRACE(row);
      const size_t bar = row.find(" | ");
      ASSERT_EQ(bar, inputs.size());
      EXPECT_EQ(lamps_for(m, inputs, row.substr(0, bar)), row.substr(bar + 3));
      ++count;
    }
    EXPECT_EQ(count, size_t{1} << inputs.size()) << "every combination of the inputs, once";
  }
}

// What a user sees: a drawing inside the visible canvas (the window shows 1,298 x 658 pixels of
// it, under the toolbar), input buttons numbered from the top, and no line running through the
// body of a gate or lamp (a line only touches a gate at its terminals, a lamp at its centre).
TEST(Examples, DrawingsFitTheWindowAndKeepLinesOffGates) {
  struct Box {
    int x1, y1, x2, y2;
    bool lamp;
    int cx, cy;
  };
  for (const fs::path& file : example_files()) {
    SCOPED_TRACE(file.filename().string());
    const CircuitModel m = read_example(file);
    std::vector<Box> boxes;
    for (GateKind k : kAllGateKinds)
      for (const GateRecord& g : m.gates(k))
        boxes.push_back({g.x - 13, g.y - 15, g.x + 13, g.y + 15, false, g.x, g.y});
    for (const LampRecord& l : m.butH)
      boxes.push_back({l.x - 12, l.y - 10, l.x + 12, l.y + 10, true, l.x, l.y});
    for (const Box& b : boxes) {
      EXPECT_TRUE(b.x1 > 100 && b.x2 < 1298 && b.y1 > 30 && b.y2 < 658)
          << "a gate or lamp outside the window at " << b.cx << "," << b.cy;
    }
    int previous_y = 0;
    for (const LineButtonRecord& r : m.line_B) {
      if (r.empty()) continue;
      EXPECT_GT(r.y, previous_y) << "input " << r.label << " stands above the one before it";
      previous_y = r.y;
    }
    for (size_t k = 0; k < m.line.size(); ++k) {
      const std::vector<int>& v = m.line[k];
      ASSERT_EQ(v.size() % 4, 0u);
      for (size_t i = 0; i + 3 < v.size(); i += 4) {
        const int x1 = v[i], y1 = v[i + 1], x2 = v[i + 2], y2 = v[i + 3];
        SCOPED_TRACE("line " + std::to_string(k + 1) + " segment " + std::to_string(i / 4));
        EXPECT_TRUE(x1 == x2 || y1 == y2);
        EXPECT_TRUE(std::min(x1, x2) >= 100 && std::max(x1, x2) < 1298 && std::min(y1, y2) > 30 &&
                    std::max(y1, y2) < 658);
        for (const Box& b : boxes) {
          if (b.lamp && x2 == b.cx && y2 == b.cy) continue;
          const bool inside = std::max(x1, x2) > b.x1 && std::min(x1, x2) < b.x2 &&
                              std::max(y1, y2) > b.y1 && std::min(y1, y2) < b.y2;
          EXPECT_FALSE(inside) << "runs through the gate or lamp at " << b.cx << "," << b.cy;
        }
      }
    }
  }
}

}  // namespace
}  // namespace lcs
