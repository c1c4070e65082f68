// The wireless, security, key and advanced pages and the lists the editor fills for them.
#include <algorithm>
#include <cstring>

#include "ProfileForm.h"
#include "RecordMaps.h"
#include "profileedit_fixture.h"

// Each case sets the system generation, the adapter type, the two HT prohibitions and
// m_nSecNetworkType. It puts a single authentication row in the list and fires the change handler,
// which rebuilds the encryption list from these values. For example, on generation 12 with
// authentication 5 and network 1, adapter type 4 gets the rows {2, 3, 5, 6}, while adapter type 3
// gets only {2, 3}.
TEST_F(ProfileEditTest, SecurityPageOffersTheEncryptionsOfEachAuthentication) {
  Start(12);
  struct Case {
    int os, auth, network, adapterType, noWep, noTkip;
    std::vector<int> rows;
  };
  // An empty rows vector means the handler leaves the encryption list empty for that combination.
  // An example is generation 6 with authentication 1, network 0 and noWep set.
  const Case cases[] = {
      // Newer systems.
      {12, 0, 1, 4, 0, 0, {0, 1}},
      {12, 1, 1, 4, 0, 0, {1}},
      {12, 4, 1, 4, 0, 0, {2, 3}},
      {12, 6, 0, 4, 0, 0, {3}},
      {12, 7, 0, 4, 0, 0, {3}},
      {12, 5, 1, 4, 0, 0, {2, 3, 5, 6}},
      {12, 5, 1, 3, 0, 0, {2, 3}},
      {12, 8, 1, 4, 0, 0, {4}},
      {12, 10, 1, 4, 0, 0, {1, 2, 3}},
      {12, 10, 0, 4, 0, 0, {3}},
      {12, 12, 1, 4, 0, 0, {1}},
      {12, 11, 1, 4, 0, 0, {}},
      // Older systems.
      {6, 0, 0, 4, 1, 0, {0}},
      {6, 0, 1, 4, 1, 0, {0, 1}},
      {6, 1, 0, 4, 1, 0, {}},
      {6, 3, 0, 4, 0, 1, {3}},
      {6, 6, 0, 4, 0, 0, {3}},
      {6, 6, 1, 4, 0, 0, {2, 3}},
      {6, 5, 0, 0, 0, 1, {3}},
      {6, 5, 1, 7, 0, 0, {2, 3, 5, 6}},
      {6, 9, 1, 4, 0, 0, {4}},
      {6, 12, 0, 4, 1, 0, {1}},
      {6, 12, 0, 4, 0, 1, {}},
      {6, 10, 1, 4, 0, 0, {}},
  };
  TFrameProfileEditSecurity* page = E()->FrameProfileEditSecurity;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "os " << c.os << " auth " << c.auth << " network " << c.network << " type "
                                    << c.adapterType << " noWep " << c.noWep << " noTkip " << c.noTkip);
    sim.SetOSCode(c.os);
    VOWLAPI.AdapterInfo.nAdapterType = static_cast<ULONG>(c.adapterType);
    VOWLAPI.bProhibitWEPonHT = c.noWep;
    VOWLAPI.bProhibitTKIPonHT = c.noTkip;
    E()->m_nSecNetworkType = c.network;
    // Clearing the list before adding keeps exactly one row, so index 0 is the case's
    // authentication. The handler reads that row through the selection, not through m_nAuthMode.
    page->cboxAuthentication->Clear();
    ComboAddItem(page->cboxAuthentication, "x", c.auth);
    page->cboxAuthentication->SetItemIndex(0);
    page->cboxAuthenticationChange(page->cboxAuthentication);
    EXPECT_EQ(Values(page->cboxEncryption), c.rows);
  }
}

