// A long seeded run of random user actions through the real handlers: toolbar commands, palette
// choices, left presses, drags and releases, right presses, gate, lamp and line button clicks,
// number keys, undo and redo, the language chooser, closing the window, and random answers to
// every question and file dialog. After every action the circuit model must hold its invariants;
// every few hundred actions the circuit is saved, opened and saved again, and both files and
// models must agree.
//
// A failure prints the seed and the actions played. To replay one seed alone:
//   LCS_RANDOM_SEED=<seed> [LCS_RANDOM_ACTIONS=<count>] random_actions_test
//   --gtest_filter='*Replay*'

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <tuple>

#include "app/undo.h"
#include "app_fixture.h"
#include "circuit/line_geometry.h"
#include "files/circuit_file.h"
#include "fixtures.h"
#include "model_compare.h"
#include "reference_passes.h"
#include "text/text_file.h"

namespace lcs::testing {
namespace {

constexpr int kRoundTripEvery = 250;

// The sanitizer build runs everything several times slower; it plays a quarter of each run.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kActionsDivisor = 4;
#else
constexpr int kActionsDivisor = 1;
#endif

std::string describe(const CircuitModel& m) {
  std::ostringstream os;
  int gates = 0;
  for (GateKind k : kAllGateKinds) gates += static_cast<int>(m.gates(k).size());
  os << gates << " gates, " << m.butH.size() << " lamps, " << m.line.size() << " lines";
  return os.str();
}

struct RunCase {
  std::uint32_t seed;
  int actions;
};

// What was played, for the report of a failure.
struct Tally {
  int actions = 0, questions = 0, yes = 0, saves = 0, opens = 0, round_trips = 0;
  int undo_redo_pairs = 0, closes = 0, evaluations = 0;
  size_t most_lines = 0, most_gates = 0;
};

class RandomRun {
 public:
  RandomRun(set& app, ScriptedDialogs& dialogs, const TempWorkDir& work, std::uint32_t seed)
      : app_(app), dialogs_(dialogs), work_(work), seed_(seed), rng_(seed) {
    dialogs_.answer_provider = [this](const ShownBox& b) {
      ++tally.questions;
      int a;
      if (b.kind == "yes_no_cancel")
        a = pick(-1, 1);
      else
        a = chance(0.6) ? 1 : 0;
      tally.yes += a == 1;
      note("  answer " + std::string(a == 1 ? "Yes" : a == 0 ? "No" : "Cancel") + " to " + b.kind);
      return a;
    };
    dialogs_.file_provider = [this](const ShownBox& b) { return choose_file(b.kind); };
    work_.write("broken.txt", "<begin>\n<*Line_code*>\nnot,a,circuit\n");
    work_.write("empty.txt", write_circuit_file(CircuitModel{}, [](ButtonHandle) { return ""; }));
    work_.write("plain", "a file, so nothing can be saved below it");
    good_files_.insert(path("empty.txt"));
    // A circuit the program did not draw in this run, to go on editing.
    work_.write("example.txt", fixture_text("files/example.txt"));
    good_files_.insert(path("example.txt"));
    // Files the fuzzers made, good and damaged: Open must take or refuse each as the reader does.
    const auto fuzz_dir = std::filesystem::path(LCS_FIXTURES_DIR) / "fuzz";
    for (const auto& e : std::filesystem::directory_iterator(fuzz_dir)) {
      auto text = read_whole_file(e.path());
      if (!text) continue;
      const std::string name = "fuzz-" + e.path().filename().string();
      CircuitFileReadResult r = parse_circuit_file(*text);
      // The checks after each action hold lines to the editor's shapes, which a file need not
      // keep (the reader takes diagonal segments as written).
      bool editor_shapes = true;
      for (const Line& l : r.model.line)
        for (const Segment& seg : segments_of(l))
          editor_shapes &= seg.x1 == seg.x2 || seg.y1 == seg.y2;
      if (!editor_shapes) continue;
      work_.write(name, *text);
      fuzz_files_.push_back({path(name), r.ok});
    }
    EXPECT_FALSE(fuzz_files_.empty()) << fuzz_dir << " holds no fuzz-made file";
  }

