// The skin store, the base window, the adapter chooser and the About window's version page.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <string>

#include "ApAboutForm.h"
#include "ApBuiltinSkin.h"
#include "ApLib.h"
#include "ApNadirelForm.h"
#include "ApResourceForm.h"
#include "ap_test_dir.h"
#include "vcl_test.h"
#include "vcl_view.h"

namespace {

// The kind and size (pixels of the largest image) each row of the store must have.
struct Shape {
  // One of "bmp", "jpg" or "ico", compared with the kind the store gives the row.
  const char* kind;
  int width, height;
};
// The first matching rule wins, so exact names come before the suffix and prefix rules. For
// example, "ImgAccessControlFrameBG" gets 400x334 before the generic "FrameBG" rule would give
// 400x172, and "ImgBtnAdvancedFormClose_Normal" gets 15x15 before the "Close" rule gives 16x16.
Shape ExpectedShape(const std::string& n) {
  if (n == "ImgMainFormBG") return {"bmp", 400, 162};
  if (n == "ImgConfigAPFormBG" || n == "ImgAdvancedFormBG" || n == "ImgAboutFormBG") return {"bmp", 400, 218};
  if (n == "ImgAccessControlFormBG" || n == "ImgAssociateListFormBG") return {"bmp", 400, 380};
  if (n == "ImgAccessControlFrameBG" || n == "ImgAssociateListFrameBG") return {"bmp", 400, 334};
  if (n.size() > 7 && n.compare(n.size() - 7, 7, "FrameBG") == 0) return {"bmp", 400, 172};
  if (n == "ImgBtnAdvancedFormClose_Normal") return {"jpg", 15, 15};
  if (n.find("Close") != std::string::npos || n.find("Help") != std::string::npos) return {"jpg", 16, 16};
  // Names that start with "ImgBtnConfigAP" but not with "ImgBtnConfigAP_" are 24x26; the
  // underscored ones reach the later rules or the 25x25 default.
  if (n.rfind("ImgBtnConfigAP", 0) == 0 && n.rfind("ImgBtnConfigAP_", 0) != 0) return {"jpg", 24, 26};
  if (n == "ImgMainFormPartition") return {"jpg", 14, 28};
  if (n.rfind("ImgMainForm", 0) == 0) return {"jpg", 30, 26};
  if (n.rfind("ImgBtnAdd", 0) == 0 || n.rfind("ImgBtnDelete", 0) == 0 || n.rfind("ImgBtnRemoveAll", 0) == 0)
    return {"jpg", 35, 38};
  if (n.rfind("ImgTrayIcon", 0) == 0) return {"ico", 32, 32};
  if (n == "ImgWebSiteLink") return {"ico", 92, 32};
  return {"jpg", 25, 25};
}

// Bits per pixel of every image of an icon file.
std::vector<int> IconDepths(const VoBuiltinPicture* p) {
  std::vector<int> depths;
  // Reads the ICO header: the image count is the little-endian 16-bit value at bytes 4-5, 16-byte
  // directory entries follow the 6-byte header, and bytes 6-7 of each entry hold its bit count.
  const unsigned count = p->data[4] | (p->data[5] << 8);
  // The loop stops before any entry that would run past p->size, so a count larger than the data
  // yields fewer depths rather than an out-of-range read.
  for (unsigned i = 0; i < count && 6 + 16 * (i + 1) <= p->size; ++i)
    depths.push_back(p->data[6 + 16 * i + 6] | (p->data[6 + 16 * i + 7] << 8));
  return depths;
}

// Checks all 69 rows. Each needs a built-in picture and a store image whose graphic class matches
// its kind. Each must also report the expected size and render to that size.
TEST(ApSkin, EveryRowHasADecodablePictureOfItsKindAndSize) {
  ApTestDir dir;
  TFormResource store(nullptr);
  ASSERT_EQ(TFormResource::ImageCount(), 69);
  ASSERT_EQ(TFormResource::SkinRowCount(), 69);
  for (int i = 0; i < TFormResource::ImageCount(); ++i) {
    const auto& info = TFormResource::ImageAt(i);
    const Shape want = ExpectedShape(info.name);
    EXPECT_STREQ(info.kind, want.kind) << info.name;
    const VoBuiltinPicture* p = VoApFindBuiltinPicture(info.name);
    ASSERT_NE(p, nullptr) << info.name;
    TImage* image = store.FindImage(info.name);
    ASSERT_NE(image, nullptr) << info.name;
    TGraphic* g = image->GetPicture()->GetGraphic();
    ASSERT_NE(g, nullptr) << info.name;
    const std::string kind = info.kind;
    if (kind == "bmp") {
      EXPECT_NE(dynamic_cast<TBitmap*>(g), nullptr) << info.name;
    }
    if (kind == "jpg") {
      EXPECT_NE(dynamic_cast<TJPEGImage*>(g), nullptr) << info.name;
    }
    if (kind == "ico") {
      auto* icon = dynamic_cast<TIcon*>(g);
      ASSERT_NE(icon, nullptr) << info.name;
      // ImgWebSiteLink holds one 24-bit image; each other icon holds two 4-bit images, and the
      // store's first image is 16 pixels wide.
      if (std::string(info.name) == "ImgWebSiteLink") {
        EXPECT_EQ(IconDepths(p), std::vector<int>({24}));
      } else {
        EXPECT_EQ(IconDepths(p), std::vector<int>({4, 4})) << info.name;
        ASSERT_EQ(icon->Images().size(), 2u);
        EXPECT_EQ(icon->Images()[0].Width, 16);
      }
    }
    EXPECT_EQ(image->GetPicture()->GetWidth(), want.width) << info.name;
    EXPECT_EQ(image->GetPicture()->GetHeight(), want.height) << info.name;
    // Laid out from the table unread, the picture decodes to that size.
    const TPixelImage pixels = image->GetPicture()->Render();
    EXPECT_EQ(pixels.Width, want.width) << info.name;
    EXPECT_EQ(pixels.Height, want.height) << info.name;
  }
}

// Writes built-in pictures out as files and points a skin file at them. A relative path inside the
// directory is taken; an absolute path, a path through "..", and a file that is not a picture are
// not.
TEST(ApSkin, SkinFileReplacesPicturesAndRefusesOutsidePaths) {
  ApTestDir dir;
  // Pictures to use: the built-in ones written out as files.
  const VoBuiltinPicture* ap = VoApFindBuiltinPicture("ImgBtnAbout_Down");
  const VoBuiltinPicture* bg = VoApFindBuiltinPicture("ImgAccessControlFrameBG");
  dir.Write("skin/sub/ap.jpg", std::string(reinterpret_cast<const char*>(ap->data), ap->size));
  dir.Write("skin/bg.bmp", std::string(reinterpret_cast<const char*>(bg->data), bg->size));
  dir.Write("bad.txt", "not a picture");
  dir.Write("ApSkin.ini",
            "[MainForm]\nImgAP=skin\\sub\\ap.jpg\nImgRadioOn=" + (dir.Path() / "skin/sub/ap.jpg").string() +
                "\nImgRadioOff=skin\\..\\skin\\sub\\ap.jpg\n"
                "[ConfigAPForm]\nImgFormBackground=skin/bg.bmp\nImgBtnClose_Normal=bad.txt\n"
                "[AboutForm]\nImgFormBackground=skin/bg.bmp\n");
  int errors = 0;
  // Counts message boxes; the unreadable bad.txt entry is expected to raise exactly one.
  VclTest::OnMessageBox([&](const String&, const String&, UINT) {
    ++errors;
    return IDOK;
  });
  TFormResource store(nullptr);
  // FormCreate reads ApSkin.ini. The checks below show that the [AboutForm] entry after the
  // failing one is not applied.
  store.FormCreate(nullptr);
  auto size = [&](const char* name) {
    TPicture* p = store.FindImage(name)->GetPicture();
    return std::make_pair(p->GetWidth(), p->GetHeight());
  };
  EXPECT_EQ(size("ImgMainFormAP"), std::make_pair(25, 25));        // replaced from a subfolder
  EXPECT_EQ(size("ImgMainFormRadioOn"), std::make_pair(30, 26));   // absolute path refused
  EXPECT_EQ(size("ImgMainFormRadioOff"), std::make_pair(30, 26));  // ".." refused
  EXPECT_EQ(size("ImgConfigAPFormBG"), std::make_pair(400, 334));  // the one key of its section
  EXPECT_EQ(size("ImgAboutFormBG"), std::make_pair(400, 218));     // after the bad file: kept
  EXPECT_EQ(errors, 1);
  VclTest::Reset();
}

// The test page counts how often it is entered and answers OnLeavePage with the flag it was built
// with.
TEST(ApBaseWindow, SwitchPageKeepsAPageThatRefusesToBeLeft) {
  struct Page : TFrameBase {
    explicit Page(TComponent* o, bool leave) : TFrameBase(o), leave_(leave) {}
    void OnEnterPage() override { ++entered; }
    bool OnLeavePage() override { return leave_; }
    int entered = 0;
    bool leave_;
  };
  TFormBase form(nullptr);
  auto* stay = new Page(&form, false);
  auto* next = new Page(&form, true);
  auto* other = new Page(&form, true);
  for (TFrameBase* p : {static_cast<TFrameBase*>(stay), static_cast<TFrameBase*>(next), static_cast<TFrameBase*>(other)})
    p->SetParent(&form);
  // Entering stay from no page returns 1. Leaving stay is refused (0), so pCurFrame stays and next
  // is never entered. A switch with no target returns 0. Going from next to stay succeeds, so stay
  // has been entered twice.
  EXPECT_EQ(form.SwitchPage(nullptr, stay), 1);
  EXPECT_EQ(form.pCurFrame, stay);
  EXPECT_EQ(form.SwitchPage(stay, next), 0);
  EXPECT_EQ(form.pCurFrame, stay);
  EXPECT_EQ(next->entered, 0);
  EXPECT_EQ(form.SwitchPage(nullptr, nullptr), 0);
  EXPECT_EQ(form.SwitchPage(next, stay), 1);
  EXPECT_EQ(stay->entered, 2);
  // Only the page entered stays visible: the page backgrounds are transparent.
  EXPECT_FALSE(next->GetVisible());
  EXPECT_FALSE(other->GetVisible());
  EXPECT_TRUE(stay->GetVisible());
  // Also without a current page (the wizard going back from a key page).
  EXPECT_EQ(form.SwitchPage(nullptr, next), 1);
  EXPECT_TRUE(next->GetVisible());
  EXPECT_FALSE(stay->GetVisible());
  EXPECT_FALSE(other->GetVisible());
}

// Shows the chooser twice on the same list. Each showing starts at item 0 with the first adapter's
// description; the user picks item 1 and presses OK, and the form then holds the second adapter's
// fields.
TEST(ApChooser, ShownTwiceStartsFromItsListAndTakesTheChoice) {
  // The buffer is a 4-byte count followed by the ADAPTER_INFO entries, as the +4 offset below
  // assumes.
  std::vector<uint8_t> buffer(ADAPTER_LIST_BYTES(2), 0);
  auto* list = reinterpret_cast<ADAPTER_LIST*>(buffer.data());
  list->count = 2;
  auto* entries = reinterpret_cast<ADAPTER_INFO*>(buffer.data() + 4);
  strcpy(entries[0].chDescription, "First adapter");
  // After ShowModal, the description read from this unterminated field must be exactly the 64 'D'
  // bytes.
  memset(entries[1].chDescription, 'D', sizeof(entries[1].chDescription));  // unterminated field
  strcpy(entries[1].chHardwareID, "USB\\VID_1");
  strcpy(entries[1].chLocation, "Port 2");
  strcpy(entries[1].chManufacturer, "Corvane");

  TFormNadirel chooser(nullptr);
  EXPECT_EQ(chooser.m_pAdapterList, nullptr);
  for (int showing = 0; showing < 2; ++showing) {
    VclTest::OnModal("TFormNadirel", [&](TForm*) {
      EXPECT_EQ(chooser.cbBoxFriendlyName->GetItems()->GetCount(), 2);
      EXPECT_EQ(chooser.cbBoxFriendlyName->GetItemIndex(), 0);
      EXPECT_EQ(chooser.m_nSelectedIndex, 0);
      EXPECT_EQ(chooser.editDevDesc->GetText(), "First adapter");
      chooser.cbBoxFriendlyName->UserSelect(1);
      VclInput::Click(chooser.BtnOK);
    });
    // m_pAdapterList starts null and is set before each ShowModal.
    chooser.m_pAdapterList = list;
    EXPECT_EQ(chooser.ShowModal(), mrOk);
    EXPECT_EQ(chooser.m_nSelectedIndex, 1);
    EXPECT_EQ(chooser.m_strDescription, std::string(64, 'D'));
    EXPECT_EQ(chooser.editManufactory->GetText(), "Corvane");
    EXPECT_EQ(chooser.editHWID->GetText(), "USB\\VID_1");
  }
  VclTest::Reset();
}

// A library whose answers the About page formats.
BYTE g_fw[2], g_ee[2];
// Return values of the firmware and EEPROM fakes; the test changes them to make a read fail.
int g_fwResult = 1, g_eeResult = 1;
int FakeFirmware(BYTE* v) {
  memcpy(v, g_fw, 2);
  return g_fwResult;
}
int FakeEeprom(BYTE* v) {
  memcpy(v, g_ee, 2);
  return g_eeResult;
}
int FakeMac(BYTE* m) {
  // Chosen to check zero padding and upper-case hex, giving "00-0C-AB-01-FF-7A".
  const BYTE mac[6] = {0x00, 0x0C, 0xab, 0x1, 0xFF, 0x7a};
  memcpy(m, mac, 6);
  return 1;
}
int FakeOs() { return 12; }
int FakeWow64() { return 0; }
// Points at a path where no file exists, so the driver version label stays empty.
int FakeDriverPath(const ADAPTER_INFO*, char* path) {
  strcpy(path, "/nonexistent/driver.sys");
  return 1;
}

// Binds the fakes into VOAPAPI. The skin file hides the MAC label (first value 0) and shows the
// firmware label at left 50, top 60.
TEST(ApAbout, VersionPageFormatsTheLibrarysAnswersOnEveryShowing) {
  ApTestDir dir;
  VOAPAPI.VOAP_GetFirmwareVer = &FakeFirmware;
  VOAPAPI.VOAP_GetEEPROMVer = &FakeEeprom;
  VOAPAPI.VOAP_GetMacAddrs = &FakeMac;
  VOAPAPI.VOAP_GetWinOS = &FakeOs;
  VOAPAPI.VOAP_IsWow64 = &FakeWow64;
  VOAPAPI.VOAP_GetDriverPath = &FakeDriverPath;
  dir.Write("ApSkin.ini", "[AboutFrame]\nLabelMacAddrValueVisPos=0,0,0\nLabelFWVerValueVisPos=1,50,60\n");
  TFormAbout about(nullptr);
  TFrameAboutVersion* page = about.FrameAboutVersion;
  EXPECT_FALSE(page->lblMACAddress->GetVisible());
  EXPECT_EQ(page->lblFirmwareVersion->GetLeft(), 50);
  EXPECT_EQ(page->lblFirmwareVersion->GetTop(), 60);
  EXPECT_FALSE(page->ImgWebSiteLink->GetEnabled());
  EXPECT_FALSE(about.TabBtnVersion->GetVisible());

  // Firmware bytes {5,2} show as "2.5", second byte first; EEPROM bytes {1,3} show as "1.3", in
  // the order read.
  g_fw[0] = 5, g_fw[1] = 2;
  g_ee[0] = 1, g_ee[1] = 3;
  about.FormShow(nullptr);
  EXPECT_EQ(about.pCurFrame, page);
  EXPECT_EQ(page->lblFirmwareVersion->GetText(), "2.5");
  EXPECT_EQ(page->lblEEPROMVersion->GetText(), "1.3");
  EXPECT_EQ(page->lblMACAddress->GetText(), "00-0C-AB-01-FF-7A");
  EXPECT_EQ(page->lblDriverVersion->GetText(), "");  // no such driver file

  // Shown again: read again.  A failed read hides its labels for good.
  g_fw[0] = 9;
  // 0x100 has a low byte of 0, so the EEPROM read counts as failed and its labels are hidden;
  // setting the result back to 1 does not show them again.
  g_eeResult = 0x100;  // only the low byte counts
  about.FormShow(nullptr);
  EXPECT_EQ(page->lblFirmwareVersion->GetText(), "2.9");
  EXPECT_FALSE(page->lblEEPROMVersion->GetVisible());
  EXPECT_FALSE(page->lblEEPROMVersionTxt->GetVisible());
  g_eeResult = 1;
  about.FormShow(nullptr);
  EXPECT_FALSE(page->lblEEPROMVersion->GetVisible());

// Expands VOAP_EXPORTS to null every library entry, so later tests do not reach these fakes.
#define VO_UNBIND(ret, name, params) VOAPAPI.name = nullptr;
  VOAP_EXPORTS(VO_UNBIND)
#undef VO_UNBIND
  VclTest::Reset();
}

}  // namespace
