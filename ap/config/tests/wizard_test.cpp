// The access-point configuration wizard against the simulated library: finishing stores and
// applies the whole configuration and the main window shows it; a failed read refuses to
// write; the region and channel page, the security lists and the key checks.
#include <fstream>
#include <functional>

#include "ApConfigAPForm.h"
#include "VoCommon.h"
#include "ap_mainform_fixture.h"

namespace {

// Concatenates n copies of s, so n of zero or less gives an empty string; repeating a two-byte
// sequence 31 times yields exactly 62 bytes, which lets the key cases hit exact byte counts.
std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

class ApWizard : public ApMainForm {
 protected:
  void Open(const std::string& world = "", const std::string& adapter = "") {
    // Static, so the language lines are appended once per process no matter how many tests call
    // Open; the file is opened in append mode, so each further pass would add duplicate keys.
    static bool keys = false;
    if (!keys) {  // distinct texts for the wizard's messages
      std::ofstream lang(dir_ + "/Languages/APStr_USA.ini", std::ios::app);
      // Each of these keys maps to its own name, so a message box records the key itself and combo
      // items read as key names, which lets the tests compare against strings such as
      // "STR_MsgEmptySSID".
      for (const char* key : {"STR_MsgEmptySSID", "STR_MsgReadConfigFailed", "STR_MsgHexPSKKeyInvalid",
                              "STR_NOTUSE", "STR_WEP", "STR_TKIP", "STR_AES",
                              "STR_BOTH", "STR_OPENSYSTEM", "STR_SHARED", "STR_WPAPSK", "STR_WPA2PSK",
                              "STR_WPAPSK_WPA2PSK"})
        lang << key << "=" << key << "\n";
      // The key checks' messages as the program ships them.
      for (const char* key : {"STR_MsgHexWEPKeyInvalid", "STR_MsgASCIIWEPKeyInvalid",
                              "STR_GroupKeyInterval_InvalidValue", "STR_Invalid_BeaconPeriod",
                              "STR_Invalid_IdleTime"})
        lang << key << "=" << Shipped(key) << "\n";
      keys = true;
    }
    // The world text is passed through unchanged, and the adapter text is appended after the fixed
    // adapter keys, so a test can add lines such as Model=5 or MaxRegion24=3 to the one adapter.
    LoadScenario(0, true, world, "[Adapter0]\nDescription=A\nHardwareID=USB\nType=4\nMAC=00:0C:43:30:72:00\n" + adapter);
    // Records every message text in order and answers IDOK, so no box waits for a click and each
    // test can inspect what was shown.
    VclTest::OnMessageBox([this](const String& text, const String&, UINT) {
      boxes.push_back(text);
      return IDOK;
    });
    CreateWindows();
    Run(3000);
    // Clicking the main window's button is what shows the wizard; the assertions that follow stop
    // only Open itself if the wizard is not shown on its wireless page.
    FormMain->BtnConfigAPClick(nullptr);
    ASSERT_TRUE(FormConfigAP->GetVisible());
    ASSERT_EQ(FormConfigAP->pCurFrame, FormConfigAP->FrameConfigAPWireless);
  }
  // Clicking Next runs the current page's checks; a refusal keeps the page, and on the last page a
  // pass finishes the wizard.
  void Next() { FormConfigAP->BtnConfigAPNextClick(nullptr); }
  // A text of the language file the program ships with.
  static std::string Shipped(const std::string& key) {
    // Without VO_SOURCE_DIR, the shipped file is looked for under the current directory.
    const char* src = getenv("VO_SOURCE_DIR");
    std::ifstream in(std::string(src ? src : ".") + "/data/Languages/APStr_USA.ini");
    std::string line;
    while (std::getline(in, line)) {
      // Drops a trailing carriage return, so a file with CRLF line endings still matches and the
      // returned text carries no CR.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // rfind at position 0 is a prefix test; including the "=" keeps a key from matching a longer
      // key that starts with the same letters.
      if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    }
    // A missing key is a non-fatal failure; returning the key lets the test go on, and its
    // comparisons then fail visibly.
    ADD_FAILURE() << key << " is not in the shipped APStr_USA.ini";
    return key;
  }
  static AP_CONFIG_DATA Stored() {
    AP_CONFIG_DATA c;
    // Zeroing first means fields the read leaves untouched (or everything, if the read fails)
    // compare equal, so before-and-after memcmp checks are meaningful.
    memset(&c, 0, sizeof c);
    VOAPAPI.VOAP_ReadConfigData(&c);
    return c;
  }
  static std::vector<std::string> Items(TComboBox* combo) {
    std::vector<std::string> out;
    for (int i = 0; i < combo->GetItems()->GetCount(); ++i) out.push_back(combo->GetItems()->Get(i));
    return out;
  }
  // Selects the first item whose text equals text, as a user would, so the combo's change handling
  // runs; when no item matches it records a fatal failure and returns from this helper only.
  static void Choose(TComboBox* combo, const std::string& text) {
    const auto items = Items(combo);
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i] == text) return combo->UserSelect(static_cast<int>(i));
    FAIL() << "no item " << text;
  }
  // The message texts in the order they were shown; tests clear it before each check they make on
  // it.
  std::vector<std::string> boxes;
};

