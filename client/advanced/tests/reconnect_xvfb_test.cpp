// End to end under a virtual X server with a window manager (openbox when installed), with
// real input: the user joins a WPA2-PSK network from the site survey (the key typed into the
// profile editor, no profile stored), then changes the wireless mode, the 2.4 GHz region and
// the channel width on the advanced wireless page and applies each, and switches WMM off and
// on.  Each of these drops the link; it comes back within a few seconds, to the same network
// with the same security and key, through the system's temporary profile of that link.
#include <QTableWidget>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "main_xvfb_fixture.h"

namespace {

using VoXvfb::SpinUntil;

// Two networks on 2.4 GHz: an open one and the WPA2-PSK one the user joins.
constexpr char kNetworks[] =
    "[Network0]\nSSID=CorvaneOpen\nBSSID=00:1C:F0:10:00:01\nChannel=1\nSignal=-48\nSecurity=Open\n"
    "[Network1]\nSSID=Corvane Lab\nBSSID=00:1C:F0:10:00:07\nChannel=6\nSignal=-52\nSecurity=WPA2PSK\n"
    "Cipher=AES\nKey=lab-secret\nN=1\n";

class ReconnectXvfbInner : public MainWindowXvfbTest {
 protected:
  // The survey's row showing this network, as a screen point (-1, -1 when none shows it).
  QPoint SurveyRow(const std::string& name) {
    auto* t = qobject_cast<QTableWidget*>(VoQtWidget(FormSiteSurvey->lvApList));
    for (int r = 0; t && r < t->rowCount(); ++r)
      if (t->item(r, 1) && t->item(r, 1)->text().toStdString() == name) {
        t->scrollToItem(t->item(r, 1));
        return t->viewport()->mapToGlobal(t->visualItemRect(t->item(r, 1)).center());
      }
    return QPoint(-1, -1);
  }
  std::string SurveySelected() {
    TListItem* row = FormSiteSurvey->lvApList->GetSelected();
    return row ? row->GetSubItems()->Get(0) : std::string();
  }

  // The user joins the network from the site survey: a click on its row, Connect, and in the
  // profile editor that opens on the security page: Next, the key typed, Next.
  void JoinFromSurvey(const std::string& ssid, const std::string& key) {
    ASSERT_TRUE(Press(FormMain->BtnSiteSurvey, [&] { return VoXvfb::Viewable(VoQtWidget(FormSiteSurvey)); }))
        << "the site survey did not open";
    ASSERT_TRUE(TickUntil([&] { return SurveyRow(ssid).x() >= 0; }, 20000)) << "the survey does not list " << ssid;
    for (int i = 0; i < 10 && SurveySelected() != ssid; ++i) {
      ClickAt(SurveyRow(ssid));
      SpinUntil([&] { return SurveySelected() == ssid; }, 2000);
    }
    ASSERT_EQ(SurveySelected(), ssid);

    bool answered = false;
    VclTest::OnModal("TFormProfileEdit", [&](TForm*) {
      TFormProfileEdit* e = FormProfileEdit;
      ASSERT_TRUE(SpinUntil([&] { return VoXvfb::Viewable(VoQtWidget(e)); })) << "the editor is not on the screen";
      ASSERT_EQ(e->pCurFrame, e->FrameProfileEditSecurity);
      ASSERT_TRUE(Press(e->BtnProfileNext, [&] { return e->pCurFrame == e->FrameProfileEditKey; })) << "no key page";
      TEdit* edit = e->FrameProfileEditKey->editPSKey;
      ASSERT_TRUE(Press(edit, [&] { return VoQtWidget(edit)->hasFocus(); })) << "the key edit takes no focus";
      VoXvfb::Shell("xdotool type --delay 20 '" + key + "'");
      ASSERT_TRUE(SpinUntil([&] { return edit->GetText() == key; })) << "the edit reads \"" << edit->GetText() << "\"";
      answered = Press(e->BtnProfileNext, [&] { return e->GetModalResult() != mrNone; });
    });
    ASSERT_TRUE(Press(FormSiteSurvey->BtnSiteSurveyConnect, [&] { return answered; })) << "the editor was not answered";
    ASSERT_TRUE(TickUntil([&] { return Linked() == ssid; }, 10000)) << "linked to \"" << Linked() << "\"";
  }
};

}  // namespace

TEST(ReconnectXvfb, ALinkFromTheSiteSurveyComesBackAfterEachApplyAndWmmSwitch) {
  VoXvfb::RunInner("ReconnectXvfbInner", "ALinkFromTheSiteSurveyComesBackAfterEachApplyAndWmmSwitch");
}