  ~RandomRun() {
    dialogs_.answer_provider = nullptr;
    dialogs_.file_provider = nullptr;
  }

  // Plays `count` actions; stops at the first failure and reports how to replay it.
  void play(int count) {
    check("start");
    for (int i = 0; i < count && !::testing::Test::HasFailure(); ++i) {
      ++tally.actions;
      dialogs_.shown.clear();
      if (!held_ && i > 0 && i % kRoundTripEvery == 0) {
        round_trip();
        dialogs_.shown.clear();
      }
      if (::testing::Test::HasFailure()) break;
      file_action_ = false;
      act();
      expect_no_stray_error();
      // What the event loop does between two user actions: pending events (repaints, layout),
      // then deferred deletions (buttons destroyed by erasing, closed windows).
      QCoreApplication::sendPostedEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      check(log_.empty() ? "" : log_.back());
      size_t gates = 0;
      for (GateKind k : kAllGateKinds) gates += app_.model.gates(k).size();
      tally.most_gates = std::max(tally.most_gates, gates);
      tally.most_lines = std::max(tally.most_lines, app_.model.line.size());
    }
    if (::testing::Test::HasFailure())
      report();
    else if (std::getenv("LCS_RANDOM_LOG"))
      write_log();
  }

  Tally tally;

 private:
  // ---- Randomness.
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }
  template <class T>
  const T& one_of(const std::vector<T>& v) {
    return v[pick(0, static_cast<int>(v.size()) - 1)];
  }
  void note(const std::string& s) { log_.push_back(std::to_string(tally.actions) + ": " + s); }
  std::string path(const std::string& name) const { return (work_.path() / name).string(); }

  // ---- Where the mouse goes: anywhere, but mostly where something is.
  struct Point {
    int x, y;
  };
  std::vector<const GateRecord*> all_gates() const {
    std::vector<const GateRecord*> v;
    for (GateKind k : kAllGateKinds)
      for (const GateRecord& g : app_.model.gates(k)) v.push_back(&g);
    return v;
  }
  Point point(bool near_open_end) {
    const CircuitModel& m = app_.model;
    switch (near_open_end && chance(0.7) ? 9 : pick(0, 9)) {
      case 0:
      case 1:
        return {pick(0, 1300), pick(0, 660)};
      case 2:
        return {(chance(0.5) ? kInputRailX : kLeftRailX) + pick(-5, 5), pick(0, 660)};
      case 3:
      case 4: {  // on or beside a segment
        std::vector<Segment> segs;
        for (const Line& l : m.line)
          for (const Segment& s : segments_of(l)) segs.push_back(s);
        if (segs.empty()) break;
        const Segment& s = one_of(segs);
        const int along_x = s.x1 + (s.x2 - s.x1) * pick(0, 100) / 100;
        const int along_y = s.y1 + (s.y2 - s.y1) * pick(0, 100) / 100;
        const int off = pick(-6, 6);
        return s.x1 == s.x2 ? Point{along_x + off, along_y} : Point{along_x, along_y + off};
      }
      case 5:
      case 6: {  // a gate's terminals or centre
        auto gates = all_gates();
        if (gates.empty()) break;
        const GateRecord& g = *one_of(gates);
        const Point terminals[] = {{g.x - kTerminalDx, g.y + kInputDy},
                                   {g.x - kTerminalDx, g.y - kInputDy},
                                   {g.x - kTerminalDx, g.y},
                                   {g.x + kTerminalDx, g.y},
                                   {g.x, g.y},
                                   {g.x - kReachMargin - pick(0, 3), g.y}};
        return terminals[pick(0, 5)];
      }
      case 7:
        if (m.butH.empty()) break;
        {
          const LampRecord& l = one_of(m.butH.get());
          return {l.x + pick(-3, 3), l.y + pick(-3, 3)};
        }
      default:  // level with, or above or below, the open end; sometimes on a diagonal
        if (!m.line_x || !m.line_y) break;
        {
          const int d = pick(-300, 300);
          switch (pick(0, 3)) {
            case 0:
              return {*m.line_x + d, *m.line_y};
            case 1:
              return {*m.line_x, *m.line_y + d};
            case 2:
              return {*m.line_x + d, *m.line_y + d};
            default:
              return {*m.line_x + d, *m.line_y + pick(-3, 3)};
          }
        }
    }
    return {pick(0, 1300), pick(0, 660)};
  }

