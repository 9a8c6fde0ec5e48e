// The tool modes: the highlights of the mode and palette buttons, the palette's placement, the run
// flag and the Run button's label after each sequence of toolbar and palette clicks; the Web
// button's setting.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <map>
#include <sstream>
#include <string>

#include "small_circuit_fixture.h"
#include "text/text_file.h"

namespace lcs::testing {
namespace {

// "H" for a highlighted button, "I" for an idle one, "?" for anything else.
std::string marks(std::initializer_list<const Button*> buttons) {
  std::string s;
  for (const Button* b : buttons)
    s += b->background() == "#AAAA00" ? 'H' : b->background() == "#000066" ? 'I' : '?';
  return s;
}

class ModesTest : public SmallCircuitTest {
 protected:
  void click(Button* b) { b->invoke(); }
  // Clicks named buttons in order: toolbar buttons by their caption, palette buttons by their
  // tool, "line1" presses the line button of line 1.
  void perform(const std::string& steps) {
    const std::map<std::string, Button*> named = {
        {"Create", app->but3},   {"Erase", app->but4}, {"Arrow", app->but5}, {"Run", app->but6},
        {"Language", app->but7}, {"Web", app->but8},   {"NOT", app->buta},   {"OR", app->butb},
        {"NOR", app->butc},      {"XOR", app->butd},   {"AND", app->bute},   {"NAND", app->butf},
        {"line", app->butg},     {"lamp", app->buth}};
    std::istringstream in(steps);
    for (std::string step; in >> step;) {
      if (step == "line1")
        press_line_button(1);
      else
        click(named.at(step));
    }
  }
  void press_line_button(int k) { app->button(app->model.line_B[k - 1].button)->invoke_press(); }

