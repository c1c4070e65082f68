// The WMM page, the test page and the management-frame-protection test window against the
// simulated driver's stored settings and link.
#include <algorithm>
#include <cstring>
#include <memory>

#include "AdvancedCCXFrame.h"
#include "AdvancedWMMFrame.h"
#include "ClientCommon.h"
#include "MFPTestForm.h"
#include "advanced_fixture.h"

namespace {

class QosTest : public AdvancedTest {
 protected:
  void Begin(int os = 12) {
    StartWith("", os);
    VOWLAPI.bSupportWMM = 1;
    mfp_ = std::make_unique<TFormMFPTest>(nullptr);
    FormMFPTest = mfp_.get();
  }
  void TearDown() override {
    FormMFPTest = nullptr;
    mfp_.reset();
    AdvancedTest::TearDown();
  }
  std::unique_ptr<TFormMFPTest> mfp_;
  TFrameAdvancedWMM* Wmm() { return FormAdvanced->FrameAdvancedWMM; }
  WMM_APSD_SETTING StoredWmm() {
    WMM_APSD_SETTING s;
    memset(&s, 0, sizeof s);
    Export<int (*)(WMM_APSD_SETTING*)>("VOWL_QueryAndReadWMMCapability")(&s);
    return s;
  }
  MFP_CONTROL StoredMfp() {
    MFP_CONTROL c;
    memset(&c, 0, sizeof c);
    Export<int (*)(MFP_CONTROL*)>("VOWL_QueryMFPCtrl")(&c);
    return c;
  }
  bool Linked() {
    WLAN_STATUS st;
    memset(&st, 0, sizeof st);
    WLAN_STATUS_QUERY q{{0, 1, 0, 0, 0}};
    Export<int (*)(WLAN_STATUS*, WLAN_STATUS_QUERY)>("VOWL_QueryWLANStatus")(&st, q);
    return st.status == VoStatus_Connected;
  }
};

}  // namespace

TEST_F(QosTest, WmmPageAppliesEachBoxAndTheSettingsSurviveARestart) {
  Begin();
  Wmm()->OnEnterPage();
  EXPECT_TRUE(Wmm()->chBoxWMM->GetChecked());  // the driver's default
  EXPECT_FALSE(Wmm()->chBoxAC_VO->GetEnabled());

  // Power save first sends the categories, then switches power save on.
  Wmm()->chBoxAC_VI->SetChecked(true);  // disabled boxes are still set from code
  ClearLog();
  Wmm()->chBoxPowerSaveEnable->SetChecked(true);
  EXPECT_EQ(CallsOf("VOWL_SetAndWriteAPSDSetting"),
            (std::vector<std::string>{"VOWL_SetAndWriteAPSDSetting(wmm=0, apsd=0, be=0, bk=0, vi=1, vo=0)"}));
  EXPECT_TRUE(Logged("VOWL_EnableAPSD(wmm=0, apsd=1, be=0, bk=0, vi=0, vo=0)"));
  Wmm()->chBoxAC_VO->SetChecked(true);
  WMM_APSD_SETTING s = StoredWmm();
  EXPECT_EQ(std::vector<ULONG>({s.bWMMEnable, s.bAPSDEnable, s.bACBE, s.bACBK, s.bACVI, s.bACVO}),
            std::vector<ULONG>({1, 1, 0, 0, 1, 1}));

  // A new process reads it back.
  ASSERT_EQ(Export<int (*)()>("SIM_ReloadState")(), 1);
  EXPECT_TRUE(StoredWmm().bACVO);
  Wmm()->OnEnterPage();
  EXPECT_TRUE(Wmm()->chBoxAC_VO->GetChecked());

  // WMM off turns power save and every category off first.
  ClearLog();
  Wmm()->chBoxWMM->SetChecked(false);
  const std::vector<std::string> calls = Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(CallsOf("VOWL_UpdateWMMEnable"),
            (std::vector<std::string>{"VOWL_UpdateWMMEnable(wmm=0, apsd=0, be=0, bk=0, vi=0, vo=0)"}));
  s = StoredWmm();
  EXPECT_EQ(std::vector<ULONG>({s.bWMMEnable, s.bAPSDEnable, s.bACBE, s.bACBK, s.bACVI, s.bACVO}),
            std::vector<ULONG>({0, 0, 0, 0, 0, 0}));
}