TEST_F(ApWizard, FinishingStoresAndAppliesTheWholeConfiguration) {
  Open();
  TFormConfigAP* wz = FormConfigAP;
  // The Back button starts disabled because the wizard opens on its first page.
  EXPECT_FALSE(wz->BtnConfigAPBack->GetEnabled());
  // An empty network name is refused with exactly one message, and the wizard stays on the
  // wireless page.
  wz->FrameConfigAPWireless->editSSID->UserSetText("");
  Next();
  EXPECT_EQ(boxes, std::vector<std::string>{"STR_MsgEmptySSID"});
  EXPECT_EQ(wz->pCurFrame, wz->FrameConfigAPWireless);
  wz->FrameConfigAPWireless->editSSID->UserSetText("Harbour Net");
  Next();
  ASSERT_EQ(wz->pCurFrame, wz->FrameConfigAPCountryRegion);
  EXPECT_TRUE(wz->BtnConfigAPBack->GetEnabled());
  Choose(wz->FrameConfigAPCountryRegion->cbBoxChannel, "11");
  Next();
  ASSERT_EQ(wz->pCurFrame, wz->FrameConfigAPSecurity);
  Choose(wz->FrameConfigAPSecurity->cbBoxAuthentication, "STR_WPA2PSK");
  Choose(wz->FrameConfigAPSecurity->cbBoxEncryption, "STR_AES");
  Next();
  ASSERT_EQ(wz->pCurFrame, wz->FrameConfigAPPSK);
  wz->FrameConfigAPPSK->editPSKKey->UserSetText("harbour-secret");
  // Clearing the log just before the final Next means the write count below covers finishing
  // alone.
  ClearCallLog();
  Next();
  EXPECT_FALSE(wz->GetVisible());
  const AP_CONFIG_DATA c = Stored();
  EXPECT_EQ(std::string(c.Ssid, c.SsidLength), "Harbour Net");
  EXPECT_EQ(c.enumAuthenMode, 7u);
  EXPECT_EQ(c.enumEncryStatus, 6u);
  EXPECT_EQ(std::string(c.PSKKey, c.PSKKeyLength), "harbour-secret");
  // Channel 11 round-trips through the stored frequency, and the main window shows it as "11 (2462
  // MHz)".
  EXPECT_EQ(VOAPAPI.VOAP_FrequencyToChannel(c.lFreq), 11);
  EXPECT_EQ(c.WEPKey[0][0], 0) << "the WEP keys are emptied after the pre-shared-key page";
  EXPECT_EQ(Count(CallLog(), "VOAP_WriteandSetConfigData"), 1u);
  EXPECT_EQ(FormMain->m_strSSID, "Harbour Net");
  EXPECT_EQ(FormMain->m_strChannel, "11 (2462 MHz)");
  // The access point comes back with the new network, and the next showing loads it.
  Run(3000);
  FormMain->BtnConfigAPClick(nullptr);
  EXPECT_EQ(wz->FrameConfigAPWireless->editSSID->GetText(), "Harbour Net");
}

