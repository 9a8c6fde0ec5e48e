// The UI text table: the current language's file, one entry per line.

#include "text/text_table.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QRegularExpression>

#include "app/data_paths.h"
#include "text/text_file.h"

namespace lcs {

namespace {

// Entries shown as toolbar labels.
constexpr Text kToolbarLabels[] = {Text::SaveLabel,  Text::OpenLabel, Text::CreateLabel,
                                   Text::EraseLabel, Text::RunLabel,  Text::LanguageLabel,
                                   Text::WebLabel};

QStringList to_table(const std::string& text) {
  QStringList table;
  for (const std::string& piece : split_lines(text)) table << QString::fromStdString(piece);
  return table;
}

}  // namespace

std::filesystem::path language_file_path(const QString& name) {
  return kLanguageFolder / (name.toStdString() + ".txt");
}

std::optional<QStringList> load_text_table(std::filesystem::path* file, std::string* err) {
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
  FileReadResult text = read_regular_file(lang);
  if (!text.ok()) {
    const std::string named = "this language file, named in " + kLanguagePath.generic_string();
    if (text.status == FileReadResult::Status::TooLarge)
      *err = named + ", is too large: " + text.reason + ".";
    else if (text.status == FileReadResult::Status::Missing)
      *err = named + ", is missing.";
    else
      *err = named + ", cannot be read: " + text.reason + ".";
    return std::nullopt;
  }
  QStringList table = to_table(text.content);
  if (table.size() < kRequiredTextEntries) {
    *err = "the language file has " + std::to_string(table.size()) +
           (table.size() == 1 ? " line" : " lines") + "; it needs at least " +
           std::to_string(kRequiredTextEntries) + ".";
    return std::nullopt;
  }
  // The toolbar shows these at once; an empty one would leave a blank button.
  for (Text label : kToolbarLabels) {
    const int n = static_cast<int>(label);
    if (table[n].trimmed().isEmpty()) {
      *err = "line " + std::to_string(n + 1) + ", the label of a toolbar button, is empty.";
      return std::nullopt;
    }
  }
  return table;
}

std::optional<QStringList> read_language_file(const QString& name) {
  if (!is_plain_language_name(name.toStdString())) return std::nullopt;
  auto text = read_whole_file(language_file_path(name));
  if (!text) return std::nullopt;
  return to_table(*text);
}

void install_qt_translation(const QString& qt_name, std::unique_ptr<QTranslator>& installed) {
  if (installed) {
    QCoreApplication::removeTranslator(installed.get());
    installed.reset();
  }
  const QString name = qt_name.trimmed();
  // The name becomes part of a file name: only a language code such as "de" or "pt_BR" is used.
  static const QRegularExpression code("^[a-z]{2,3}(_[A-Z]{2})?$");
  if (name.isEmpty() || name == "en" || !code.match(name).hasMatch()) return;
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load("qtbase_" + name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return;  // Qt's translations are not installed: its English is still understood
  QCoreApplication::installTranslator(translator.get());
  installed = std::move(translator);
}

QString table_text(const QStringList& table, Text entry) {
  const int n = static_cast<int>(entry);
  // An empty entry past the required ones is no translation: most often the piece after a final
  // line break of a file that stops there. Such an entry shows its English text.
  if (n >= 0 && n < table.size() && (n < kRequiredTextEntries || !table[n].isEmpty()))
    return table[n];
  const int fallback = n - kRequiredTextEntries;
  if (fallback >= 0 && fallback < static_cast<int>(std::size(kTextFallbacks))) {
    const std::string_view english = kTextFallbacks[fallback].english;
    return QString::fromUtf8(english.data(), static_cast<qsizetype>(english.size()));
  }
  return QString();
}

}  // namespace lcs