TEST_F(QosTest, WmmChangeLeavesAnOpenLinkAlone) {
  Begin();
  Connect();  // open network
  Wmm()->OnEnterPage();
  ClearLog();
  Wmm()->chBoxWMM->SetChecked(false);
  EXPECT_TRUE(CallsOf("VOWL_WlanConnect").empty());
  EXPECT_TRUE(Linked());

}

// An encrypted link is reconnected with what it was made with, a stored profile or not (a
// network joined from the site survey): on newer systems through the system's profile the
// link status names (the stored one, or the temporary one the system keeps for the link), on
// older ones by its SSID with the driver's current settings.
TEST_F(QosTest, WmmChangeReconnectsAnEncryptedLink) {
  const struct {
    int os;
    bool stored;
    const char* connect;
  } cases[] = {
      {12, true, "VOWL_WlanConnect(Psk, 1, CorvanePsk, 0, 7, 4)"},
      {9, true, "VOWL_SetSSID(CorvanePsk)"},
      {9, false, "VOWL_SetSSID(CorvanePsk)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "os " << c.os << (c.stored ? ", stored profile" : ", no stored profile"));
    Begin(c.os);
    ASSERT_EQ(Export<int (*)(const char*)>("SIM_AddNetwork")(
                  "SSID=CorvanePsk;BSSID=00:1C:F0:10:00:09;Channel=6;Signal=-50;Security=WPA2PSK;Cipher=AES;"
                  "Key=secret123"),
              1);
    WLANPROFILE p = MakeProfile(c.stored ? "Psk" : "", Ndis802_11AuthModeWPA2PSK, Ndis802_11Encryption3Enabled);
    p.SSID.SsidLength = 10;
    memcpy(p.SSID.Ssid, "CorvanePsk", 10);
    memcpy(p.chPskKey, "secret123", 9);
    p.nPskKeyLen = 9;
    if (c.stored) {
      ASSERT_EQ(Export<int (*)(const char*, const WLANPROFILE*)>("VOWL_WriteProfile")("Psk", &p), VOWL_ERROR_SUCCESS);
    }
    // Connected through the main window's queue, as the profile window and the site survey do.
    FormMain->InsertAction({actionTypeProfile, &p});
    Tick(3000);
    Wmm()->OnEnterPage();
    Tick(3000);
    ASSERT_TRUE(Linked());
    ClearLog();
    Wmm()->chBoxWMM->SetChecked(false);
    EXPECT_EQ(CallsOf(c.os >= 10 ? "VOWL_WlanDisconnect" : "VOWL_Disassociate").size(), 1u);
    EXPECT_EQ(CallsOf(c.os >= 10 ? "VOWL_WlanConnect" : "VOWL_SetSSID"), std::vector<std::string>{c.connect});
    EXPECT_FALSE(Linked());
    Tick(3000);
    EXPECT_TRUE(Linked()) << "the link did not come back";
    TearDown();
    SetUp();
  }
}

TEST_F(QosTest, AFailedWmmQueryChangesNothing) {
  Begin();
  Wmm()->OnEnterPage();
  ASSERT_TRUE(Wmm()->chBoxWMM->GetChecked());
  sim.FailExport("VOWL_QueryAndReadWMMCapability", 0);
  ClearLog();
  Wmm()->OnEnterPage();
  EXPECT_TRUE(Wmm()->chBoxWMM->GetChecked());
  EXPECT_TRUE(CallsOf("VOWL_UpdateWMMEnable").empty());
}

TEST_F(QosTest, MfpWindowSetsItsBytesAndRunsTheTests) {
  Begin();
  Connect();
  ASSERT_TRUE(Linked());
  TFormMFPTest* f = FormMFPTest;
  f->FormShow(nullptr);
  for (TCheckBox* b : f->m_Boxes) EXPECT_FALSE(b->GetChecked());

  // Apply sets bytes 0-2 only; inject sets 3-9 and 11 and keeps 0-2.
  const struct { const char* name; std::vector<int> ticked; void (TFormMFPTest::*click)(TObject*); const char* sent; } cases[] = {
      {"apply, required only", {1, 4}, &TFormMFPTest::BtnApplyClick, "VOWL_SetMFPCtrl(0 1 0 0 0 0 0 0 0 0 0 0)"},
      {"apply, enable", {0}, &TFormMFPTest::BtnApplyClick, "VOWL_SetMFPCtrl(1 0 0 0 0 0 0 0 0 0 0 0)"},
      {"inject, nothing chosen", {}, &TFormMFPTest::btnInjectClick, "VOWL_SetMFPCtrl(1 0 0 0 0 0 0 0 0 0 0 1)"},
      {"inject unprotected deauth", {4, 9}, &TFormMFPTest::btnInjectClick, "VOWL_SetMFPCtrl(1 0 0 0 1 0 0 0 0 1 0 1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < 10; ++i) f->m_Boxes[i]->SetChecked(std::find(c.ticked.begin(), c.ticked.end(), i) != c.ticked.end());
    ClearLog();
    (f->*c.click)(nullptr);
    EXPECT_EQ(CallsOf("VOWL_SetMFPCtrl"), std::vector<std::string>{c.sent});
  }
  // With protection on, the forged deauthentication is dropped: the link stays.
  EXPECT_TRUE(Linked());
  // Without it, a real one ends the link.
  f->m_Boxes[0]->SetChecked(false);
  f->BtnApplyClick(nullptr);
  f->m_Boxes[9]->SetChecked(false);
  f->btnInjectClick(nullptr);
  EXPECT_FALSE(Linked());

  // The stored settings survive a restart and show.
  ASSERT_EQ(Export<int (*)()>("SIM_ReloadState")(), 1);
  f->FormShow(nullptr);
  EXPECT_EQ(StoredMfp().field[4], 1);
  EXPECT_TRUE(f->chBoxDeauth->GetChecked());
  EXPECT_FALSE(f->chBoxMFP_Enable->GetChecked());

  // A failed query sends nothing and leaves the boxes.
  sim.FailExport("VOWL_QueryMFPCtrl", 0);
  ClearLog();
  f->BtnApplyClick(nullptr);
  f->FormShow(nullptr);
  EXPECT_TRUE(CallsOf("VOWL_SetMFPCtrl").empty());
  EXPECT_TRUE(f->chBoxDeauth->GetChecked());
}

TEST_F(QosTest, SilentLinkDownDropsTheLink) {
  Begin();
  Connect();
  ASSERT_TRUE(Linked());
  FormMFPTest->btnSilentLinkDownClick(nullptr);
  EXPECT_FALSE(Linked());
  EXPECT_EQ(StoredMfp().field[10], 0);  // an action, never kept
}

// A setting or command the library refuses is told, once for a click however many handlers it
// runs, and a refused setting takes no further effect.
TEST_F(QosTest, RefusalsAreTold) {
  Begin();
  const std::string notStored = std::string("not shown: ") + kSettingNotStored;
  const std::string refused = std::string("not shown: ") + kCommandRefused;
  auto clearFailures = [&] { Export<void (*)()>("SIM_ClearFailures")(); };

  // WMM off with power save and a category on runs three handlers, each refused.
  Wmm()->OnEnterPage();
  Wmm()->chBoxPowerSaveEnable->SetChecked(true);
  Wmm()->chBoxAC_VO->SetChecked(true);
  for (const char* e : {"VOWL_UpdateWMMEnable", "VOWL_EnableAPSD", "VOWL_SetAndWriteAPSDSetting"}) sim.FailExport(e, 0);
  int told = DebugCount(notStored);
  Wmm()->chBoxWMM->SetChecked(false);
  EXPECT_EQ(DebugCount(notStored), told + 1);
  EXPECT_TRUE(StoredWmm().bWMMEnable);
  clearFailures();

  // The management-frame-protection bytes, and a silent link down with no link.
  sim.FailExport("VOWL_SetMFPCtrl", 0);
  told = DebugCount(notStored);
  FormMFPTest->BtnApplyClick(nullptr);
  EXPECT_EQ(DebugCount(notStored), told + 1);
  clearFailures();
  ASSERT_FALSE(Linked());
  told = DebugCount(refused);
  FormMFPTest->btnSilentLinkDownClick(nullptr);
  EXPECT_EQ(DebugCount(refused), told + 1);

  // A CCX word the library did not store is not applied either.
  TFrameAdvancedCCX* ccx = FormAdvanced->FrameAdvancedCCX;
  ccx->OnEnterPage();
  ccx->editMeasureTime->SetText("300");
  sim.FailExport("VOWL_WriteRegValue", 0);
  told = DebugCount(notStored);
  ClearLog();
  ccx->BtnApplyClick(nullptr);
  EXPECT_EQ(DebugCount(notStored), told + 1);
  EXPECT_TRUE(CallsOf("VOWL_SetCCXInfo").empty());
  clearFailures();
}

TEST(CCXWord, ApplyBuildsTheWordOnTheDriversOne) {
  CCX2_CONTROL base;
  base.word = 0xFFFFFFFF;
  const struct { const char* name; bool ccx, rm, ns, rf, voice; ULONG time; ULONG expected; } cases[] = {
      // CCX off: bits 0-4, 6, 7, 26, 27 cleared, the time 250, roaming, dBm and voice kept.
      {"off", false, true, true, true, true, 900, 0xF0FAFF20},
      // CCX on: the five boxes and the time's low 10 bits, every other bit kept.
      {"on, nothing ticked", true, false, false, false, false, 1, 0xE401FFF3},
      {"on, all ticked", true, true, true, true, true, 1023, 0xFFFFFFFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BuildCCX2Word(base, c.ccx, c.rm, c.ns, c.rf, c.voice, c.time).word, c.expected);
  }
}

TEST_F(QosTest, CcxPageStoresTheWordAndAFailedReadChangesNothing) {
  Begin();
  Texts().STR_INVALID_MEASURE_TIME = "bad time";
  TFrameAdvancedCCX* p = FormAdvanced->FrameAdvancedCCX;
  p->OnEnterPage();
  EXPECT_FALSE(p->chBoxEnableCCX->GetChecked());
  p->chBoxEnableCCX->SetChecked(true);
  EXPECT_TRUE(p->chBoxNonServingChannelMeasurement->GetChecked());
  for (const char* bad : {"0", "1024", ""}) {
    p->editMeasureTime->SetText(bad);
    ClearLog();
    p->BtnApplyClick(nullptr);
    EXPECT_TRUE(MessageShown("bad time")) << bad;
    EXPECT_TRUE(CallsOf("VOWL_WriteRegValue").empty()) << bad;
  }
  p->editMeasureTime->SetText("300");
  ClearLog();
  p->BtnApplyClick(nullptr);
  EXPECT_EQ(CallsOf("VOWL_WriteRegValue"), std::vector<std::string>{"VOWL_WriteRegValue(CCX2Control, 4, 0x012C000D)"});
  EXPECT_EQ(CallsOf("VOWL_SetCCXInfo").size(), 1u);

  // A new process reads it back; a failed read afterwards leaves the page as it is.
  ASSERT_EQ(Export<int (*)()>("SIM_ReloadState")(), 1);
  p->editMeasureTime->SetText("5");
  p->OnEnterPage();
  EXPECT_EQ(p->editMeasureTime->GetText(), "300");
  sim.FailExport("VOWL_ReadCCX2Cont", 0);
  p->editMeasureTime->SetText("77");
  p->OnEnterPage();
  EXPECT_EQ(p->editMeasureTime->GetText(), "77");
  EXPECT_TRUE(p->chBoxEnableCCX->GetChecked());
}