TEST_F(ApWizard, AFailedReadNeverWrites) {
  Open();
  TFormConfigAP* wz = FormConfigAP;
  // The snapshot is taken before any edit; the later memcmp proves the refused finish wrote
  // nothing.
  const AP_CONFIG_DATA before = Stored();
  wz->FrameConfigAPWireless->editSSID->UserSetText("Other");
  // Two Nexts pass the region page with its defaults and land on the security page.
  Next();
  Next();
  Choose(wz->FrameConfigAPSecurity->cbBoxAuthentication, "STR_OPENSYSTEM");
  Choose(wz->FrameConfigAPSecurity->cbBoxEncryption, "STR_NOTUSE");
  // The simulated export is looked up by name and typed from the declaration's pointer type; this
  // makes the next VOAP_ReadConfigData fail.
  Sim<decltype(&SIM_FailExport)>("SIM_FailExport")("VOAP_ReadConfigData", 0);
  ClearCallLog();
  Next();
  // Failures are cleared at once, so Stored() below reads normally.
  Sim<decltype(&SIM_ClearFailures)>("SIM_ClearFailures")();
  EXPECT_EQ(boxes, std::vector<std::string>{"STR_MsgReadConfigFailed"});
  EXPECT_EQ(Count(CallLog(), "VOAP_WriteandSetConfigData"), 0u);
  EXPECT_TRUE(wz->GetVisible()) << "the edits stay for another try";
  const AP_CONFIG_DATA after = Stored();
  EXPECT_EQ(memcmp(&before, &after, sizeof before), 0);
  // A failed read on showing keeps the working copy instead of zeros.
  wz->Close();
  Sim<decltype(&SIM_FailExport)>("SIM_FailExport")("VOAP_ReadConfigData", 0);
  FormMain->BtnConfigAPClick(nullptr);
  Sim<decltype(&SIM_ClearFailures)>("SIM_ClearFailures")();
  EXPECT_EQ(wz->m_strSSID, "Other");
}

TEST_F(ApWizard, RegionsChannelsAndTheFortyMegahertzBox) {
  Open("ApCustomRegion24=1,6,11\nApCustomRegion5=36,40\nApSideBand=0\n", "Model=5\nMaxRegion24=3\n");
  TFormConfigAP* wz = FormConfigAP;
  // These fields are set before Next because the region page builds its lists from them when it is
  // entered: region 0, 40 MHz on, channel 1.
  wz->m_nCountryRegion = 0;
  wz->m_bBW40 = 1;
  wz->m_nChannel = 1;
  Next();
  TFrameConfigAPCountryRegion* p = wz->FrameConfigAPCountryRegion;
  EXPECT_EQ(Items(p->cbBox24G),
            (std::vector<std::string>{"0: CH1-11", "1: CH1-13", "2: CH10-11", "3: CH10-13", "30: CH1, 6, 11"}));
  EXPECT_EQ(Items(p->cbBox5G).size(), 18u);  // model 5: 17 standard texts and the custom one
  EXPECT_EQ(p->cbBox5G->Perform(CB_GETDROPPEDWIDTH, 0, 0), 660) << "the long 5 GHz texts drop down wide";
  EXPECT_EQ(p->cbBox5G->GetDropDownCount(), 20);
  // Side band 0 with 40 MHz stored: the band edges are not offered.
  EXPECT_EQ(Items(p->cbBoxChannel).front(), "2");
  EXPECT_EQ(Items(p->cbBoxChannel).back(), "10");
  EXPECT_EQ(wz->m_nChannel, 2) << "the first offered channel replaces one the list lacks";
  EXPECT_TRUE(p->chBoxAllowBW40->GetChecked());
  // With side band 0, the partner of channel 7 is 3, four channels below it.
  EXPECT_EQ(p->GetPartnerChannel(0, 7), 3);
  // A region too narrow for 40 MHz clears the box; a wide one restores the earlier choice.
  Choose(p->cbBox24G, "2: CH10-11");
  EXPECT_FALSE(p->chBoxAllowBW40->GetEnabled());
  EXPECT_FALSE(p->chBoxAllowBW40->GetChecked());
  Choose(p->cbBox24G, "1: CH1-13");
  EXPECT_TRUE(p->chBoxAllowBW40->GetChecked());
  // A region without channels leaves the channel as it was.
  Choose(p->cbBox24G, "30: CH1, 6, 11");
  EXPECT_EQ(Items(p->cbBoxChannel), std::vector<std::string>{"6"});
  EXPECT_EQ(wz->m_nChannel, 6);
  EXPECT_FALSE(p->chBoxAllowBW40->GetEnabled()) << "one channel spans less than 4";
}