// FillAuthList selects the stored encryption when a row carries it. When the stored value is not
// among the rows, the change handler falls back to row 0. With neither list selected,
// StoreSecurityPage writes 0 into both members, replacing the 9 placed there.
TEST_F(ProfileEditTest, SecurityPageSelectsTheStoredEncryptionOrTheFirstRowAndStoresZerosWithoutChoice) {
  Start(12);
  TFrameProfileEditSecurity* page = E()->FrameProfileEditSecurity;
  // FillAuthList follows m_nNetworkType and the encryption handler follows m_nSecNetworkType, so
  // both are set to 1 here.
  E()->m_nNetworkType = E()->m_nSecNetworkType = 1;
  E()->m_nAuthMode = AUTH_PAGE_WPA2PSK;
  E()->m_nEncryption = ENCRY_PAGE_AES;
  E()->FillAuthList();
  EXPECT_EQ(SelectedValue(page->cboxEncryption, -1), ENCRY_PAGE_AES);
  E()->m_nEncryption = ENCRY_PAGE_WEP;  // not offered for WPA2-PSK
  page->cboxAuthenticationChange(page->cboxAuthentication);
  EXPECT_EQ(page->cboxEncryption->GetItemIndex(), 0);
  // An index of -1 leaves a list with no selection. This is the case StoreSecurityPage turns into
  // zeros.
  page->cboxAuthentication->SetItemIndex(-1);
  page->cboxEncryption->SetItemIndex(-1);
  E()->m_nAuthMode = E()->m_nEncryption = 9;
  page->StoreSecurityPage();
  EXPECT_EQ(E()->m_nAuthMode, 0);
  EXPECT_EQ(E()->m_nEncryption, 0);
}

// FillAuthList builds the rows from the generation, the network type, the VOWL_IsWpaCapable export
// and the ad hoc WPA2 and WAPI settings. It selects the row carrying m_nAuthMode, or row 0 when
// none does. In the second case WAPI adds the rows 8 and 9, so the start value 9 stays selected.
// The third case differs only by an empty SSID: the WAPI rows drop out and the selection falls to
// row 0.
TEST_F(ProfileEditTest, AuthenticationListFollowsGenerationNetworkTypeAndAdapter) {
  Start(12);
  // After the loop the list holds the last case's rows {0, 7, 6, 8}. Row 2 is therefore value 6,
  // whose text the final check expects from this resource string.
  FormResource->UI_Str.STR_WPA2PSK = "WPA2-PSK";
  struct Case {
    int os, network, wpaCapable, adhocWpa2Setting, wapiSetting;
    const char* ssid;
    int startAuth;
    std::vector<int> rows;
    int selected;
  };
  const Case cases[] = {
      {12, 1, 1, 0, 0, "S", 0, {0, 1, 3, 4, 5, 6, 12, 10}, 0},
      {12, 1, 1, 0, 1, "S", 9, {0, 1, 3, 4, 5, 6, 12, 10, 8, 9}, 9},
      {12, 1, 1, 0, 1, "", 9, {0, 1, 3, 4, 5, 6, 12, 10}, 0},
      {12, 0, 1, 0, 0, "S", 6, {0, 6}, 6},
      {12, 1, 0, 0, 0, "S", 4, {0, 1}, 0},
      {9, 1, 1, 0, 1, "S", 0, {0, 1, 3, 4, 5, 6, 12, 8, 9}, 0},
      {5, 1, 1, 0, 0, "S", 5, {0, 1, 3, 4, 12}, 0},
      {9, 0, 1, 0, 0, "S", 6, {0, 7}, 0},
      {9, 0, 1, 1, 1, "S", 6, {0, 7, 6, 8}, 6},
  };
  TFrameProfileEditSecurity* page = E()->FrameProfileEditSecurity;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "os " << c.os << " network " << c.network << " wpa " << c.wpaCapable);
    sim.SetOSCode(c.os);
    // The fifth case sets wpaCapable to 0, and infrastructure then offers only {0, 1}.
    sim.FailExport("VOWL_IsWpaCapable", c.wpaCapable ? 1 : 0);
    VOWLAPI.bWPA2PSKForAdhocXP = c.adhocWpa2Setting;
    VOWLAPI.bSupportWAPI = c.wapiSetting;
    E()->m_strSSID = c.ssid;
    E()->m_nNetworkType = c.network;
    E()->m_nAuthMode = c.startAuth;
    E()->FillAuthList();
    EXPECT_EQ(Values(page->cboxAuthentication), c.rows);
    EXPECT_EQ(SelectedValue(page->cboxAuthentication, -1), c.selected);
  }
  // The rows carry the language texts.
  EXPECT_EQ(Rows(page->cboxAuthentication)[2], "WPA2-PSK");
}

