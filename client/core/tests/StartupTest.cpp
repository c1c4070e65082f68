// The entry point run inside the test process: a program directory without the driver
// library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MainForm.h"
#include "ProfileForm.h"
#include "ResourceForm.h"
#include "vcl_test.h"
#include "winapi_ext.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR lpCmdLine, int);

namespace fs = std::filesystem;

TEST(Startup, MissingDriverLibraryShowsTheFailureBoxAndCreatesNoFurtherWindow) {
  char tmpl[] = "/tmp/vo-startup-inproc-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  fs::path dir = tmpl;
  fs::create_directories(dir / "run");
  fs::permissions(dir / "run", fs::perms::owner_all);
  setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
  VoModule_SetExePath((dir / "Stelvon.exe").c_str());
  std::ofstream(dir / "Stelvon.ini") << "[Settings]\nDebugMode=3\n";
  std::vector<std::string> debug;
  VoDebug_SetSink([](const char* line, void* ctx) { static_cast<std::vector<std::string>*>(ctx)->push_back(line); },
                  &debug);

  int boxes = 0;
  VclTest::OnMessageBox([&](const String& text, const String& caption, UINT type) {
    ++boxes;
    EXPECT_EQ(caption, "Load dll fail");
    EXPECT_EQ(text, (dir / "VoWLAPI.dll").string() + ": " + strerror(ENOENT));  // the path and why
    EXPECT_EQ(type & 0xF, static_cast<UINT>(MB_OK));
    return IDOK;
  });
  char cmd[] = "";
  EXPECT_EQ(WinMain(nullptr, nullptr, cmd, SW_SHOWNORMAL), 0);
  EXPECT_EQ(boxes, 1);
  EXPECT_TRUE(Application->GetTerminated());
  ASSERT_NE(FormMain, nullptr);
  EXPECT_EQ(FormMain->m_bDeviceExist, 0);
  EXPECT_FALSE(FormMain->GetVisible());
  EXPECT_EQ(FormProfile, nullptr);  // nothing after the main window was created
  EXPECT_EQ(VOWLAPI.hWlApi, nullptr);
  EXPECT_EQ(VOWLAPI.nDebugMode, 3);  // the settings were read all the same

  // The program's end still runs the wrapper's release (it calls no export).
  debug.clear();
  Application->DestroyForms();
  const auto saw = [&](const std::string& line) { return std::find(debug.begin(), debug.end(), line) != debug.end(); };
  EXPECT_TRUE(saw("[Stelvon] --> VOWLLIB::Release\n"));
  EXPECT_TRUE(saw("[Stelvon] <-- VOWLLIB::Release\n"));

  VoDebug_SetSink(nullptr, nullptr);
  VclTest::Reset();
  VoModule_SetExePath(nullptr);
  fs::remove_all(dir);
}
