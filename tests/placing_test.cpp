// Placing gates and lamps with a left press on the canvas.

#include <gtest/gtest.h>

#include <functional>

#include "editor_fixture.h"

namespace lcs::testing {
namespace {

class PlacingTest : public EditorTest {};

TEST_F(PlacingTest, GatesAreNumberedPerKindAndCentredOnTheClick) {
  EXPECT_EQ(place(GateKind::Not, 300, 200), 0);
  EXPECT_EQ(place(GateKind::Or, 400, 200), 0);
  EXPECT_EQ(place(GateKind::Or, 400, 300), 1);
  EXPECT_EQ(place(GateKind::Or, 400, 400), 2);
  EXPECT_EQ(place(GateKind::Nand, 500, 250), 0);

  ASSERT_EQ(m().butA.size(), 1u);
  ASSERT_EQ(m().butB.size(), 3u);
  const GateRecord& or2 = m().butB[2];
  EXPECT_EQ((GateRecord{or2.button, 0, 0, 0, 400, 400}), or2);
  CanvasButton* b = app->button(or2.button);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->label(), "2");
  EXPECT_EQ(b->background(), "#c71585");
  EXPECT_FALSE(b->isHidden());
  EXPECT_EQ(b->x() + b->width() / 2, 400);
  EXPECT_EQ(b->y() + b->height() / 2, 400);
  EXPECT_EQ(app->button(m().butF[0].button)->background(), "#9400d3");
  EXPECT_EQ(app->button(m().butA[0].button)->background(), "#ff7f50");
  std::string err;
  EXPECT_TRUE(check_invariants(m(), &err)) << err;
}

// Two gates at one point overlap; each button calls the handler with its own number, which a
// start at the output shows: the line goes to the gate clicked.
TEST_F(PlacingTest, EachButtonCarriesItsOwnNumber) {
  place(GateKind::Not, 300, 200);
  place(GateKind::Not, 300, 200);
  choose(app->butg);
  dialogs.answer_yes();
  click_gate(GateKind::Not, 1);
  EXPECT_EQ(m().butA[0].out, 0);
  EXPECT_EQ(m().butA[1].out, 1);
  EXPECT_EQ(m().line_x, 313);
}

TEST_F(PlacingTest, LampIsADarkButtonCallingRhWithItsNumber) {
  place_lamp(100, 100);
  EXPECT_EQ(place_lamp(300, 200), 1);
  const LampRecord& lamp = m().butH[1];
  EXPECT_EQ((LampRecord{lamp.button, 0, 300, 200}), lamp);
  CanvasButton* b = app->button(lamp.button);
  EXPECT_EQ(b->background(), "#888888");
  EXPECT_EQ(b->label(), QString::fromUtf8("💡"));
  // In erase mode the click offers to erase exactly this lamp.
  erase_mode();
  dialogs.answer_yes();
  click_lamp(1);
  EXPECT_EQ(dialogs.take(),
            std::vector<ShownBox>{question(Text::Confirm, Text::EraseItemQuestion)});
  EXPECT_EQ(m().butH[1].button, kNoButton);
  EXPECT_NE(m().butH[0].button, kNoButton);
}

// The line tool places nothing; erase, arrow, run and no mode clear the tool chosen before.
// The palette's gate buttons from the top, by their own fields rather than through the kinds'
// table, so a row that names the wrong slot places the wrong gate here.
TEST_F(PlacingTest, EachPaletteButtonPlacesItsOwnKind) {
  struct Case {
    Button* set::*button;
    GateKind kind;
    const char* colour;
    const char* name;
  };
  const Case cases[] = {
      {&set::buta, GateKind::Not, "#ff7f50", "NOT gate 0"},
      {&set::butb, GateKind::Or, "#c71585", "OR gate 0"},
      {&set::butc, GateKind::Nor, "#4169e1", "NOR gate 0"},
      {&set::butd, GateKind::Xor, "#228b22", "XOR gate 0"},
      {&set::bute, GateKind::And, "#8b4513", "AND gate 0"},
      {&set::butf, GateKind::Nand, "#9400d3", "NAND gate 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    choose(app.get()->*c.button);
    app->can1_click(300, 200);
    ASSERT_EQ(m().gates(c.kind).size(), 1u);
    const CanvasButton* b = app->button(m().gates(c.kind)[0].button);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->background(), c.colour);
    EXPECT_EQ(b->name(), c.name);
  }
  int gates = 0;
  for (GateKind k : kAllGateKinds) gates += static_cast<int>(m().gates(k).size());
  EXPECT_EQ(gates, 6);  // one each: no button placed a second kind
  EXPECT_TRUE(m().butH.empty());
}

TEST_F(PlacingTest, NothingIsPlacedWithoutAGateOrLampTool) {
  choose(app->butg);
  app->can1_click(300, 200);
  struct Case {
    const char* name;
    std::function<void()> mode;
  };
  const Case cases[] = {
      {"erase mode", [&] { app->syoukyo(); }},
      {"arrow mode", [&] { app->yazirusi(); }},
      {"run mode", [&] { app->zikkou(); }},
      {"no mode", [&] { app->mode_reset(nullptr); }},  // as after Save or Open
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    choose(app->buta);
    c.mode();
    app->can1_click(300, 200);
    if (app->model.zikkou1 == 1) app->zikkou();
  }
  EXPECT_TRUE(m().butA.empty() && m().butH.empty());
  EXPECT_EQ(m().not1, -1);
  EXPECT_EQ(m().Rh, -1);
}

TEST_F(PlacingTest, PlacingLeavesAnOpenLineOpen) {
  right_press(150, 200);
  place(GateKind::And, 400, 300);
  EXPECT_EQ(m().canN, 1);
  EXPECT_EQ(m().line_x, 100);
  EXPECT_EQ(m().butE.size(), 1u);
}

TEST_F(PlacingTest, NumbersAreNotReusedAfterAnErase) {
  place(GateKind::Not, 300, 200);
  place(GateKind::Not, 300, 300);
  erase_mode();
  dialogs.answer_yes();
  click_gate(GateKind::Not, 0);
  EXPECT_EQ(place(GateKind::Not, 300, 400), 2);
  ASSERT_EQ(m().butA.size(), 3u);
  EXPECT_EQ((GateRecord{kNoButton, 0, 0, 0, 300, 200}), m().butA[0]);
}

// A click on a gate or lamp button reaches its record by the button's tag, however the button
// was made; a tag naming no record does nothing.
TEST_F(PlacingTest, ButtonClicksReachTheirRecordsByTag) {
  place(GateKind::Or, 300, 200);
  place_lamp(400, 200);
  const ButtonHandle stray_gate = app->make_gate_button(GateKind::Or, 7, 500, 200);
  const ButtonHandle stray_lamp = app->make_lamp_button(3, 600, 200);
  erase_mode();
  dialogs.take();
  app->button(stray_gate)->invoke();
  app->button(stray_lamp)->invoke();
  EXPECT_TRUE(dialogs.take().empty()) << "a tag naming no record asks nothing";
  dialogs.answer_yes();
  dialogs.answer_yes();
  app->button(m().butB[0].button)->invoke();
  app->button(m().butH[0].button)->invoke();
  EXPECT_EQ(m().butB[0].button, kNoButton);
  EXPECT_EQ(m().butH[0].button, kNoButton);
}

}  // namespace
}  // namespace lcs::testing
