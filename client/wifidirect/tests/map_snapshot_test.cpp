// The device map as the user sees it: the Wi-Fi Direct page after a scan that finds the
// seven peers of a scenario, rendered by the Qt view (offscreen) into a PNG with the text of
// every control beside it, in VO_WDMAP_SNAPSHOT_DIR (else the temporary directory).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "AdvancedForm.h"
#include "VoQtView.h"
#include "wifidirect_fixture.h"

namespace {

// Seven peers: a television running a group with a camera and a printer, which the scan
// lists third, so that it comes into the middle with its two members beside it.
const char* const kSevenPeers =
    "[Peer0]\nName=Phone\nMAC=02:11:22:33:44:01\nCategory=10\nConfigMethods=0x0080\n"
    "[Peer1]\nName=Laptop\nMAC=02:11:22:33:44:02\nCategory=1\nSubCategory=5\n"
    "[Peer2]\nName=LivingRoomTV\nMAC=02:11:22:33:44:03\nCategory=7\nOwner=1\n"
    "[Peer3]\nName=Camera\nMAC=02:11:22:33:44:04\nCategory=4\nJoins=LivingRoomTV\n"
    "[Peer4]\nName=Printer\nMAC=02:11:22:33:44:05\nCategory=3\nJoins=LivingRoomTV\n"
    "[Peer5]\nName=Router\nMAC=02:11:22:33:44:06\nCategory=6\nOwner=1\n"
    "[Peer6]\nName=Gadget\nMAC=02:11:22:33:44:07\nCategory=9\n";

class WiFiDirectMapSnapshot : public WiFiDirectTest {
 protected:
  void TearDown() override {
    if (VoQtViewInstalled()) VoQtRemoveView();
    WiFiDirectTest::TearDown();
  }
  static std::string OutPath(const char* file) {
    const char* dir = std::getenv("VO_WDMAP_SNAPSHOT_DIR");
    std::filesystem::path p = dir && *dir ? dir : std::filesystem::temp_directory_path().string();
    std::filesystem::create_directories(p);
    return (p / file).string();
  }
};

}  // namespace

TEST_F(WiFiDirectMapSnapshot, SevenScenarioPeersAroundTheOwnDevice) {
  Begin(kSevenPeers);
  EnableAs("Desk");
  Texts().STR_WIFIDIRECT_DEVICEINFO = "Device:";
  Texts().STR_WIFIDIRECT_OWNER = "Owner";
  Texts().STR_WIFIDIRECT_MEMBERNUM = "%d members";
  FormAdvanced->TabBtnWiFiDirectClick(nullptr);
  TFrameAdvancedWiFiDirect* p = Page();
  p->OnScan(nullptr);
  Tick(1500);
  ASSERT_EQ(p->m_nVecTopologySize, 5);
  // The user presses on the television: its details fill the information box.
  VclInput::MouseDown(p->ImgDevice[2], mbLeft, TShiftState(), 20, 20);
  VclInput::MouseUp(p->ImgDevice[2], mbLeft, TShiftState(), 20, 20);

  VoQtInstallView();
  std::string err;
  const std::string png = OutPath("wdmap_seven_peers.png"), txt = OutPath("wdmap_seven_peers.txt");
  ASSERT_TRUE(VoQtSaveFormPng(FormAdvanced, png, &err)) << err;
  ASSERT_TRUE(VoQtSaveFormText(FormAdvanced, txt, &err)) << err;
  EXPECT_GT(std::filesystem::file_size(png), 1000u);
  std::ifstream f(txt);
  std::stringstream text;
  text << f.rdbuf();
  // Every place shows its device; the names longer than 8 bytes are cut.
  for (const char* label : {"\"Phone\"", "\"Laptop\"", "\"LivingRo..\"", "\"Router\"", "\"Gadget\"", "\"Camera\"",
                            "\"Printer\"", "\"Device: LivingRoomTV\"", "\"2 members\""})
    EXPECT_NE(text.str().find(label), std::string::npos) << label << "\n" << text.str();
}
