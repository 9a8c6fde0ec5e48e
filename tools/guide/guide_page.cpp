/*
 * Builds one language's guide page by replacing the placeholders of a template. Guide texts are
 * first parsed into named entries; build_page then checks the language's entries against those the
 * template reaches through English, and expands the template. Expansion and entry lookup call each
 * other, so an entry may hold placeholders too. Faults do not stop the work: they gather in the
 * problems lists, and the caller decides what to do with the page.
 */
#include "guide_page.h"

#include <algorithm>
#include <set>

#include "text/text_file.h"

namespace lcs::guide {

namespace {

// The template is expanded at depth 0, so entries at depths 1 to 3 pass and depth 4 is refused.
// This also ends the recursion when entries name each other in a circle.
constexpr int kMaxDepth = 3;  // the template, an entry, an entry named in an entry

struct Expander {
  const PageRequest& r;
  std::vector<std::string> english_ui;
  std::string shared;
  Page& page;
  std::set<std::string> fell_back;

  // A text's position links the languages: the index found in the English list picks the
  // translation. If the same English text stands there twice, the first position counts. A
  // translation that is missing or empty gives the English form.
  std::string ui(const std::string& english_text) {
    for (size_t i = 0; i < english_ui.size(); ++i) {
      if (english_ui[i] != english_text) continue;
      const auto& own = r.language->ui;
      std::string shown = i < own.size() && !own[i].empty() ? own[i] : english_ui[i];
      // Ends because the replacement holds no "%1" itself.
      for (size_t at; (at = shown.find("%1")) != std::string::npos;) shown.replace(at, 2, "…");
      return escape_html(shown);
    }
    page.problems.push_back("the program has no text \"" + english_text + "\"");
    return "";
  }

  std::string languages() {
    std::string out = "<nav class=\"languages\">";
    for (const std::string& l : r.all_languages) {
      if (l == r.language->name)
        out += "<b>" + escape_html(l) + "</b> ";
      else
        out += "<a href=\"" + shared + escape_html(page_path(l)) + "\">" + escape_html(l) + "</a> ";
    }
    // Each link ends with a space, so the last one is dropped; with no languages this would cut
    // the ">" of the nav tag.
    if (!r.all_languages.empty()) out.pop_back();
    return out + "</nav>";
  }

  std::string entry(const std::string& name, int depth) {
    const auto& own = r.language->texts.entries;
    auto it = own.find(name);
    if (it != own.end() && !it->second.empty()) return expand(it->second, depth + 1);
    const auto& en = r.english->texts.entries;
    auto e = en.find(name);
    if (e == en.end() || e->second.empty()) {
      page.problems.push_back("no entry \"" + name + "\", not even in English");
      return "";
    }
    // The languages are compared by address, so the English page never reports its own entries as
    // fallbacks.
    if (r.language != r.english) fell_back.insert(name);
    return expand(e->second, depth + 1);
  }

