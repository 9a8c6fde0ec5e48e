// The chosen language reaches everything the user reads: the text table is found by its file
// name whatever the process's locale, and Qt's own standard buttons and dialogs are translated
// by the Qt translation that the language file names.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>

#include "app_fixture.h"
#include "text/text_file.h"

namespace lcs::testing {
namespace {

class LanguageTest : public AppTest {
 protected:
  set& start_in(const std::string& language) {
    work.write("data/system/language.txt", language);
    return start_app();
  }
};

// What Qt shows on the buttons of a yes/no/cancel question and beside the folder list of its own
// file dialog, the dialogs the program shows.
struct StandardTexts {
  QString yes, no, cancel, look_in;
};

StandardTexts standard_texts() {
  QMessageBox box(QMessageBox::Question, "t", "q",
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  QFileDialog files;
  files.setOption(QFileDialog::DontUseNativeDialog);
  auto* look_in = files.findChild<QLabel*>("lookInLabel");
  return {box.button(QMessageBox::Yes)->text(), box.button(QMessageBox::No)->text(),
          box.button(QMessageBox::Cancel)->text(), look_in ? look_in->text() : QString()};
}

TEST_F(LanguageTest, StandardDialogsSpeakTheChosenLanguage) {
  const struct {
    const char* language;
    const char* yes;
    const char* no;
    const char* cancel;
    const char* look_in;
  } cases[] = {
      {"Français", "&Oui", "&Non", "Annuler", "Voir dans :"},
      {"Deutsch", "&Ja", "&Nein", "Abbrechen", "Suchen in:"},
      {"English", "&Yes", "&No", "Cancel", "Look in:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    start_in(c.language);
    ASSERT_TRUE(app->startup_ok());
    StandardTexts t = standard_texts();
    EXPECT_EQ(t.yes.toStdString(), c.yes);
    EXPECT_EQ(t.no.toStdString(), c.no);
    EXPECT_EQ(t.cancel.toStdString(), c.cancel);
    EXPECT_EQ(t.look_in.toStdString(), c.look_in);
    // The next start in the same process must not keep the previous language's translation.
    app.reset();
  }
}

TEST_F(LanguageTest, UnknownOrUnsafeQtTranslationNameKeepsQtsEnglish) {
  for (const char* name : {"xx", "../../fr", "fr/../fr", ""}) {
    SCOPED_TRACE(name);
    // Entry 47 names Qt's translation.
    std::vector<std::string> entries = split_lines(work.read("data/language/Français.txt"));
    ASSERT_GT(entries.size(), 47u);
    entries[47] = name;
    std::string table;
    for (size_t k = 0; k < entries.size(); ++k) table += (k ? "\n" : "") + entries[k];
    work.write("data/language/Français.txt", table);
    start_in("Français");
    ASSERT_TRUE(app->startup_ok());
    EXPECT_EQ(standard_texts().yes.toStdString(), "&Yes");
    app.reset();
  }
}

// The Japanese table from a folder whose name is not ASCII either, with Qt's Japanese buttons.
// real_window.japanese_in_posix_locale starts the program itself so in the POSIX locale.
TEST_F(LanguageTest, JapaneseTableFromANonAsciiFolder) {
  const std::filesystem::path folder = work.path() / u8"作業フォルダ";
  std::filesystem::create_directories(folder);
  std::filesystem::copy(work.path() / "data", folder / "data",
                        std::filesystem::copy_options::recursive);
  std::filesystem::current_path(folder);

  const std::filesystem::path file = folder / "data" / "language" / u8"日本語.txt";
  auto bytes = read_whole_file(file);
  ASSERT_TRUE(bytes) << "the Japanese language file is missing";
  work.write(folder / "data/system/language.txt", "日本語");

  set& s = start_app();
  ASSERT_TRUE(s.startup_ok()) << (dialogs.shown.empty() ? "" : dialogs.shown[0].text);
  const QStringList expected = QString::fromStdString(*bytes).split('\n');
  ASSERT_GE(s.softText.size(), 25);
  for (int n : {0, 15, 20, 24}) EXPECT_EQ(s.softText[n], expected[n]) << n;
  EXPECT_EQ(s.but1_button->label(), expected[15]);
  EXPECT_EQ(standard_texts().yes.toStdString(), "はい(&Y)");
}

}  // namespace
}  // namespace lcs::testing