// Leaving the security page clears persistent connection and machine authentication on the SSO
// page when the persist settings refuse the chosen authentication. With bPersistWPA2PSK 0 and
// bPersistWPAPSK 1, the authentications 6 and 7 clear both boxes, while 4 keeps them. Leaving
// still succeeds in every case.
TEST_F(ProfileEditTest, SecurityPageUnchecksPersistentConnectionWhereTheSettingsForbidIt) {
  Start(12);
  VOWLAPI.bPersistentConnect = 1;
  VOWLAPI.bPersistWPA2PSK = 0;
  VOWLAPI.bPersistWPAPSK = 1;
  TFrameProfileEditSecurity* page = E()->FrameProfileEditSecurity;
  TFrameProfileEditSSO* sso = E()->FrameProfileEditSSO;
  struct Case {
    int auth, enc;
    bool cleared;
  };
  for (const Case& c : {Case{6, 3, true}, Case{4, 3, false}, Case{7, 3, true}}) {
    SCOPED_TRACE(c.auth);
    // All three boxes are checked again on each pass, so a box cleared by the previous case cannot
    // make a later expectation pass by accident.
    sso->chBoxEnableSSO->SetChecked(true);
    sso->chBoxAllowMachineAuth->SetChecked(true);
    sso->chBoxEnablePersistentConnection->SetChecked(true);
    page->cboxAuthentication->Clear();
    ComboAddItem(page->cboxAuthentication, "a", c.auth);
    page->cboxAuthentication->SetItemIndex(0);
    page->cboxEncryption->Clear();
    ComboAddItem(page->cboxEncryption, "e", c.enc);
    page->cboxEncryption->SetItemIndex(0);
    EXPECT_TRUE(page->OnLeavePage());
    EXPECT_EQ(sso->chBoxEnablePersistentConnection->GetChecked(), !c.cleared);
    EXPECT_EQ(sso->chBoxAllowMachineAuth->GetChecked(), !c.cleared);
  }
}

// With WEP encryption, entering the key page shows the WEP panel and hides the PSK panel. The
// default key list offers four keys, except on generation 12 with network 0, where only key 1 is
// offered. The edit of the default key ends up last among the panel's children. Its length limit
// follows that key's format: 26 for format 0 and 13 for format 1.
TEST_F(ProfileEditTest, KeyPageLimitsTheWepKeyByFormatAndShowsTheDefaultKey) {
  Start(12);
  TFrameProfileEditKey* page = E()->FrameProfileEditKey;
  struct Case {
    int os, network, type;
    int limit;
    std::vector<int> keys;
  };
  const Case cases[] = {
      {12, 1, 0, 26, {1, 2, 3, 4}}, {12, 1, 1, 13, {1, 2, 3, 4}}, {12, 0, 0, 26, {1}}, {6, 0, 1, 13, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "os " << c.os << " network " << c.network << " type " << c.type);
    sim.SetOSCode(c.os);
    // The reset gives each case the editor's blank state, so no key text or format from the
    // previous case remains.
    E()->ResetEditor();
    E()->m_nNetworkType = c.network;
    E()->m_nDefaultKeyIndex = 3;
    E()->m_nWepKeyType[2] = c.type;
    E()->m_nWepKeyType[0] = c.type;
    E()->m_strWepKey[2] = "third";
    E()->m_strWepKey[0] = "first";
    E()->m_nEncryption = ENCRY_PAGE_WEP;
    page->OnEnterPage();
    EXPECT_TRUE(page->PanelWEP->GetVisible());
    EXPECT_FALSE(page->PanelPSK->GetVisible());
    EXPECT_EQ(Values(page->cboxDefaultTxKey), c.keys);
    // When only key 1 is offered, the stored default index 3 is brought down to 1, and the edit
    // then shows the first key's text.
    const int shown = c.keys.size() == 1 ? 1 : 3;
    EXPECT_EQ(E()->m_nDefaultKeyIndex, shown);
    TEdit* edit = page->WepKeyEdit(shown);
    EXPECT_EQ(page->PanelWEP->ChildControls().back(), edit);
    EXPECT_EQ(edit->GetText(), shown == 3 ? "third" : "first");
    EXPECT_EQ(edit->GetMaxLength(), c.limit);
  }
  // Switching to ASCII lowers the limit of all four edits but keeps a longer text.
  sim.SetOSCode(12);
  E()->m_nNetworkType = 1;
  E()->m_nWepKeyType[0] = 0;
  E()->m_nDefaultKeyIndex = 1;
  page->OnEnterPage();
  // A 26-character key is put in before the format changes, to show that the lower limit does not
  // trim text already there.
  page->editWEPKey1->SetText("0123456789ABCDEF0123456789");
  // One choice in the format list sets the limit of all four edits, not just the default key's.
  // Choosing row 0 again restores 26 on each of them.
  page->cboxWEPKeyFormat->UserSelect(1);
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(page->WepKeyEdit(n)->GetMaxLength(), 13);
  EXPECT_EQ(page->editWEPKey1->GetText().size(), 26u);
  page->cboxWEPKeyFormat->UserSelect(0);
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(page->WepKeyEdit(n)->GetMaxLength(), 26);
}

