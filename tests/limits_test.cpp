// A file at each of the reader's limits opens, runs, toggles, renders and saves: the program
// survives every circuit the reader lets in. The gates and lamps lie inside the window, where
// each one is painted.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <sstream>

#include "app_fixture.h"
#include "commands.h"
#include "files/circuit_file.h"
#include "files/circuit_limits.h"

namespace lcs::testing {
namespace {

// Line 1 comes from the rail with its button; every gate and lamp hangs on it.
CircuitModel base() {
  // The button record sits 15 left of the line's start and 2 above it, and line_N equals the
  // number of lines.
  CircuitModel m;
  m.line.push_back({100, 40, 300, 40});
  m.line_z.push_back(0);
  m.line_B.push_back({kPendingButton, 1, 85, 38});
  m.line_N = 1;
  return m;
}

// The fill function adds to the model that base() returns and must keep its counters in step with
// the lists. It is a plain function pointer, so the lambdas below can't capture anything.
struct Limit {
  const char* name;
  void (*fill)(CircuitModel&);
};

const Limit kLimits[] = {
    {"gates",
     [](CircuitModel& m) {
       for (size_t i = 0; i < kMaxGates; ++i)
         m.butA.push_back({kPendingButton, 1, 0, 0, 150 + static_cast<int>(i % 1100),
                           60 + static_cast<int>(i / 1100) * 12});
       // The counter holds the last index, not the count.
       m.not1 = static_cast<int>(kMaxGates) - 1;
     }},
    {"lamps",
     [](CircuitModel& m) {
       for (size_t i = 0; i < kMaxLamps; ++i)
         m.butH.push_back({kPendingButton, 1, 150 + static_cast<int>(i % 1100),
                           60 + static_cast<int>(i / 1100) * 12});
       m.Rh = static_cast<int>(kMaxLamps) - 1;
     }},
    {"lines",
     [](CircuitModel& m) {
       for (size_t k = 2; k <= kMaxLines; ++k) {
         const int y = 60 + static_cast<int>(k % 580);
         m.line.push_back({100, y, 200 + static_cast<int>(k % 1000), y});
         m.line_z.push_back(0);
         m.line_B.push_back({kPendingButton, static_cast<int>(k), 85, y - 2});
       }
       m.line_N = static_cast<int>(kMaxLines);
     }},
    {"segments",
     [](CircuitModel& m) {
       // Line 1 goes back and forth across the window until the segments are all used.
       Line& l = m.line[0];
       // Drops the segment from base(), so that the line ends up with exactly kMaxSegments.
       l.clear();
       int x = 100, y = 40;
       // Even steps cross between x 100 and 1200, odd steps move to the next height, and each
       // segment starts where the last one ended. Step 1 goes from y 40 to 40, so it has length
       // zero; step 3 goes from 40 to 41.
       for (size_t s = 0; s < kMaxSegments; ++s) {
         const int nx = s % 2 == 0 ? (x == 100 ? 1200 : 100) : x;
         const int ny = s % 2 == 0 ? y : 40 + static_cast<int>(s / 2 % 600);
         l.insert(l.end(), {x, y, nx, ny});
         x = nx;
         y = ny;
       }
     }},
};

// AppTest is already a test fixture, so only the parameter interface is added here.
class LimitsTest : public AppTest, public ::testing::WithParamInterface<Limit> {};

TEST_P(LimitsTest, FileAtTheLimitOpensRunsTogglesRendersAndSaves) {
  CircuitModel m = base();
  GetParam().fill(m);
  const std::string text =
      write_circuit_file(m, [](ButtonHandle h) { return "b" + std::to_string(h); });
  // Keeps the file's size from being what the reader refuses.
  ASSERT_LE(text.size(), kMaxCircuitFileBytes);
  work.write("limit.txt", text);

  start_app();
  ASSERT_TRUE(app->startup_ok());
  app->win->show();
  // The answers are queued before open() asks for them.
  dialogs.answer_yes();
  dialogs.answer_file((work.path() / "limit.txt").string());
  app->open();
  for (const ShownBox& box : dialogs.take()) ASSERT_NE(box.kind, "error") << box.text;
  ASSERT_EQ(app->model.line.size(), m.line.size());
  ASSERT_EQ(app->model.butA.size(), m.butA.size());
  ASSERT_EQ(app->model.butH.size(), m.butH.size());
  QCoreApplication::processEvents();
  const QImage idle = app->win->grab().toImage();
  ASSERT_FALSE(idle.isNull());

  app->zikkou();
  ASSERT_EQ(app->model.zikkou1, 1);
  CanvasButton* input = app->button(app->model.line_B[0].button);
  ASSERT_NE(input, nullptr);
  input->invoke_press();
  EXPECT_EQ(app->model.line_z[0], 1);
  if (!app->model.butH.empty()) {
    EXPECT_EQ(app->button(app->model.butH[0].button)->background(), kLampLit);
  }
  QCoreApplication::processEvents();
  EXPECT_FALSE(app->win->grab().toImage().isNull());

  std::istringstream in;
  std::ostringstream out, err;
  const std::string png = (work.path() / "limit.png").string();
  ASSERT_EQ(tool::run_tool({"render", (work.path() / "limit.txt").string(), png}, in, out, err), 0)
      << err.str();
  EXPECT_FALSE(QImage(QString::fromStdString(png)).isNull());

  dialogs.answer_yes();
  dialogs.answer_file((work.path() / "saved.txt").string());
  app->fairu();
  const CircuitFileReadResult back = parse_circuit_file(work.read("saved.txt"));
  ASSERT_TRUE(back.ok);
  // Lines are compared point by point, gates and lamps only by number.
  EXPECT_EQ(back.model.line, m.line);
  EXPECT_EQ(back.model.butA.size(), m.butA.size());
  EXPECT_EQ(back.model.butH.size(), m.butH.size());
}

INSTANTIATE_TEST_SUITE_P(Limits, LimitsTest, ::testing::ValuesIn(kLimits),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lcs::testing