TEST_F(ApWizard, SecurityListsFollowTheSettingsOnAnHtAdapter) {
  Open();
  TFormConfigAP* wz = FormConfigAP;
  TFrameConfigAPSecurity* p = wz->FrameConfigAPSecurity;
  // Each row gives the HT permission flags and the lists expected under them: the authentication
  // list, then the encryption list for open system and for WPA2-PSK.
  const struct {
    int32_t allowWep, allowTkip;
    std::vector<std::string> auth, open, wpa2;
  } cases[] = {
      {1, 1, {"STR_OPENSYSTEM", "STR_SHARED", "STR_WPAPSK", "STR_WPA2PSK", "STR_WPAPSK_WPA2PSK"},
       {"STR_NOTUSE", "STR_WEP"}, {"STR_TKIP", "STR_AES", "STR_BOTH"}},
      {0, 0, {"STR_OPENSYSTEM", "STR_WPAPSK", "STR_WPA2PSK", "STR_WPAPSK_WPA2PSK"}, {"STR_NOTUSE"}, {"STR_AES"}},
  };
  for (const auto& c : cases) {
    // The flags go on the simulated API before OnEnterPage, because that call rebuilds the
    // authentication list from them.
    VOAPAPI.bAllowWEPonHT = c.allowWep;
    VOAPAPI.bAllowTKIPonHT = c.allowTkip;
    p->OnEnterPage();
    EXPECT_EQ(Items(p->cbBoxAuthentication), c.auth);
    Choose(p->cbBoxAuthentication, "STR_OPENSYSTEM");
    EXPECT_EQ(Items(p->cbBoxEncryption), c.open);
    EXPECT_EQ(wz->m_nEncryption, 1);
    Choose(p->cbBoxAuthentication, "STR_WPA2PSK");
    EXPECT_EQ(Items(p->cbBoxEncryption), c.wpa2);
    // Changing authentication selects the first entry of the new encryption list: 4 when TKIP
    // heads it, 6 when only AES is offered.
    EXPECT_EQ(wz->m_nEncryption, c.allowTkip ? 4 : 6);
  }
}

