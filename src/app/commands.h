#pragma once
// The commands of the main window: one row per toolbar button and per key. From this table
// start-up makes and places the toolbar, the keyboard binds the keys, the toolbar buttons get
// their tooltips and accessible names, and `--help` prints its key list; doc/running.md's key
// table and the manual page's KEYS section are checked against it. A command with two keys
// (Redo) has a row per key; a button without a key has a row without keys.

#include <QKeySequence>
#include <optional>
#include <string_view>
#include <vector>

#include "app/set.h"
#include "circuit/colours.h"
#include "text/text_entries.h"

namespace lcs {

struct ToolbarSpot {
  Button* set::*field;
  std::optional<Text> label;  // none for the Arrow glyph
  Text tip;                   // the tooltip and accessible name
  int width_chars;            // 0: the label's own width
  const QString* background;
  int x;  // the left edge; the toolbar is the window's top row
};

struct Command {
  std::string_view command;      // as the key list names it
  std::string_view keys;         // as a person reads them, e.g. "Ctrl+Shift+Z"; "" for none
  std::string_view sequences;    // the Qt key sequences bound, in Qt's portable text, ';' between
  std::string_view description;  // one sentence, for the key list
  void (set::*handler)();
  // The keys of a numbered command give their number, from 1, instead (handler is null).
  void (set::*numbered)(int) = nullptr;
  std::optional<ToolbarSpot> button = std::nullopt;
  // A second line of the button's tooltip; its %1 is the key of the command `note_keys_of`.
  std::optional<Text> tip_note = std::nullopt;
  void (set::*note_keys_of)() = nullptr;
  // Held down, the key repeats the command (undo and redo step on); other keys act once per press,
  // so that holding a number key does not flicker an input.
  bool repeats = false;
};

inline const Command kCommands[] = {
    {"Toggle input", "1 to 9", "1;2;3;4;5;6;7;8;9",
     "In run mode, toggle input line 1 to 9, as a press on its line button does.", nullptr,
     &set::number_key},
    {"Save again", "Ctrl+S", "Ctrl+S",
     "Save again at once to the file last saved or opened; before there is one, as Save does.",
     &set::save_current},
    // The button always asks, as Ctrl+Shift+S does; Ctrl+S asks only until there is a file.
    {"Save as", "Ctrl+Shift+S", "Ctrl+Shift+S",
     "Save, as the Save button does: the question, then the file dialog.", &set::fairu, nullptr,
     ToolbarSpot{&set::but1_button, Text::SaveLabel, Text::SaveTip, 7, &kIdle, 0},
     Text::SaveAgainTip, &set::save_current},
    {"Open", "Ctrl+O", "Ctrl+O", "Open a circuit file, as the Open button does.", &set::open,
     nullptr, ToolbarSpot{&set::but2, Text::OpenLabel, Text::OpenTip, 7, &kIdle, 73}},
    {"Create", "", "", "", &set::seisaku, nullptr,
     ToolbarSpot{&set::but3, Text::CreateLabel, Text::CreateTip, 7, &kIdle, 146}},
    {"Erase", "", "", "", &set::syoukyo, nullptr,
     ToolbarSpot{&set::but4, Text::EraseLabel, Text::EraseTip, 7, &kIdle, 219}},
    {"Arrow", "", "", "", &set::yazirusi, nullptr,
     ToolbarSpot{&set::but5, std::nullopt, Text::ArrowTip, 0, &kIdle, 292}},
    {"Run", "", "", "", &set::zikkou, nullptr,
     ToolbarSpot{&set::but6, Text::RunLabel, Text::RunTip, 7, &kIdle, 317}},
    {"Language", "", "", "", &set::language, nullptr,
     ToolbarSpot{&set::but7, Text::LanguageLabel, Text::LanguageTip, 8, &kToolbarGreen, 391}},
    {"Web", "", "", "", &set::web, nullptr,
     ToolbarSpot{&set::but8, Text::WebLabel, Text::WebTip, 8, &kToolbarGreen, 473}},
    {"Undo", "Ctrl+Z", "Ctrl+Z", "Undo the last editing step.", &set::undo, nullptr, std::nullopt,
     std::nullopt, nullptr, true},
    {"Redo", "Ctrl+Shift+Z", "Ctrl+Shift+Z", "Redo the step undone last.", &set::redo, nullptr,
     std::nullopt, std::nullopt, nullptr, true},
    {"Redo", "Ctrl+Y", "Ctrl+Y", "Redo the step undone last.", &set::redo, nullptr, std::nullopt,
     std::nullopt, nullptr, true},
};

// The key sequences of a row, one per entry of `sequences`.
std::vector<QKeySequence> key_sequences(const Command& c);

}  // namespace lcs
