// The device map of the Wi-Fi Direct page: the ring arithmetic as tables, then the map
// drawn, selected, turned and connected on the main window's fixture.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "AdvancedForm.h"
#include "ResourceForm.h"
#include "WiFiDirectMap.h"
#include "wifidirect_fixture.h"

using namespace wdmap;

// ---------------------------------------------------------------------------------------
// Arithmetic
// ---------------------------------------------------------------------------------------
TEST(WiFiDirectMapArithmetic, RingAndMembersTurnOnlyWithinTheirBounds) {
  enum Op { Cw, Ccw, SubCw, SubCcw, Clamp };
  struct Case { Op op; int32_t index, count, after; bool turned; } cases[] = {
      {Cw, -2, 1, -2, false},  // one element in the middle stays there
      {Cw, -1, 2, -2, true},   {Cw, 0, 5, -1, true}, {Cw, 3, 9, 2, true},
      {Ccw, -2, 1, -2, false},  // -2 is not below 1 - 3
      {Ccw, -1, 2, -1, false}, {Ccw, -1, 3, 0, true}, {Ccw, 0, 5, 1, true},
      {Ccw, 1, 5, 2, true},     {Ccw, 2, 5, 2, false},  // the last element is in the middle
      {SubCw, 0, 4, 0, false},  {SubCw, 2, 4, 1, true},
      {SubCcw, 0, 2, 0, false}, {SubCcw, 0, 3, 1, true}, {SubCcw, 1, 3, 1, false},
      // The first member shown after the ring brought another device into the middle.
      {Clamp, 0, 0, 0, false},  {Clamp, 2, 4, 2, false}, {Clamp, 2, 3, 1, false},
      {Clamp, 3, 2, 0, false},  {Clamp, 1, 1, 0, false}, {Clamp, -1, 3, 0, false},
  };
  for (const Case& c : cases) {
    int32_t i = c.index;
    bool turned = false;
    switch (c.op) {
      case Cw: turned = TurnRingClockwise(i); break;
      case Ccw: turned = TurnRingCounter(i, c.count); break;
      case SubCw: turned = TurnMembersClockwise(i); break;
      case SubCcw: turned = TurnMembersCounter(i, c.count); break;
      case Clamp: i = ClampFirstMember(i, c.count); break;
    }
    EXPECT_EQ(i, c.after) << c.op << " " << c.index << " " << c.count;
    EXPECT_EQ(turned, c.turned) << c.op << " " << c.index << " " << c.count;
  }
}

TEST(WiFiDirectMapArithmetic, WheelActsOnEveryThirdNotchAndOnlyForWholeNotches) {
  int32_t counter = kWheelNotchesPerTurn;
  std::string acts;
  for (int i = 0; i < 8; ++i) acts += WheelNotchActs(counter) ? 'X' : '.';
  EXPECT_EQ(acts, "X..X..X.");
  EXPECT_EQ(counter, 1);
  EXPECT_EQ(WheelTurn(120), 1);
  EXPECT_EQ(WheelTurn(-120), -1);
  for (int d : {0, 60, -60, 240, -240}) EXPECT_EQ(WheelTurn(d), 0) << d;
}

