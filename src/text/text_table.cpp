// The UI text table: the current language's file, one entry per line.

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QTranslator>

#include "app/set.h"
#include "text/text_file.h"

namespace lcs {

namespace {

const std::filesystem::path kLanguagePath = "data/system/language.txt";
constexpr int kRequiredEntries = 25;
constexpr int kQtTranslationEntry = 47;
// Entries shown as toolbar labels: Save, Open, Create, Erase, Run, Language, Web.
constexpr int kToolbarLabels[] = {15, 16, 17, 18, 19, 20, 23};

// Entries added after the first 25. A language file that stops earlier still shows these, in
// English.
const char* const kFallbacks[] = {
    /* 25 */ "The circuit could not be saved. The previous file is unchanged.",
    /* 26 */ "Unsaved changes",
    /* 27 */ "The circuit has changed since it was last saved. Save it before closing?",
    // 28..43: tooltips and accessible names of the palette and toolbar buttons.
    /* 28 */ "NOT gate",
    /* 29 */ "OR gate",
    /* 30 */ "NOR gate",
    /* 31 */ "XOR gate",
    /* 32 */ "AND gate",
    /* 33 */ "NAND gate",
    /* 34 */ "Line tool: draw lines from the input rail or from a gate output",
    /* 35 */ "Lamp",
    /* 36 */ "Save the circuit to a file",
    /* 37 */ "Open a circuit file",
    /* 38 */ "Create: place gates, lamps and lines",
    /* 39 */ "Erase gates, lamps and lines",
    /* 40 */ "Arrow: leave the current mode",
    /* 41 */ "Run or pause the circuit; in run mode keys 1 to 9 toggle the inputs",
    /* 42 */ "Choose the language (takes effect at the next start)",
    /* 43 */ "Open the user guide in the browser",
    // 44..46: the language chooser and first-run setup.
    /* 44 */
    "The list of languages, data/system/language_set.txt, is missing or cannot be read.",
    /* 45 */
    "The terms of use, data/system/terms of service.txt, are missing or cannot be read.",
    /* 46 */ "The settings in the data/system folder could not be saved.",
    // 47: the name of Qt's own translation for this language; none keeps Qt's English.
    /* 47 */ "",
    // 48..53: why a circuit file could not be opened or saved.
    /* 48 */ "The file %1 could not be opened. The circuit on screen is unchanged.",
    /* 49 */ "Row %1 does not hold what Save writes: %2",
    /* 50 */ "It is not a regular file, or it cannot be read.",
    /* 51 */ "It is larger than %1 MiB, the limit for circuit files.",
    /* 52 */ "The file %1 is read-only, so it was left as it is.",
    /* 53 */ "The links that lead from %1 form a loop or end at a file that does not exist.",
    // 54..58: the recovery file and Ctrl+S.
    /* 54 */ "Restore work",
    /* 55 */
    "The program did not end normally last time. Restore the circuit you were working on?",
    /* 56 */
    "The circuit left by the last run cannot be restored: its recovery file is damaged. The "
    "file has been kept as %1.",
    /* 57 */
    "Your work is not being kept for recovery after a crash: the recovery file cannot be "
    "written. Editing goes on; save the circuit to keep it.",
    /* 58 */ "%1: save again to the file last saved or opened, without asking",
    // 59: the name of an input line's button (tooltip and accessible name); %1 is its number.
    /* 59 */ "Input line %1",
};

QStringList to_table(const std::string& text) {
  QStringList table;
  for (const std::string& piece : split_lines(text)) table << QString::fromStdString(piece);
  return table;
}

}  // namespace

std::filesystem::path set::language_file_path(const QString& name) {
  return std::filesystem::path("data/language") / (name.toStdString() + ".txt");
}

std::optional<QStringList> set::load_text_table(std::filesystem::path* file, std::string* err) {
  *file = kLanguagePath;
  auto name = read_whole_file(kLanguagePath);
  if (!name) {
    *err = "the file is missing or cannot be read.";
    return std::nullopt;
  }
  // The name is used as it is, untrimmed; a line break after it (an editor's habit) would name a
  // file that cannot exist, so say what is wrong with this file instead.
  if (name->find_first_of("\r\n") != std::string::npos) {
    *err =
        "the language name is followed by a line break; the file must hold the bare name, "
        "such as English.";
    return std::nullopt;
  }
  // Only a file inside data/language is ever read for a language.
  if (!is_plain_language_name(*name)) {
    *err = "the language name " + quote_for_message(*name) +
           " is not a plain file name inside data/language, such as English.";
    return std::nullopt;
  }
  std::filesystem::path lang = language_file_path(QString::fromStdString(*name));
  *file = lang;
  auto text = read_whole_file(lang);
  if (!text) {
    *err = "this language file, named in " + kLanguagePath.generic_string() +
           ", is missing or cannot be read.";
    return std::nullopt;
  }
  QStringList table = to_table(*text);
  if (table.size() < kRequiredEntries) {
    *err = "the language file has " + std::to_string(table.size()) +
           (table.size() == 1 ? " line" : " lines") + "; it needs at least " +
           std::to_string(kRequiredEntries) + ".";
    return std::nullopt;
  }
  // The toolbar shows these at once; an empty one would leave a blank button.
  for (int n : kToolbarLabels) {
    if (table[n].trimmed().isEmpty()) {
      *err = "line " + std::to_string(n + 1) + ", the label of a toolbar button, is empty.";
      return std::nullopt;
    }
  }
  return table;
}

std::optional<QStringList> set::read_language_file(const QString& name) {
  if (!is_plain_language_name(name.toStdString())) return std::nullopt;
  auto text = read_whole_file(language_file_path(name));
  if (!text) return std::nullopt;
  return to_table(*text);
}

void set::install_qt_translation() {
  if (qt_translator_) {
    QCoreApplication::removeTranslator(qt_translator_.get());
    qt_translator_.reset();
  }
  const QString name = text(kQtTranslationEntry).trimmed();
  // The name becomes part of a file name: only a language code such as "de" or "pt_BR" is used.
  static const QRegularExpression code("^[a-z]{2,3}(_[A-Z]{2})?$");
  if (name.isEmpty() || name == "en" || !code.match(name).hasMatch()) return;
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load("qtbase_" + name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return;  // Qt's translations are not installed: its English is still understood
  QCoreApplication::installTranslator(translator.get());
  qt_translator_ = std::move(translator);
}

QString set::text(int n) const {
  // An empty entry past the required ones is no translation: most often the piece after a final
  // line break of a file that stops there. Such an entry shows its English text.
  if (n >= 0 && n < softText.size() && (n < kRequiredEntries || !softText[n].isEmpty()))
    return softText[n];
  int fallback = n - kRequiredEntries;
  if (fallback >= 0 && fallback < static_cast<int>(std::size(kFallbacks)))
    return QString::fromUtf8(kFallbacks[fallback]);
  return QString();
}

}  // namespace lcs