TEST_F(ApWizard, KeyChecks) {
  Open();
  TFormConfigAP* wz = FormConfigAP;
  TFrameConfigAPKey* key = wz->FrameConfigAPKey;
  const struct {
    int32_t defaultKey;
    int32_t type[4];
    const char* keys[4];
    const char* message;
  } wep[] = {
      {0, {0, 0, 0, 0}, {"0123456789", "", "", ""}, ""},
      {0, {0, 0, 0, 0}, {"0123456789abcdefABCDEF0123", "", "abc", ""},
       "WEP key 3: a hexadecimal key must have 10 or 26 digits 0-9 and A-F."},
      {1, {0, 1, 0, 0}, {"0123456789", "", "", ""}, "WEP key 2: an ASCII key must have 5 or 13 characters."},
      {0, {0, 0, 0, 0}, {"012345678g", "", "", ""},
       "WEP key 1: a hexadecimal key must have 10 or 26 digits 0-9 and A-F."},
      {0, {1, 0, 0, 0}, {"a b c", "", "", ""}, ""},
      {0, {1, 0, 0, 0}, {"abcdef", "", "", ""}, "WEP key 1: an ASCII key must have 5 or 13 characters."},
      {7, {0, 0, 0, 0}, {"", "", "", ""}, ""},  // an index outside 0-3 tests no empty key
  };
  // OnLeavePage must pass exactly when a row expects no message, and a refusal's last message must
  // be that row's text.
  for (const auto& c : wep) {
    boxes.clear();
    wz->m_nDefaultKey = c.defaultKey;
    for (int k = 0; k < 4; ++k) {
      wz->m_nKeyType[k] = c.type[k];
      wz->m_strWEPKey[k] = c.keys[k];
    }
    // Setting the PSK key to "kept" shows the page's side effect: a pass empties it, and a refusal
    // leaves it.
    wz->m_strPSKKey = "kept";
    const bool ok = key->OnLeavePage();
    EXPECT_EQ(ok, std::string(c.message).empty()) << c.keys[0];
    EXPECT_EQ(boxes.empty() ? "" : boxes.back(), c.message);
    EXPECT_EQ(wz->m_strPSKKey, ok ? "" : "kept");
  }
  TFrameConfigAPPSK* psk = wz->FrameConfigAPPSK;
  const struct {
    std::string key, interval;
    bool ok;
  } cases[] = {
      {"1234567", "3600", false},          {"12345678", "3600", true},
      {std::string(64, 'a'), "3600", true}, {std::string(63, 'a') + "g", "3600", false},
      {"        ", "2", false},             {"        ", "3", true},
      {"        ", "67108863", true},       {"        ", "67108864", false},
      {"        ", "", false},
      // The key counts bytes, as the driver's 64-byte field and its message do: 31 letters of
      // two bytes each pass, 32 of them (64 bytes, not hexadecimal) do not, and four such
      // letters are eight bytes.
      {Repeat("\xC3\xA9", 31), "3600", true}, {Repeat("\xC3\xA9", 32), "3600", false},
      {Repeat("\xC3\xA9", 4), "3600", true},  {Repeat("\xC3\xA9", 3) + "a", "3600", false},
  };
  // The shipped message must state the limits that the byte checks below enforce.
  const std::string told = Shipped("STR_MsgHexPSKKeyInvalid");
  EXPECT_NE(told.find("8 to 63 bytes"), std::string::npos) << "the shipped message says: " << told;
  EXPECT_NE(told.find("64 hexadecimal digits"), std::string::npos) << "the shipped message says: " << told;
  for (const auto& c : cases) {
    // Resetting the stored interval before each case means a result can come only from the box's
    // text.
    wz->m_nRekeyInterval = 100;
    psk->editPSKKey->UserSetText(c.key);
    psk->editGroupKeyInterval->SetText(c.interval);
    boxes.clear();
    EXPECT_EQ(psk->OnLeavePage(), c.ok) << c.key << "/" << c.interval;
    // A refused interval is told with the range the check uses.
    if (!c.ok && c.key == "        ") {
      EXPECT_EQ(boxes, std::vector<std::string>{"Please enter a group key update interval from 3 to 67108863."});
    }
  }
  // Digits beyond 32 bits do not parse, and the check reads the box, not the last value
  // that did.
  psk->editGroupKeyInterval->SetText("3600");
  psk->editGroupKeyInterval->SetText("99999999999");
  boxes.clear();
  EXPECT_FALSE(psk->OnLeavePage());
  EXPECT_EQ(boxes.size(), 1u);
  // The unit button toggles the method, not the number.
  psk->OnClickRekeyMethod(nullptr);
  EXPECT_EQ(wz->m_nRekeyMethod, 1);
  psk->OnClickRekeyMethod(nullptr);
  EXPECT_EQ(wz->m_nRekeyMethod, 0);
}

