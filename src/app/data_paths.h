#pragma once
// The files of the data folder the program reads and writes, relative to the working directory
// (the data folder's parent).

#include <filesystem>

namespace lcs {

inline const std::filesystem::path kDataFolder = "data";

inline const std::filesystem::path kIconPath = "data/system/icon.ico";
// The first-run flags: whether a language was chosen and the terms accepted.
inline const std::filesystem::path kStartPath = "data/system/start.txt";
// The name of the language in use, and the list the chooser offers.
inline const std::filesystem::path kLanguagePath = "data/system/language.txt";
inline const std::filesystem::path kLanguageListPath = "data/system/language_set.txt";
inline const std::filesystem::path kTermsPath = "data/system/terms of service.txt";
// The address the Web button opens.
inline const std::filesystem::path kWebPath = "data/system/web.txt";

// The folders: one file per language (NAME.txt), the gate images, the example circuits shipped
// with the program, and the recovery copies of running programs.
inline const std::filesystem::path kLanguageFolder = "data/language";
inline const std::filesystem::path kSymbolFolder = "data/symbol";
inline const std::filesystem::path kExamplesFolder = "data/examples";
inline const std::filesystem::path kRecoveryFolder = "data/recovery";

}  // namespace lcs