  std::string expand(const std::string& text, int depth) {
    if (depth > kMaxDepth) {
      page.problems.push_back("entries name each other more than " + std::to_string(kMaxDepth) +
                              " deep");
      return "";
    }
    std::string out;
    size_t at = 0;
    while (true) {
      const size_t open = text.find("{{", at);
      if (open == std::string::npos) break;
      out.append(text, at, open - at);
      const size_t close = text.find("}}", open + 2);
      if (close == std::string::npos) {
        // The text before the unclosed braces is kept and the rest of this text is dropped.
        page.problems.push_back("a \"{{\" without its \"}}\"");
        return out;
      }
      const std::string name = text.substr(open + 2, close - open - 2);
      if (name.rfind("ui:", 0) == 0)
        out += ui(name.substr(3));
      else if (name == "shared")
        out += shared;
      else if (name == "languages")
        out += languages();
      else
        out += entry(name, depth);
      // The search goes on in the source text, not in the output, so inserted text is not scanned
      // again here; entry has already expanded its own.
      at = close + 2;
    }
    out.append(text, at, std::string::npos);
    return out;
  }
};

}  // namespace

// Works in one pass, so the "&" of an entity just written is not escaped again. Quotes are covered
// because languages() puts the result inside an href.
std::string escape_html(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string page_path(const std::string& language) {
  return language == "English" ? "index.html" : language + "/index.html";
}

GuideTexts parse_guide_texts(const std::string& text) {
  GuideTexts t;
  // Points into t.entries; a std::map keeps its elements in place when others are added.
  std::string* current = nullptr;
  bool skipping = false;  // the rows of an entry whose name row was refused
  std::vector<std::string> rows = split_lines(text);
  // A final line break gives one more, empty, piece; it is not a row.
  if (!rows.empty() && rows.back().empty()) rows.pop_back();
  auto finish = [&] {
    if (!current) return;
    while (!current->empty() && current->back() == '\n') current->pop_back();
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string& row = rows[i];
    if (row.rfind("== ", 0) == 0) {
      finish();
      const std::string name = row.substr(3);
      // A colon is refused, so no entry name can look like a "ui:" placeholder, and braces would
      // break the search for the closing pair.
      if (name.empty() || name.find_first_of(" {}:") != std::string::npos) {
        t.problems.push_back(std::to_string(i + 1) + ": \"" + name + "\" is not an entry name");
        current = nullptr;
        skipping = true;
        continue;
      }
      // The first entry of a name wins. Clearing current keeps the rows of the second from being
      // added to the entry before it.
      if (t.entries.count(name)) {
        t.problems.push_back(std::to_string(i + 1) + ": the entry \"" + name + "\" is there twice");
        current = nullptr;
        skipping = true;
        continue;
      }
      current = &t.entries[name];
      skipping = false;
      continue;
    }
    if (!current) {
      // Rows under a refused name are dropped silently, so one bad name gives one problem.
      if (!skipping && !row.empty() && row[0] != '#')
        t.problems.push_back(std::to_string(i + 1) + ": text before the first entry");
      continue;
    }
    *current += row;
    *current += '\n';
  }
  finish();
  return t;
}

Page build_page(const PageRequest& r) {
  Page page;
  Expander x{r, r.english->ui, r.language == r.english ? "" : "../", page, {}};
  // Fills only the positions past the end of the English texts: with 300 texts and 302 fallbacks,
  // numbers 300 and 301 are added. Existing positions must not shift, as ui() uses them as
  // indexes.
  for (size_t i = x.english_ui.size(); i < r.english_ui_fallbacks.size(); ++i)
    x.english_ui.push_back(r.english_ui_fallbacks[i]);
  // Entries of the language that the template never shows would be lost work: a misspelt name.
  const std::vector<std::string> used = entry_names_used(r.page_template, r.english->texts);
  for (const auto& [name, text] : r.language->texts.entries)
    if (std::find(used.begin(), used.end(), name) == used.end())
      page.problems.push_back("the entry \"" + name + "\" is not used by the guide");
  for (const std::string& p : r.language->texts.problems) page.problems.push_back(p);
  page.html = x.expand(r.page_template, 0);
  // Coming from a set, the names are sorted and each appears once.
  page.fallbacks.assign(x.fell_back.begin(), x.fell_back.end());
  return page;
}

std::vector<std::string> entry_names_used(const std::string& page_template,
                                          const GuideTexts& english) {
  std::vector<std::string> names;
  std::vector<std::string> todo = {page_template};
  while (!todo.empty()) {
    // A copy, because pop_back destroys the element.
    const std::string text = todo.back();
    todo.pop_back();
    for (size_t at = 0;;) {
      const size_t open = text.find("{{", at);
      if (open == std::string::npos) break;
      const size_t close = text.find("}}", open + 2);
      if (close == std::string::npos) break;
      const std::string name = text.substr(open + 2, close - open - 2);
      at = close + 2;
      if (name.rfind("ui:", 0) == 0 || name == "shared" || name == "languages") continue;
      // Each name is queued once at most, so entries that name each other cannot loop forever.
      if (std::find(names.begin(), names.end(), name) != names.end()) continue;
      names.push_back(name);
      // A name that English lacks is still listed, but there is nothing to follow.
      auto e = english.entries.find(name);
      if (e != english.entries.end()) todo.push_back(e->second);
    }
  }
  return names;
}

}  // namespace lcs::guide