// StoreKeyPage copies all four WEP edits and stores the default key as the chosen row's value, so
// row 1 gives index 2. The chosen format goes only to that default key: key 2 gets 1 and key 1
// keeps 0. The PSK type is taken from the PSK format list for WAPI-PSK, where row 0 gives 0. For
// WPA-PSK that list is not used.
TEST_F(ProfileEditTest, KeyPageStoresEveryKeyAndTheFormatOfTheDefaultOne) {
  Start(12);
  TFrameProfileEditKey* page = E()->FrameProfileEditKey;
  E()->m_nNetworkType = 1;
  E()->m_nEncryption = ENCRY_PAGE_WEP;
  E()->m_nWepKeyType[0] = 0;
  E()->m_nWepKeyType[1] = 0;
  E()->LoadPskKeyPage();
  page->OnEnterPage();
  page->editWEPKey1->SetText("k1");
  page->editWEPKey4->SetText("k4");
  // The default key rows carry the values 1 to 4, so row 1 is stored as index 2.
  page->cboxDefaultTxKey->UserSelect(1);
  page->cboxWEPKeyFormat->UserSelect(1);
  page->editPSKey->SetText("psk-text");
  page->cBoxPSKKeyFormat->SetItemIndex(0);
  E()->m_nAuthMode = AUTH_PAGE_WPAPSK;
  EXPECT_TRUE(page->StoreKeyPage());
  EXPECT_EQ(E()->m_strWepKey[0], "k1");
  EXPECT_EQ(E()->m_strWepKey[3], "k4");
  EXPECT_EQ(E()->m_nDefaultKeyIndex, 2);
  EXPECT_EQ(E()->m_nWepKeyType[1], 1);
  EXPECT_EQ(E()->m_nWepKeyType[0], 0);
  EXPECT_EQ(E()->m_strPskKey, "psk-text");
  EXPECT_EQ(E()->m_nPskKeyType, 1);  // WPA-PSK ignores the format list
  E()->m_nAuthMode = AUTH_PAGE_WAPIPSK;
  page->StoreKeyPage();
  EXPECT_EQ(E()->m_nPskKeyType, 0);
}

// OnEnterPage picks the visible half from m_nEncryption. 0 shows neither panel, 1 shows the WEP
// panel, and 2, 4 and 6 show the PSK panel, with the PSK format list shown only for 4. The
// show-password setting then decides both the visibility of the checkbox and the masking of the
// key edits.
TEST_F(ProfileEditTest, KeyPageShowsThePskHalfByEncryptionAndMasksKeysUnlessAllowed) {
  Start(12);
  TFrameProfileEditKey* page = E()->FrameProfileEditKey;
  struct Case {
    int enc;
    bool psk, wep, format;
  };
  for (const Case& c : {Case{0, false, false, false}, Case{2, true, false, false}, Case{6, true, false, false},
                        Case{4, true, false, true}, Case{1, false, true, false}}) {
    SCOPED_TRACE(c.enc);
    E()->m_nEncryption = c.enc;
    page->OnEnterPage();
    EXPECT_EQ(page->PanelPSK->GetVisible(), c.psk);
    EXPECT_EQ(page->PanelWEP->GetVisible(), c.wep);
    if (c.psk) { EXPECT_EQ(page->cBoxPSKKeyFormat->GetVisible(), c.format); }
  }
  // The checkbox stays checked, yet a 0 setting hides it and still masks the PSK edit with '*', so
  // the setting wins over the box.
  VOWLAPI.bShowPassword = 0;
  page->chboxShowPassword->SetChecked(true);
  page->OnEnterPage();
  EXPECT_FALSE(page->chboxShowPassword->GetVisible());
  EXPECT_EQ(page->editPSKey->GetPasswordChar(), '*');
  VOWLAPI.bShowPassword = 1;
  page->OnEnterPage();
  EXPECT_TRUE(page->chboxShowPassword->GetVisible());
  // With the setting at 1 and the box still checked, both the PSK edit and the WEP edits show
  // their text.
  EXPECT_EQ(page->editPSKey->GetPasswordChar(), 0);
  EXPECT_EQ(page->editWEPKey3->GetPasswordChar(), 0);
}

