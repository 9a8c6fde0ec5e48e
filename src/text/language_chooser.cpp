// The language chooser: one button per offered language. Choosing one stores it for the next
// start, announces it in that language (or says why its file cannot be used, keeping the
// language as it was), records the language flag and, during first-run setup, goes on to the
// terms window.

#include <QWidget>

#include "app/data_paths.h"
#include "app/set.h"
#include "circuit/colours.h"
#include "platform/button.h"
#include "platform/dialogs.h"
#include "text/text_file.h"
#include "text/text_table.h"

namespace lcs {

namespace {

const QString kFallbackLanguage = "English";

constexpr int kChooserWidth = 500;
constexpr int kChooserHeight = 400;
constexpr int kColumns = 3;
constexpr int kColumnPitch = 160;
constexpr int kRowPitch = 55;
constexpr int kMargin = 10;
constexpr int kButtonChars = 10;
constexpr int kButtonPoints = 20;

}  // namespace

void set::language() {
  auto list = read_whole_file(kLanguageListPath);
  if (!list) {
    dialogs_.show_error(text(Text::Error), text(Text::LanguageListMissing));
    return;
  }

  QWidget* chooser = new QWidget(nullptr);  // independent top-level window
  chooser->setAttribute(Qt::WA_DeleteOnClose);
  chooser->setWindowTitle(text(Text::LanguageLabel));
  chooser->resize(kChooserWidth, kChooserHeight);

  int column = 0, row = 0;
  for (const std::string& piece : split_lines(*list)) {
    Button* b = new Button(chooser);
    b->set_foreground(kButtonText);
    b->set_background(kIdle);
    b->set_font_size(kButtonPoints);
    b->set_width_chars(kButtonChars);
    b->set_label(QString::fromStdString(piece));
    // Ten characters of a wide default font overrun the 160-pixel columns; keep a gap so that
    // neighbouring names stay apart.
    if (b->width() > kColumnPitch - kMargin) b->setFixedWidth(kColumnPitch - kMargin);
    b->place_top_left(kColumnPitch * column + kMargin, kRowPitch * row + kMargin);
    lan2(chooser, b);
    if (++column == kColumns) {
      column = 0;
      ++row;
    }
  }

  std::erase_if(choosers, [](const QPointer<QWidget>& w) { return w.isNull(); });
  choosers.emplace_back(chooser);
  chooser->show();
}

void set::lan2(QWidget* chooser, Button* b) {
  QPointer<QWidget> window(chooser);
  // The label is read at the click, not now.
  b->set_command([this, window, b] { lan(window, b->label()); });
}

void set::lan(QWidget* chooser, const QString& name) {
  // 1. The chooser goes away (deferred deletion, so the clicked button outlives this call).
  if (chooser) chooser->close();

  // 2-3. Store the name when its file can be read; otherwise say so, keep the old one, and go on
  // in English.
  QString in_use = name;
  FileReadResult file;
  if (is_plain_language_name(name.toStdString()))
    file = read_regular_file(language_file_path(name));
  else
    file.reason = "not a plain file name inside " + kLanguageFolder.generic_string();
  if (file.ok()) {
    std::string err;
    if (!write_file_atomically(kLanguagePath, name.toStdString(), &err)) {
      dialogs_.show_error(text(Text::Error),
                          text(Text::SettingsNotSaved) + "\n\n" + QString::fromStdString(err));
      return;
    }
  } else {
    in_use = kFallbackLanguage;
  }

  // 4. The announcement comes from the chosen table; an entry that table lacks (or the whole
  // table, if even English is gone) comes from the running one.
  std::optional<QStringList> chosen = read_language_file(in_use);
  auto entry = [&](Text e) {
    const int n = static_cast<int>(e);
    return chosen && n < chosen->size() ? chosen->at(n) : text(e);
  };

  // 5. The box in the chosen language; for a language that could not be chosen, the reason, in
  // the language of the running program.
  if (file.ok()) {
    dialogs_.show_info(entry(Text::Confirm), entry(Text::LanguageChanged));
  } else {
    const std::string shown = (kLanguageFolder / (name.toStdString() + ".txt")).generic_string();
    const std::string why = file.status == FileReadResult::Status::Missing
                                ? std::string("it does not exist")
                                : file.reason;
    dialogs_.show_error(
        text(Text::Error),
        text(Text::LanguageFileUnusable)
            .arg(QString::fromStdString(quote_for_message(shown, 80)),
                 QString::fromStdString(quote_for_message(why, 200)).mid(1).chopped(1)));
  }

  // 6. The language flag, written whatever step 3 found.
  if (set1.size() < 2) set1.resize(2, 0);
  set1[0] = 1;
  write_flags();

  // 7. First-run setup goes on to the terms.
  if (start1 == 1 && set1[1] == 0) open_terms_window(entry(Text::TermsTitle));
}

}  // namespace lcs