  // ---- File dialogs.
  std::optional<std::string> choose_file(const std::string& kind) {
    file_choice_ = FileChoice{};
    if (kind == "save") {
      const int r = pick(0, 9);
      if (r == 0) {
        note("  cancel the save dialog");
        return std::nullopt;
      }
      file_choice_.path = r == 1 ? path("plain/below_a_file.txt")
                                 : path("saved" + std::to_string(pick(0, 3)) + ".txt");
      file_choice_.good = r != 1;
      note("  save as " + file_choice_.path);
      return file_choice_.path;
    }
    const int r = pick(0, 9);
    if (r == 0) {
      note("  cancel the open dialog");
      return std::nullopt;
    }
    if (r == 1) {
      file_choice_.path = path("broken.txt");
    } else if (r == 2) {
      file_choice_.path = path("missing.txt");
    } else if (r == 3 && !fuzz_files_.empty()) {
      const auto& [file, good] = fuzz_files_[pick(0, static_cast<int>(fuzz_files_.size()) - 1)];
      file_choice_.path = file;
      file_choice_.good = good;
    } else {
      std::vector<std::string> good(good_files_.begin(), good_files_.end());
      file_choice_.path = one_of(good);
      file_choice_.good = true;
    }
    note("  open " + file_choice_.path);
    return file_choice_.path;
  }

  // ---- Actions.
  void act() {
    if (held_) {
      const int r = pick(0, 59);
      if (r < 38) {
        Point p = point(drawing());
        note("drag to " + std::to_string(p.x) + "," + std::to_string(p.y));
        app_.can1_clicknow(p.x, p.y);
      } else if (r < 57) {
        Point p = point(false);
        note("release at " + std::to_string(p.x) + "," + std::to_string(p.y));
        held_ = false;
        const int open = app_.model.canN != 0 ? app_.model.line_N : 0;
        const size_t before = open > 0 && open <= static_cast<int>(app_.model.line.size())
                                  ? app_.model.line[open - 1].size()
                                  : 0;
        app_.can1_clickend(p.x, p.y);
        if (open > 0 && open <= static_cast<int>(app_.model.line.size()) &&
            app_.model.line[open - 1].size() > before) {
          const auto segs = segments_of(app_.model.line[open - 1]);
          if (!shows(segs.back())) born_unseen_.insert({open, segs.back()});
        }
      } else if (r < 59) {
        number_key();
      } else {
        note("Ctrl+Z while the button is held");
        app_.undo();
      }
      return;
    }
    // While a line is open, the user mostly goes on drawing it or ends it on a gate or lamp.
    const bool d = drawing();
    // In run mode the user mostly toggles inputs.
    const bool running = app_.model.zikkou1 == 1;
    struct Choice {
      int weight;
      void (RandomRun::*action)();
    };
    const Choice choices[] = {
        {d ? 2 : 5, &RandomRun::toolbar},
        {8, &RandomRun::palette},
        {d ? 30 : 18, &RandomRun::left_press},
        {d ? 3 : 14, &RandomRun::right_press},
        {d ? 16 : 12, &RandomRun::click_gate},
        {d ? 6 : 4, &RandomRun::click_lamp},
        {running ? 15 : 4, &RandomRun::press_line_button},
        {running ? 5 : 1, &RandomRun::number_key},
        {4, &RandomRun::undo_then_redo},
        {1, &RandomRun::undo},
        {1, &RandomRun::redo},
        {d ? 0 : 1, &RandomRun::chooser},
        {d ? 0 : 1, &RandomRun::close_window},
    };
    int total = 0;
    for (const Choice& c : choices) total += c.weight;
    int w = pick(0, total - 1);
    for (const Choice& c : choices) {
      if (w < c.weight) {
        (this->*c.action)();
        return;
      }
      w -= c.weight;
    }
  }

  bool drawing() const { return app_.model.canN != 0 && is_highlighted(app_.butg); }

