#pragma once
// The keys of the main window, their commands and what they do: the one list from which
// `--help` is made and against which the README and the manual page are checked. Adding a key
// means a row here, its binding (app/keyboard.cpp, app/undo.cpp), a row in README.md's key table
// and an entry in the manual page's KEYS section; a test finds any of them missing.

#include <string_view>

namespace lcs {

struct KeyRow {
  std::string_view keys;         // as a person reads them, e.g. "Ctrl+Shift+Z"
  std::string_view sequences;    // the Qt key sequences bound, in Qt's portable text, ';' between
  std::string_view command;      // the command the keys give
  std::string_view description;  // one sentence
};

inline constexpr KeyRow kKeyTable[] = {
    {"1 to 9", "1;2;3;4;5;6;7;8;9", "Toggle input",
     "In run mode, toggle input line 1 to 9, as a press on its line button does."},
    {"Ctrl+S", "Ctrl+S", "Save again",
     "Save again at once to the file last saved or opened; before there is one, as Save does."},
    {"Ctrl+Shift+S", "Ctrl+Shift+S", "Save as",
     "Save, as the Save button does: the question, then the file dialog."},
    {"Ctrl+O", "Ctrl+O", "Open", "Open a circuit file, as the Open button does."},
    {"Ctrl+Z", "Ctrl+Z", "Undo", "Undo the last editing step."},
    {"Ctrl+Shift+Z", "Ctrl+Shift+Z", "Redo", "Redo the step undone last."},
    {"Ctrl+Y", "Ctrl+Y", "Redo", "Redo the step undone last."},
};

}  // namespace lcs
