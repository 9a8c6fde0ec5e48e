// The shared harness itself: the round-trip tests are only as strong as the comparison they use,
// and every test relies on its private working directory going away and a missing fixture failing.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "circuit_builder.h"
#include "fixtures.h"
#include "model_compare.h"
#include "text/text_file.h"
#include "work_dir.h"

namespace lcs::testing {
namespace {

namespace fs = std::filesystem;

// Checks the test helpers against plain facts: the file system for the working directory and
// fixtures, and small hand-made inputs for the comparison functions. The directory test nests two
// scopes and looks at the current path on entering and leaving each. The comparison test builds
// one small circuit, changes a copy in one way per case, and asks whether the two structures still
// match. The last test feeds literal text through the identifier blanking.
TEST(TempWorkDir, IsPrivateAndLeavesNothingBehind) {
  const fs::path before = fs::current_path();
  // Declared outside the block so that the path can still be checked once the directory object is
  // destroyed.
  fs::path outer_path;
  {
    TempWorkDir outer;
    outer_path = outer.path();
    EXPECT_EQ(fs::current_path(), outer_path);
    EXPECT_EQ(read_whole_file("data/language/English.txt"),
              read_whole_file(source_data_dir() / "language/English.txt"));
    const fs::path written = outer.write("a/b/c.txt", "text");
    EXPECT_EQ(written, outer_path / "a/b/c.txt");
    EXPECT_EQ(outer.read("a/b/c.txt"), "text");
    {
      // Leaving this inner scope must bring back the outer directory, not the one the test started
      // in.
      TempWorkDir inner;
      EXPECT_NE(inner.path(), outer_path);
      EXPECT_EQ(fs::current_path(), inner.path());
    }
    EXPECT_EQ(fs::current_path(), outer_path);
  }
  EXPECT_EQ(fs::current_path(), before);
  EXPECT_FALSE(fs::exists(outer_path));
}

TEST(Fixtures, AMissingFixtureIsAnErrorNamingIt) {
  EXPECT_EQ(fixture_text("files/example.txt"), read_whole_file(fixture_path("files/example.txt")));
  try {
    fixture_text("files/no-such-fixture.txt");
    // Reached only when nothing was thrown; without it a silent return would pass the test.
    ADD_FAILURE() << "no error for a missing fixture";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("no-such-fixture.txt"), std::string::npos) << e.what();
  }
}

// Input line 1 into a NOT gate whose output, line 2, ends on a lamp.
CircuitModel small_model() {
  CircuitModel m;
  ModelBuilder b(m);
  const int in = b.input(200);
  const GateRef g = b.gate(GateKind::Not, 300, 200);
  b.connect(in, g);
  b.connect_lamp(b.output(g), b.lamp(450, 200));
  return m;
}

TEST(StructureOf, TellsApartExactlyWhatAFileTellsApart) {
  struct Case {
    const char* name;
    std::function<void(CircuitModel&)> change;
    // True when the change must make the structures differ, false when they must stay equal.
    bool file_sees_it;
  };
  const Case cases[] = {
      {"a gate moved", [](CircuitModel& m) { m.butA[0].x += 10; }, true},
      {"a gate disconnected", [](CircuitModel& m) { m.butA[0].in1 = 0; }, true},
      {"a gate erased", [](CircuitModel& m) { m.butA[0] = {kNoButton, 0, 0, 0, 300, 200}; }, true},
      {"a lamp moved", [](CircuitModel& m) { m.butH[0].y += 1; }, true},
      {"a segment longer", [](CircuitModel& m) { m.line[0][2] += 1; }, true},
      {"a line button relabelled", [](CircuitModel& m) { m.line_B[0].label = 7; }, true},
      {"a gate of another kind added",
       [](CircuitModel& m) { ModelBuilder(m).gate(GateKind::Or, 300, 300); }, true},
      {"other button handles", [](CircuitModel& m) { m.butA[0].button += 40; }, false},
      {"other line button handles", [](CircuitModel& m) { m.line_B[0].button += 40; }, false},
      {"line values",
       [](CircuitModel& m) {
         m.line_z = {1, 0};
       },
       false},
      {"run mode", [](CircuitModel& m) { m.zikkou1 = 1; }, false},
      {"a line being drawn", [](CircuitModel& m) { m.line_x = 5, m.line_y = 6, m.kaku = 1; },
       false},
      {"a branch being drawn",
       [](CircuitModel& m) {
         // The old count is kept in line_N2 before line_N is overwritten, so the order matters.
         m.line_N2 = m.line_N;
         m.line_N = 1;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CircuitModel a = small_model();
    // A fresh copy for each case, so changes never add up.
    CircuitModel b = a;
    c.change(b);
    EXPECT_EQ(structure_of(a) != structure_of(b), c.file_sees_it)
        << first_difference(structure_of(a), structure_of(b));
  }
}

TEST(WithoutIds, BlanksButtonIdentifiersOnly) {
  // Only a number directly after the word at a line's start goes: "button12" becomes "id", while
  // "button" without digits and the mid-line "button9" stay.
  EXPECT_EQ(without_ids("button12,3,4\nid7,1\nbutton,2\n5,button9,6"),
            "id,3,4\nid,1\nbutton,2\n5,button9,6");
}

}  // namespace
}  // namespace lcs::testing
