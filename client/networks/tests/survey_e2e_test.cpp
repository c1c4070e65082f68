// End to end under a virtual X server: Stelvon starts from the program directory on the
// built-in world, its site survey is shown as a real window, and what the window shows (as
// the snapshot tool writes it) lists the world's networks and marks the one the adapter
// joined at start-up.  Skipped without xvfb-run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "VoRun.h"

namespace fs = std::filesystem;

namespace {

// The quoted cells of a "row" line: {"caption"#image, "cell"#image, ...} as (text, image).
std::vector<std::pair<std::string, int>> Cells(const std::string& line) {
  std::vector<std::pair<std::string, int>> cells;
  size_t at = 0;
  while ((at = line.find('"', at)) != std::string::npos) {
    std::string text;
    size_t i = at + 1;
    for (; i < line.size() && line[i] != '"'; ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) ++i;
      text += line[i];
    }
    const size_t hash = line.find('#', i);
    cells.emplace_back(text, atoi(line.c_str() + hash + 1));
    at = line.find(' ', hash);
    if (at == std::string::npos) break;
  }
  return cells;
}

}  // namespace

TEST(SurveyEndToEnd, BuiltInWorldListsItsNetworksAndMarksTheConnectedOne) {
  if (!OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  const fs::path out = fs::temp_directory_path() / ("survey-e2e-" + std::to_string(getpid()));
  fs::remove_all(out);
  // The built-in world joins its home network two seconds after start-up; the survey is
  // shown then and left running through two of its 2-second ticks.
  const std::string cmd = "xvfb-run -a -s '-screen 0 1280x1024x24' " + std::string(getenv("VO_BIN_DIR")) +
                          "/snap --x11 --out " + out.string() + " --delay 5000 --settle 4500 Stelvon TFormSiteSurvey";
  int code = -1;
  const std::string log = RunCommand(cmd, &code);
  ASSERT_EQ(code, 0) << log;
  ASSERT_TRUE(fs::exists(out / "TFormSiteSurvey.png")) << log;
  EXPECT_GT(fs::file_size(out / "TFormSiteSurvey.png"), 1000u);
  std::ifstream f(out / "TFormSiteSurvey.txt");
  ASSERT_TRUE(f.good()) << log;

  std::map<std::string, int> mark;  // network name -> picture of the first cell
  std::vector<std::string> order;
  std::string caption;
  for (std::string line; std::getline(f, line);) {
    if (line.find("lblCaptionText TLabel") != std::string::npos) caption = line;
    if (line.find("    row ") != 0) continue;
    const auto cells = Cells(line);
    ASSERT_EQ(cells.size(), 10u) << line;
    mark[cells[1].first] = cells[0].second;
    order.push_back(cells[1].first);
  }
  fs::remove_all(out);
  // Every network of the built-in world, by name (the hidden one without a name first).
  const std::vector<std::string> expected = {"",           "CorvaneHome", "CorvaneLegacy", "CorvaneOffice",
                                             "CorvaneOpen", "CorvanePeer", "CorvaneWAPI",   "CorvaneWEP"};
  EXPECT_EQ(order, expected);
  EXPECT_EQ(mark["CorvaneHome"], 0) << "the connected network is marked";
  for (const auto& [name, image] : mark)
    if (name != "CorvaneHome") { EXPECT_NE(image, 0) << name; }
  EXPECT_NE(caption.find("visible=1"), std::string::npos) << caption;
}