TEST_F(ReconnectXvfbInner, ALinkFromTheSiteSurveyComesBackAfterEachApplyAndWmmSwitch) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  StartOn(kNetworks);
  VOWLAPI.bSupportWMM = 1;
  VOWLAPI.bShowCountryRegion = 1;
  VOWLAPI.bSelect11nDialog = 1;
  ASSERT_NO_FATAL_FAILURE(JoinFromSurvey("Corvane Lab", "lab-secret"));
  int stored = -1;
  VOWLAPI.VOWL_ReadProfileList(nullptr, &stored);
  EXPECT_EQ(stored, 0) << "a link from the survey stores no profile";

  ASSERT_TRUE(Press(FormMain->BtnAdvanced, [&] { return VoXvfb::Viewable(VoQtWidget(FormAdvanced)); }))
      << "the advanced window did not open";
  TFrameAdvancedWireless* page = FormAdvanced->FrameAdvancedWireless;
  ASSERT_TRUE(SpinUntil([&] { return VoXvfb::Viewable(VoQtWidget(page)) && FormAdvanced->pCurFrame == page; }));

  // The user changes one thing on the wireless page, then clicks Apply; or switches WMM with
  // its box on the WMM page.  The link drops and is back within a few seconds.
  auto otherItem = [](TComboBox* box) { return box->GetItemIndex() == 0 ? 1 : 0; };
  struct Change {
    const char* what;
    std::function<bool()> make;  // none: the WMM box
  };
  const Change changes[] = {
      {"the wireless mode",
       [&] { return ChooseItem(page->cBoxWirelessMode, page->cBoxWirelessMode->GetItems()->IndexOf("2.4 GHz")); }},
      {"the 2.4 GHz region", [&] { return ChooseItem(page->cBox24GHz, otherItem(page->cBox24GHz)); }},
      {"the channel width",
       [&] {
         TRadioButton* other = page->rBtnBW20->GetChecked() ? page->rBtnBWAuto : page->rBtnBW20;
         return Press(other, [&] { return other->GetChecked(); });
       }},
      {"WMM switched", nullptr},
      {"WMM switched back", nullptr},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    if (c.make) {
      ASSERT_TRUE(c.make()) << "the change could not be made";
      ClearLog();
      ASSERT_TRUE(Press(page->BtnApply, [&] { return !CallsOf("VOWL_WlanDisconnect").empty(); }))
          << "Apply did not reconnect";
    } else {
      TFrameAdvancedWMM* wmm = FormAdvanced->FrameAdvancedWMM;
      if (FormAdvanced->pCurFrame != wmm) {
        ASSERT_TRUE(Press(FormAdvanced->TabBtnWMM, [&] { return FormAdvanced->pCurFrame == wmm; })) << "no WMM page";
        // Entering the page applies the library's values to its boxes, with their reconnect.
        ASSERT_TRUE(TickUntil([&] { return Linked() == "Corvane Lab"; }, 5000));
      }
      ClearLog();
      const bool was = wmm->chBoxWMM->GetChecked();
      ASSERT_TRUE(Press(wmm->chBoxWMM, [&] { return wmm->chBoxWMM->GetChecked() != was; }));
      ASSERT_FALSE(CallsOf("VOWL_WlanDisconnect").empty()) << "the WMM switch did not reconnect";
    }
    const std::vector<std::string> connects = CallsOf("VOWL_WlanConnect");
    ASSERT_FALSE(connects.empty());
    for (const std::string& call : connects)
      EXPECT_EQ(call, "VOWL_WlanConnect(Corvane Lab, 1, Corvane Lab, 1, 7, 4)")
          << "not reconnected through the link's temporary profile";
    DWORD took = 0;
    EXPECT_TRUE(TickUntil([&] { return Linked() == "Corvane Lab"; }, 10000, &took))
        << "not linked 10 s later (linked to \"" << Linked() << "\")";
    EXPECT_LE(took, 3000u) << "the link took " << took << " ms to come back";
    const WLAN_STATUS st = QueryLinkStatus({1});
    EXPECT_EQ(st.authMode, static_cast<ULONG>(Ndis802_11AuthModeWPA2PSK));
    EXPECT_EQ(st.encryption, static_cast<ULONG>(Ndis802_11Encryption3Enabled));
    EXPECT_TRUE(CallsOf("VOWL_SetWLANProfile").empty()) << "the link came back through the client's own action";
  }
  EXPECT_EQ(FormMain->lblSSID->GetText(), "Corvane Lab");
}

TEST(ReconnectXvfb, RadioOffAndOnInTheAccessPointClientModeGivesTheLinkBack) {
  VoXvfb::RunInner("ReconnectXvfbInner", "RadioOffAndOnInTheAccessPointClientModeGivesTheLinkBack");
}

// In the access-point client mode the station link stays as in station mode; the user
// switches the radio off and on again with the main window's radio switch, and the link to
// the active profile comes back as it does in station mode.
TEST_F(ReconnectXvfbInner, RadioOffAndOnInTheAccessPointClientModeGivesTheLinkBack) {
  if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
  StartOn(kNetworks);
  WLANPROFILE p = MakeProfile("Open");
  ASSERT_EQ(Export<int (*)(const char*, const WLANPROFILE*)>("VOWL_WriteProfile")("Open", &p), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(Export<int (*)(const WLANPROFILE*)>("VOWL_SetWLANProfile")(&p), VOWL_ERROR_SUCCESS);
  ASSERT_TRUE(TickUntil([] { return Linked() == "CorvaneOpen"; }, 5000));
  for (ULONG mode : {static_cast<ULONG>(OP_MODE_STATION), static_cast<ULONG>(OP_MODE_APCLIENT)}) {
    SCOPED_TRACE(mode == OP_MODE_STATION ? "station mode" : "access-point client mode");
    ASSERT_EQ(Export<int (*)(ULONG)>("VOWL_SetAndWriteOPMode")(mode), 1);
    Tick(1000);
    ASSERT_EQ(Linked(), "CorvaneOpen") << "the mode switch took the link";
    ASSERT_TRUE(Press(FormMain->ImgRadioOn, [&] { return FormMain->ImgRadioOff->GetVisible(); })) << "radio not off";
    ASSERT_TRUE(TickUntil([] { return Linked().empty(); }, 5000)) << "the link stays with the radio off";
    ASSERT_TRUE(Press(FormMain->ImgRadioOff, [&] { return FormMain->ImgRadioOn->GetVisible(); })) << "radio not on";
    DWORD took = 0;
    EXPECT_TRUE(TickUntil([] { return Linked() == "CorvaneOpen"; }, 20000, &took))
        << "not linked 20 s after the radio came on (linked to \"" << Linked() << "\")";
    EXPECT_LE(took, 10000u) << "the link took " << took << " ms to come back";
  }
}

int main(int argc, char** argv) { return VoXvfb::Main(argc, argv); }
