// The language chooser and the first-run flow: layout, the stored choice, the fallback to English,
// the flags written byte for byte and the terms window.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QPlainTextEdit>

#include "app_fixture.h"

namespace lcs::testing {
namespace {

class FirstRunTest : public AppTest {
 protected:
  // The chooser's buttons in creation order.
  static QList<Button*> buttons_of(QWidget* chooser) {
    return chooser->findChildren<Button*>(Qt::FindDirectChildrenOnly);
  }
  static Button* button_labelled(QWidget* chooser, const QString& label) {
    for (Button* b : buttons_of(chooser))
      if (b->label() == label) return b;
    ADD_FAILURE() << "no button " << label.toStdString();
    return nullptr;
  }
  QWidget* last_chooser() { return app->choosers.empty() ? nullptr : app->choosers.back().data(); }
  QWidget* last_terms() {
    return app->terms_windows.empty() ? nullptr : app->terms_windows.back().data();
  }
  // Runs the deletions that closing a window with delete-on-close has queued.
  static void flush_deletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Opens a chooser with the Language button and clicks the button with this label.
  void choose(const QString& label) {
    app->but7->invoke();
    QWidget* c = last_chooser();
    ASSERT_NE(c, nullptr);
    Button* b = button_labelled(c, label);
    ASSERT_NE(b, nullptr);
    b->invoke();
    flush_deletes();
  }
  std::string flags() const { return work.read("data/system/start.txt"); }
  std::string current_language() const { return work.read("data/system/language.txt"); }
};

TEST_F(FirstRunTest, ChooserLaysOutThreeButtonsARowInFileOrder) {
  work.write("data/system/language_set.txt", "English\n日本語\nDeutsch\nFrançais");
  start_app();
  app->language();
  QWidget* c = last_chooser();
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->isWindow());
  EXPECT_EQ(c->parentWidget(), nullptr);
  EXPECT_TRUE(c->testAttribute(Qt::WA_DeleteOnClose));
  EXPECT_EQ(c->windowTitle(), app->text(Text::LanguageLabel));
  EXPECT_EQ(c->size(), QSize(500, 400));
  const struct {
    const char* label;
    QPoint at;
  } expected[] = {
      {"English", {10, 10}}, {"日本語", {170, 10}}, {"Deutsch", {330, 10}}, {"Français", {10, 65}}};
  auto buttons = buttons_of(c);
  ASSERT_EQ(buttons.size(), 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(expected[i].label);
    Button* b = buttons[i];
    EXPECT_EQ(b->label(), QString::fromUtf8(expected[i].label));
    EXPECT_EQ(b->pos(), expected[i].at);
    EXPECT_EQ(b->foreground().toStdString(), "#FFFFFF");
    EXPECT_EQ(b->background().toStdString(), "#000066");
    EXPECT_EQ(b->font().pointSize(), 20);
    EXPECT_TRUE(b->isFlat());
    // Neighbours in a row stay apart.
    EXPECT_LT(b->geometry().right(), b->x() + 160);
  }
  // Each press of the Language button opens another chooser.
  app->but7->invoke();
  EXPECT_EQ(app->choosers.size(), 2u);
  EXPECT_NE(last_chooser(), c);
}

TEST_F(FirstRunTest, ChosenLanguageIsStoredAndAnnouncedInItselfButTheRunningTableStays) {
  start_app();
  const QString save_label = app->but1_button->label();
  choose("日本語");
  EXPECT_EQ(current_language(), "日本語");  // exactly the name, no line break
  EXPECT_EQ(dialogs.take(),
            (std::vector<ShownBox>{
                {"info", "確認", "言語を変更しました。次回の起動から有効になります。"}}));
  EXPECT_EQ(flags(), "1\n1");
  EXPECT_TRUE(app->terms_windows.empty());
  EXPECT_TRUE(app->choosers.empty() || !last_chooser());  // closed and deleted
  EXPECT_EQ(app->but1_button->label(), save_label);
  EXPECT_EQ(app->text(Text::Confirm).toStdString(), "Confirm");
}

// A language whose file cannot be used is not announced as changed: an error box says why, in the
// running language, and the current language stays.
TEST_F(FirstRunTest, NameWithoutAUsableFileIsRefusedAndKeepsTheCurrentLanguage) {
  // Also the empty last name after a final line break, a name that reaches out of the language
  // folder, and a file past the size limit.
  work.write("data/system/language_set.txt", "Deutsch\nKlingon\n../system/start\nHuge\n");
  work.write("data/system/language.txt", "Deutsch");
  work.write("data/language/Huge.txt", "");
  std::filesystem::resize_file(work.path() / "data/language/Huge.txt", 70u << 20);
  set_flags("0\n1");
  start_app();
  dialogs.take();
  QWidget* c = last_chooser();
  ASSERT_NE(c, nullptr);
  auto buttons = buttons_of(c);
  ASSERT_EQ(buttons.size(), 5);
  EXPECT_EQ(buttons[4]->label(), "");
  EXPECT_EQ(buttons[4]->pos(), QPoint(170, 65));
  const struct {
    const char* name;
    const char* says;
  } cases[] = {
      {"", "\"data/language/.txt\" kann nicht verwendet werden (not a plain file name"},
      {"Klingon", "\"data/language/Klingon.txt\" kann nicht verwendet werden (it does not exist)"},
      {"../system/start", "(not a plain file name inside data/language)"},
      {"Huge", "(the file has 73400320 bytes, more than the limit of 67108864)"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    choose(QString::fromUtf8(k.name));
    EXPECT_EQ(current_language(), "Deutsch");
    const std::vector<ShownBox> shown = dialogs.take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, "error");
    EXPECT_EQ(shown[0].title, "Fehler");
    EXPECT_NE(shown[0].text.find(k.says), std::string::npos) << shown[0].text;
    EXPECT_NE(shown[0].text.find("Die Sprache bleibt, wie sie war."), std::string::npos);
    EXPECT_EQ(flags(), "1\n1");  // the language flag is set all the same
  }
}

TEST_F(FirstRunTest, ShortTableTakesTheRunningTablesEntries) {
  work.write("data/system/language.txt", "Deutsch");
  work.write("data/language/Tiny.txt", "a\nb\nTiny title");
  work.write("data/system/language_set.txt", "Tiny");
  start_app();
  choose("Tiny");  // has Text::Confirm but not Text::LanguageChanged
  EXPECT_EQ(current_language(), "Tiny");
  EXPECT_EQ(dialogs.take(),
            (std::vector<ShownBox>{
                {"info", "Tiny title", app->text(Text::LanguageChanged).toStdString()}}));
}

TEST_F(FirstRunTest, WholeFirstRunPathFromFreshToDone) {
  set_flags("0\n0");
  start_app();
  EXPECT_EQ(dialogs.take(), (std::vector<ShownBox>{{"info", "Check", "Make initial settings"}}));
  QWidget* c = last_chooser();
  ASSERT_NE(c, nullptr);
  Button* japanese = button_labelled(c, "日本語");
  ASSERT_NE(japanese, nullptr);
  japanese->invoke();
  EXPECT_FALSE(c->isVisible());
  flush_deletes();
  EXPECT_EQ(last_chooser(), nullptr);
  EXPECT_EQ(dialogs.take().size(), 1u);
  EXPECT_EQ(flags(), "1\n0");
  EXPECT_EQ(app->start1, 0);

  // The terms window: titled in the chosen language, its check box in the running one.
  QWidget* t = last_terms();
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->isWindow());
  EXPECT_EQ(t->parentWidget(), nullptr);
  EXPECT_TRUE(t->isVisible());
  EXPECT_EQ(t->windowTitle(), QString::fromUtf8("利用規約"));
  EXPECT_EQ(t->size(), QSize(800, 450));
  auto* view = t->findChild<QPlainTextEdit*>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->pos(), QPoint(10, 10));
  EXPECT_EQ(view->font().pointSize(), 12);
  EXPECT_EQ(view->toPlainText().toStdString(), work.read("data/system/terms of service.txt"));
  EXPECT_FALSE(view->isReadOnly());
  auto* box = t->findChild<QCheckBox*>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->pos(), QPoint(10, 400));
  EXPECT_EQ(box->text(), app->text(Text::AcceptTerms));
  // The view keeps inside the window, above the check box.
  EXPECT_LE(view->geometry().right(), 799);
  EXPECT_LT(view->geometry().bottom(), box->y());

  box->click();
  flush_deletes();
  EXPECT_EQ(last_terms(), nullptr);
  EXPECT_EQ(flags(), "1\n1");
  EXPECT_TRUE(dialogs.take().empty());

  // The next start asks nothing and speaks the chosen language.
  app.reset();
  start_app();
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_EQ(app->but1_button->label(), QString::fromUtf8("保存"));
  EXPECT_TRUE(app->choosers.empty());
  EXPECT_TRUE(app->terms_windows.empty());
}