  void left_press() {
    Point p = point(drawing());
    note("left press at " + std::to_string(p.x) + "," + std::to_string(p.y));
    held_ = true;
    app_.can1_click(p.x, p.y);
  }
  void right_press() {
    Point p = point(false);
    note("right press at " + std::to_string(p.x) + "," + std::to_string(p.y));
    app_.line_seisaku(p.x, p.y);
  }
  void undo() {
    note("undo");
    app_.undo();
  }
  void redo() {
    note("redo");
    app_.redo();
  }

  void toolbar() {
    struct Command {
      const char* name;
      Button* set::*button;
    };
    static const Command commands[] = {
        {"Save", &set::but1_button}, {"Open", &set::but2},  {"Create", &set::but3},
        {"Erase", &set::but4},       {"Arrow", &set::but5}, {"Run", &set::but6},
        {"Language", &set::but7},    {"Web", &set::but8},
    };
    // Creating and erasing are what make circuits; Save, Open, Language and Web are rarer.
    static const int weights[] = {1, 1, 6, 3, 2, 3, 1, 1};
    int w = pick(0, 17), i = 0;
    while (w >= weights[i]) w -= weights[i++];
    const Command& c = commands[i];
    note(std::string("toolbar ") + c.name);
    if (i == 7) dialogs_.set_url_result(chance(0.8));
    const CircuitModel before = app_.model;
    const bool file_command = i <= 1;
    if (file_command) file_choice_ = FileChoice{};
    (app_.*(c.button))->invoke();
    if (!file_command) return;
    file_action_ = true;
    const std::vector<ShownBox>& shown = dialogs_.shown;
    bool dialog = false, error = false;
    for (const ShownBox& b : shown) {
      dialog |= b.kind == "save" || b.kind == "open";
      error |= b.kind == "error";
    }
    if (!dialog || file_choice_.path.empty()) return;
    if (i == 0) {
      ++tally.saves;
      EXPECT_EQ(error, !file_choice_.good) << "save as " << file_choice_.path;
      if (!error) expect_file_holds(file_choice_.path, app_.model);
      if (!error) good_files_.insert(file_choice_.path);
    } else {
      ++tally.opens;
      EXPECT_EQ(error, !file_choice_.good) << "open " << file_choice_.path;
      if (error) {
        EXPECT_EQ(structure_of(app_.model), structure_of(before)) << "a refused file changed it";
      } else {
        expect_file_holds(file_choice_.path, app_.model);
      }
    }
  }

  void palette() {
    std::vector<std::pair<int, Button*>> shown;
    auto p = app_.palette();
    for (int i = 0; i < 8; ++i)
      if (p[i]->x() >= 0) shown.push_back({i, p[i]});
    if (shown.empty()) {
      note("toolbar Create (for the palette)");
      app_.but3->invoke();
      return;
    }
    static const char* const names[] = {"NOT", "OR", "NOR", "XOR", "AND", "NAND", "line", "lamp"};
    // The line tool draws the lines that everything else needs.
    auto [i, b] = chance(0.3) ? std::pair<int, Button*>{6, app_.butg} : one_of(shown);
    if (b->x() < 0) return;
    note(std::string("palette ") + names[i]);
    b->invoke();
  }

  void click_gate() {
    std::vector<std::pair<GateKind, int>> live;
    for (GateKind k : kAllGateKinds)
      for (size_t n = 0; n < app_.model.gates(k).size(); ++n)
        if (app_.model.gates(k)[n].button != kNoButton) live.push_back({k, static_cast<int>(n)});
    if (live.empty()) return;
    auto [k, n] = one_of(live);
    note(std::string("click ") + gate_kind_name(k) + " gate " + std::to_string(n));
    CanvasButton* b = app_.button(app_.model.gates(k)[n].button);
    ASSERT_NE(b, nullptr);
    b->invoke();
  }

  void click_lamp() {
    std::vector<int> live;
    for (size_t n = 0; n < app_.model.butH.size(); ++n)
      if (app_.model.butH[n].button != kNoButton) live.push_back(static_cast<int>(n));
    if (live.empty()) return;
    const int n = one_of(live);
    note("click lamp " + std::to_string(n));
    CanvasButton* b = app_.button(app_.model.butH[n].button);
    ASSERT_NE(b, nullptr);
    b->invoke();
  }

