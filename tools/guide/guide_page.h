#pragma once
// The user guide's pages: one template and a text file per language, in the manner of the
// program's own language files. A page is the template with each placeholder replaced:
//
//   {{name}}        the entry `name` of the language's guide text, or of English's where the
//                   language lacks it or leaves it empty;
//   {{ui:TEXT}}     the program's own text whose English form is TEXT (a line of
//                   data/language/English.txt, or an entry's built-in English), as the language
//                   file shows it, HTML-escaped, each "%1" shown as "…": the guide quotes the
//                   buttons and messages exactly as the program shows them;
//   {{shared}}      the path from the page to the guide's folder: "" for the English page, which
//                   stands in the folder, "../" for the others, in a folder named after their
//                   language;
//   {{languages}}   links to the guide in every language.
//
// Entries may use {{ui:...}}, {{shared}} and other entries' names themselves (not recursively
// past one level). A guide text file is made of entries, each opened by a row "== name" and
// holding the rows up to the next one (HTML, trailing empty rows dropped); rows before the first
// entry and rows starting with "#" before it are comments.

#include <map>
#include <string>
#include <vector>

namespace lcs::guide {

struct GuideTexts {
  std::map<std::string, std::string> entries;
  std::vector<std::string> problems;  // "ROW: reason"
};
GuideTexts parse_guide_texts(const std::string& text);

struct Language {
  std::string name;             // as in data/language: "Français"
  GuideTexts texts;             // its guide text
  std::vector<std::string> ui;  // its program texts, one per line
};

struct PageRequest {
  std::string page_template;
  const Language* language = nullptr;
  const Language* english = nullptr;
  std::vector<std::string> english_ui_fallbacks;  // built-in English of entries past the file
  std::vector<std::string> all_languages;         // the shipped ones, English first
};

struct Page {
  std::string html;
  std::vector<std::string> problems;   // what no fallback covers: such a page is not shipped
  std::vector<std::string> fallbacks;  // entries shown in English
};
Page build_page(const PageRequest& r);

// The path of the language's page from the guide's folder: "index.html" or "NAME/index.html".
std::string page_path(const std::string& language);

// The names of the entries a template (with its entries expanded) uses.
std::vector<std::string> entry_names_used(const std::string& page_template,
                                          const GuideTexts& english);

std::string escape_html(const std::string& s);

}  // namespace lcs::guide
