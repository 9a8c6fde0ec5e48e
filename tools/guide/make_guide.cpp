// make-guide: builds the user guide's page of every shipped language from the template and the
// guide texts (see guide_page.h). Writes OUT_DIR/index.html (English) and OUT_DIR/NAME/index.html
// for each other language; prints nothing unless something is wrong.
//
//   make-guide TEMPLATE TEXTS_DIR DATA_DIR OUT_DIR
//
// TEXTS_DIR holds NAME.txt per language; DATA_DIR is the program's data folder (its language
// files and system/language_set.txt, the shipped languages).

#include <filesystem>
#include <iostream>

#include "guide_page.h"
#include "guide_sources.h"
#include "text/text_file.h"

namespace fs = std::filesystem;
using namespace lcs::guide;

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: make-guide TEMPLATE TEXTS_DIR DATA_DIR OUT_DIR\n";
    return 2;
  }
  const fs::path out = argv[4];
  std::string why;
  GuideSources sources;
  if (!load_guide_sources(argv[1], argv[2], argv[3], &sources, &why)) {
    std::cerr << "make-guide: " << why << '\n';
    return 1;
  }
  int failed = 0;
  for (const Language& l : sources.languages) {
    Page page = build_page(sources.request(l));
    for (const std::string& p : page.problems)
      std::cerr << (fs::path(argv[2]) / (l.name + ".txt")).string() << ": " << p << '\n';
    if (!page.problems.empty()) {
      ++failed;
      continue;
    }
    const fs::path file = out / page_path(l.name);
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (!lcs::write_file_atomically(file, page.html, &why)) {
      std::cerr << "make-guide: " << why << '\n';
      ++failed;
    }
  }
  return failed ? 1 : 0;
}