  void press_line_button() {
    std::vector<int> live;
    for (size_t n = 0; n < app_.model.line_B.size(); ++n)
      if (!app_.model.line_B[n].empty()) live.push_back(static_cast<int>(n));
    if (live.empty()) return;
    const int n = one_of(live);
    note("press line button " + std::to_string(n + 1));
    CanvasButton* b = app_.button(app_.model.line_B[n].button);
    ASSERT_NE(b, nullptr);
    const std::optional<CircuitModel> expected = evaluation_after_toggle(n + 1);
    b->invoke_press();
    expect_values(expected);
  }

  void number_key() {
    const int k = pick(1, 9);
    note("key " + std::to_string(k));
    std::optional<CircuitModel> expected;
    if (k <= static_cast<int>(app_.model.line_B.size()) && !app_.model.line_B[k - 1].empty())
      expected = evaluation_after_toggle(k);
    app_.number_key(k);
    expect_values(expected);
  }

  // In run mode a press on the button of input line k flips its value and evaluates: the values
  // must be those of the plain passes, done literally, from the same start.
  std::optional<CircuitModel> evaluation_after_toggle(int k) {
    if (app_.model.zikkou1 != 1) return std::nullopt;
    CanvasButton* b = app_.button(app_.model.line_B[k - 1].button);
    if (!b) return std::nullopt;
    CircuitModel m = app_.model;
    m.line_z[k - 1] = b->background() == kLampLit ? 0 : 1;  // the lit line button colour
    struct NoCanvas {
      void add(int, int, int, int, const std::string&) {}
    } canvas;
    std::vector<std::string> lamps;
    reference::evaluate_passes(m, canvas, lamps);
    return m;
  }
  void expect_values(const std::optional<CircuitModel>& expected) {
    if (!expected) return;
    ++tally.evaluations;
    EXPECT_EQ(app_.model.line_z, expected->line_z) << "values differ from the plain passes";
    // After an evaluation every connected lamp shows its line's value. (Not at every moment of
    // run mode: a line left open before Run may still be ended on a lamp, which is drawn dark
    // until the next evaluation.)
    const CircuitModel& m = app_.model;
    for (const LampRecord& l : m.butH)
      if (l.button != kNoButton && l.line != 0) {
        EXPECT_EQ(app_.button(l.button)->background().toStdString(),
                  (m.line_z[l.line - 1] == 1 ? kLampLit : kLampDark).toStdString())
            << "a lamp on line " << l.line << " shows the wrong value";
      }
  }

  // The picture and the buttons a user sees, to compare before and after.
  struct Screen {
    CircuitModel model;
    std::vector<std::tuple<int, int, int, int, std::string, bool>> items;
    std::map<ButtonHandle, std::string> backgrounds;
    bool operator==(const Screen&) const = default;
  };
  Screen screen() const {
    Screen s{app_.model, {}, {}};
    for (const CanvasItem& i : app_.can1->store().items())
      s.items.emplace_back(i.x1, i.y1, i.x2, i.y2, i.colour, i.deletable);
    auto add = [&](ButtonHandle h) {
      if (CanvasButton* b = app_.button(h)) s.backgrounds[h] = b->background().toStdString();
    };
    for (GateKind k : kAllGateKinds)
      for (const GateRecord& g : app_.model.gates(k)) add(g.button);
    for (const LampRecord& l : app_.model.butH) add(l.button);
    for (const LineButtonRecord& b : app_.model.line_B) add(b.button);
    return s;
  }

  // Undo then redo gives back exactly what was there: the model, the picture, the colours.
  void undo_then_redo() {
    UndoHistory& h = app_.history();
    note("undo, then redo");
    if (h.undo_count() == 0 || app_.model.zikkou1 == 1 || is_highlighted(app_.but6)) {
      // Nothing to take back, or run mode, which undo leaves first: not an identity.
      app_.undo();
      app_.redo();
      return;
    }
    ++tally.undo_redo_pairs;
    const Screen before = screen();
    const size_t undo_count = h.undo_count(), redo_count = h.redo_count();
    app_.undo();
    check("after the undo");
    app_.redo();
    EXPECT_EQ(h.undo_count(), undo_count);
    EXPECT_EQ(h.redo_count(), redo_count);
    const Screen after = screen();
    EXPECT_TRUE(after.model == before.model)
        << "undo then redo changed the model: " << describe(before.model) << " became "
        << describe(after.model);
    EXPECT_TRUE(after.items == before.items) << "undo then redo changed the picture";
    EXPECT_TRUE(after.backgrounds == before.backgrounds) << "undo then redo changed colours";
  }