// NewProfile resets the sliders. The RTS slider can go down to 0. While its checkbox is unchecked,
// the RTS slider is disabled but still updates its label. On leaving, an unchecked box stores use
// 0 and the thresholds 2347 and 2346 whatever the sliders show. Once the boxes are checked, the
// slider positions are stored. The power-save radios write m_nPSMode as soon as they are clicked.
TEST_F(ProfileEditTest, AdvancedPageStoresThresholdsPowerSaveAndPreamble) {
  Start(12);
  TFrameProfileEditAdvanced* page = E()->FrameProfileEditAdvanced;
  E()->NewProfile("P", "1");
  EXPECT_EQ(page->trackBarFragment->GetPosition(), 256);  // never below 256
  page->trackBarRTS->SetPosition(0);
  EXPECT_EQ(page->trackBarRTS->GetPosition(), 0);
  E()->m_nNetworkType = 1;
  E()->m_nPSMode = 1;
  page->OnEnterPage();
  EXPECT_TRUE(page->PanelInfrastructure->GetVisible());
  EXPECT_FALSE(page->PanelAdHoc->GetVisible());
  EXPECT_FALSE(page->rBtnPSM->GetVisible());  // hidden on newer systems, still stored
  EXPECT_TRUE(page->rBtnPSM->GetChecked());
  EXPECT_FALSE(page->trackBarRTS->GetEnabled());
  page->trackBarRTS->SetPosition(500);
  EXPECT_EQ(page->lblRTS->GetText(), "500");
  page->trackBarFragment->SetPosition(800);
  page->cboxTxPower->SetItemIndex(4);
  page->cboxPreamble->SetItemIndex(1);
  // Both boxes are unchecked here, so the slider positions 500 and 800 are not stored. The TX
  // power row and the preamble row are stored as they are.
  page->OnLeavePage();
  EXPECT_EQ(E()->m_bUseRTS, 0);
  EXPECT_EQ(E()->m_nRtsThreshold, 2347);
  EXPECT_EQ(E()->m_bUseFrag, 0);
  EXPECT_EQ(E()->m_nFragThreshold, 2346);
  EXPECT_EQ(E()->m_nPSMode, 1);
  EXPECT_EQ(E()->m_nTxPower, 4);
  EXPECT_EQ(E()->m_nPreamble, 1);  // stored from the hidden list as well
  page->chboxRTS->SetChecked(true);
  EXPECT_TRUE(page->trackBarRTS->GetEnabled());
  page->chboxFragment->SetChecked(true);
  // Checking CAM writes 0 into m_nPSMode at once, before the page is left.
  page->rBtnCAM->SetChecked(true);
  EXPECT_EQ(E()->m_nPSMode, 0);
  page->OnLeavePage();
  EXPECT_EQ(E()->m_bUseRTS, 1);
  EXPECT_EQ(E()->m_nRtsThreshold, 500);
  EXPECT_EQ(E()->m_nFragThreshold, 800);
  E()->m_nNetworkType = 0;
  // Ad hoc on generation 6 with CCX support shows the ad hoc panel, the CAM button and the
  // diagnostic box. On generation 12 the CAM button stays hidden.
  sim.SetOSCode(6);
  VOWLAPI.bSupportCCX = 1;
  page->OnEnterPage();
  EXPECT_TRUE(page->PanelAdHoc->GetVisible());
  EXPECT_TRUE(page->rBtnCAM->GetVisible());
  EXPECT_TRUE(page->chBoxDiagnosticCapability->GetVisible());
}

