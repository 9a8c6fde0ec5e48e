// Start-up: the main window, rails, toolbar, hidden palette, the first-run branches, and what
// start-up does with a bad data file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFontMetrics>
#include <QImage>
#include <functional>

#include "app_fixture.h"
#include "platform/button_face.h"
#include "text/text_file.h"

namespace lcs::testing {
namespace {

class StartupTest : public AppTest {};

TEST_F(StartupTest, WindowGrowsNoLargerThanTheCanvasShows) {
  set& s = start_app();
  ASSERT_TRUE(s.startup_ok());
  const struct {
    QSize asked, got;
  } cases[] = {
      {{3000, 2000}, {1398, 758}},  // the canvas runs from (-2, -2) to (1398, 758)
      {{1398, 758}, {1398, 758}},
      {{1500, 700}, {1398, 700}},
      {{800, 500}, {800, 500}},  // smaller is the user's choice
  };
  for (const auto& c : cases) {
    s.win->resize(c.asked);
    EXPECT_EQ(s.win->size(), c.got) << c.asked.width() << " x " << c.asked.height();
  }
}

TEST_F(StartupTest, MainWindowToolbarAndRails) {
  set& s = start_app();
  ASSERT_TRUE(s.startup_ok());
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_EQ(s.win->windowTitle().toStdString(), "Logic circuit simulator");
  EXPECT_EQ(s.win->size(), QSize(1300, 660));
  EXPECT_EQ(s.can1->pos(), QPoint(-2, -2));
  EXPECT_EQ(s.can1->size(), QSize(1400, 760));
  EXPECT_EQ(s.can1->background().toStdString(), "#444444");

  // Both rails run from y 0 to 1400, past the canvas's lower edge; nothing else is drawn.
  EXPECT_EQ(s.can1->store().size(), 2u);
  for (int y : {0, 380, 1400}) {
    EXPECT_EQ(colour_at(100, y), "#AA0000") << y;
    EXPECT_EQ(colour_at(60, y), "green") << y;
  }
  EXPECT_EQ(colour_at(100, 1401), "");
  EXPECT_EQ(colour_at(101, 300), "");

  const struct {
    Button* b;
    QString label;
    int x;
    const char* background;
    int chars;  // 0: the glyph's width
  } toolbar[] = {
      {s.but1_button, s.text(Text::SaveLabel), 0, "#000066", 7},
      {s.but2, s.text(Text::OpenLabel), 73, "#000066", 7},
      {s.but3, s.text(Text::CreateLabel), 146, "#000066", 7},
      {s.but4, s.text(Text::EraseLabel), 219, "#000066", 7},
      {s.but5, QString::fromUtf8("↖"), 292, "#000066", 0},
      {s.but6, s.text(Text::RunLabel), 317, "#000066", 7},
      {s.but7, s.text(Text::LanguageLabel), 391, "#558800", 8},
      {s.but8, s.text(Text::WebLabel), 473, "#558800", 8},
  };
  for (const auto& t : toolbar) {
    SCOPED_TRACE(t.label.toStdString());
    ASSERT_NE(t.b, nullptr);
    EXPECT_FALSE(t.label.isEmpty());
    EXPECT_EQ(t.b->label(), t.label);
    EXPECT_EQ(t.b->text(), t.label);
    EXPECT_EQ(t.b->pos(), QPoint(t.x, 0));
    EXPECT_EQ(t.b->background().toStdString(), t.background);
    EXPECT_EQ(t.b->foreground().toStdString(), "#FFFFFF");
    EXPECT_EQ(t.b->font().pointSize(), 12);
    EXPECT_TRUE(t.b->isFlat());
    EXPECT_TRUE(t.b->isVisible());
    int zero = QFontMetrics(t.b->font()).horizontalAdvance(QLatin1Char('0'));
    if (t.chars > 0) {
      EXPECT_GE(t.b->width(), t.chars * zero);
      EXPECT_LE(t.b->width(), t.chars * zero + 8);
    } else {
      EXPECT_LT(t.b->width(), 3 * zero);
      EXPECT_EQ(t.b->geometry().right() + 1, 317) << "the Arrow button reaches the Run button";
    }
  }
  EXPECT_EQ(s.but6->label(), s.text(Text::RunLabel));

  // No mode, no tool, no palette.
  for (Button* p : s.palette()) {
    EXPECT_FALSE(p->isVisible());
    EXPECT_EQ(p->background().toStdString(), "#000066");
  }
  EXPECT_EQ(s.model.zikkou1, 0);
  EXPECT_EQ(s.start1, 0);
  EXPECT_TRUE(s.choosers.empty());
  EXPECT_TRUE(s.terms_windows.empty());
}

TEST_F(StartupTest, CanvasClicksRightAfterStartUpChangeNothing) {
  set& s = start_app();
  ASSERT_TRUE(s.startup_ok());
  const CircuitModel before = s.model;
  const auto buttons = s.win->findChildren<Button*>().size();
  for (auto [x, y] : {std::pair{300, 300}, {110, 200}, {100, 50}, {61, 400}}) {
    s.can1->on_left_press(x, y);
    s.can1->on_left_drag(x + 40, y);
    s.can1->on_left_release(x + 40, y);
    s.can1->on_right_press(x, y);
  }
  EXPECT_TRUE(s.model == before);
  EXPECT_EQ(s.can1->store().size(), 2u);
  EXPECT_EQ(s.win->findChildren<Button*>().size(), buttons);
  EXPECT_TRUE(dialogs.shown.empty());
}

// The placed-gate images put their pins where lines meet the gate's terminals. The button is
// centred on the gate's centre (X, Y) in the main window, and the canvas lies at (-2, -2) there,
// so canvas point (cx, cy) shows at window point (cx - 2, cy - 2).
TEST_F(StartupTest, PlacedGatePinsMeetTheLinesAtTheTerminals) {
  set& s = start_app();
  ASSERT_TRUE(s.startup_ok());
  const int X = 400, Y = 300;
  auto light = [](QRgb c) { return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200; };
  for (GateKind k : kAllGateKinds) {
    SCOPED_TRACE(gate_kind_name(k));
    ButtonHandle h = s.make_gate_button(k, 0, X, Y);
    CanvasButton* b = s.button(h);
    ASSERT_NE(b, nullptr);
    const QRect g = b->geometry();
    const QImage img = s.can1->grab(g.translated(-s.can1->pos())).toImage();
    ASSERT_EQ(img.size(), g.size());
    auto pixel = [&](int wx, int wy) { return img.pixel(wx - g.left(), wy - g.top()); };

    std::vector<int> inputs = k == GateKind::Not ? std::vector<int>{0} : std::vector<int>{10, -10};
    for (int dy : inputs) {
      // The line ends at canvas (X - 13, Y + dy); the button's left column covers that pixel and
      // its pin carries the line on.
      QPoint end(X - 13 - 2, Y + dy - 2);
      EXPECT_EQ(g.left(), end.x());
      ASSERT_TRUE(g.contains(end));
      for (int i = 0; i < 3; ++i) EXPECT_TRUE(light(pixel(end.x() + i, end.y()))) << dy << " " << i;
    }
    // The output line starts at canvas (X + 13, Y); the pin runs from there to the right edge.
    QPoint out(X + 13 - 2, Y - 2);
    ASSERT_TRUE(g.contains(out));
    for (int wx = out.x(); wx <= g.right(); ++wx) EXPECT_TRUE(light(pixel(wx, out.y()))) << wx;
    s.destroy_button(h);
  }

  // Palette images fit the 55-pixel palette slots.
  s.seisaku();
  auto p = s.palette();
  for (int i = 0; i + 1 < 8; ++i) {
    EXPECT_LE(p[i]->height(), 55) << i;
    EXPECT_LE(p[i]->geometry().bottom(), p[i + 1]->geometry().top() - 1) << i;
  }
}

// The palette gets its faces when it is first shown: the line tool its picture, the lamp its glyph
// in the large font, three characters wide; showing it again gives the same.
TEST_F(StartupTest, PaletteGetsItsFacesWhenShown) {
  set& s = start_app();
  ASSERT_TRUE(s.startup_ok());
  const QImage line =
      QImage("data/symbol/Aline.png").convertToFormat(QImage::Format_ARGB32_Premultiplied);
  ASSERT_FALSE(line.isNull());
  for (int showing = 1; showing <= 2; ++showing) {
    SCOPED_TRACE(showing);
    s.seisaku();
    EXPECT_EQ(s.butg->image().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), line);
    EXPECT_EQ(s.butg->size(), line.size());
    EXPECT_EQ(s.buth->label().toStdString(), "\U0001F4A1");
    EXPECT_EQ(s.buth->face_font().pointSize(), 21);
    const int zero = QFontMetrics(s.buth->face_font()).horizontalAdvance(QLatin1Char('0'));
    EXPECT_GE(s.buth->width(), 3 * zero);
    EXPECT_LE(s.buth->width(), 3 * zero + 8);
    s.yazirusi();
  }
}

struct FlagCase {
  const char* name;
  const char* flags;
  std::vector<ShownBox> boxes;
  bool chooser;
  bool terms;
  int start1;
};

class StartupFlagsTest : public AppTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(StartupFlagsTest, BranchesShowTheirBoxAndOpenTheirWindow) {
  const FlagCase& c = GetParam();
  set_flags(c.flags);
  set& s = start_app();
  ASSERT_TRUE(s.startup_ok());
  EXPECT_EQ(dialogs.shown, c.boxes);
  ASSERT_EQ(s.choosers.size(), c.chooser ? 1u : 0u);
  ASSERT_EQ(s.terms_windows.size(), c.terms ? 1u : 0u);
  if (c.chooser) {
    QWidget* w = s.choosers[0];
    EXPECT_TRUE(w->isWindow());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), s.text(Text::LanguageLabel));
  }
  if (c.terms) {
    QWidget* w = s.terms_windows[0];
    EXPECT_TRUE(w->isWindow());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), s.text(Text::TermsTitle));
  }
  EXPECT_EQ(s.start1, c.start1);
  // Start-up writes nothing.
  EXPECT_EQ(work.read("data/system/start.txt"), c.flags);
}

