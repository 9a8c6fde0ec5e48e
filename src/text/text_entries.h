#pragma once
// The entries of the UI text table by name. A language file holds one entry per line, in the
// order of this enum (data/language/English.txt shows it); the code asks for an entry by its name,
// `text(Text::SaveLabel)`. The first entries are required in every language file; the ones after
// them carry a built-in English text (kTextFallbacks, below), shown when a file predates them.
//
// Adding an entry: an enumerator before End, its row at the end of kTextFallbacks, and its line
// in every language file.

#include <cstddef>
#include <iterator>
#include <string_view>

namespace lcs {

enum class Text : int {
  // Required in every language file.
  Error = 0,             // the title of every error box
  NotACircuit = 1,       // a file Open cannot read as a circuit
  Confirm = 2,           // the title of most questions
  LoopBackQuestion = 3,  // a line from a gate's own output back into that gate
  OutOfReach = 4,        // a line that ends on a gate not far enough to the right
  StartLineQuestion = 5,
  OutputTaken = 6,
  EraseItemQuestion = 7,  // a gate or a lamp
  RunStoppedLabel = 8,    // the Run button's label again when running stops
  SaveQuestion = 9,
  OpenQuestion = 10,
  EraseLineTitle = 11,
  LinePrefix = 12,       // "Line " before a line's number; its trailing space is part of it
  EraseLineSuffix = 13,  // after the number: erase this line?
  BranchSuffix = 14,     // after the number: draw a branch from this point?
  // The toolbar's labels; an empty one fails the language file (text_table.cpp).
  SaveLabel = 15,
  OpenLabel = 16,
  CreateLabel = 17,
  EraseLabel = 18,
  RunLabel = 19,
  LanguageLabel = 20,  // also the language chooser's title
  LanguageChanged = 21,
  TermsTitle = 22,
  WebLabel = 23,
  AcceptTerms = 24,  // the first-run check box

  // Entries with an English fallback.
  SaveFailed = 25,
  UnsavedTitle = 26,
  UnsavedQuestion = 27,
  // Tooltips and accessible names of the palette buttons, top to bottom...
  NotGateTip = 28,
  OrGateTip = 29,
  NorGateTip = 30,
  XorGateTip = 31,
  AndGateTip = 32,
  NandGateTip = 33,
  LineToolTip = 34,
  LampTip = 35,
  // ...and of the toolbar buttons, left to right.
  SaveTip = 36,
  OpenTip = 37,
  CreateTip = 38,
  EraseTip = 39,
  ArrowTip = 40,
  RunTip = 41,
  LanguageTip = 42,
  WebTip = 43,
  // The language chooser and the first-run setup.
  LanguageListMissing = 44,
  TermsMissing = 45,
  SettingsNotSaved = 46,
  QtTranslation = 47,  // the name of Qt's own translation, such as "de"; none keeps Qt's English
  // Why a circuit file could not be opened or saved.
  NotOpened = 48,   // %1 the file
  DamagedRow = 49,  // %1 the row, %2 the reader's reason
  Unreadable = 50,
  TooLarge = 51,    // %1 the limit in MiB
  ReadOnly = 52,    // %1 the file
  BrokenLink = 53,  // %1 the file
  // The recovery file and Ctrl+S.
  RestoreTitle = 54,
  RestoreQuestion = 55,
  RecoveryDamaged = 56,  // %1 the place the damaged file was kept
  RecoveryNotKept = 57,
  SaveAgainTip = 58,  // %1 the key
  // The canvas's buttons.
  InputLineName = 59,  // %1 the line's number
  // The language chooser, for a language whose file cannot be used.
  LanguageFileUnusable = 60,  // %1 the file, %2 why
  // What a screen reader says of the canvas's buttons after a gate's or lamp's name and number:
  // the lines it is connected to, and whether a lamp is lit.
  GateInputPart = 61,   // %1 the line on the gate's one connected input
  GateInputsPart = 62,  // %1 and %2 the lines on both inputs
  GateOutputPart = 63,  // %1 the line leaving the output
  LampLinePart = 64,    // %1 the lamp's line
  LampLit = 65,
  LampUnlit = 66,
  CanvasName = 67,  // the drawing canvas