TEST_F(FirstRunTest, TermsFollowALanguageOnlyDuringFirstRunSetup) {
  const struct {
    const char* name;
    const char* flags;
    bool close_first_chooser;  // close the start-up chooser without choosing
    const char* written;
    bool terms;
  } cases[] = {
      {"terms already acknowledged", "0\n1", false, "1\n1", false},
      {"chooser closed, later chosen by the Language button", "0\n0", true, "1\n0", true},
      {"terms window opened by start-up", "1\n0", false, "1\n0", false},
      {"third line dropped at the next write", "1\n1\n9", false, "1\n1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    set_flags(c.flags);
    start_app();
    const size_t terms_before = app->terms_windows.size();
    if (c.close_first_chooser) {
      ASSERT_NE(last_chooser(), nullptr);
      last_chooser()->close();
      flush_deletes();
      EXPECT_EQ(flags(), c.flags);
      EXPECT_EQ(app->start1, 1);
    }
    dialogs.take();
    choose("English");
    EXPECT_EQ(flags(), c.written);
    EXPECT_EQ(app->terms_windows.size(), terms_before + (c.terms ? 1 : 0));
    app.reset();
    flush_deletes();
  }
}

TEST_F(FirstRunTest, TickingWritesBothFlagsAndClosingWithoutTickingWritesNothing) {
  set_flags("1\n0");
  start_app();
  QWidget* t = last_terms();
  ASSERT_NE(t, nullptr);
  t->close();
  flush_deletes();
  EXPECT_EQ(last_terms(), nullptr);
  EXPECT_EQ(flags(), "1\n0");

  app.reset();
  dialogs.take();
  start_app();
  ASSERT_NE(last_terms(), nullptr);
  EXPECT_EQ(last_terms()->windowTitle(), app->text(Text::TermsTitle));
  last_terms()->findChild<QCheckBox*>()->click();
  EXPECT_EQ(flags(), "1\n1");
}

TEST_F(FirstRunTest, MissingListOrTermsFileGivesAnErrorAndTheProgramGoesOn) {
  set_flags("1\n0");
  std::filesystem::remove(work.path() / "data/system/terms of service.txt");
  std::filesystem::remove(work.path() / "data/system/language_set.txt");
  set& s = start_app();
  ASSERT_TRUE(s.startup_ok());
  EXPECT_EQ(dialogs.take(),
            (std::vector<ShownBox>{{"info", "check", "Make initial settings"},
                                   {"error", "Error", s.text(Text::TermsMissing).toStdString()}}));
  EXPECT_TRUE(s.terms_windows.empty());
  s.but7->invoke();
  EXPECT_EQ(
      dialogs.take(),
      (std::vector<ShownBox>{{"error", "Error", s.text(Text::LanguageListMissing).toStdString()}}));
  EXPECT_TRUE(s.choosers.empty());
  EXPECT_EQ(flags(), "1\n0");
  EXPECT_TRUE(s.win->isVisible());
}

}  // namespace
}  // namespace lcs::testing
