// The display sweep: every window of both programs, with its pages, as the user sees it with
// the shipped language files and skins, checked by snap's display check (--check): every
// caption, label, button, radio button, check box, drop-down item and column header fits its
// place at its font (the view's own font metrics), no label runs into the control beside it,
// every control that can be disabled looks different disabled, and no caption shows "&&".
// The findings are printed as a table (window, control, finding); any finding not listed
// below with its reason fails the test.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "VoRun.h"

namespace fs = std::filesystem;

namespace {

struct Finding {
  std::string window, control, kind, detail;
};

// Findings whose wording and place are both fixed and still do not fit.
struct Allowed {
  const char* window;
  const char* control;
  const char* kind;
  const char* reason;
};
const Allowed kAllowed[] = {
    {"TFormAdvanced", "cBox5GHz TComboBox", "clipped",
     "the 5 GHz country regions are their channel lists, up to 26 channels, in a list of fixed width; the list "
     "drops down as wide as its rows, and the closed list shows the chosen one cut, as the platform does"},
};

bool IsAllowed(const Finding& f) {
  return std::any_of(std::begin(kAllowed), std::end(kAllowed), [&](const Allowed& a) {
    return f.window == a.window && f.control == a.control && f.kind == a.kind;
  });
}

// One .check file: "<name> <class> <kind> <detail>" a line.
std::vector<Finding> Read(const fs::path& file) {
  std::vector<Finding> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    const size_t a = line.find(' '), b = a == std::string::npos ? a : line.find(' ', a + 1);
    const size_t c = b == std::string::npos ? b : line.find(' ', b + 1);
    Finding f{file.stem().string(), line.substr(0, b), "", ""};
    if (b == std::string::npos) {
      f.kind = "unreadable";
      f.detail = line;
    } else {
      f.kind = line.substr(b + 1, c == std::string::npos ? std::string::npos : c - b - 1);
      f.detail = c == std::string::npos ? "" : line.substr(c + 1);
    }
    out.push_back(f);
  }
  return out;
}

TEST(DisplaySweep, EveryWindowShowsWholeTextsAndGreyedDisabledControls) {
  // The places were laid out for the widths of the skins' faces; without the face made to
  // those widths the wider stand-in cuts texts.
  int fc = -1;
  const std::string face = RunCommand("fc-list 'Liberation Sans' family", &fc);
  ASSERT_NE(face.find("Liberation Sans"), std::string::npos)
      << "the face Liberation Sans is not installed (Debian fonts-liberation2, installed by scripts/setup)";
  const struct {
    const char* program;
    std::vector<const char*> forms;
    const char* state;  // the simulated library's stored state, or null for a fresh one
  } programs[] = {
      {"Brimmar",
       {"TFormMain", "TFormConfigAP", "TFormAccessControl", "TFormAssociateList", "TFormAdvanced", "TFormAbout",
        "TFormNadirel"},
       nullptr},
      {"Stelvon",
       {"TFormMain", "TFormAbout", "TFormSiteSurvey", "TFormLinkInfo", "TFormProfile", "TFormProfileEdit",
        "TFormAdvanced", "TForm80211nSetting", "TFormMFPTest", "TFormASManagement", "TFormExtendedAP",
        "TFormExtendedAPIdPwd", "TFormWiFiDirectSetting", "TFormWiFiDirectProfile", "TFormWiFiDirectMediaSharing",
        "TFormHiddenSsid", "TFormInvalidIdPwd", "TFormPeapIdPwd", "TFormMessageBox", "TFormProgressMsg",
        "TFormNadirel"},
       nullptr},
      // Wi-Fi Direct switched on, the own device named "Aud&Dev": its page's group box names
      // the device with the ampersand doubled, and must show one.
      {"Stelvon",
       {"TFormAdvanced"},
       "[State]\nVersion=1\nWiFiDirectFlag=1\nWiFiDirectName=41756426446576\n"},
  };
  const fs::path root = fs::temp_directory_path() / ("display-test-" + std::to_string(getpid()));
  std::vector<Finding> failing;
  std::string table = "window | control | finding\n";
  int run = 0;
  for (const auto& p : programs) {
    SCOPED_TRACE(p.program);
    const fs::path out = root / (std::string(p.program) + std::to_string(++run));
    fs::create_directories(out);
    std::string cmd = std::string(getenv("VO_BIN_DIR")) + "/snap --check --out " + out.string() + " --delay 300 ";
    if (p.state) {
      const fs::path state = root / ("state" + std::to_string(run));
      fs::create_directories(state);
      std::ofstream(state / "vowlapi.state") << p.state;
      cmd += "--settle 1000 --state " + state.string() + " ";
    }
    cmd += p.program;
    for (const char* f : p.forms) cmd += std::string(" ") + f;
    int code = -1;
    const std::string output = RunCommand(cmd, &code);
    ASSERT_EQ(code, 0) << output;
    for (const char* f : p.forms) {
      const fs::path check = out / (std::string(f) + ".check");
      ASSERT_TRUE(fs::exists(check)) << output;
      for (const Finding& x : Read(check)) {
        const bool allowed = IsAllowed(x);
        table += std::string(p.program) + " " + x.window + " | " + x.control + " | " + x.kind + " " + x.detail +
                 (allowed ? "  (allowed)" : "") + "\n";
        if (!allowed) failing.push_back(x);
      }
    }
  }
  printf("%s", table.c_str());
  EXPECT_TRUE(failing.empty()) << failing.size() << " findings:\n" << table;
  fs::remove_all(root);
}

}  // namespace
