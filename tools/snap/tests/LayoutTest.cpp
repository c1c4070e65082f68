// Every window of both programs, as the user sees it with the shipped language files: each
// visible control lies inside its parent, and a skinned window's controls inside its
// background picture (the window is shaped by that picture, so what lies beyond is cut off).
// The windows are read from snap's control lists; the pages of a window are checked also
// while they are hidden.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "VoRun.h"

namespace fs = std::filesystem;

namespace {

struct Control {
  int indent = 0;
  std::string name;
  bool visible = false;
  int left = 0, top = 0, width = 0, height = 0;
};

// The visible controls of one control list (snap's .txt) that leave their parent's area,
// except the controls named in allowed.
std::vector<std::string> Outside(const fs::path& list, const std::vector<std::string>& allowed) {
  static const std::regex row(R"(^( *)(\S+) (\S+) visible=([01]) enabled=[01] bounds=(-?\d+),(-?\d+),(-?\d+),(-?\d+))");
  std::ifstream in(list);
  std::vector<Control> rows;
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (!std::regex_search(line, m, row)) continue;
    rows.push_back({static_cast<int>(m[1].length()), m[2].str() + " (" + m[3].str() + ")", m[4] == "1",
                    std::stoi(m[5]), std::stoi(m[6]), std::stoi(m[7]), std::stoi(m[8])});
  }
  std::vector<std::string> bad;
  if (rows.empty()) return {list.filename().string() + ": no controls"};
  // A skinned window's area is its background picture.
  int formWidth = rows[0].width, formHeight = rows[0].height;
  for (const Control& c : rows)
    if (c.indent == 2 && c.name == "ImgBackground (TImage)") {
      formWidth = c.width;
      formHeight = c.height;
    }
  std::vector<const Control*> parents;
  for (const Control& c : rows) {
    while (!parents.empty() && parents.back()->indent >= c.indent) parents.pop_back();
    const bool exempt = std::find(allowed.begin(), allowed.end(), c.name) != allowed.end();
    if (!parents.empty() && c.visible && !exempt) {
      const Control& p = *parents.back();
      const int w = parents.size() == 1 ? formWidth : p.width, h = parents.size() == 1 ? formHeight : p.height;
      if (c.left < 0 || c.top < 0 || c.left + c.width > w || c.top + c.height > h)
        bad.push_back(list.stem().string() + ": " + c.name + " at " + std::to_string(c.left) + "," +
                      std::to_string(c.top) + " " + std::to_string(c.width) + "x" + std::to_string(c.height) +
                      " leaves " + p.name + " (" + std::to_string(w) + "x" + std::to_string(h) + ")");
    }
    parents.push_back(&c);
  }
  return bad;
}

TEST(WindowLayout, EveryControlLiesInsideItsParent) {
  const struct {
    const char* program;
    std::vector<const char*> forms;
    std::vector<std::string> allowed;
  } programs[] = {
      // The About window's version page is 409 pixels wide over its 400-pixel picture, as its
      // form resource has it; its controls stay inside the picture.
      {"Brimmar",
       {"TFormMain", "TFormConfigAP", "TFormAccessControl", "TFormAssociateList", "TFormAdvanced", "TFormAbout"},
       {"FrameAboutVersion (TFrameAboutVersion)"}},
      {"Stelvon",
       {"TFormMain", "TFormAbout", "TFormSiteSurvey", "TFormLinkInfo", "TFormProfile", "TFormProfileEdit",
        "TFormAdvanced", "TForm80211nSetting", "TFormMFPTest", "TFormASManagement", "TFormExtendedAP",
        "TFormExtendedAPIdPwd", "TFormWiFiDirectSetting", "TFormWiFiDirectProfile", "TFormWiFiDirectMediaSharing",
        "TFormHiddenSsid", "TFormInvalidIdPwd", "TFormPeapIdPwd", "TFormMessageBox", "TFormProgressMsg"},
       {}},
  };
  const fs::path root = fs::temp_directory_path() / ("layout-test-" + std::to_string(getpid()));
  for (const auto& p : programs) {
    SCOPED_TRACE(p.program);
    const fs::path out = root / p.program;
    fs::create_directories(out);
    std::string cmd = std::string(getenv("VO_BIN_DIR")) + "/snap --out " + out.string() + " --delay 300 " + p.program;
    for (const char* f : p.forms) cmd += std::string(" ") + f;
    int code = -1;
    const std::string output = RunCommand(cmd, &code);
    ASSERT_EQ(code, 0) << output;
    for (const char* f : p.forms) {
      const fs::path list = out / (std::string(f) + ".txt");
      ASSERT_TRUE(fs::exists(list)) << output;
      for (const std::string& b : Outside(list, p.allowed)) ADD_FAILURE() << b;
    }
  }
  fs::remove_all(root);
}

}  // namespace
