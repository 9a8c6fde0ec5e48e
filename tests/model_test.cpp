// The model's invariant check: it accepts what the editor builds and refuses each kind of broken
// model with a message naming what is wrong, since the reader and the tests trust its verdict.

#include "circuit/model.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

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

}  // namespace
}  // namespace lcs::testing
