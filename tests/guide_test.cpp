// The user guide in every shipped language: each page was built, every picture it shows was
// drawn by the build (in the page's language where the picture shows the program's texts), every
// link in it leads somewhere inside the guide, offline, and no entry of the guide is missing
// without its English standing in.

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "app/data_folder.h"
#include "guide_page.h"
#include "guide_sources.h"
#include "text/text_file.h"
#include "work_dir.h"

namespace lcs::testing {
namespace {

namespace fs = std::filesystem;
using guide::GuideSources;

const fs::path kGuide = LCS_GUIDE_DIR;
const fs::path kTexts = LCS_GUIDE_TEXTS;
const fs::path kPictureList = LCS_GUIDE_PICTURE_LIST;

GuideSources sources() {
  GuideSources s;
  std::string why;
  EXPECT_TRUE(
      guide::load_guide_sources(kTexts / "template.html", kTexts, source_data_dir(), &s, &why))
      << why;
  return s;
}

// The values of every attribute `name` in the page, in order.
std::vector<std::string> attributes(const std::string& html, const std::string& name) {
  std::vector<std::string> found;
  const std::regex attr("\\s" + name + "=\"([^\"]*)\"");
  for (std::sregex_iterator it(html.begin(), html.end(), attr), end; it != end; ++it)
    found.push_back((*it)[1]);
  return found;
}

struct Picture {
  std::string name;
  bool in_every_language;
};
std::vector<Picture> listed_pictures() {
  auto list = read_whole_file(kPictureList);
  EXPECT_TRUE(list) << kPictureList;
  std::vector<Picture> out;
  for (const std::string& line : split_lines(list.value_or(""))) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    Picture p;
    words >> p.name;
    p.in_every_language = line.find("--in-every-language") != std::string::npos;
    out.push_back(p);
  }
  EXPECT_GT(out.size(), 5u);
  return out;
}

TEST(GuideTest, EveryShippedLanguageHasItsOwnTextAndNothingMissingWithoutFallback) {
  const GuideSources s = sources();
  ASSERT_GT(s.languages.size(), 1u);
  for (const guide::Language& l : s.languages) {
    SCOPED_TRACE(l.name);
    std::error_code ec;
    EXPECT_TRUE(fs::is_regular_file(kTexts / (l.name + ".txt"), ec)) << "no guide text";
    const guide::Page page = guide::build_page(s.request(l));
    // Problems are what no fallback covers: an entry not even in English, a text the program
    // does not have, an entry of the language the guide never shows (a misspelt name).
    for (const std::string& p : page.problems) {
      ADD_FAILURE() << p;
    }
    if (l.name == "English") {
      EXPECT_TRUE(page.fallbacks.empty());
    }
    // Every entry the English page shows is in the page of each language, its own or English.
    for (const std::string& name : guide::entry_names_used(s.page_template, s.english().texts)) {
      const bool own = l.texts.entries.count(name) && !l.texts.entries.at(name).empty();
      const bool fell_back =
          std::find(page.fallbacks.begin(), page.fallbacks.end(), name) != page.fallbacks.end();
      EXPECT_TRUE(own != fell_back) << name;
    }
    // The page the build shipped is the one its sources give.
    EXPECT_EQ(read_whole_file(kGuide / guide::page_path(l.name)).value_or(""), page.html)
        << "the shipped page is not built from the current sources";
  }
}

TEST(GuideTest, EveryPictureIsDrawnCroppedAndShownInEveryLanguage) {
  const GuideSources s = sources();
  const std::vector<Picture> pictures = listed_pictures();
  for (const guide::Language& l : s.languages) {
    SCOPED_TRACE(l.name);
    const fs::path page = kGuide / guide::page_path(l.name);
    const std::string html = read_whole_file(page).value_or("");
    ASSERT_FALSE(html.empty()) << page;
    const std::vector<std::string> shown = attributes(html, "src");
    for (const Picture& p : pictures) {
      SCOPED_TRACE(p.name);
      // A picture that shows texts is the language's own, beside its page.
      const std::string src = p.in_every_language || l.name == "English" ? p.name : "../" + p.name;
      EXPECT_NE(std::find(shown.begin(), shown.end(), src), shown.end()) << "not shown as " << src;
      QImage image(QString::fromStdString((page.parent_path() / src).string()));
      ASSERT_FALSE(image.isNull()) << "not drawn by the build, or not a picture";
      // The part of the window it explains, not the whole mostly empty 1300 x 660 window.
      EXPECT_GE(image.width(), 30);
      EXPECT_LT(image.width(), 1300);
      EXPECT_LT(image.height(), 660);
    }
  }
}

TEST(GuideTest, EveryLinkOfEveryPageResolvesWithinTheGuide) {
  const GuideSources s = sources();
  std::error_code ec;
  const fs::path root = fs::canonical(kGuide, ec);
  ASSERT_FALSE(ec) << kGuide;
  for (const guide::Language& l : s.languages) {
    SCOPED_TRACE(l.name);
    const fs::path page = kGuide / guide::page_path(l.name);
    const std::string html = read_whole_file(page).value_or("");
    ASSERT_FALSE(html.empty()) << page;
    // Read on a phone as on a desktop.
    EXPECT_NE(html.find("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"),
              std::string::npos);
    EXPECT_EQ(html.find("{{"), std::string::npos) << "a placeholder left unfilled";
    std::set<std::string> ids;
    for (const std::string& id : attributes(html, "id")) EXPECT_TRUE(ids.insert(id).second) << id;
    std::vector<std::string> links = attributes(html, "href");
    for (const std::string& src : attributes(html, "src")) links.push_back(src);
    ASSERT_GT(links.size(), 20u);
    std::set<std::string> pages_linked;
    for (const std::string& link : links) {
      SCOPED_TRACE(link);
      ASSERT_FALSE(link.empty());
      if (link[0] == '#') {
        EXPECT_TRUE(ids.count(link.substr(1))) << "no element has this id";
        continue;
      }
      // The guide is read offline, from the data folder: it leads nowhere else.
      EXPECT_EQ(link.find(':'), std::string::npos) << "a link out of the guide";
      const fs::path target =
          fs::weakly_canonical(page.parent_path() / link.substr(0, link.find('#')), ec);
      EXPECT_TRUE(is_inside(target, root)) << "a link out of the guide's folder";
      EXPECT_TRUE(fs::is_regular_file(target, ec)) << "no such file in the guide";
      if (target.extension() == ".html") pages_linked.insert(target.string());
    }
    // The page leads to the guide in each of the other languages.
    EXPECT_EQ(pages_linked.size(), s.languages.size() - 1);
  }
}

// The guide text files: entries by name, the English of a missing or empty one shown instead,
// and every fault of a file reported with its row.
TEST(GuideTextTest, EntriesFallBackOneByOneAndFaultsAreReported) {
  guide::Language english{
      "English", guide::parse_guide_texts("== a\nA {{ui:Save}}\n== b\nB\n\n"), {"Save", "Open"}};
  guide::Language other{
      "Other", guide::parse_guide_texts("# note\n== b\nb2\n== a\n\n"), {"Sichern"}};
  ASSERT_TRUE(english.texts.problems.empty());
  EXPECT_EQ(english.texts.entries.at("b"), "B");  // trailing empty rows dropped
  guide::PageRequest r{"<{{a}}|{{b}}|{{ui:Open}}|{{shared}}x>", &other, &english, {}, {}};
  guide::Page page = guide::build_page(r);
  EXPECT_TRUE(page.problems.empty());
  EXPECT_EQ(page.html, "<A Sichern|b2|Open|../x>");
  EXPECT_EQ(page.fallbacks, std::vector<std::string>{"a"});

  struct Case {
    const char* name;
    std::string page_template, texts;
    std::string problem;
  } cases[] = {
      {"an entry nowhere", "{{c}}", "", "no entry \"c\", not even in English"},
      {"a text the program lacks", "{{ui:Print}}", "", "the program has no text \"Print\""},
      {"an entry the guide never shows", "{{a}}", "== zz\nz\n", "the entry \"zz\" is not used"},
      {"an entry twice", "{{b}}", "== b\n1\n== b\n2\n", "3: the entry \"b\" is there twice"},
      {"text before the first entry", "{{b}}", "stray\n== b\n1\n", "1: text before the first"},
      {"an unclosed placeholder", "{{b", "", "a \"{{\" without its \"}}\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    other.texts = guide::parse_guide_texts(c.texts);
    r.page_template = c.page_template;
    page = guide::build_page(r);
    ASSERT_EQ(page.problems.size(), 1u) << ::testing::PrintToString(page.problems);
    EXPECT_EQ(page.problems[0].rfind(c.problem, 0), 0u) << page.problems[0];
  }
}

}  // namespace
}  // namespace lcs::testing
