// The user guide shipped in the data folder: every picture it shows was drawn by the build, and
// every link in it leads somewhere, offline.

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "text/text_file.h"
#include "work_dir.h"

namespace lcs::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kGuide = lcs::testing::source_data_dir() / "guide";
const fs::path kPictures = LCS_GUIDE_PICTURES_DIR;
const fs::path kPictureList = LCS_GUIDE_PICTURE_LIST;

std::string page() {
  auto text = read_whole_file(kGuide / "index.html");
  EXPECT_TRUE(text) << "the guide's page is missing";
  return text.value_or("");
}

// The values of every attribute `name` in the page, in order.
std::vector<std::string> attributes(const std::string& html, const std::string& name) {
  std::vector<std::string> found;
  const std::regex attr("\\s" + name + "=\"([^\"]*)\"");
  for (std::sregex_iterator it(html.begin(), html.end(), attr), end; it != end; ++it)
    found.push_back((*it)[1]);
  return found;
}

TEST(GuideTest, EveryListedPictureIsDrawnAndShown) {
  auto list = read_whole_file(kPictureList);
  ASSERT_TRUE(list) << kPictureList;
  const std::vector<std::string> shown = attributes(page(), "src");
  int pictures = 0;
  for (const std::string& line : split_lines(*list)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string picture;
    words >> picture;
    SCOPED_TRACE(picture);
    ++pictures;
    QImage image(QString::fromStdString((kPictures / picture).string()));
    EXPECT_FALSE(image.isNull()) << "not drawn by the build, or not a picture";
    EXPECT_GE(image.width(), 100);
    EXPECT_NE(std::find(shown.begin(), shown.end(), picture), shown.end())
        << "drawn but not shown in the guide";
  }
  EXPECT_GT(pictures, 0);
}

TEST(GuideTest, EveryLinkResolvesWithinTheGuide) {
  const std::string html = page();
  std::set<std::string> ids;
  for (const std::string& id : attributes(html, "id")) ids.insert(id);
  std::vector<std::string> links = attributes(html, "href");
  for (const std::string& src : attributes(html, "src")) links.push_back(src);
  ASSERT_FALSE(links.empty());
  for (const std::string& link : links) {
    SCOPED_TRACE(link);
    ASSERT_FALSE(link.empty());
    if (link[0] == '#') {
      EXPECT_TRUE(ids.count(link.substr(1))) << "no element has this id";
      continue;
    }
    // The guide is read offline, from the data folder: it leads nowhere else.
    EXPECT_EQ(link.find(':'), std::string::npos) << "a link out of the guide";
    const std::string file = link.substr(0, link.find('#'));
    EXPECT_FALSE(file.find("..") != std::string::npos) << "a link out of the guide's folder";
    std::error_code ec;
    EXPECT_TRUE(fs::is_regular_file(kGuide / file, ec) || fs::is_regular_file(kPictures / file, ec))
        << "no such file in the guide";
  }
}

}  // namespace
}  // namespace lcs::testing