// With this scenario's adapter, FillChannelList leaves out the channels 34, 38, 42 and 46. It
// selects the row whose value matches m_strChannel, and the row text is the channel number itself.
// An empty m_strChannel selects row 0.
TEST_F(ProfileEditTest, ChannelListLeavesOutTheLowerJapaneseChannelsAndSelectsTheProfiles) {
  Start(12, 4, "");
  ASSERT_EQ(sim.LoadScenarioText("[World]\nOSCode=12\n[Adapter0]\nDescription=Corvane Adapter 0\n"
                                 "HardwareID=USB\\VID_1A3C&PID_3070\nType=4\nMAC=00:0C:43:30:72:00\n"
                                 "Model=2\nFixedRegion5=10\n"),
            1);
  // FillChannelList reads m_nNetworkType, and infrastructure is the type whose list holds 36.
  E()->m_nNetworkType = 1;
  E()->m_strChannel = "36";
  E()->FillChannelList();
  TComboBox* list = E()->FrameProfileEditWireless->cboxChannel;
  const std::vector<int> values = Values(list);
  for (int skipped : {34, 38, 42, 46}) EXPECT_EQ(std::count(values.begin(), values.end(), skipped), 0) << skipped;
  EXPECT_EQ(SelectedValue(list, -1), 36);
  EXPECT_EQ(list->GetItems()->Get(list->GetItemIndex()), "36");
  E()->m_strChannel = "";
  E()->FillChannelList();
  EXPECT_EQ(list->GetItemIndex(), 0);
}

// Only typed characters are filtered: a ']' typed into the name is dropped. The SSID is cut to 32
// characters when stored. Clicking Ad hoc sets m_nNetworkType at once and shows the channel list.
// StoreWirelessPage writes the name, the SSID, both network types and the channel as the selected
// row's text, so row 2 gives "3".
TEST_F(ProfileEditTest, WirelessPageStoresItsControlsAndFiltersTheBracket) {
  Start(12);
  TFrameProfileEditWireless* page = E()->FrameProfileEditWireless;
  E()->NewProfile("P", "1");
  page->editProfileName->SetText("");
  // Each character goes through KeyPress, the path the bracket filter acts on.
  for (char ch : std::string("a]b")) page->editProfileName->KeyPress(ch);
  EXPECT_EQ(page->editProfileName->GetText(), "ab");
  page->editProfileName->SetText("pasted]name");  // only typing is filtered
  page->cboxSSID->UserSetText(std::string(40, 'x'));
  page->rBtnAdHoc->UserClick();
  EXPECT_EQ(E()->m_nNetworkType, 0);
  EXPECT_TRUE(page->cboxChannel->GetVisible());
  page->cboxChannel->SetItemIndex(2);
  page->StoreWirelessPage();
  EXPECT_EQ(E()->m_strProfileName, "pasted]name");
  // 40 characters were typed and 32 are stored.
  EXPECT_EQ(E()->m_strSSID, std::string(32, 'x'));
  EXPECT_EQ(E()->m_nNetworkType, 0);
  EXPECT_EQ(E()->m_nSecNetworkType, 0);
  EXPECT_EQ(E()->m_strChannel, "3");
  // Back to infrastructure: the channel is hidden but kept.
  page->rBtnInfrastructure->UserClick();
  EXPECT_FALSE(page->cboxChannel->GetVisible());
  page->StoreWirelessPage();
  EXPECT_EQ(E()->m_strChannel, "3");
  EXPECT_EQ(E()->m_nSecNetworkType, 1);
}

// The network-type buttons refill the channel list for the type chosen, keeping the chosen
// channel where the new list has it.
TEST_F(ProfileEditTest, NetworkTypeButtonsRefillTheChannelList) {
  Start(12);
  TFrameProfileEditWireless* page = E()->FrameProfileEditWireless;
  E()->NewProfile("P", "1");
  TComboBox* list = page->cboxChannel;
  // has counts the matches of a channel value in a list.
  auto has = [](const std::vector<int>& v, int ch) { return std::count(v.begin(), v.end(), ch) > 0; };
  ASSERT_TRUE(has(Values(list), 36)) << "infrastructure offers the 5 GHz channels";
  page->rBtnAdHoc->UserClick();
  const std::vector<int> adhoc = Values(list);
  ASSERT_FALSE(adhoc.empty());
  for (int ch : adhoc) EXPECT_LE(ch, 14) << "offered for ad hoc";
  // ComboIndexOfData finds the row whose data is channel 6, so the selection is made by value and
  // not by position.
  list->SetItemIndex(ComboIndexOfData(list, 6));
  page->rBtnInfrastructure->UserClick();
  EXPECT_TRUE(has(Values(list), 36));
  // Channel 6 is in both lists, so each refill keeps it selected, and the store writes "6".
  EXPECT_EQ(SelectedValue(list, -1), 6);
  page->rBtnAdHoc->UserClick();
  EXPECT_EQ(SelectedValue(list, -1), 6);
  page->StoreWirelessPage();
  EXPECT_EQ(E()->m_strChannel, "6");
}