  void chooser() {
    std::erase_if(app_.choosers, [](const QPointer<QWidget>& w) { return w.isNull(); });
    if (app_.choosers.empty() || chance(0.3)) {
      note("toolbar Language");
      app_.but7->invoke();
      return;
    }
    QWidget* w = app_.choosers.back();
    auto buttons = w->findChildren<Button*>();
    if (buttons.empty() || chance(0.3)) {
      note("close the language chooser");
      w->close();
      return;
    }
    Button* b = buttons[pick(0, static_cast<int>(buttons.size()) - 1)];
    note("choose language " + b->label().toStdString());
    b->invoke();
  }

  // Closing the window never loses a changed circuit silently: it goes only when nothing changed,
  // the user said No, or the save wrote the circuit on screen.
  void close_window() {
    note("close the main window");
    ++tally.closes;
    const bool changed = app_.circuit_changed();
    file_choice_ = FileChoice{};
    file_action_ = true;
    const bool closed = app_.win->close();
    const std::vector<ShownBox>& shown = dialogs_.shown;
    if (!changed) {
      EXPECT_TRUE(closed);
      EXPECT_TRUE(shown.empty());
    } else {
      EXPECT_FALSE(shown.empty());
      bool saved = false;
      for (const ShownBox& b : shown) saved |= b.kind == "save";
      bool error = false;
      for (const ShownBox& b : shown) error |= b.kind == "error";
      if (saved && !file_choice_.path.empty()) {
        EXPECT_EQ(error, !file_choice_.good);
        if (!error) {
          expect_file_holds(file_choice_.path, app_.model);
          good_files_.insert(file_choice_.path);
        }
      }
      if (closed && saved) {
        EXPECT_FALSE(app_.circuit_changed()) << "closed without saving";
      }
    }
    if (closed) {
      note("  (the window closed; shown again to go on)");
      app_.win->show();
    }
  }

  // ---- Checks.
  // Failed saves and refused files are expected only from file commands; the settings of the
  // data folder can always be written here.
  void expect_no_stray_error() {
    // Open's box begins with Text::NotOpened up to the file name, Save's with Text::SaveFailed.
    const std::string not_read = app_.text(Text::NotOpened).section("%1", 0, 0).toStdString(),
                      not_saved = app_.text(Text::SaveFailed).toStdString() + "\n";
    const std::string settings = app_.text(Text::SettingsNotSaved).toStdString();
    for (const ShownBox& b : dialogs_.shown) {
      if (b.kind != "error") continue;
      EXPECT_NE(b.text, settings) << b;
      if (!file_action_) {
        EXPECT_TRUE(b.text.rfind(not_read, 0) != 0 && b.text.rfind(not_saved, 0) != 0) << b;
      }
    }
  }

  void expect_file_holds(const std::string& file, const CircuitModel& m) {
    auto text = read_whole_file(file);
    ASSERT_TRUE(text) << file;
    CircuitFileReadResult r = parse_circuit_file(*text);
    ASSERT_TRUE(r.ok) << format_file_problems(file, r.problems);
    EXPECT_TRUE(structure_of(r.model) == structure_of(m))
        << file << " holds " << describe(r.model) << ", the screen " << describe(m);
  }

  // The segment shows on the canvas in some colour other than the background.
  bool shows(const Segment& s) const {
    const auto c = app_.can1->store().colour_at((s.x1 + s.x2) / 2, (s.y1 + s.y2) / 2);
    return c && *c != kCanvasBackground.toStdString();
  }

  std::string items_at(int x, int y) const {
    std::ostringstream os;
    const auto& items = app_.can1->store().items();
    int shown = 0;
    for (auto it = items.rbegin(); it != items.rend() && shown < 6; ++it)
      if (outline_covers(it->x1, it->y1, it->x2, it->y2, x, y)) {
        os << " #" << it->handle << " " << it->colour << " (" << it->x1 << "," << it->y1 << " to "
           << it->x2 << "," << it->y2 << ")";
        ++shown;
      }
    return os.str();
  }