  std::string mode_buttons() const { return marks({app->but3, app->but4, app->but5, app->but6}); }
  std::string palette_marks() const {
    auto p = app->palette();
    return marks({p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]});
  }
  // "shown": the build-mode column; "hidden": at x = -100 with the column's heights; "hidden0":
  // at x = -100, height 0 (never shown); "unplaced": never moved; else the first button's place.
  std::string palette_place() const {
    const int ys[8] = {40, 95, 150, 205, 260, 315, 370, 425};
    auto p = app->palette();
    auto all = [&](auto pred) {
      for (int i = 0; i < 8; ++i)
        if (!pred(p[i], ys[i])) return false;
      return true;
    };
    if (all([](Button* b, int y) { return b->isVisible() && b->pos() == QPoint(0, y); }))
      return "shown";
    if (all([](Button* b, int y) { return b->pos() == QPoint(-100, y); })) return "hidden";
    if (all([](Button* b, int) { return b->pos() == QPoint(-100, 0); })) return "hidden0";
    if (all([](Button* b, int) { return !b->isVisible() && b->pos() == QPoint(0, 0); }))
      return "unplaced";
    return std::to_string(p[0]->x()) + "," + std::to_string(p[0]->y());
  }
  std::string values() const {
    std::string s;
    for (int v : app->model.line_z) s += std::to_string(v);
    return s;
  }
};

// The edge cases of the tool modes, as one table: after the steps, the highlights of Create,
// Erase, Arrow and Run, the palette's highlights and place, the Run label, the run flag and the
// line values (input line 1, NOT output line 2).
TEST_F(ModesTest, SequencesOfCommands) {
  struct Case {
    const char* name;
    const char* steps;
    const char* modes;
    const char* palette;
    const char* place;
    const char* label;
    int flag;
    const char* values;
  };
  const Case cases[] = {
      {"create twice keeps the tool", "Create OR Create", "HIII", "IHIIIIII", "shown", "Run8", 0,
       "00"},
      {"erase then create shows no tool", "Create OR Erase Create", "HIII", "IIIIIIII", "shown",
       "Run8", 0, "00"},
      {"erase in run mode ends it", "Run line1 Erase", "IHII", "IIIIIIII", "hidden0", "Run8", 0,
       "00"},
      {"run in build mode hides the palette and the tool", "Create NOT Run", "IIIH", "IIIIIIII",
       "hidden", " \u23F8 ", 1, "01"},
      {"run again stops, resets and evaluates", "Create NOT Run line1 Run", "IIII", "IIIIIIII",
       "hidden", "Run8", 0, "01"},
      {"a palette click changes only the palette", "Run line1 XOR", "IIIH", "IIIHIIII", "hidden0",
       " \u23F8 ", 1, "10"},
      {"a palette click in erase mode", "Erase lamp", "IHII", "IIIIIIIH", "hidden0", "Run8", 0,
       "00"},
      {"language and web change nothing in build mode", "Create AND Language Web", "HIII",
       "IIIIHIII", "shown", "Run8", 0, "00"},
      {"language and web change nothing in run mode", "Run line1 Language Web", "IIIH", "IIIIIIII",
       "hidden0", " \u23F8 ", 1, "10"},
      {"arrow before any create", "Arrow", "IIHI", "IIIIIIII", "hidden0", "Run8", 0, "00"},
      {"nothing pressed yet", "", "IIII", "IIIIIIII", "unplaced", "Run19", 0, "00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    perform(c.steps);
    EXPECT_EQ(mode_buttons(), c.modes);
    EXPECT_EQ(palette_marks(), c.palette);
    EXPECT_EQ(palette_place(), c.place);
    EXPECT_EQ(app->but6->label().toStdString(), c.label);
    EXPECT_EQ(app->model.zikkou1, c.flag);
    EXPECT_EQ(values(), c.values);
  }
}

// Leaving run mode through a mode command resets values, line buttons, lamps and the lines'
// colour, and does not evaluate (the NOT output stays 0 and sky blue, the lamp dark).
TEST_F(ModesTest, ModeCommandsInRunModeResetWithoutEvaluating) {
  for (Button* command : {app->but3, app->but4, app->but5}) {
    SCOPED_TRACE(command->label().toStdString());
    click(app->but6);
    press_line_button(1);
    ASSERT_EQ(values(), "10");
    click(command);
    EXPECT_EQ(values(), "00");
    EXPECT_EQ(app->button(app->model.line_B[0].button)->background().toStdString(), "#d3d3d3");
    EXPECT_EQ(app->button(app->model.butH[0].button)->background().toStdString(), "#888888");
    EXPECT_EQ(colour_at(150, 200), "#00bfff");
    EXPECT_EQ(colour_at(340, 200), "#00bfff");
    EXPECT_EQ(app->model.zikkou1, 0);
  }
}

// Mode changes never close or touch the open line.
TEST_F(ModesTest, ModeCommandsLeaveTheOpenLine) {
  CircuitModel& m = app->model;
  m.canN = 1;
  m.kaku = 0;
  m.line_x = 250;
  m.line_y = 200;
  m.nowx = 260;
  m.nowy = 200;
  m.line_N2 = 0;
  const CircuitModel before = m;
  for (Button* b : {app->but3, app->buta, app->but4, app->but5, app->but6, app->but6}) {
    click(b);
    EXPECT_EQ(m.canN, 1);
    EXPECT_EQ(m.kaku, 0);
    EXPECT_EQ(m.line_x, before.line_x);
    EXPECT_EQ(m.line_y, before.line_y);
    EXPECT_EQ(m.nowx, before.nowx);
    EXPECT_EQ(m.line_N, before.line_N);
    EXPECT_EQ(m.line, before.line);
  }
}

TEST_F(ModesTest, WebOpensOnlyWebAddressesAndFilesInsideTheDataFolder) {
  // The guide's page, as the build puts it in the data folder.
  work.write("data/guide/index.html", "<p>the guide</p>");
  // A link inside the data folder that leads out of it.
  work.write("elsewhere.html", "<p>not the guide</p>");
  std::filesystem::create_symlink(work.path() / "elsewhere.html",
                                  work.path() / "data/outside.html");
  const std::string guide =
      "file://" + std::filesystem::canonical(work.path() / "data/guide/index.html").string();
  const std::string shipped = work.read("data/system/web.txt");
  struct Case {
    const char* name;
    std::optional<std::string> file;  // nullopt: no file
    std::string opened;               // "": an error box instead
  };
  const Case cases[] = {
      {"the shipped setting: the guide", shipped, guide},
      {"the guide as a relative path", "data/guide/index.html\n", guide},
      {"the guide as a file URL", guide, guide},
      {"a web address", "https://example.org/simulator\n", "https://example.org/simulator"},
      {"missing", std::nullopt, ""},
      {"empty", "", ""},
      {"blank line", "  \n", ""},
      {"a file outside the data folder", "file:///etc/passwd", ""},
      {"a path out of the data folder", "data/../../../../../../../../etc/passwd", ""},
      {"a link out of the data folder", "data/outside.html", ""},
      {"a missing page", "data/guide/missing.html", ""},
      {"a folder", "data/guide", ""},
      {"another scheme", "javascript:alert(1)", ""},
      {"a web address without a host", "https:///index.html", ""},
      {"a file URL on another host", "file://example.org/data/guide/index.html", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.file)
      work.write("data/system/web.txt", *c.file);
    else
      std::filesystem::remove(work.path() / "data/system/web.txt");
    dialogs.take();
    click(app->but8);
    auto shown = dialogs.take();
    ASSERT_EQ(shown.size(), 1u);
    if (!c.opened.empty()) {
      EXPECT_EQ(shown[0], (ShownBox{"url", "", c.opened}));
    } else {
      EXPECT_EQ(shown[0].kind, "error");
      EXPECT_EQ(shown[0].title, "Error");
    }
  }
  // A browser that fails to open says so.
  work.write("data/system/web.txt", "https://example.org/");
  dialogs.set_url_result(false);
  click(app->but8);
  auto shown = dialogs.take();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].kind, "error");
}

