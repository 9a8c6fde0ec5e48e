// The UI text table: the current language's file, one entry per line.

#include "app/set.h"
#include "text/text_file.h"

namespace lcs {

namespace {

const std::filesystem::path kLanguagePath = "data/system/language.txt";
constexpr int kRequiredEntries = 25;

// Entries added after the first language files were written. A language file that stops at 25
// lines still shows these, in English.
const char* const kFallbacks[] = {
    /* 25 */ "The circuit could not be saved. The previous file is unchanged.",
};

std::filesystem::path language_file(const std::string& name) {
  return std::filesystem::path("data/language") / (name + ".txt");
}

QStringList to_table(const std::string& text) {
  QStringList table;
  for (const std::string& piece : split_lines(text)) table << QString::fromStdString(piece);
  return table;
}

}  // namespace

std::optional<QStringList> set::load_text_table(std::filesystem::path* file, std::string* err) {
  *file = kLanguagePath;
  auto name = read_whole_file(kLanguagePath);
  if (!name) {
    *err = "the file is missing or cannot be read.";
    return std::nullopt;
  }
  std::filesystem::path lang = language_file(*name);
  *file = lang;
  auto text = read_whole_file(lang);
  if (!text) {
    *err = "the language file named in " + kLanguagePath.generic_string() +
           " is missing or cannot be read.";
    return std::nullopt;
  }
  QStringList table = to_table(*text);
  if (table.size() < kRequiredEntries) {
    *err = "the language file has " + std::to_string(table.size()) + " lines; it needs at least " +
           std::to_string(kRequiredEntries) + ".";
    return std::nullopt;
  }
  return table;
}

std::optional<QStringList> set::read_language_file(const QString& name) {
  auto text = read_whole_file(language_file(name.toStdString()));
  if (!text) return std::nullopt;
  return to_table(*text);
}

QString set::text(int n) const {
  if (n >= 0 && n < softText.size()) return softText[n];
  int fallback = n - kRequiredEntries;
  if (fallback >= 0 && fallback < static_cast<int>(std::size(kFallbacks)))
    return QString::fromUtf8(kFallbacks[fallback]);
  return QString();
}

}  // namespace lcs