// In access-point client mode the Ad hoc button is disabled but still shows the stored ad hoc
// type, and the channel list stays visible. Station mode enables the button again on the next
// OnEnterPage.
TEST_F(ProfileEditTest, WirelessPageDisablesAdHocInAccessPointClientMode) {
  Start(12);
  TFrameProfileEditWireless* page = E()->FrameProfileEditWireless;
  VOWLAPI.VOWL_SetAndWriteOPMode(OP_MODE_APCLIENT);
  E()->m_nNetworkType = 0;
  page->OnEnterPage();
  EXPECT_FALSE(page->rBtnAdHoc->GetEnabled());
  EXPECT_TRUE(page->rBtnAdHoc->GetChecked());
  EXPECT_TRUE(page->cboxChannel->GetVisible());
  VOWLAPI.VOWL_SetAndWriteOPMode(OP_MODE_STATION);
  page->OnEnterPage();
  EXPECT_TRUE(page->rBtnAdHoc->GetEnabled());
}

// A profile stored with provisioning tunnel 13 gets a PAC list written under its name.
// LoadStoredProfile reads that list into m_pPACList with both entries and their paths.
// LoadProfileIntoPages then passes the entries to the EAP-FAST page's m_pacArray, sets m_pPACList
// to null and sets the certificate mode to 1. The first row comes from the entry with bMarked set
// and is captioned "V".
TEST_F(ProfileEditTest, AStoredPacListReachesTheEapFastPageAndIsReleased) {
  Start(12);
  WLANPROFILE p;
  // Zeroing leaves every field not set below at 0 and keeps the copied names terminated.
  memset(&p, 0, sizeof(p));
  strcpy(p.strProfileName, "Fast");
  p.SSID.SsidLength = 4;
  memcpy(p.SSID.Ssid, "Fast", 4);
  p.enumNetworkType = 1;
  p.enumProvisioningTunnel = 13;
  Store(p);
  PAC_FILE_ENTRY entries[2];
  memset(entries, 0, sizeof(entries));
  entries[0].bMarked = 1;
  strcpy(entries[0].chName, "one.PAC");
  strcpy(entries[1].chName, "two.PAC");
  strcpy(entries[1].chPath, "/p/two.pac");
  // The list holds a count of 2 and a pointer to the local entries.
  PAC_LIST list{2, entries};
  // The name sits in a writable 128-byte buffer because VOWL_WritePACList takes a char pointer.
  char name[128] = "Fast";
  ASSERT_EQ(VOWLAPI.VOWL_WritePACList(&list, name), VOWL_ERROR_SUCCESS);
  E()->ResetEditor();
  E()->m_strProfileName = E()->m_strOldProfileName = "Fast";
  E()->LoadStoredProfile();
  ASSERT_NE(E()->m_pPACList, nullptr);
  EXPECT_EQ(E()->m_nPACCount, 2);
  EXPECT_STREQ(E()->m_pPACList[1].chPath, "/p/two.pac");
  E()->LoadProfileIntoPages();
  EXPECT_EQ(E()->m_pPACList, nullptr);
  EXPECT_EQ(E()->m_nEapFastCertMode, 1);
  TFrameProfileEditEAPFast* page = E()->FrameProfileEditEAPFast;
  ASSERT_EQ(page->lvPACList->GetItems()->GetCount(), 2);
  EXPECT_EQ(page->lvPACList->GetItems()->GetItem(0)->GetCaption(), "V");
  EXPECT_EQ(page->m_nPacArrayCount, 2);
  EXPECT_EQ(page->m_pacArray[1].strName, "two.PAC");
}
