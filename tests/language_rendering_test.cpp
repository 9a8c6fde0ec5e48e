// Every shipped language, drawn: the toolbar, the palette's tooltips, the language chooser, the
// terms window and every message box show each of their texts whole, and every character of
// them has a glyph in some installed font (no empty boxes).

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QLabel>
#include <QMessageBox>
#include <QTextLayout>
#include <QToolTip>
#include <algorithm>
#include <memory>

#include "app/set.h"
#include "app_fixture.h"
#include "platform/button.h"
#include "text/text_file.h"

namespace lcs::testing {
namespace {

// Whether Qt's font fallback, drawing `text` in `font`, finds a glyph for all of it: a glyph
// index of 0 is the empty box.
bool has_all_glyphs(const QString& text, const QFont& font) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  while (layout.createLine().isValid()) {
  }
  layout.endLayout();
  for (const QGlyphRun& run : layout.glyphRuns())
    for (quint32 g : run.glyphIndexes())
      if (g == 0) return false;
  return true;
}

// The characters of `text` that no font has.
QString missing_glyphs(const QString& text, const QFont& font) {
  QString missing;
  if (has_all_glyphs(text, font)) return missing;
  for (char32_t c : text.toUcs4()) {
    const QString one = QString::fromUcs4(&c, 1);
    if (!has_all_glyphs(one, font)) missing += one;
  }
  return missing;
}

std::vector<std::string> offered_languages() {
  auto list = read_whole_file(source_data_dir() / "system/language_set.txt");
  EXPECT_TRUE(list);
  return list ? split_lines(*list) : std::vector<std::string>{};
}

void expect_glyphs(const QString& text, const QFont& font) {
  EXPECT_EQ(missing_glyphs(text, font), "")
      << "no font has these characters of: " << text.toStdString();
}

// A button's label fits inside it, in the font it is drawn in.
void expect_label_fits(const Button* b) {
  SCOPED_TRACE(b->label().toStdString());
  const QFont f = b->label_font();
  EXPECT_LE(QFontMetrics(f).horizontalAdvance(b->label()), b->width() - 4) << "cut off";
  expect_glyphs(b->label(), f);
}

// A message box as the program shows it, laid out on screen: its text label is as tall as its
// wrapped text needs and as wide as its longest word, and the box fits the main window's width.
void expect_box_shows_whole(QMessageBox::Icon icon, const QString& title, const QString& text,
                            QWidget* parent) {
  SCOPED_TRACE(title.toStdString() + " | " + text.toStdString());
  QMessageBox box(
      icon, title, text,
      icon == QMessageBox::Question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, parent);
  box.show();
  QApplication::processEvents();
  auto* label = box.findChild<QLabel*>("qt_msgbox_label");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), text);
  EXPECT_GE(label->width(), label->minimumSizeHint().width()) << "a word is cut off";
  EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "a line is cut off";
  EXPECT_LE(box.width(), 1300);
  expect_glyphs(title, box.font());
  expect_glyphs(text, label->font());
  box.hide();
}

class LanguageRenderingTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    work.write("data/system/start.txt", "1\n1");
    work.write("data/system/language.txt", GetParam());
    app = std::make_unique<set>(dialogs);
    ASSERT_TRUE(app->startup_ok());
    ASSERT_GE(app->softText.size(), 25);
  }
  void TearDown() override { app.reset(); }

  TempWorkDir work;
  ScriptedDialogs dialogs;
  std::unique_ptr<set> app;
};

TEST_P(LanguageRenderingTest, ToolbarLabelsAndPaletteTooltipsShowWhole) {
  set& s = *app;
  s.win->show();
  for (Button* b : {s.but1_button, s.but2, s.but3, s.but4, s.but5, s.but6, s.but7, s.but8})
    expect_label_fits(b);
  // The labels share one size, even where a long word made it smaller.
  for (Button* b : {s.but2, s.but3, s.but4, s.but6, s.but7, s.but8})
    EXPECT_EQ(b->label_font().pointSize(), s.but1_button->label_font().pointSize())
        << b->label().toStdString();
  // The Run button's other label, shown once a mode command has run.
  s.but6->set_label(s.text(Text::RunStoppedLabel));
  expect_label_fits(s.but6);

  // Tooltips as Qt shows them: each line whole, no wider than the main window. Create shows the
  // palette.
  s.seisaku();
  QApplication::processEvents();
  for (Button* b : {s.buta, s.butb, s.butc, s.butd, s.bute, s.butf, s.butg, s.buth, s.but1_button,
                    s.but2, s.but3, s.but4, s.but5, s.but6, s.but7, s.but8}) {
    const QString tip = b->toolTip();
    SCOPED_TRACE(tip.toStdString());
    ASSERT_FALSE(tip.trimmed().isEmpty());
    QToolTip::showText(b->mapToGlobal(QPoint(2, 2)), tip, b);
    QApplication::processEvents();
    QLabel* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->inherits("QTipLabel") && w->isVisible()) shown = qobject_cast<QLabel*>(w);
    ASSERT_NE(shown, nullptr);
    int needed = 0;
    for (const QString& line : tip.split('\n'))
      needed = std::max(needed, QFontMetrics(shown->font()).horizontalAdvance(line));
    EXPECT_GE(shown->contentsRect().width(), needed) << "cut off";
    EXPECT_LE(needed, s.win->width());
    expect_glyphs(tip, shown->font());
    QToolTip::hideText();
  }
}