// The Web button opens the guide in the language the program shows: the page of that name in a
// folder named after the language, where there is one inside the data folder.
TEST(WebLanguageTest, WebOpensTheGuideInTheLanguageShown) {
  struct Case {
    const char* name;
    std::string language;  // written to language.txt before start-up
    std::string setting;   // web.txt
    std::string opened;    // relative to the data folder
  } cases[] = {
      {"English: the page itself", "English", "data/guide/index.html", "guide/index.html"},
      {"Deutsch has its page", "Deutsch", "data/guide/index.html", "guide/Deutsch/index.html"},
      {"Italiano has none: English", "Italiano", "data/guide/index.html", "guide/index.html"},
      {"a page without a translation", "Deutsch", "data/guide/other.html", "guide/other.html"},
      {"a translation that leads out of the data folder", "Français", "data/guide/index.html",
       "guide/index.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempWorkDir work;
    ScriptedDialogs dialogs;
    work.skip_first_run();
    work.write("data/system/language.txt", c.language);
    work.write("data/system/web.txt", c.setting);
    work.write("data/guide/index.html", "<p>guide</p>");
    work.write("data/guide/other.html", "<p>other</p>");
    work.write("data/guide/Deutsch/index.html", "<p>Anleitung</p>");
    work.write("elsewhere.html", "<p>not the guide</p>");
    std::filesystem::create_directories(work.path() / "data/guide/Français");
    std::filesystem::create_symlink(work.path() / "elsewhere.html",
                                    work.path() / "data/guide/Français/index.html");
    set s(dialogs);
    ASSERT_TRUE(s.startup_ok());
    s.but8->invoke();
    const std::string expected =
        "file://" + std::filesystem::canonical(work.path() / "data" / c.opened).string();
    EXPECT_EQ(dialogs.take(), (std::vector<ShownBox>{{"url", "", expected}}));
  }
}

}  // namespace
}  // namespace lcs::testing