  void check(const std::string& after) {
    const CircuitModel& m = app_.model;
    std::string err;
    ASSERT_TRUE(check_invariants(m, &err)) << err << " (after " << after << ")";
    for (size_t k = 0; k < m.line.size(); ++k)
      for (const Segment& s : segments_of(m.line[k]))
        ASSERT_TRUE(s.x1 == s.x2 || s.y1 == s.y2)
            << "line " << k + 1 << " has a diagonal segment (after " << after << ")";
    // Every live record has its own button, shown.
    std::set<ButtonHandle> handles;
    auto live = [&](ButtonHandle h, const std::string& what) {
      if (h == kNoButton) return;
      EXPECT_TRUE(handles.insert(h).second) << what << " shares its button";
      CanvasButton* b = app_.button(h);
      ASSERT_NE(b, nullptr) << what << " has no button (after " << after << ")";
      EXPECT_FALSE(b->isHidden()) << what << " has a hidden button";
    };
    for (GateKind k : kAllGateKinds)
      for (size_t n = 0; n < m.gates(k).size(); ++n)
        live(m.gates(k)[n].button, std::string(gate_kind_name(k)) + " gate " + std::to_string(n));
    for (size_t n = 0; n < m.butH.size(); ++n) live(m.butH[n].button, "lamp " + std::to_string(n));
    for (size_t n = 0; n < m.line_B.size(); ++n)
      live(m.line_B[n].button, "line button " + std::to_string(n + 1));
    // Every segment of a line shows on the canvas: nothing painted it over in the background.
    // The exception is a segment that a release added after a motion on a diagonal had taken
    // the rubber band away: it shows only from the next repaint of all lines, and undo brings
    // that picture back with the state it belongs to.
    for (size_t k = 0; k < m.line.size(); ++k) {
      for (const Segment& s : segments_of(m.line[k])) {
        if (shows(s) || born_unseen_.count({static_cast<int>(k) + 1, s})) continue;
        const int mx = (s.x1 + s.x2) / 2, my = (s.y1 + s.y2) / 2;
        ADD_FAILURE() << "a segment of line " << k + 1 << " (" << s.x1 << "," << s.y1 << " to "
                      << s.x2 << "," << s.y2 << ") is not on the canvas (after " << after
                      << "); items there, newest first:" << items_at(mx, my);
        return;
      }
    }
  }

  // Save, open what was saved, save again: the two files and the models agree.
  void round_trip() {
    ++tally.round_trips;
    note("round trip: save, open, save");
    const std::string a = path("round_a.txt"), b = path("round_b.txt");
    const CircuitModel before = structure_of(app_.model);
    dialogs_.answer_yes();
    dialogs_.answer_file(a);
    app_.fairu();
    dialogs_.answer_yes();
    dialogs_.answer_file(a);
    app_.open();
    dialogs_.answer_yes();
    dialogs_.answer_file(b);
    app_.fairu();
    for (const ShownBox& box : dialogs_.shown)
      EXPECT_NE(box.kind, "error") << "in the round trip: " << box;
    auto first = read_whole_file(a), second = read_whole_file(b);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(without_ids(*first), without_ids(*second));
    CircuitFileReadResult ra = parse_circuit_file(*first), rb = parse_circuit_file(*second);
    ASSERT_TRUE(ra.ok) << format_file_problems("round_a.txt", ra.problems);
    ASSERT_TRUE(rb.ok) << format_file_problems("round_b.txt", rb.problems);
    EXPECT_TRUE(ra.model == rb.model);
    EXPECT_TRUE(structure_of(ra.model) == before)
        << "the file differs from the circuit: "
        << first_difference(structure_of(ra.model), before);
    EXPECT_TRUE(structure_of(app_.model) == before)
        << "opening changed the circuit: " << first_difference(structure_of(app_.model), before);
    good_files_.insert(a);
    good_files_.insert(b);
  }

