#pragma once
// Reading what the guide's pages are made of: the template, the guide text of every shipped
// language and the program's texts. make-guide and the guide's test share it.

#include <filesystem>
#include <string>
#include <vector>

#include "guide_page.h"

namespace lcs::guide {

struct GuideSources {
  std::string page_template;
  std::vector<Language> languages;  // the shipped ones, English first
  std::vector<std::string> english_ui_fallbacks;
  std::vector<std::string> names;

  const Language& english() const { return languages.front(); }
  PageRequest request(const Language& l) const {
    return PageRequest{page_template, &l, &english(), english_ui_fallbacks, names};
  }
};

// False, with the reason, when a file cannot be read or English is not shipped. A language
// without a guide text file gets an empty one (every entry in English); the test refuses that.
bool load_guide_sources(const std::filesystem::path& page_template,
                        const std::filesystem::path& texts_dir,
                        const std::filesystem::path& data_dir, GuideSources* out, std::string* why);

}  // namespace lcs::guide
