// The entry point inside the test process: a program directory without the driver library,
// and the shared records of the hidden form.
#include <gtest/gtest.h>

#include <cstring>

#include "ApHideForm.h"
#include "ApMainForm.h"
#include "ApNeighbourForms.h"
#include "ApResourceForm.h"
#include "ap_test_dir.h"
#include "vcl_test.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR lpCmdLine, int);

namespace {

TEST(ApStartup, MissingLibraryShowsTheFailureBoxAndEndsWithoutLibraryCalls) {
  ApTestDir dir;
  std::filesystem::create_directories(dir.Path() / "run");
  std::filesystem::permissions(dir.Path() / "run", std::filesystem::perms::owner_all);
  setenv("XDG_RUNTIME_DIR", (dir.Path() / "run").c_str(), 1);
  dir.Write("Brimmar.ini", "[Settings]\nDebugMode=1\n");
  dir.Write("Languages/APStr_USA.ini", "[Strings]\nSTR_BRIMMAR_MESSAGE=SoftAP Utility\n");
  VoLocale_SetCountry("USA");

  int boxes = 0;
  VclTest::OnMessageBox([&](const String& text, const String& caption, UINT type) {
    ++boxes;
    EXPECT_EQ(text, "Load dll fail");
    EXPECT_EQ(caption, "SoftAP Utility");
    EXPECT_EQ(type, 0u);
    return IDOK;
  });
  char cmd[] = "";
  EXPECT_EQ(WinMain(nullptr, nullptr, cmd, SW_SHOWNORMAL), 0);
  EXPECT_EQ(boxes, 1);
  EXPECT_TRUE(Application->GetTerminated());
  ASSERT_NE(FormMain, nullptr);
  EXPECT_EQ(FormMain->m_bDeviceExist, 0);
  EXPECT_FALSE(FormMain->GetVisible());
  EXPECT_EQ(VOAPAPI.hDll, nullptr);
  EXPECT_EQ(VOAPAPI.nDebugMode, 1);  // the settings were read all the same
  EXPECT_STREQ(FormMain->GetText().c_str(), "Corvane SoftAP Utility");

  // Every window sees the hidden form's records, all zero until a window fills them.
  ASSERT_NE(FormHide, nullptr);
  ASSERT_NE(FormConfigAP, nullptr);
  EXPECT_EQ(FormMain->m_pApConfig, FormHide->pApConfigData);
  EXPECT_EQ(FormConfigAP->pApWlanStatus, FormHide->pApWlanStatus);
  EXPECT_EQ(FormAdvanced->pApConfigExtra, FormHide->pApConfigExtra);
  EXPECT_EQ(FormAccessControl->m_pApConfig, FormHide->pApConfigData);
  const AP_CONFIG_DATA zero{};
  EXPECT_EQ(memcmp(FormHide->pApConfigData, &zero, sizeof(zero)), 0);
  EXPECT_EQ(FormAssociateList->m_HTTable.m_mapHTRate.size(), 132u);

  Application->DestroyForms();
  VclTest::Reset();
  VoLocale_SetCountry(nullptr);
}

}  // namespace
