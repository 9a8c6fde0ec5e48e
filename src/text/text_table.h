#pragma once
// The UI text table: the language in use (data/system/language.txt) and its file in
// data/language, one entry per line, and Qt's own translation of its standard dialogs.

#include <QString>
#include <QStringList>
#include <QTranslator>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "text/text_entries.h"

namespace lcs {

// data/language/<name>.txt.
std::filesystem::path language_file_path(const QString& name);

// Reads data/system/language.txt and the language file it names, and checks that the file has
// every required entry and no empty toolbar label. On failure returns nullopt, with the file at
// fault in *file and the reason in *err.
std::optional<QStringList> load_text_table(std::filesystem::path* file, std::string* err);

// Reads the language file of `name` by the same rule; nullopt when it is missing or the name is
// not a plain language name.
std::optional<QStringList> read_language_file(const QString& name);

// An entry of a table as load_text_table returned it, or its built-in English fallback for
// entries that older language files lack (or leave empty).
QString table_text(const QStringList& table, Text entry);

// Installs Qt's own translation named `name` (such as "fr" or "pt_BR"), so that the standard
// buttons and dialogs speak the chosen language, in place of the one `installed` holds (removed
// first). An empty name, "en" or a name Qt has no translation for keeps Qt's English, and leaves
// `installed` empty.
void install_qt_translation(const QString& name, std::unique_ptr<QTranslator>& installed);

}  // namespace lcs
