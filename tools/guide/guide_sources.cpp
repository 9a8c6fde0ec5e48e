/*
 * Gathers from disk what the guide's pages need. The list of shipped languages is read first and
 * decides which program texts and guide texts are loaded after it. The first failure ends the
 * loading with a reason and can leave the result partly filled; languages are appended, so the
 * caller should pass an empty GuideSources.
 */
#include "guide_sources.h"

#include <algorithm>
#include <optional>

#include "text/text_entries.h"
#include "text/text_file.h"

namespace lcs::guide {

namespace fs = std::filesystem;

bool load_guide_sources(const fs::path& page_template, const fs::path& texts_dir,
                        const fs::path& data_dir, GuideSources* out, std::string* why) {
  auto read = [&](const fs::path& p) -> std::optional<std::string> {
    auto text = read_whole_file(p);
    if (!text) *why = p.string() + ": cannot be read";
    return text;
  };
  auto tmpl = read(page_template);
  if (!tmpl) return false;
  out->page_template = *tmpl;
  auto set_text = read(data_dir / "system" / "language_set.txt");
  if (!set_text) return false;
  std::vector<std::string> names;
  for (std::string n : split_lines(*set_text)) {
    while (!n.empty() && (n.back() == ' ' || n.back() == '\t')) n.pop_back();
    if (!n.empty()) names.push_back(n);
  }
  auto english = std::find(names.begin(), names.end(), "English");
  if (english == names.end()) {
    *why = "English is not among the shipped languages";
    return false;
  }
  // Moves English to the front and keeps the order of the others: A, B, English, C becomes
  // English, A, B, C. GuideSources::english() relies on this.
  std::rotate(names.begin(), english, english + 1);
  out->names = names;
  for (const std::string& n : names) {
    Language l;
    l.name = n;
    auto ui = read(data_dir / "language" / (n + ".txt"));
    if (!ui) return false;
    l.ui = split_lines(*ui);
    std::error_code ec;
    const fs::path texts = texts_dir / (n + ".txt");
    // With the error code, exists does not throw; a failed check counts as no file.
    if (fs::exists(texts, ec)) {
      auto t = read(texts);
      if (!t) return false;
      l.texts = parse_guide_texts(*t);
    }
    out->languages.push_back(std::move(l));
  }
  // Indexed by Text; entries without a fallback stay empty and so keep the later positions right.
  out->english_ui_fallbacks.assign(static_cast<size_t>(Text::End), "");
  for (const TextFallback& f : kTextFallbacks)
    out->english_ui_fallbacks[static_cast<size_t>(f.entry)] = std::string(f.english);
  return true;
}

}  // namespace lcs::guide