TEST_P(LanguageRenderingTest, ChooserAndTermsWindowShowWhole) {
  set& s = *app;
  s.language();
  ASSERT_FALSE(s.choosers.empty());
  QWidget* chooser = s.choosers.back();
  expect_glyphs(chooser->windowTitle(), chooser->font());
  const QList<Button*> names = chooser->findChildren<Button*>();
  EXPECT_EQ(names.size(), static_cast<qsizetype>(offered_languages().size()));
  for (const Button* b : names) {
    expect_label_fits(b);
    EXPECT_TRUE(chooser->rect().contains(b->geometry())) << b->label().toStdString();
  }

  s.open_terms_window(s.text(Text::TermsTitle));
  ASSERT_FALSE(s.terms_windows.empty());
  QWidget* terms = s.terms_windows.back();
  expect_glyphs(terms->windowTitle(), terms->font());
  auto* box = terms->findChild<QCheckBox*>();
  ASSERT_NE(box, nullptr);
  EXPECT_GE(box->width(), box->sizeHint().width()) << "the check box label is cut off";
  EXPECT_LE(box->geometry().right(), terms->width()) << "the check box runs off the window";
  expect_glyphs(box->text(), box->font());
}

TEST_P(LanguageRenderingTest, EveryMessageBoxShowsWhole) {
  set& s = *app;
  s.win->show();
  const auto t = [&](Text entry) { return s.text(entry); };
  struct Box {
    QMessageBox::Icon icon;
    QString title, text;
  } boxes[] = {
      {QMessageBox::Critical, t(Text::Error), t(Text::NotACircuit)},
      {QMessageBox::Question, t(Text::Confirm), t(Text::LoopBackQuestion)},
      {QMessageBox::Critical, t(Text::Error), t(Text::OutOfReach)},
      {QMessageBox::Question, t(Text::Confirm), t(Text::StartLineQuestion)},
      {QMessageBox::Critical, t(Text::Error), t(Text::OutputTaken)},
      {QMessageBox::Question, t(Text::Confirm), t(Text::EraseItemQuestion)},
      {QMessageBox::Question, t(Text::Confirm), t(Text::SaveQuestion)},
      {QMessageBox::Question, t(Text::Confirm), t(Text::OpenQuestion)},
      {QMessageBox::Question, t(Text::EraseLineTitle),
       t(Text::LinePrefix) + "12" + t(Text::EraseLineSuffix)},
      {QMessageBox::Question, t(Text::Confirm), t(Text::LinePrefix) + "12" + t(Text::BranchSuffix)},
      {QMessageBox::Information, t(Text::Confirm), t(Text::LanguageChanged)},
      {QMessageBox::Critical, t(Text::Error), t(Text::SaveFailed)},
      {QMessageBox::Question, t(Text::UnsavedTitle), t(Text::UnsavedQuestion)},
      {QMessageBox::Critical, t(Text::Error), t(Text::LanguageListMissing)},
      {QMessageBox::Critical, t(Text::Error), t(Text::TermsMissing)},
      {QMessageBox::Critical, t(Text::Error), t(Text::SettingsNotSaved)},
  };
  for (const Box& b : boxes) {
    EXPECT_FALSE(b.title.trimmed().isEmpty());
    EXPECT_FALSE(b.text.trimmed().isEmpty());
    expect_box_shows_whole(b.icon, b.title, b.text, s.win);
  }
}

INSTANTIATE_TEST_SUITE_P(Shipped, LanguageRenderingTest, ::testing::ValuesIn(offered_languages()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           // Test names must be plain: the language's place in the list.
                           return "language" + std::to_string(info.index);
                         });

// The check itself: a character that no installed font has is found, and one that some font has
// is not, whatever the primary font.
TEST(GlyphCheck, FindsCharactersNoFontHas) {
  const QFont f = QApplication::font();
  EXPECT_EQ(missing_glyphs("Save 保存 저장 Сохранить", f), "");
  // A private-use character: no font of the system assigns it a glyph.
  EXPECT_EQ(missing_glyphs(QString("a") + QChar(0xE000) + "b", f), QString(QChar(0xE000)));
}

}  // namespace
}  // namespace lcs::testing
