// The model's invariant check: it accepts what the editor builds and refuses each kind of broken
// model with a message naming what is wrong, since the reader and the tests trust its verdict.
// Copies of a model share their lists until one is written: every way of writing changes only
// the copy written, and a copy for another thread never sees a write made after it.

#include "circuit/model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "circuit_builder.h"

namespace lcs::testing {
namespace {

// Input line 1 into a NOT gate (output line 2) and an AND gate (inputs 1 and 2, output line 3)
// that ends on a lamp; an erased OR gate and an erased lamp stay as tombstones.
CircuitModel small_model() {
  CircuitModel m;
  ModelBuilder b(m);
  const int in = b.input(200);
  const GateRef n = b.gate(GateKind::Not, 300, 200);
  b.connect(in, n);
  const int mid = b.output(n);
  const GateRef a = b.gate(GateKind::And, 400, 220);
  b.connect(in, a, 1);
  b.connect(mid, a, 2);
  b.connect_lamp(b.output(a), b.lamp(500, 220));
  b.erase_gate(b.gate(GateKind::Or, 300, 400));
  b.erase_lamp(b.lamp(500, 400));
  return m;
}

TEST(CheckInvariants, AcceptsWhatTheEditorBuilds) {
  CircuitModel m = small_model();
  std::string err;
  EXPECT_TRUE(check_invariants(m, &err)) << err;
  EXPECT_TRUE(check_invariants(CircuitModel{}, &err)) << err;
  // While a branch is drawn, line_N names the line being extended, not the highest line.
  m.line_N2 = m.line_N;
  m.line_N = 1;
  EXPECT_TRUE(check_invariants(m, &err)) << err;
}

TEST(CheckInvariants, RefusesEveryKindOfBrokenModel) {
  struct Case {
    const char* name;
    std::function<void(CircuitModel&)> spoil;
    const char* message;  // a part of the message
  };
  const Case cases[] = {
      {"values shorter than lines", [](CircuitModel& m) { m.line_z.pop_back(); },
       "differ in length"},
      {"one line button record too many", [](CircuitModel& m) { m.line_B.emplace_back(); },
       "differ in length"},
      {"line_N past the lines", [](CircuitModel& m) { m.line_N = 4; }, "line_N 4 differs from 3"},
      {"gate input past the lines", [](CircuitModel& m) { m.butE[0].in1 = 4; },
       "AND gate 0 names a line that does not exist"},
      {"negative gate input", [](CircuitModel& m) { m.butE[0].in2 = -1; },
       "AND gate 0 names a line that does not exist"},
      {"gate output past the lines", [](CircuitModel& m) { m.butA[0].out = 9; },
       "NOT gate 0 names a line that does not exist"},
      {"NOT with a second input", [](CircuitModel& m) { m.butA[0].in2 = 1; },
       "NOT gate 0 has a second input"},
      {"erased gate still connected", [](CircuitModel& m) { m.butB[0].in1 = 1; },
       "OR gate 0 is erased but still connected"},
      {"two gates drive one line", [](CircuitModel& m) { m.butE[0].out = 2; },
       "line 2 is the output of two gates"},
      {"gate drives an input line", [](CircuitModel& m) { m.butA[0].out = 1; },
       "line 1 is both an input line and a gate output"},
      {"lamp on a missing line", [](CircuitModel& m) { m.butH[0].line = 5; },
       "lamp 0 names a line that does not exist"},
      {"erased lamp still connected", [](CircuitModel& m) { m.butH[1].line = 3; },
       "lamp 1 is erased but still connected"},
      {"line button labelled with another number", [](CircuitModel& m) { m.line_B[0].label = 2; },
       "line button of line 1 is labelled 2"},
      {"gate counter behind its records", [](CircuitModel& m) { m.not1 = -1; },
       "a counter differs from its record list"},
      {"lamp counter past its records", [](CircuitModel& m) { m.Rh = 2; },
       "a counter differs from its record list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CircuitModel m = small_model();
    c.spoil(m);
    std::string err;
    EXPECT_FALSE(check_invariants(m, &err));
    EXPECT_NE(err.find(c.message), std::string::npos) << "message: " << err;
    // The verdict does not depend on asking for the message.
    EXPECT_FALSE(check_invariants(m, nullptr));
  }
}

// Every way the editor, the reader and the tools write a list: through an element, an iterator,
// the list's own members or the whole list.
TEST(ModelCopy, EveryWriteChangesOnlyTheCopyWritten) {
  struct Case {
    const char* name;
    std::function<void(CircuitModel&)> write;
  };
  const Case cases[] = {
      {"segment added to a line", [](CircuitModel& m) { m.line[0].push_back(7); }},
      {"line added",
       [](CircuitModel& m) {
         m.line.push_back({1, 2, 3, 4});
       }},
      {"line taken out", [](CircuitModel& m) { m.line.erase(m.line.begin()); }},
      {"lines cleared", [](CircuitModel& m) { m.line.clear(); }},
      {"value set by index", [](CircuitModel& m) { m.line_z[0] = 1; }},
      {"values through the list", [](CircuitModel& m) { m.line_z.edit()[2] = 1; }},
      {"values filled", [](CircuitModel& m) { std::fill(m.line_z.begin(), m.line_z.end(), 1); }},
      {"gates through a loop",
       [](CircuitModel& m) {
         for (GateRecord& g : m.gates(GateKind::And)) g.x += 1;
       }},
      {"gate through data()", [](CircuitModel& m) { m.butA.data()[0].in1 = 0; }},
      {"gate inserted", [](CircuitModel& m) { m.butA.insert(m.butA.begin(), GateRecord{}); }},
      {"last lamp", [](CircuitModel& m) { m.butH.back().line = 3; }},
      {"first lamp", [](CircuitModel& m) { m.butH.front().x = 1; }},
      {"lamps assigned", [](CircuitModel& m) { m.butH.assign(2, LampRecord{}); }},
      {"lamp taken off", [](CircuitModel& m) { m.butH.pop_back(); }},
      {"line button records grown", [](CircuitModel& m) { m.line_B.resize(9); }},
      {"line button record emplaced", [](CircuitModel& m) { m.line_B.emplace_back(); }},
      {"line button record at()", [](CircuitModel& m) { m.line_B.at(1).label = 9; }},
      {"whole list given",
       [](CircuitModel& m) {
         m.line = std::vector<Line>{{5, 5, 6, 5}};
       }},
  };
  const CircuitModel reference = small_model();  // built apart, never copied from
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int written = 0; written < 3; ++written) {
      CircuitModel a = small_model();
      CircuitModel b = a;
      CircuitModel d = b;
      CircuitModel* copies[] = {&a, &b, &d};
      c.write(*copies[written]);
      EXPECT_NE(*copies[written], reference);
      for (int other = 0; other < 3; ++other) {
        if (other != written) {
          EXPECT_EQ(*copies[other], reference) << "copy " << other;
        }
      }
      // A copy of the written one keeps what it was given when that one is written again.
      const CircuitModel again = *copies[written];
      c.write(*copies[written]);
      CircuitModel once = small_model();
      c.write(once);
      EXPECT_EQ(again, once);
      EXPECT_EQ(*copies[(written + 1) % 3], reference);
    }
  }
}

// A list another copy holds (the undo history's) is never written in place, so the reader's copy
// may share it; one that only the model holds may be written through a reference a handler
// still has, so the reader's copy has its own.
TEST(ModelCopy, CopyForAReaderNeverSeesALaterWrite) {
  CircuitModel live = small_model();
  const CircuitModel held = live;
  LampRecord& lamp = live.butH[0];  // butH now only the live model's
  GateRecord& gate = live.butE[0];
  const CircuitModel reader = copy_for_reader(live);
  lamp.line = 99;
  gate.in2 = 0;
  live.line_z[1] = 1;
  const CircuitModel reference = small_model();
  EXPECT_EQ(reader, reference);
  EXPECT_EQ(held, reference);
  EXPECT_EQ(live.butH[0].line, 99);
  EXPECT_TRUE(reader.line.shares_with(held.line));
}

}  // namespace
}  // namespace lcs::testing
