// A profile added through the profile window and the editor's pages survives a restart: the
// windows are made again on the stored state and list it, and the real program started
// under a virtual X server on the same state shows it in its profile window (as the
// snapshot tool writes the window; that part is skipped without xvfb-run).
#include <filesystem>
#include <fstream>
#include <string>

#include "ProfileEditPages.h"
#include "RecordMaps.h"
#include "VoCommonVcl.h"
#include "VoRun.h"
#include "profiles_fixture.h"

namespace fs = std::filesystem;

TEST_F(ProfilesTest, AddedProfileIsListedAfterARestart) {
  StartProfiles();
  // Add, as the user does it: a name and network on the wireless page, open on the
  // security page.
  FormProfile->Show();
  FormProfile->BtnProfileAddClick(nullptr);
  TFormProfileEdit* e = FormProfileEdit;
  e->FrameProfileEditWireless->editProfileName->SetText("Garden");
  e->FrameProfileEditWireless->cboxSSID->SetText("CorvaneOpen");
  e->BtnProfileNextClick(nullptr);
  ASSERT_EQ(e->pCurFrame, e->FrameProfileEditSecurity) << (messages_.empty() ? "" : messages_.back());
  SelectValue(e->FrameProfileEditSecurity->cboxAuthentication, AUTH_PAGE_OPEN);
  e->FrameProfileEditSecurity->cboxAuthenticationChange(nullptr);
  SelectValue(e->FrameProfileEditSecurity->cboxEncryption, ENCRY_PAGE_NONE);
  VOWLAPI.bPersistOpenNone = 0;
  e->BtnProfileNextClick(nullptr);
  ASSERT_FALSE(e->GetVisible());
  ASSERT_EQ(Names(), std::vector<std::string>{"Garden"});

  // The program ends and starts again on what the library stored.
  VclTest::Reset();
  for (void** p : {reinterpret_cast<void**>(&FormResource), reinterpret_cast<void**>(&FormNadirel),
                   reinterpret_cast<void**>(&FormAdvanced), reinterpret_cast<void**>(&FormProfile),
                   reinterpret_cast<void**>(&FormSiteSurvey), reinterpret_cast<void**>(&FormProfileEdit),
                   reinterpret_cast<void**>(&FormPeapIdPwd), reinterpret_cast<void**>(&FormExtendedAP),
                   reinterpret_cast<void**>(&FormInvalidIdPwd), reinterpret_cast<void**>(&FormMessageBox),
                   reinterpret_cast<void**>(&FormHiddenSsid)})
    *p = nullptr;
  FormMain = nullptr;
  ASSERT_EQ(Export<int (*)(void)>("SIM_ReloadState")(), 1);
  StartProfiles();
  FormProfile->Show();
  EXPECT_EQ(Names(), std::vector<std::string>{"Garden"});

  // The real program on the same state.
  if (!OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  const fs::path out = fs::path(dir_) / "snap";
  const std::string cmd = "xvfb-run -a -s '-screen 0 1280x1024x24' " + std::string(getenv("VO_BIN_DIR")) +
                          "/snap --x11 --out " + out.string() + " --state " + dir_ + "/state Stelvon TFormProfile";
  int code = -1;
  const std::string log = RunCommand(cmd, &code);
  ASSERT_EQ(code, 0) << log;
  std::ifstream f(out / "TFormProfile.txt");
  ASSERT_TRUE(f.good()) << log;
  bool listed = false;
  for (std::string line; std::getline(f, line);)
    if (line.find("    row ") == 0 && line.find("\"Garden\"") != std::string::npos &&
        line.find("\"CorvaneOpen\"") != std::string::npos)
      listed = true;
  EXPECT_TRUE(listed) << "the restarted program lists the profile";
}