// A number pasted into a number box of Brimmar that is too large for 32 bits is out of
// range like any other: the range message, the box emptied, nothing stored, and the window
// stays as it was.
TEST_F(ApWizard, NumbersPastThirtyTwoBitsAreRefused) {
  Open();
  TFormConfigAP* wz = FormConfigAP;
  wz->FrameConfigAPWireless->editSSID->UserSetText("Harbour Net");
  Next();
  Next();
  Choose(wz->FrameConfigAPSecurity->cbBoxAuthentication, "STR_WPA2PSK");
  Choose(wz->FrameConfigAPSecurity->cbBoxEncryption, "STR_AES");
  Next();
  ASSERT_EQ(wz->pCurFrame, wz->FrameConfigAPPSK);
  wz->FrameConfigAPPSK->editPSKKey->UserSetText("harbour-secret");
  // This snapshot follows the wizard's edits but comes before anything is written; each case must
  // leave the stored data identical to it.
  const AP_CONFIG_DATA before = Stored();
  // 14 digits, more than any 32-bit value can hold.
  const std::string big = "99999999999999";
  const struct {
    const char* box;
    std::function<TEdit*()> open;
    std::function<void()> goOn;
    std::string message;
  } cases[] = {
      {"rekey interval (wizard)", [&] { return wz->FrameConfigAPPSK->editGroupKeyInterval; }, [&] { Next(); },
       Shipped("STR_GroupKeyInterval_InvalidValue")},
      {"beacon interval (advanced)",
       [&] {
         // The first case leaves the wizard open after the refusal, so Cancel closes it before the
         // advanced window is opened.
         if (wz->GetVisible()) wz->BtnConfigAPCancelClick(nullptr);
         FormMain->BtnAdvancedClick(nullptr);
         return FormAdvanced->FrameAdvanced->editBeaconInterval;
       },
       [] { FormAdvanced->FrameAdvanced->OnClickApply(nullptr); }, Shipped("STR_Invalid_BeaconPeriod")},
      {"idle time (advanced)",
       [] {
         FormAdvanced->FrameAdvanced->editBeaconInterval->SetText("100");  // emptied by the case above
         return FormAdvanced->FrameAdvanced->editIdleTime;
       },
       [] { FormAdvanced->FrameAdvanced->OnClickApply(nullptr); }, Shipped("STR_Invalid_IdleTime")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box);
    // The cases run in order, and each relies on the window state the previous one left.
    TEdit* box = c.open();
    ASSERT_NE(box, nullptr);
    box->UserSetText(big);  // pasted
    // The box must hold the pasted digits before the check runs, or the test would not reach the
    // range check.
    ASSERT_EQ(box->GetText(), big);
    boxes.clear();
    ClearCallLog();
    c.goOn();
    EXPECT_EQ(boxes, std::vector<std::string>{c.message});
    // A refused number empties the box, in addition to showing the range message.
    EXPECT_EQ(box->GetText(), "");
    EXPECT_EQ(Count(CallLog(), "VOAP_WriteandSetConfigData"), 0u);
    const AP_CONFIG_DATA after = Stored();
    EXPECT_EQ(memcmp(&after, &before, sizeof after), 0) << "nothing stored";
  }
  // By the end, the wizard was cancelled in the second case and the advanced window stays open
  // after the refusals.
  EXPECT_FALSE(wz->GetVisible());
  EXPECT_TRUE(FormAdvanced->GetVisible());
}

TEST(ApWizardText, FirstNumberAndByteLimits) {
  // Only the first %d is replaced, so the later %s, %d and %% stay literal; a text without %d is
  // returned unchanged.
  EXPECT_EQ(ApFormatFirstNumber("Key %d: %s %d%%", 3), "Key 3: %s %d%%");
  EXPECT_EQ(ApFormatFirstNumber("no number", 3), "no number");
  EXPECT_EQ(CutAtCharBoundary("abc", 2), "ab");
  // A cut of at most two bytes would end inside the two-byte character, so it backs off to "a";
  // three bytes keep the whole character.
  EXPECT_EQ(CutAtCharBoundary("a\xC3\xA9z", 2), "a") << "a two-byte character is not split";
  EXPECT_EQ(CutAtCharBoundary("a\xC3\xA9z", 3), "a\xC3\xA9");
}

}  // namespace