TEST(WiFiDirectMapArithmetic, DragsAlongTheArcTurnTheRing) {
  // Half distances between the design places: ring 0 to 1 (36, 7), 1 to 2 (36, 11),
  // 3 to 4 (7, 34).
  struct Case { DragPlace place; int dx, dy, nx, ny, px, py, turn; } cases[] = {
      {DragPlace::First, 40, 10, 36, 7, 0, 0, 1},    // down and right
      {DragPlace::First, -40, 3, 36, 7, 0, 0, -1},   // left, almost level
      {DragPlace::First, -40, 10, 36, 7, 0, 0, 0},   // left but too steep
      {DragPlace::First, 36, 10, 36, 7, 0, 0, 0},    // not past half way
      {DragPlace::Middle, 40, 12, 36, 11, 36, 7, 1},
      {DragPlace::Middle, -40, -8, 36, 11, 36, 7, -1},
      {DragPlace::Middle, 40, 5, 36, 11, 36, 7, 0},
      {DragPlace::Last, 3, 40, 0, 0, 7, 34, 1},      // straight down
      {DragPlace::Last, 10, 40, 0, 0, 7, 34, 0},     // too far sideways
      {DragPlace::Last, -10, -40, 0, 0, 7, 34, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DragTurn(c.place, c.dx, c.dy, c.nx, c.ny, c.px, c.py), c.turn)
        << (int)c.place << " " << c.dx << "," << c.dy;
  EXPECT_EQ(HalfWay(33, 106), 36);
  EXPECT_EQ(HalfWay(106, 33), -36);  // rounded toward zero
}

namespace {
// A primary device type: category and sub-category in network order, the OUI's last byte.
std::array<BYTE, 8> Type(uint16_t category, uint16_t sub = 0, BYTE ouiLast = 0x04) {
  return {BYTE(category >> 8), BYTE(category), 0x00, 0x50, 0xF2, ouiLast, BYTE(sub >> 8), BYTE(sub)};
}
}  // namespace

TEST(WiFiDirectMapArithmetic, PicturesFollowTheDeviceCategory) {
  struct Case { std::array<BYTE, 8> type; bool owner; const char* picture; } cases[] = {
      {Type(1, 1), false, "ImgDevicePC"},        {Type(1, 6), true, "ImgDevicePC_Owner"},
      {Type(1, 5), false, "ImgDeviceNB"},        {Type(1, 1, 0x00), false, "ImgDeviceNB"},
      {Type(1, 2), true, "ImgDevicePC_Owner"},   {Type(3), false, "ImgDevicePrinter"},
      {Type(4), true, "ImgDeviceCamera_Owner"},  {Type(6), false, "ImgDeviceAP"},
      {Type(7), false, "ImgDeviceTV"},           {Type(10), false, "ImgDeviceSmartphone"},
      {Type(5), false, "ImgDeviceUnknown"},      {Type(0x0100), true, "ImgDeviceUnknown_Owner"},
  };
  for (const Case& c : cases) EXPECT_EQ(DevicePictureName(c.type.data(), c.owner), c.picture) << c.picture;
}

TEST(WiFiDirectMapArithmetic, LabelsAreCutAfterEightBytesAtACharacterBoundary) {
  struct Case { const char* name; const char* label; } cases[] = {
      {"", ""},
      {"Printer1", "Printer1"},
      {"Printer12", "Printer1.."},
      {"ABCDEFG\xC3\xA9", "ABCDEFG.."},             // é would be split at byte 8
      {"ABCDEF\xC3\xA9X", "ABCDEF\xC3\xA9.."},      // é ends at byte 8
      {"\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", "\xE2\x82\xAC\xE2\x82\xAC.."},  // three euro signs
  };
  for (const Case& c : cases) EXPECT_EQ(DeviceLabel(c.name), c.label) << c.name;
}

// ---------------------------------------------------------------------------------------
// The map on the page
// ---------------------------------------------------------------------------------------
namespace {

class WiFiDirectMap : public WiFiDirectTest {
 protected:
  void SetUp() override {
    WiFiDirectTest::SetUp();
    Begin();
    EnableAs("Desk");
    CUISTR& t = Texts();
    t.STR_WIFIDIRECT_DEVICEINFO = "Device:";
    t.STR_WIFIDIRECT_OWNER = "Owner";
    t.STR_WIFIDIRECT_CLIENT = "Client";
    t.STR_WIFIDIRECT_MEMBERNUM = "%d members";
  }

  static _DEVICE_ENTRY Dev(const std::string& name, uint16_t category, int rule, BYTE macLast) {
    _DEVICE_ENTRY e{};
    PutWifiDirectName(e.chDeviceName, &e.ulStringLen, name);
    const auto type = Type(category, 1);
    memcpy(e.nPrimaryDeviceType, type.data(), 8);
    const BYTE mac[6] = {0x02, 0x11, 0x22, 0x33, 0x44, macLast};
    memcpy(e.MacAddr, mac, 6);
    e.nRule = rule;
    return e;
  }
  void Add(const _DEVICE_ENTRY& d, std::vector<_DEVICE_ENTRY> members = {}) {
    _WIFI_DIRECT_TOPOPOGY el;
    el.Device = d;
    el.Device.nNumOfSubMember = (int32_t)members.size();
    el.vecSubDeviceList = std::move(members);
    Page()->m_vecTopology.push_back(el);
  }
  // The map drawn with the first index the model gives a map of this size.
  void Draw() {
    TFrameAdvancedWiFiDirect* p = Page();
    p->m_nVecTopologySize = (int32_t)p->m_vecTopology.size();
    p->m_nIndexInVecForDevice0 = FirstRingIndex(p->m_vecTopology.size());
    p->m_nIndexInVecForDevice2_0 = 0;
    p->UpdateTopology();
  }
  // The labels of the seven places; an empty string for a hidden place.
  std::vector<std::string> Shown() {
    std::vector<std::string> out;
    for (int i = 0; i < TFrameAdvancedWiFiDirect::kPlaces; ++i)
      out.push_back(Page()->ImgDevice[i]->GetVisible() ? Page()->lblDevice[i]->GetText() : "");
    return out;
  }
  static bool Shows(TImage* place, const char* picture) {
    const TPixelImage a = place->GetPicture()->Render(), b = FormResource->FindImage(picture)->GetPicture()->Render();
    return a.Width == b.Width && a.Height == b.Height && a.Pixels == b.Pixels && !a.Pixels.empty();
  }
  // The wheel turned over a point of the page.
  void Wheel(int delta, int x, int y) {
    const TPoint o = FormAdvanced->ClientToScreen(TPoint(0, 0));
    VclInput::MouseWheel(Page()->ImgDevice[2], TShiftState(), delta, o.X + Page()->GetLeft() + x,
                         o.Y + Page()->GetTop() + y);
  }
  using V = std::vector<std::string>;
};

}  // namespace

TEST_F(WiFiDirectMap, FiveElementsFillTheRingAndTurnUntilTheLastIsInTheMiddle) {
  TFrameAdvancedWiFiDirect* p = Page();
  Add(Dev("Laptop", 1, 2, 1));
  Add(Dev("Phone", 10, 2, 2));
  Add(Dev("Television", 7, 1, 3), {Dev("Camera", 4, 3, 4), Dev("Printer", 3, 3, 5)});
  Add(Dev("Legacy", 6, 2, 6));
  p->m_vecTopology.back().Device.EntryStatus = 1;
  Add(Dev("Access", 6, 2, 7));
  Draw();
  EXPECT_EQ(Shown(), (V{"Laptop", "Phone", "Televisi..", "Legacy", "Access", "Camera", "Printer"}));
  EXPECT_EQ(p->ImgDevice[2]->GetHint(), "Television");
  EXPECT_TRUE(Shows(p->ImgDevice[0], "ImgDevicePC"));  // computer, sub-category 1
  EXPECT_TRUE(Shows(p->ImgDevice[1], "ImgDeviceSmartphone"));
  EXPECT_TRUE(Shows(p->ImgDevice[2], "ImgDeviceTV_Owner"));  // it has members
  EXPECT_TRUE(Shows(p->ImgDevice[3], "ImgDeviceLegacy"));
  EXPECT_TRUE(Shows(p->ImgDevice[5], "ImgDeviceCamera"));    // members never as owners
  for (int k = 0; k < 5; ++k) EXPECT_EQ(p->ImgDeviceGO[k]->GetVisible(), k == 2) << k;
  // Discovered devices have no line to this one; members always have one to theirs.
  for (int k = 0; k < 7; ++k) EXPECT_EQ(p->ImgConnectDevice[k]->GetVisible(), k >= 5) << k;
  // The legacy device and the members under a discovered owner are offered no command.
  const TPopupMenu* menus[7] = {p->DevicePopupMenu, p->DevicePopupMenu, p->DevicePopupMenu, p->EmptyPopupMenu,
                                p->DevicePopupMenu, p->EmptyPopupMenu,  p->EmptyPopupMenu};
  for (int k = 0; k < 7; ++k) EXPECT_EQ(p->ImgDevice[k]->GetPopupMenu(), menus[k]) << k;

  p->BtnRotationCounterClick(nullptr);
  EXPECT_EQ(Shown(), (V{"Phone", "Televisi..", "Legacy", "Access", "", "", ""}));
  p->BtnRotationCounterClick(nullptr);
  EXPECT_EQ(Shown(), (V{"Televisi..", "Legacy", "Access", "", "", "", ""}));
  p->BtnRotationCounterClick(nullptr);  // refused: the last element is in the middle
  EXPECT_EQ(p->m_nIndexInVecForDevice0, 2);
  for (int i = 0; i < 4; ++i) p->BtnRotationClockwiseClick(nullptr);
  EXPECT_EQ(p->m_nIndexInVecForDevice0, -2);  // the first element is in the middle
  EXPECT_EQ(Shown(), (V{"", "", "Laptop", "Phone", "Televisi..", "", ""}));
  p->BtnRotationClockwiseClick(nullptr);  // refused
  EXPECT_EQ(p->m_nIndexInVecForDevice0, -2);
}

TEST_F(WiFiDirectMap, OneElementSitsInTheMiddleAndTheOwnGroupIsLinked) {
  TFrameAdvancedWiFiDirect* p = Page();
  // This device owns the group: its client is linked to it and offered no command.
  p->MyDeviceData.nRule = 1;
  _DEVICE_ENTRY client = Dev("Phone", 10, 2, 2);
  client.bConnectToMe = 1;
  Add(client);
  Draw();
  EXPECT_EQ(p->m_nIndexInVecForDevice0, -2);
  EXPECT_EQ(Shown(), (V{"", "", "Phone", "", "", "", ""}));
  EXPECT_TRUE(p->ImgConnectDevice[2]->GetVisible());
  EXPECT_EQ(p->ImgDevice[2]->GetPopupMenu(), p->EmptyPopupMenu);
  p->BtnRotationClockwiseClick(nullptr);
  p->BtnRotationCounterClick(nullptr);
  EXPECT_EQ(p->m_nIndexInVecForDevice0, -2);
  // An owner found by discovery while this device owns a group: no command either.
  p->m_vecTopology.clear();
  Add(Dev("Owner", 1, 1, 3));
  Draw();
  EXPECT_EQ(p->ImgDevice[2]->GetPopupMenu(), p->EmptyPopupMenu);
  p->MyDeviceData.nRule = 2;
  p->UpdateTopology();
  EXPECT_EQ(p->ImgDevice[2]->GetPopupMenu(), p->DevicePopupMenu);
}

TEST_F(WiFiDirectMap, MembersTurnAndTheFirstShownIsClampedWhenTheRingBringsASmallerGroup) {
  TFrameAdvancedWiFiDirect* p = Page();
  Add(Dev("Small", 1, 1, 1), {Dev("S1", 10, 3, 11), Dev("S2", 10, 3, 12)});
  Add(Dev("Big", 1, 1, 2), {Dev("B1", 10, 3, 21), Dev("B2", 10, 3, 22), Dev("B3", 10, 3, 23), Dev("B4", 10, 3, 24)});
  Add(Dev("Lone", 3, 2, 3));
  Draw();  // index -1: Big in the middle
  EXPECT_EQ(Shown(), (V{"", "Small", "Big", "Lone", "", "B1", "B2"}));
  p->BtnRotationCounter_subClick(nullptr);
  p->BtnRotationCounter_subClick(nullptr);
  p->BtnRotationCounter_subClick(nullptr);  // refused: B4 is shown last
  EXPECT_EQ(p->m_nIndexInVecForDevice2_0, 2);
  EXPECT_EQ(Shown(), (V{"", "Small", "Big", "Lone", "", "B3", "B4"}));
  // Small comes into the middle: its two members show, not none.
  p->BtnRotationClockwiseClick(nullptr);
  EXPECT_EQ(Shown(), (V{"", "", "Small", "Big", "Lone", "S1", "S2"}));
  EXPECT_EQ(p->m_nIndexInVecForDevice2_0, 0);
  VclInput::MouseDown(p->ImgDevice[6], mbLeft, TShiftState(), 5, 5);
  EXPECT_EQ(WifiDirectName(p->m_SeleteDeviceEntry.chDeviceName, p->m_SeleteDeviceEntry.ulStringLen), "S2");
  p->BtnRotationClockwise_subClick(nullptr);  // refused at the first member
  EXPECT_EQ(p->m_nIndexInVecForDevice2_0, 0);
}

TEST_F(WiFiDirectMap, PressingSelectsClickingBringsAGroupToTheMiddleDraggingTurns) {
  TFrameAdvancedWiFiDirect* p = Page();
  Add(Dev("Owner & Co", 1, 1, 1), {Dev("M1", 10, 3, 11), Dev("M2", 10, 3, 12)});
  for (int i = 2; i <= 5; ++i) Add(Dev("Dev" + std::to_string(i), 10, 2, (BYTE)i));
  Draw();  // index 0
  // A press selects and fills the information box; the click turns the owner two steps.
  VclInput::Click(p->ImgDevice[0], 10, 10);
  EXPECT_EQ(p->grpBoxDeivceInfo->GetText(), "Device: Owner && Co");
  EXPECT_EQ(p->lblMACAddress->GetText(), "02-11-22-33-44-01");
  EXPECT_EQ(p->lblPreSharedKey->GetText(), "Owner");
  EXPECT_EQ(p->lblDeviceNum->GetText(), "2 members");
  EXPECT_EQ(p->m_nIndexInVecForDevice0, -2);
  EXPECT_EQ(Shown()[2], "Owner & ..");
  EXPECT_EQ(Shown()[5], "M1");
  // A device without members is only selected.
  VclInput::Click(p->ImgDevice[3], 10, 10);
  EXPECT_EQ(p->lblPreSharedKey->GetText(), "Client");
  EXPECT_EQ(p->lblDeviceNum->GetText(), "");
  EXPECT_EQ(p->m_nIndexInVecForDevice0, -2);
  // Dragged down and right from ring 3 past half way to ring 4: clockwise is refused at
  // -2; dragged up and left: counter-clockwise.
  VclInput::MouseDown(p->ImgDevice[3], mbLeft, TShiftState(), 10, 10);
  VclInput::MouseUp(p->ImgDevice[3], mbLeft, TShiftState(), 10 + 8, 10 + 35);
  EXPECT_EQ(p->m_nIndexInVecForDevice0, -2);
  VclInput::MouseDown(p->ImgDevice[3], mbLeft, TShiftState(), 20, 20);
  VclInput::MouseUp(p->ImgDevice[3], mbLeft, TShiftState(), 20 - 19, 20 - 33);
  EXPECT_EQ(p->m_nIndexInVecForDevice0, -1);
  // A right press selects but keeps the last left press as the drag's start.
  VclInput::MouseDown(p->ImgDevice[2], mbRight, TShiftState(), 40, 40);
  EXPECT_EQ(p->m_nMouseDownX, 20);
  EXPECT_EQ(WifiDirectName(p->m_SeleteDeviceEntry.chDeviceName, p->m_SeleteDeviceEntry.ulStringLen), "Dev2");
}

TEST_F(WiFiDirectMap, TheWheelTurnsTheRingOrTheMembersOnEveryThirdNotch) {
  TFrameAdvancedWiFiDirect* p = Page();
  FormAdvanced->TabBtnWiFiDirectClick(nullptr);
  ASSERT_EQ(FormAdvanced->pCurFrame, p);
  for (int i = 0; i < 6; ++i) Add(Dev("D" + std::to_string(i), 10, 2, (BYTE)i));
  p->m_vecTopology[3].Device.nNumOfSubMember = 3;
  p->m_vecTopology[3].vecSubDeviceList = {Dev("M1", 10, 3, 11), Dev("M2", 10, 3, 12), Dev("M3", 10, 3, 13)};
  Draw();  // index 0
  // Over the ring (left of a ring picture's right edge, below its top).
  for (int i = 0; i < 4; ++i) Wheel(-120, 60, 100);
  EXPECT_EQ(p->m_nIndexInVecForDevice0, 2);  // the 1st and the 4th notch turned
  Wheel(60, 60, 100);  // counted, but no whole notch
  Wheel(120, 60, 100);
  Wheel(120, 60, 100);  // the 7th acts: clockwise
  EXPECT_EQ(p->m_nIndexInVecForDevice0, 1);
  // D3 with its members is in the middle now; above the middle picture to its right the
  // members turn, with their own counter.
  ASSERT_TRUE(p->ImgDevice[5]->GetVisible());
  Wheel(-120, 300, 30);
  EXPECT_EQ(p->m_nIndexInVecForDevice2_0, 1);
  EXPECT_EQ(p->m_nIndexInVecForDevice0, 1);
  // Below the top of the information box nothing turns, and not on another page.
  const int below = p->grpBoxDeivceInfo->GetTop() + 5;
  for (int i = 0; i < 3; ++i) Wheel(120, 60, below);
  EXPECT_EQ(p->m_nIndexInVecForDevice0, 1);
  FormAdvanced->TabBtnWirelessClick(nullptr);
  for (int i = 0; i < 3; ++i) Wheel(120, 60, 100);
  EXPECT_EQ(p->m_nIndexInVecForDevice0, 1);
}

TEST_F(WiFiDirectMap, AScanDrawsTheScenarioPeersAndDoubleClickingOneConnectsToIt) {
  TFrameAdvancedWiFiDirect* p = Page();
  p->OnScan(nullptr);
  Tick(1500);
  // Two peers: the ring starts at -1, so they sit in places 1 and 2.
  EXPECT_EQ(Shown(), (V{"", "Phone", "Printer", "", "", "", ""}));
  EXPECT_TRUE(p->ImgDeviceGO[2]->GetVisible());  // the printer runs a group
  Texts().STR_WIFIDIRECT_CONNECT_WAIT = "Connecting";
  bool wizard = false;
  AnswerWizard([&](TFormWiFiDirectSetting* w) {
    wizard = true;
    // The phone as discovered offers push button only.
    EXPECT_TRUE(w->FrameWiFiDirectSettingWPS->rBtnPBC->GetChecked());
    w->BtnWiFiDirectNextClick(nullptr);
    w->BtnWiFiDirectNextClick(nullptr);
  });
  ClearLog();
  VclInput::DblClick(p->ImgDevice[1], 10, 10);
  EXPECT_TRUE(wizard);
  EXPECT_TRUE(DebugSaw("ImgDevice1DblClick"));
  EXPECT_EQ(p->grpBoxDeivceInfo->GetText(), "Device: Phone");
  EXPECT_TRUE(Logged("VOWL_SetWifiDirectWpseConfig(ConfigMode=3)"));
  const WIFIDIRECT_WPSE_PROFILE& rec = Wizard()->m_data_WIFIDIRECT_WPSE_Profile;
  EXPECT_EQ(std::string(rec.DeviceNameList[0], 5), "Phone");
  EXPECT_EQ(rec.MacAddrList[0][5], 0x01);
}

TEST_F(WiFiDirectMap, AConnectionStartedOnTheMapEndsWithThePeerLinkedToThisDevice) {
  TFrameAdvancedWiFiDirect* p = Page();
  p->OnScan(nullptr);
  Tick(1500);
  AnswerWizard([](TFormWiFiDirectSetting* w) {
    w->BtnWiFiDirectNextClick(nullptr);
    w->BtnWiFiDirectNextClick(nullptr);
  });
  VclInput::DblClick(p->ImgDevice[1], 10, 10);
  for (int i = 0; i < 30; ++i) Tick(1000);
  // This device's intent is the higher: it owns the group, and the phone is its client,
  // alone on the map, linked and offered no command.
  EXPECT_EQ(p->MyDeviceData.nRule, 1);
  EXPECT_EQ(Shown(), (V{"", "", "Phone", "", "", "", ""}));
  EXPECT_TRUE(p->ImgConnectDevice[2]->GetVisible());
  EXPECT_EQ(p->ImgDevice[2]->GetPopupMenu(), p->EmptyPopupMenu);
  VclTest::OnModal("TFormWiFiDirectSetting", [](TForm*) { ADD_FAILURE() << "no wizard for a linked device"; });
  ClearLog();
  VclInput::DblClick(p->ImgDevice[2], 10, 10);
  EXPECT_TRUE(CallsOf("VOWL_SetWifiDirectWpseConfig").empty());
  // A new scan adds the printer; the phone stays linked, and the printer, running a group
  // of its own, is offered nothing while this device owns one.
  p->OnScan(nullptr);
  Tick(5000);
  EXPECT_EQ(Shown(), (V{"", "Phone", "Printer", "", "", "", ""}));
  EXPECT_TRUE(p->ImgConnectDevice[1]->GetVisible());
  EXPECT_FALSE(p->ImgConnectDevice[2]->GetVisible());
  EXPECT_EQ(p->ImgDevice[2]->GetPopupMenu(), p->EmptyPopupMenu);
}