const ShownBox kLanguageBox{"info", "Check", "Make initial settings"};
const ShownBox kTermsBox{"info", "check", "Make initial settings"};

INSTANTIATE_TEST_SUITE_P(
    Flags, StartupFlagsTest,
    ::testing::Values(FlagCase{"done", "1\n1", {}, false, false, 0},
                      FlagCase{"fresh", "0\n0", {kLanguageBox}, true, false, 1},
                      FlagCase{"terms_missing", "1\n0", {kTermsBox}, false, true, 0},
                      FlagCase{"language_missing", "0\n1", {kLanguageBox}, true, false, 1},
                      FlagCase{"other_values", "2\n2", {}, false, false, 0},
                      FlagCase{"third_line", "1\n0\n5", {kTermsBox}, false, true, 0},
                      FlagCase{"final_line_break", "1\n0\n", {kTermsBox}, false, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BadStartupFiles, ErrorBoxNamesTheFileAndStartUpStops) {
  const struct {
    const char* name;
    std::function<void(TempWorkDir&)> spoil;
    const char* file;           // named in the error box
    const char* why = nullptr;  // and, where given, the reason it gives
  } cases[] = {
      {"language.txt missing",
       [](TempWorkDir& w) { std::filesystem::remove(w.path() / "data/system/language.txt"); },
       "data/system/language.txt"},
      {"language.txt unreadable",
       [](TempWorkDir& w) {
         std::filesystem::remove(w.path() / "data/system/language.txt");
         std::filesystem::create_directory(w.path() / "data/system/language.txt");
       },
       "data/system/language.txt"},
      {"language without a file",
       [](TempWorkDir& w) { w.write("data/system/language.txt", "Klingon"); },
       "data/language/Klingon.txt"},
      {"language name with a line break",
       [](TempWorkDir& w) { w.write("data/system/language.txt", "English\n"); },
       "data/system/language.txt"},
      // A language name is a plain name: nothing outside data/language is read for it, even
      // a good language file.
      {"language name that climbs out of the folder",
       [](TempWorkDir& w) {
         w.write("outside.txt", w.read("data/language/English.txt"));
         w.write("data/system/language.txt", "../../outside");
       },
       "data/system/language.txt"},
      {"language name that is an absolute path",
       [](TempWorkDir& w) {
         w.write("absolute.txt", w.read("data/language/English.txt"));
         w.write("data/system/language.txt", (w.path() / "absolute").string());
       },
       "data/system/language.txt"},
      {"language name cut by a NUL",
       [](TempWorkDir& w) {
         w.write("data/system/language.txt", std::string("English.txt\0x", 13));
       },
       "data/system/language.txt"},
      {"language file of 24 lines",
       [](TempWorkDir& w) {
         std::string t;
         for (int i = 0; i < 24; ++i) t += "entry " + std::to_string(i) + "\n";
         t.pop_back();
         w.write("data/language/English.txt", t);
       },
       "data/language/English.txt"},
      {"empty toolbar label",
       [](TempWorkDir& w) {
         auto lines = split_lines(w.read("data/language/English.txt"));
         lines[17] = " ";
         std::string t;
         for (const auto& l : lines) t += l + "\n";
         w.write("data/language/English.txt", t);
       },
       "data/language/English.txt"},
      {"palette image missing",
       [](TempWorkDir& w) { std::filesystem::remove(w.path() / "data/symbol/Aor.png"); },
       "data/symbol/Aor.png", "the image is missing."},
      {"placed image not a PNG",
       [](TempWorkDir& w) { w.write("data/symbol/Anand_mini.png", "not an image"); },
       "data/symbol/Anand_mini.png", "the file is not a readable PNG image."},
      // The images are decoded when first shown; start-up reads their headers.
      {"palette image cut after the PNG signature",
       [](TempWorkDir& w) { w.write("data/symbol/Axor.png", "\x89PNG\r\n\x1a\n"); },
       "data/symbol/Axor.png", "the file is not a readable PNG image."},
      {"line image empty", [](TempWorkDir& w) { w.write("data/symbol/Aline.png", ""); },
       "data/symbol/Aline.png", "the file is not a readable PNG image."},
      {"icon missing",
       [](TempWorkDir& w) { std::filesystem::remove(w.path() / "data/system/icon.ico"); },
       "data/system/icon.ico", "the file is missing."},
      {"icon unreadable", [](TempWorkDir& w) { w.write("data/system/icon.ico", "garbage"); },
       "data/system/icon.ico", "the file is not a readable icon."},
      {"start.txt missing",
       [](TempWorkDir& w) { std::filesystem::remove(w.path() / "data/system/start.txt"); },
       "data/system/start.txt"},
      {"start.txt one piece", [](TempWorkDir& w) { w.write("data/system/start.txt", "1"); },
       "data/system/start.txt"},
      {"start.txt not a number", [](TempWorkDir& w) { w.write("data/system/start.txt", "1\nx"); },
       "data/system/start.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempWorkDir work;
    work.write("data/system/start.txt", "0\n0");
    c.spoil(work);
    ScriptedDialogs dialogs;
    auto s = std::make_unique<set>(dialogs);
    EXPECT_FALSE(s->startup_ok());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, "error");
    EXPECT_NE(dialogs.shown[0].text.find(c.file), std::string::npos) << dialogs.shown[0].text;
    if (c.why) {
      EXPECT_NE(dialogs.shown[0].text.find(c.why), std::string::npos) << dialogs.shown[0].text;
    }
    EXPECT_TRUE(s->choosers.empty());
    EXPECT_TRUE(s->terms_windows.empty());
    EXPECT_TRUE(!s->win || !s->win->isVisible());
  }
}

// Temporaries that killed writes of an earlier run left in the folders the program writes are
// removed at the next start, unless their lock is held (a write of another running program).
TEST(StaleTemporaries, AreRemovedAtStartUnlessTheirLockIsHeld) {
  namespace fs = std::filesystem;
  TempWorkDir work;
  work.write("data/system/start.txt", "1\n1");
  const std::vector<std::string> stale = {"data/system/.start.txt.lcs-0123456789abcdef.tmp",
                                          "data/system/.language.txt.lcs-00000000000000aa.tmp",
                                          "data/recovery/.run-7-8.txt.lcs-fedcba9876543210.tmp"};
  for (const std::string& f : stale) work.write(f, "left by a killed write");
  const std::string live = "data/recovery/.run-9-9.txt.lcs-1111111111111111.tmp";
  const std::string not_ours = "data/system/.notes.lcs-backup.tmp";
  work.write(live, "being written");
  work.write(not_ours, "someone else's");
  const int held = open(live.c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  ScriptedDialogs dialogs;
  auto s = std::make_unique<set>(dialogs);
  ASSERT_TRUE(s->startup_ok());
  close(held);
  for (const std::string& f : stale) EXPECT_FALSE(fs::exists(work.path() / f)) << f;
  EXPECT_TRUE(fs::exists(work.path() / live));
  EXPECT_TRUE(fs::exists(work.path() / not_ours));
}

// A language file past the size limit is called too large, not missing.
TEST(BadStartupFiles, ALanguageFileTooLargeIsSaidToBe) {
  TempWorkDir work;
  work.write("data/system/start.txt", "1\n1");
  std::filesystem::resize_file(work.path() / "data/language/English.txt", 70u << 20);
  ScriptedDialogs dialogs;
  auto s = std::make_unique<set>(dialogs);
  EXPECT_FALSE(s->startup_ok());
  ASSERT_EQ(dialogs.shown.size(), 1u);
  const std::string& text = dialogs.shown[0].text;
  EXPECT_NE(text.find("data/language/English.txt"), std::string::npos) << text;
  EXPECT_NE(text.find("too large: the file has 73400320 bytes"), std::string::npos) << text;
  EXPECT_EQ(text.find("missing"), std::string::npos) << text;
}

// A word is fitted to each width it is asked for, in any order: the largest size, from the font's
// own down to 8 points, at which it leaves two pixels clear of each edge.
TEST(ButtonFaceFitting, AWordFitsEachWidthItIsAskedFor) {
  QFont base;
  base.setPointSize(12);
  const QString word = QStringLiteral("Verbindungsleitung");
  const int natural = QFontMetrics(base).horizontalAdvance(word);
  auto fits = [&](int points, int width) {
    QFont f = base;
    f.setPointSize(points);
    return QFontMetrics(f).horizontalAdvance(word) <= width - 4;
  };
  for (int width : {natural + 4, natural / 2, natural + 40, natural * 3 / 4, natural / 2, 10}) {
    SCOPED_TRACE(width);
    const int got = ButtonFace::fitting_points(base, word, width);
    EXPECT_GE(got, 8);
    EXPECT_LE(got, 12);
    if (got > 8) {
      EXPECT_TRUE(fits(got, width));
    }
    if (got < 12) {
      EXPECT_FALSE(fits(got + 1, width));
    }
  }
  EXPECT_EQ(ButtonFace::fitting_points(base, word, natural + 4), 12);
  EXPECT_EQ(ButtonFace::fitting_points(base, word, 10), 8);
}

// Every offered language starts the program with all its labels, each fitting its button, and
// has as many entries as English, so nothing of it falls back to English.
TEST(LanguageFiles, EveryOfferedLanguageStartsWithLabelsThatFit) {
  auto list = read_whole_file(source_data_dir() / "system/language_set.txt");
  ASSERT_TRUE(list);
  auto english = read_whole_file(source_data_dir() / "language/English.txt");
  ASSERT_TRUE(english);
  const size_t entries = split_lines(*english).size();
  EXPECT_GE(entries, 26u);
  for (const std::string& name : split_lines(*list)) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(name.empty());
    TempWorkDir work;
    work.write("data/system/start.txt", "1\n1");
    work.write("data/system/language.txt", name);
    EXPECT_EQ(split_lines(work.read("data/language/" + name + ".txt")).size(), entries);
    ScriptedDialogs dialogs;
    set s(dialogs);
    ASSERT_TRUE(s.startup_ok());
    // The erase-line and branch questions put the number right after Text::LinePrefix.
    EXPECT_TRUE(s.text(Text::LinePrefix).endsWith(' '))
        << "the line prefix needs its space before the number";
    for (Button* b : {s.but1_button, s.but2, s.but3, s.but4, s.but6, s.but7, s.but8}) {
      SCOPED_TRACE(b->label().toStdString());
      EXPECT_FALSE(b->label().trimmed().isEmpty());
      EXPECT_LE(QFontMetrics(b->label_font()).horizontalAdvance(b->label()), b->width() - 4);
      // A long word may be drawn a little smaller, but stays readable.
      EXPECT_GE(b->label_font().pointSize(), 9);
    }
    // The Run button's label after the first mode command.
    s.but6->set_label(s.text(Text::RunStoppedLabel));
    EXPECT_LE(QFontMetrics(s.but6->label_font()).horizontalAdvance(s.text(Text::RunStoppedLabel)),
              s.but6->width() - 4);
  }
}

// The data folder as shipped: a new user gets the first-run flow, in English.
TEST(ShippedData, StartsTheFirstRunFlowInEnglish) {
  EXPECT_EQ(read_whole_file(source_data_dir() / "system/start.txt"), "0\n0");
  EXPECT_EQ(read_whole_file(source_data_dir() / "system/language.txt"), "English");
}

// A language file with fewer entries than the table, as one written before later texts were
// added, still shows every later text, in the words of English.txt. A final line break (an
// editor's habit) gives an empty last entry, which must not blank the text of that entry either.
TEST(LanguageFiles, EntriesPastAShortFileComeInEnglish) {
  auto english_text = read_whole_file(source_data_dir() / "language/English.txt");
  ASSERT_TRUE(english_text);
  const std::vector<std::string> english = split_lines(*english_text);
  ASSERT_GT(english.size(), 30u);
  struct Case {
    const char* name;
    size_t entries;  // entries of the short file, 0 .. entries - 1
    bool final_break;
  } cases[] = {
      {"stops at entry 24", 25, false},
      {"stops at entry 29, with a final line break", 30, true},
      {"one entry short of English", english.size() - 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempWorkDir work;
    work.write("data/system/start.txt", "1\n1");
    // The short file's own words are told apart from English by a mark.
    std::string file;
    for (size_t i = 0; i < c.entries; ++i)
      file += "*" + english[i] + (i + 1 < c.entries || c.final_break ? "\n" : "");
    work.write("data/language/Short.txt", file);
    work.write("data/system/language.txt", "Short");
    ScriptedDialogs dialogs;
    set s(dialogs);
    ASSERT_TRUE(s.startup_ok());
    for (size_t n = 0; n < english.size(); ++n)
      EXPECT_EQ(s.text(static_cast<Text>(n)).toStdString(),
                n < c.entries ? "*" + english[n] : english[n])
          << "entry " << n;
    EXPECT_EQ(s.text(static_cast<Text>(english.size() + 100)), "");
    // Shown where the user reads them: a tooltip from the later entries.
    EXPECT_EQ(s.buta->toolTip().toStdString(), c.entries > 28 ? "*" + english[28] : english[28]);
  }
}

}  // namespace
}  // namespace lcs::testing