  std::filesystem::path write_log() const {
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("lcs-random-actions-" + std::to_string(seed_) + ".txt");
    std::ofstream out(file);
    for (const std::string& s : log_) out << s << '\n';
    return file;
  }

  void report() {
    const std::filesystem::path file = write_log();
    std::ostringstream tail;
    const size_t from = log_.size() > 60 ? log_.size() - 60 : 0;
    for (size_t i = from; i < log_.size(); ++i) tail << "  " << log_[i] << '\n';
    ADD_FAILURE() << "random run failed: seed " << seed_ << " after " << tally.actions
                  << " actions. Replay with LCS_RANDOM_SEED=" << seed_
                  << " LCS_RANDOM_ACTIONS=" << tally.actions
                  << " random_actions_test --gtest_filter='*Replay*'. Every action is in " << file
                  << "; the last ones:\n"
                  << tail.str();
  }

  struct FileChoice {
    std::string path;
    bool good = false;
  };

  set& app_;
  ScriptedDialogs& dialogs_;
  const TempWorkDir& work_;
  std::uint32_t seed_;
  std::mt19937 rng_;
  std::vector<std::string> log_;
  bool held_ = false;
  // Segments (line, segment) that were added unseen; see check().
  struct SegmentOrder {
    bool operator()(const std::pair<int, Segment>& a, const std::pair<int, Segment>& b) const {
      return std::tie(a.first, a.second.x1, a.second.y1, a.second.x2, a.second.y2) <
             std::tie(b.first, b.second.x1, b.second.y1, b.second.x2, b.second.y2);
    }
  };
  std::set<std::pair<int, Segment>, SegmentOrder> born_unseen_;
  bool file_action_ = false;
  FileChoice file_choice_;
  std::set<std::string> good_files_;
  std::vector<std::pair<std::string, bool>> fuzz_files_;  // path, whether the reader takes it
};

class RandomActionsTest : public AppTest, public ::testing::WithParamInterface<RunCase> {
 protected:
  Tally run(const RunCase& c) {
    start_app();
    EXPECT_TRUE(app->startup_ok());
    RandomRun r(*app, dialogs, work, c.seed);
    r.play(c.actions);
    std::cout << "seed " << c.seed << ": " << r.tally.actions << " actions, " << r.tally.questions
              << " questions (" << r.tally.yes << " Yes), " << r.tally.saves << " saves, "
              << r.tally.opens << " opens, " << r.tally.round_trips << " round trips, "
              << r.tally.undo_redo_pairs << " undo-redo checks, " << r.tally.closes << " closes, "
              << r.tally.evaluations << " evaluations checked; at most " << r.tally.most_gates
              << " gates and " << r.tally.most_lines << " lines\n";
    return r.tally;
  }
};

TEST_P(RandomActionsTest, InvariantsHoldThroughout) {
  const Tally t = run({GetParam().seed, GetParam().actions / kActionsDivisor});
  if (HasFailure()) return;
  // The run reached the parts it is meant to exercise.
  EXPECT_GT(t.round_trips, 0);
  EXPECT_GT(t.undo_redo_pairs, 0);
  EXPECT_GT(t.evaluations, 0);
  EXPECT_GT(t.most_lines, 0u);
  EXPECT_GT(t.most_gates, 0u);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomActionsTest,
                         ::testing::Values(RunCase{1, 10000}, RunCase{2, 10000}, RunCase{7, 10000},
                                           RunCase{2026, 10000}, RunCase{90210, 10000},
                                           RunCase{4000000007u, 10000}),
                         [](const auto& info) { return "seed" + std::to_string(info.param.seed); });

// One seed from the environment, for replaying a failure. Without one it replays a short run of
// a fixed seed, so that the way a failure is replayed is known to work when it is needed.
class RandomActionsReplay : public RandomActionsTest {};

TEST_F(RandomActionsReplay, Replay) {
  const char* seed = std::getenv("LCS_RANDOM_SEED");
  const char* count = std::getenv("LCS_RANDOM_ACTIONS");
  run({seed ? static_cast<std::uint32_t>(std::strtoul(seed, nullptr, 10)) : 1u,
       count ? std::atoi(count) : (seed ? 10000 : 300)});
}

}  // namespace
}  // namespace lcs::testing