  End  // one past the last entry
};

// The entries every language file must have: those before the first fallback.
inline constexpr int kRequiredTextEntries = static_cast<int>(Text::SaveFailed);

struct TextFallback {
  Text entry;
  std::string_view english;
};

// The English text of every entry past the required ones, one row per entry in order.
inline constexpr TextFallback kTextFallbacks[] = {
    {Text::SaveFailed, "The circuit could not be saved. The previous file is unchanged."},
    {Text::UnsavedTitle, "Unsaved changes"},
    {Text::UnsavedQuestion,
     "The circuit has changed since it was last saved. Save it before closing?"},
    {Text::NotGateTip, "NOT gate"},
    {Text::OrGateTip, "OR gate"},
    {Text::NorGateTip, "NOR gate"},
    {Text::XorGateTip, "XOR gate"},
    {Text::AndGateTip, "AND gate"},
    {Text::NandGateTip, "NAND gate"},
    {Text::LineToolTip, "Line tool: draw lines from the input rail or from a gate output"},
    {Text::LampTip, "Lamp"},
    {Text::SaveTip, "Save the circuit to a file"},
    {Text::OpenTip, "Open a circuit file"},
    {Text::CreateTip, "Create: place gates, lamps and lines"},
    {Text::EraseTip, "Erase gates, lamps and lines"},
    {Text::ArrowTip, "Arrow: leave the current mode"},
    {Text::RunTip, "Run or pause the circuit; in run mode keys 1 to 9 toggle the inputs"},
    {Text::LanguageTip, "Choose the language (takes effect at the next start)"},
    {Text::WebTip, "Open the user guide in the browser"},
    {Text::LanguageListMissing,
     "The list of languages, data/system/language_set.txt, is missing or cannot be read."},
    {Text::TermsMissing,
     "The terms of use, data/system/terms of service.txt, are missing or cannot be read."},
    {Text::SettingsNotSaved, "The settings in the data/system folder could not be saved."},
    {Text::QtTranslation, ""},
    {Text::NotOpened, "The file %1 could not be opened. The circuit on screen is unchanged."},
    {Text::DamagedRow, "Row %1 does not hold what Save writes: %2"},
    {Text::Unreadable, "It is not a regular file, or it cannot be read."},
    {Text::TooLarge, "It is larger than %1 MiB, the limit for circuit files."},
    {Text::ReadOnly, "The file %1 is read-only, so it was left as it is."},
    {Text::BrokenLink,
     "The links that lead from %1 form a loop or end at a file that does not exist."},
    {Text::RestoreTitle, "Restore work"},
    {Text::RestoreQuestion,
     "The program did not end normally last time. Restore the circuit you were working on?"},
    {Text::RecoveryDamaged,
     "The circuit left by the last run cannot be restored: its recovery file is damaged. The "
     "file has been kept as %1."},
    {Text::RecoveryNotKept,
     "Your work is not being kept for recovery after a crash: the recovery file cannot be "
     "written. Editing goes on; save the circuit to keep it."},
    {Text::SaveAgainTip, "%1: save again to the file last saved or opened, without asking"},
    {Text::InputLineName, "Input line %1"},
    {Text::LanguageFileUnusable,
     "The language file %1 cannot be used (%2). The language stays as it was."},
    {Text::GateInputPart, ", input line %1"},
    {Text::GateInputsPart, ", input lines %1 and %2"},
    {Text::GateOutputPart, ", output line %1"},
    {Text::LampLinePart, ", on line %1"},
    {Text::LampLit, "lit"},
    {Text::LampUnlit, "unlit"},
    {Text::CanvasName, "Circuit"},
};

// The fallbacks are looked up by position, so row i must be entry kRequiredTextEntries + i and
// every entry past the required ones must have its row.
consteval bool text_fallbacks_match_entries() {
  constexpr std::size_t rows = std::size(kTextFallbacks);
  if (rows != static_cast<std::size_t>(static_cast<int>(Text::End) - kRequiredTextEntries))
    return false;
  for (std::size_t i = 0; i < rows; ++i)
    if (static_cast<int>(kTextFallbacks[i].entry) != kRequiredTextEntries + static_cast<int>(i))
      return false;
  return true;
}
static_assert(text_fallbacks_match_entries(),
              "kTextFallbacks must hold one row per entry past the required ones, in order");

}  // namespace lcs
