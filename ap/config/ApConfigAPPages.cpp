// The five pages of the access-point configuration wizard.  Each edits the wizard's
// working copy at once; the wizard stores it when the user finishes.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "ApCommon.h"
#include "ApConfigAPForm.h"
#include "ApConfigPageKit.h"
#include "ApCountryRegion.h"
#include "ApResourceForm.h"
#include "VoCommon.h"
#include "VoCommonVcl.h"
#include "VoDebug.h"

namespace {

using apkit::Make;
using apkit::MakeLabel;
using apkit::Message;
using apkit::SkinLayout;
using apkit::Texts;

// Copies the skin's frame background onto the page only when the resource form and its image both
// exist; otherwise the page keeps the background it already has.
void PageBackground(TFrameBase* page) {
  if (FormResource && FormResource->ImgConfigAPFrameBG)
    page->ImgBackground->GetPicture()->Assign(FormResource->ImgConfigAPFrameBG->GetPicture());
}

// Every combo is a drop-down list, so the user can only pick listed items, and each item carries
// the data value given to ComboAddItem, which the handlers read back. The height is fixed at 21.
TComboBox* MakeCombo(TWinControl* parent, const char* name, int left, int top, int width, TNotifyEvent select) {
  auto* c = Make<TComboBox>(parent, name, left, top, width, 21);
  c->SetStyle(csDropDownList);
  c->OnSelect = std::move(select);
  return c;
}

// Selects the item whose data equals the value. When no item matches, it selects the first item,
// or nothing if the list is empty. The working copy is not touched, so after a fallback the box
// can show a value the wizard does not hold until the user picks one.
void SelectData(TComboBox* combo, int32_t data) {
  const int i = ComboIndexOfData(combo, data);
  combo->SetItemIndex(i >= 0 ? i : (combo->GetItems()->GetCount() > 0 ? 0 : -1));
}

// Returns the data of the selected item. With no selection it returns the fallback, which lets
// callers keep the current working value.
int32_t SelectedData(TComboBox* combo, int32_t fallback) {
  int32_t v = fallback;
  if (combo->GetItemIndex() >= 0) ComboItemData(combo, combo->GetItemIndex(), &v);
  return v;
}

// Every page reads and writes the wizard through the global FormConfigAP, so that form must exist
// before any page handler runs.
TFormConfigAP& Wizard() { return *FormConfigAP; }

}  // namespace

// ---- Wireless page ---------------------------------------------------------------------

TFrameConfigAPWireless::TFrameConfigAPWireless(TComponent* AOwner) : TFrameBase(AOwner) {
  // All five pages share this 400 by 172 size and the same skin background.
  SetBounds(0, 0, 400, 172);
  PageBackground(this);
  const CUISTR& t = Texts();
  lblSSIDTxt = MakeLabel(this, "lblSSIDTxt", 91, 35, 23, t.STR_CONFIG_SSID, taRightJustify);
  lblWirelessModeTxt = MakeLabel(this, "lblWirelessModeTxt", 45, 120, 69, t.STR_WirelessMode, taRightJustify);
  // The controls are made in the order they read, top to bottom, which is their tab order: the
  // keyboard starts in the name.
  editSSID = Make<TEdit>(this, "editSSID", 144, 32, 193, 21);
  editSSID->SetMaxLength(32);
  editSSID->OnChange = [this](TObject* s) { OnChangeSSID(s); };
  chBoxHideSSID = Make<TCheckBox>(this, "chBoxHideSSID", 144, 67, 193, 17);
  chBoxHideSSID->SetText(t.STR_HideSSID);
  chBoxHideSSID->OnClick = [this](TObject* s) { OnClickHideSSID(s); };
  cbBoxWirelessMode = MakeCombo(this, "cbBoxWirelessMode", 144, 117, 193, [this](TObject* s) { OnSelectWirelessMode(s); });
  // Pairs each control with its position key in the skin's "WirelessFrame" section; the
  // coordinates given above are the starting layout.
  SkinLayout("WirelessFrame", {{"LabelSSIDVisPos", lblSSIDTxt},
                               {"EditSSIDVisPos", editSSID},
                               {"ChkHideSSIDVisPos", chBoxHideSSID},
                               {"LabelModeVisPos", lblWirelessModeTxt},
                               {"ComboModeVisPos", cbBoxWirelessMode}});
}

// The mode list is rebuilt on each entry. Its data is the band: 0 for 2.4 GHz, always present, and
// 1 for 5 GHz, present only when the library reports 802.11a. If the stored mode maps to band 1
// but 5 GHz is absent, the box falls back to 2.4 GHz while m_nWirelessMode keeps its stored value.
void TFrameConfigAPWireless::OnEnterPage() {
  cbBoxWirelessMode->Clear();
  ComboAddItem(cbBoxWirelessMode, Texts().STR_24G, 0);
  if (VOAPAPI.VOAP_Is80211ASupport()) ComboAddItem(cbBoxWirelessMode, Texts().STR_5G, 1);
  editSSID->SetText(Wizard().m_strSSID);
  chBoxHideSSID->SetChecked(Wizard().m_bHideSSID != 0);
  SelectData(cbBoxWirelessMode, WirelessModeToBand(Wizard().m_nWirelessMode));
}

// Checks the working copy rather than the edit text. Only an empty name blocks leaving the page.
bool TFrameConfigAPWireless::OnLeavePage() {
  if (!Wizard().m_strSSID.empty()) return true;
  Message(Texts().STR_MsgEmptySSID);
  return false;
}

// The box holds a band, which is converted back to a wireless mode. With no selection, band 0 is
// used.
void TFrameConfigAPWireless::OnSelectWirelessMode(TObject*) {
  Wizard().m_nWirelessMode = BandToWirelessMode(SelectedData(cbBoxWirelessMode, 0));
}

// The field holds 32 bytes: a longer text (characters of several bytes) is cut at a
// character boundary.
void TFrameConfigAPWireless::OnChangeSSID(TObject*) { Wizard().m_strSSID = CutAtCharBoundary(editSSID->GetText(), 32); }

// Stored as 1 or 0, as the other pages compare it with zero.
void TFrameConfigAPWireless::OnClickHideSSID(TObject*) { Wizard().m_bHideSSID = chBoxHideSSID->GetChecked() ? 1 : 0; }

// ---- Country-region and channel page ---------------------------------------------------

TFrameConfigAPCountryRegion::TFrameConfigAPCountryRegion(TComponent* AOwner) : TFrameBase(AOwner) {
  SetBounds(0, 0, 400, 172);
  PageBackground(this);
  const CUISTR& t = Texts();
  gbCountryRegion = Make<TGroupBox>(this, "gbCountryRegion", 42, 11, 311, 83);
  gbCountryRegion->SetText(t.STR_CountryRegion);
  lbl24GTxt = MakeLabel(gbCountryRegion, "lbl24GTxt", 16, 20, 35, t.STR_24G);
  cbBox24G = MakeCombo(gbCountryRegion, "cbBox24G", 96, 17, 185, [this](TObject* s) { OnSelect24GCountryRegion(s); });
  // The 2.4 GHz list drops down 10 rows and the 5 GHz list 20, since the 5 GHz region list is the
  // longer one.
  cbBox24G->SetDropDownCount(10);
  lbl5GTxt = MakeLabel(gbCountryRegion, "lbl5GTxt", 16, 53, 25, t.STR_5G);
  cbBox5G = MakeCombo(gbCountryRegion, "cbBox5G", 96, 50, 185, [this](TObject* s) { OnSelect5GCountryRegion(s); });
  cbBox5G->SetDropDownCount(20);
  lblChannelTxt = MakeLabel(this, "lblChannelTxt", 58, 107, 39, t.STR_Channel);
  cbBoxChannel = MakeCombo(this, "cbBoxChannel", 138, 105, 185, [this](TObject* s) { OnSelectChannel(s); });
  chBoxAllowBW40 = Make<TCheckBox>(this, "chBoxAllowBW40", 58, 137, 265, 17);
  chBoxAllowBW40->SetText(t.STR_AllowBW40);
  chBoxAllowBW40->OnClick = [this](TObject* s) { OnClickAllowBW40(s); };
  SkinLayout("CountryRegionFrame", {{"GroupCtryRgnVisPos", gbCountryRegion},
                                    {"Label24GVisPos", lbl24GTxt},
                                    {"Combo24GVisPos", cbBox24G},
                                    {"Label5GVisPos", lbl5GTxt},
                                    {"Combo5GVisPos", cbBox5G},
                                    {"LabelChannelVisPos", lblChannelTxt},
                                    {"ComboChannelVisPos", cbBoxChannel},
                                    {"ChkBW40VisPos", chBoxAllowBW40}});
}

// Asks the library for the custom region's channel lists, builds its label texts from them, then
// adds the offered standard regions followed by the custom one. The call leaves both channel
// arrays holding the custom region's channels and does not set the counts, so QueryChannels must
// run after this before the arrays are used for the channel box.
void TFrameConfigAPCountryRegion::FillRegionBoxes() {
  // The custom region 30 first, for its texts.
  memset(m_Channels24, 0, sizeof m_Channels24);
  memset(m_Channels5, 0, sizeof m_Channels5);
  ULONG n24 = 0, n5 = 0;
  VOAPAPI.VOAP_GetCountryChannel(m_Channels5, m_Channels24, &n24, &n5, kApCustomRegion, kApCustomRegion);
  // Clamped so the text builder never reads past the channel arrays.
  n24 = std::min<ULONG>(n24, kApMaxChannels);
  n5 = std::min<ULONG>(n5, kApMaxChannels);
  std::vector<std::string> texts24 = ApRegionTexts24();
  const size_t standard24 = texts24.size();
  m_bCustom24 = n24 != 0 ? 1 : 0;
  if (m_bCustom24) texts24.push_back(ApCustomRegionText("30: CH", m_Channels24, n24));
  // The 5 GHz texts come only when the model can be read and is below 9; otherwise texts5 stays
  // empty. A custom 5 GHz entry also needs a model from 4 to 8, a standard 5 GHz list and a
  // non-empty custom list.
  ULONG model = 0;
  std::vector<std::string> texts5;
  if (VOAPAPI.VOAP_GetCurrentDeviceModel(&model) && model < 9)
    texts5 = ApRegionTexts5(model, VOAPAPI.VOAP_CheckIEEE80211H());
  const size_t standard5 = texts5.size();
  m_bCustom5 = model >= 4 && model <= 8 && standard5 != 0 && n5 != 0 ? 1 : 0;
  if (m_bCustom5) texts5.push_back(ApCustomRegionText("30:   CH   ", m_Channels5, n5));

  ULONG limits = 0;
  // Only the limits word is used here; the per-box flags are read again into members at the end of
  // OnEnterPage.
  BOOL unused5 = 0, unused24 = 0;
  VOAPAPI.VOAP_QueryCountryRegion(&limits, &unused5, &unused24);
  // Bits 16 to 23 of the limits word feed the 2.4 GHz count and bits 24 to 31 the 5 GHz count. For
  // example, 0x0A070000 gives 0x07 and 0x0A. The loops below index the text lists up to these
  // counts, so the counts must not exceed the standard counts passed in.
  const size_t offered24 = ApOfferedRegions((limits >> 16) & 0xFF, standard24);
  const size_t offered5 = ApOfferedRegions((limits >> 24) & 0xFF, standard5);
  // A standard region's data is its position in the list, so the stored region number selects it
  // directly. The custom region gets kApCustomRegion instead.
  for (size_t i = 0; i < offered24; ++i) ComboAddItem(cbBox24G, texts24[i], static_cast<int32_t>(i));
  if (m_bCustom24) ComboAddItem(cbBox24G, texts24.back(), kApCustomRegion);
  for (size_t i = 0; i < offered5; ++i) ComboAddItem(cbBox5G, texts5[i], static_cast<int32_t>(i));
  if (m_bCustom5) ComboAddItem(cbBox5G, texts5.back(), kApCustomRegion);
}

// Reads both bands' channel lists for the regions currently in the working copy. The arrays are
// zeroed first so entries past the count hold no stale channels. On failure both counts become
// zero, and the channel box comes out empty.
void TFrameConfigAPCountryRegion::QueryChannels() {
  memset(m_Channels24, 0, sizeof m_Channels24);
  memset(m_Channels5, 0, sizeof m_Channels5);
  ULONG n24 = 0, n5 = 0;
  if (!VOAPAPI.VOAP_GetCountryChannel(m_Channels5, m_Channels24, &n24, &n5,
                                      static_cast<ULONG>(Wizard().m_nCountryRegion),
                                      static_cast<ULONG>(Wizard().m_nCountryRegionABand)))
    n24 = n5 = 0;
  // Each list holds 32 channels, whatever the library reports.
  m_nCount24 = std::min<ULONG>(n24, kApMaxChannels);
  m_nCount5 = std::min<ULONG>(n5, kApMaxChannels);
}

void TFrameConfigAPCountryRegion::OnEnterPage() {
  TFormConfigAP& wz = Wizard();
  // Starts each visit with the stored 40 MHz choice as the remembered one, so OnSelectChannel can
  // restore it after a channel that forced it off.
  m_bBW40ForcedOff = 0;
  m_bRememberedBW40 = wz.m_bBW40;
  cbBox24G->Clear();
  cbBox5G->Clear();
  FillRegionBoxes();
  if (!VOAPAPI.VOAP_Is80211ASupport()) {
    lbl5GTxt->SetVisible(false);
    cbBox5G->SetVisible(false);
  }
  if (!VOAPAPI.VOAP_Is80211NSupport()) {
    chBoxAllowBW40->SetVisible(false);
  } else {
    // The flags start as both bands (bit 0 for 2.4 GHz, bit 1 for 5 GHz). If the query fails, the
    // check box keeps its current visibility. Example: bands 2 hides the box for band 0 and shows
    // it for band 1.
    ULONG bands = 3;
    if (!VOAPAPI.VOAP_CheckAllowBW40ForBand(&bands)) {
      DebugPrint(1, "[Brimmar] VOAP_CheckAllowBW40ForBand() return FALSE!\n");
    } else {
      const int32_t band = WirelessModeToBand(wz.m_nWirelessMode);
      chBoxAllowBW40->SetVisible(!((band == 0 && !(bands & 1)) || (band == 1 && !(bands & 2))));
    }
  }
  SelectData(cbBox24G, wz.m_nCountryRegion);
  SelectData(cbBox5G, wz.m_nCountryRegionABand);
  // The 5 GHz region texts are long: the list drops down wider than the box.
  cbBox5G->Perform(CB_SETDROPPEDWIDTH, 660, 0);
  // Order matters. The lists are read for the stored regions, the box is filled, and the stored
  // channel is selected. The check box is then set from the working copy before OnSelectChannel
  // decides whether 40 MHz can stay on for that channel.
  cbBoxChannel->Clear();
  QueryChannels();
  FillChannelBox();
  SelectData(cbBoxChannel, wz.m_nChannel);
  chBoxAllowBW40->SetChecked(wz.m_bBW40 != 0);
  OnSelectChannel(cbBoxChannel);
  // The region box of the other band is hidden, which also settles the 5 GHz visibility set
  // earlier.
  const bool band5 = WirelessModeToBand(wz.m_nWirelessMode) == 1;
  lbl24GTxt->SetVisible(!band5);
  cbBox24G->SetVisible(!band5);
  lbl5GTxt->SetVisible(band5);
  cbBox5G->SetVisible(band5);
  // Each region box is disabled when its own flag is zero or country-region editing is off for the
  // library.
  VOAPAPI.VOAP_QueryCountryRegion(&m_nRegionLimits, &m_bRegionBox5, &m_bRegionBox24);
  if (!m_bRegionBox24 || !VOAPAPI.bEnableCountryRegion) cbBox24G->SetEnabled(false);
  if (!m_bRegionBox5 || !VOAPAPI.bEnableCountryRegion) cbBox5G->SetEnabled(false);
}

// The 40 MHz choice reaches the working copy only here, as the click handler stores nothing.
bool TFrameConfigAPCountryRegion::OnLeavePage() {
  Wizard().m_bBW40 = chBoxAllowBW40->GetChecked() ? 1 : 0;
  return true;
}

// A new region can change the channel list. The list is re-read and refilled, the current channel
// is kept if still offered, and the 40 MHz state is re-evaluated. With no selection, the current
// region is kept.
void TFrameConfigAPCountryRegion::OnSelect24GCountryRegion(TObject*) {
  Wizard().m_nCountryRegion = SelectedData(cbBox24G, Wizard().m_nCountryRegion);
  QueryChannels();
  cbBoxChannel->Clear();
  FillChannelBox();
  KeepSelectedChannel(0);
  OnSelectChannel(cbBoxChannel);
}

void TFrameConfigAPCountryRegion::OnSelect5GCountryRegion(TObject*) {
  Wizard().m_nCountryRegionABand = SelectedData(cbBox5G, Wizard().m_nCountryRegionABand);
  QueryChannels();
  cbBoxChannel->Clear();
  FillChannelBox();
  KeepSelectedChannel(1);
  OnSelectChannel(cbBoxChannel);
}

// Tracks the 40 MHz choice across channels. Example: the box is checked and the user picks a
// channel where 40 MHz is not allowed, so it is forced off and cleared while m_bRememberedBW40
// stays 1. Picking an allowed channel then restores the check. Otherwise the current check state
// becomes the remembered one.
void TFrameConfigAPCountryRegion::OnSelectChannel(TObject*) {
  TFormConfigAP& wz = Wizard();
  // Without a channel to offer the stored channel stays and 40 MHz is not offered.
  const bool any = cbBoxChannel->GetItemIndex() >= 0;
  if (any) wz.m_nChannel = SelectedData(cbBoxChannel, wz.m_nChannel);
  const bool allowed = any && IsBW40Allowed(WirelessModeToBand(wz.m_nWirelessMode), wz.m_nChannel);
  chBoxAllowBW40->SetEnabled(allowed);
  if (!allowed) {
    m_bBW40ForcedOff = 1;
    chBoxAllowBW40->SetChecked(false);
  } else if (m_bBW40ForcedOff) {
    m_bBW40ForcedOff = 0;
    chBoxAllowBW40->SetChecked(m_bRememberedBW40 == 1);
  } else {
    m_bRememberedBW40 = chBoxAllowBW40->GetChecked() ? 1 : 0;
  }
}

// The click needs no handling: the check state is read when the channel changes and when the page
// is left.
void TFrameConfigAPCountryRegion::OnClickAllowBW40(TObject*) {}

void TFrameConfigAPCountryRegion::FillChannelBox() {
  const TFormConfigAP& wz = Wizard();
  // On 2.4 GHz, when the side-band value from the device is 0 and the working copy has 40 MHz on,
  // the first and last listed channels are left out. Example: 11 channels 1 to 11 give indices 1
  // to 9, so channels 2 to 10 are offered. The value starts at 1, so unless the library reports 0
  // the whole list is offered.
  if (WirelessModeToBand(wz.m_nWirelessMode) == 0) {
    // Signed bounds: a short list gives an empty range, never a wrapped one.
    int32_t first = 0, last = static_cast<int32_t>(m_nCount24) - 1;
    ULONG sideBand = 1;
    VOAPAPI.VOAP_GetSideBandParaFromE2PROM_BG(&sideBand);
    if (sideBand == 0 && wz.m_bBW40 != 0) {
      first = 1;
      last = static_cast<int32_t>(m_nCount24) - 2;
    }
    // Each item's text and data are both the channel number, which is how SelectData finds the
    // stored channel.
    for (int32_t i = first; i <= last; ++i)
      ComboAddItem(cbBoxChannel, std::to_string(m_Channels24[i]), m_Channels24[i]);
  } else {
    for (uint32_t i = 0; i < m_nCount5; ++i) ComboAddItem(cbBoxChannel, std::to_string(m_Channels5[i]), m_Channels5[i]);
  }
}

// The channel must be in the band's full list and also in the combo, which may be trimmed.
// Otherwise the first offered channel is selected, or none if the list is empty. Example: channel
// 1 is listed but trimmed out, so the first item is selected.
void TFrameConfigAPCountryRegion::KeepSelectedChannel(int32_t band) {
  const uint8_t* list = band == 0 ? m_Channels24 : m_Channels5;
  const uint32_t n = band == 0 ? m_nCount24 : m_nCount5;
  bool listed = false;
  for (uint32_t i = 0; i < n; ++i) listed = listed || list[i] == Wizard().m_nChannel;
  const int i = listed ? ComboIndexOfData(cbBoxChannel, Wizard().m_nChannel) : -1;
  cbBoxChannel->SetItemIndex(i >= 0 ? i : (cbBoxChannel->GetItems()->GetCount() > 0 ? 0 : -1));
}

// Both checks pass the 2.4 GHz channel list and count, together with the band and channel.
bool TFrameConfigAPCountryRegion::IsBW40Allowed(int32_t band, int32_t channel) {
  return ApBw40Allowed(band, channel, m_Channels24, m_nCount24);
}

int32_t TFrameConfigAPCountryRegion::GetPartnerChannel(int32_t band, int32_t channel) {
  return ApPartnerChannel(band, channel, m_Channels24, m_nCount24);
}

// ---- Security page ---------------------------------------------------------------------

namespace {

// WEP is offered when the library allows it on high-throughput rates or the device lacks 802.11n.
// TKIP follows the same rule.
bool WepOffered() { return VOAPAPI.bAllowWEPonHT || !VOAPAPI.VOAP_Is80211NSupport(); }
bool TkipOffered() { return VOAPAPI.bAllowTKIPonHT || !VOAPAPI.VOAP_Is80211NSupport(); }

}  // namespace

TFrameConfigAPSecurity::TFrameConfigAPSecurity(TComponent* AOwner) : TFrameBase(AOwner) {
  SetBounds(0, 0, 400, 172);
  PageBackground(this);
  const CUISTR& t = Texts();
  lblAuthenticationTxt = MakeLabel(this, "lblAuthenticationTxt", 48, 46, 100, t.STR_Authentication);
  lblEncryptionTxt = MakeLabel(this, "lblEncryptionTxt", 48, 104, 100, t.STR_Encryption);
  cbBoxAuthentication = MakeCombo(this, "cbBoxAuthentication", 168, 43, 185, [this](TObject* s) { OnSelectAuthen(s); });
  cbBoxEncryption = MakeCombo(this, "cbBoxEncryption", 168, 101, 185, [this](TObject* s) { OnSelectEncrypt(s); });
  SkinLayout("SecurityFrame", {{"LabelAuthVisPos", lblAuthenticationTxt},
                               {"ComboAuthVisPos", cbBoxAuthentication},
                               {"LabelEncryVisPos", lblEncryptionTxt},
                               {"ComboEncryVisPos", cbBoxEncryption}});
}

// Encryption data codes are 1 none, 0 WEP, 4 TKIP, 6 AES and 8 both. Example: authentication 7
// with TKIP offered lists TKIP, AES and both, while 9 lists only TKIP and AES. Values outside
// these cases, such as 5, leave the list empty.
void TFrameConfigAPSecurity::FillEncryption(int32_t a) {
  const CUISTR& t = Texts();
  if (a == 0 || a == 2) {
    ComboAddItem(cbBoxEncryption, t.STR_NOTUSE, 1);
    if (WepOffered()) ComboAddItem(cbBoxEncryption, t.STR_WEP, 0);
  } else if (a == 1) {
    ComboAddItem(cbBoxEncryption, t.STR_WEP, 0);
  } else if (a == 3 || a == 4 || a == 6 || a == 7 || a == 8 || a == 9) {
    const bool tkip = TkipOffered();
    if (tkip) ComboAddItem(cbBoxEncryption, t.STR_TKIP, 4);
    ComboAddItem(cbBoxEncryption, t.STR_AES, 6);
    if (tkip && a != 3 && a != 4 && a != 9) ComboAddItem(cbBoxEncryption, t.STR_BOTH, 8);
  }
}

// The authentication box offers 0, 1 (only with WEP), 4, 7 and 9. The encryption list is built
// from the stored authentication even when that value is not in the box and the box has fallen
// back to its first item.
void TFrameConfigAPSecurity::OnEnterPage() {
  const CUISTR& t = Texts();
  cbBoxAuthentication->Clear();
  ComboAddItem(cbBoxAuthentication, t.STR_OPENSYSTEM, 0);
  if (WepOffered()) ComboAddItem(cbBoxAuthentication, t.STR_SHARED, 1);
  ComboAddItem(cbBoxAuthentication, t.STR_WPAPSK, 4);
  ComboAddItem(cbBoxAuthentication, t.STR_WPA2PSK, 7);
  ComboAddItem(cbBoxAuthentication, t.STR_WPAPSK_WPA2PSK, 9);
  SelectData(cbBoxAuthentication, Wizard().m_nAuthentication);
  cbBoxEncryption->Clear();
  FillEncryption(Wizard().m_nAuthentication);
  SelectData(cbBoxEncryption, Wizard().m_nEncryption);
}

bool TFrameConfigAPSecurity::OnLeavePage() { return true; }

// Any authentication change rebuilds the encryption list and takes its first item, so the earlier
// encryption never carries over. When the list is empty, the earlier encryption value is kept.
void TFrameConfigAPSecurity::OnSelectAuthen(TObject*) {
  cbBoxEncryption->Clear();
  const int32_t a = SelectedData(cbBoxAuthentication, 0);
  FillEncryption(a);
  Wizard().m_nAuthentication = a;
  cbBoxEncryption->SetItemIndex(cbBoxEncryption->GetItems()->GetCount() > 0 ? 0 : -1);
  Wizard().m_nEncryption = SelectedData(cbBoxEncryption, Wizard().m_nEncryption);
}

void TFrameConfigAPSecurity::OnSelectEncrypt(TObject*) {
  Wizard().m_nEncryption = SelectedData(cbBoxEncryption, Wizard().m_nEncryption);
}

// ---- WEP key page ----------------------------------------------------------------------

namespace {

// A password character of 0 shows the text plainly; '*' masks it.
void ShowClear(TEdit* edit, bool clear) { edit->SetPasswordChar(clear ? 0 : '*'); }

// The default key index as a slot: outside 0-3 the page works on key 1.
int KeySlot(int32_t index) { return index >= 0 && index <= 3 ? index : 0; }

}  // namespace

TFrameConfigAPKey::TFrameConfigAPKey(TComponent* AOwner) : TFrameBase(AOwner) {
  SetBounds(0, 0, 400, 172);
  PageBackground(this);
  const CUISTR& t = Texts();
  lblKeyIdxTxt = MakeLabel(this, "lblKeyIdxTxt", 48, 19, 90, t.STR_KeyIndex);
  lblKeyFormatTxt = MakeLabel(this, "lblKeyFormatTxt", 48, 63, 90, t.STR_KeyFormat);
  lblWEPKeyTxt = MakeLabel(this, "lblWEPKeyTxt", 48, 106, 90, t.STR_WEPKey);
  cbBoxKeyIdx = MakeCombo(this, "cbBoxKeyIdx", 144, 16, 201, [this](TObject* s) { OnSelectDefaultTxKey(s); });
  cbBoxKeyFormat = MakeCombo(this, "cbBoxKeyFormat", 144, 60, 201, [this](TObject* s) { OnSelectKeyFormat(s); });
  editWEPKey = Make<TEdit>(this, "editWEPKey", 144, 103, 201, 21);
  editWEPKey->OnChange = [this](TObject* s) { OnChangeWEPKey(s); };
  chBoxShowPassword = Make<TCheckBox>(this, "chBoxShowPassword", 232, 133, 113, 17);
  chBoxShowPassword->SetText(t.STR_ShowPassword);
  chBoxShowPassword->OnClick = [this](TObject* s) { OnClickShowPassword(s); };
  SkinLayout("WEPFrame", {{"LabelTxKeyVisPos", lblKeyIdxTxt},
                          {"ComboTxKeyVisPos", cbBoxKeyIdx},
                          {"LabelKeyFormatVisPos", lblKeyFormatTxt},
                          {"ComboKeyFormatVisPos", cbBoxKeyFormat},
                          {"LabelKeyVisPos", lblWEPKeyTxt},
                          {"EditKeyVisPos", editWEPKey},
                          {"ChkShowPwdVisPos", chBoxShowPassword}});
  // The limit starts at 26, the hex length. Changing the key index or format switches it between
  // 13 for ASCII and 26 for hex.
  editWEPKey->SetMaxLength(26);
  ComboAddItem(cbBoxKeyIdx, t.STR_Key1, 0);
  ComboAddItem(cbBoxKeyIdx, t.STR_Key2, 1);
  ComboAddItem(cbBoxKeyIdx, t.STR_Key3, 2);
  ComboAddItem(cbBoxKeyIdx, t.STR_Key4, 3);
  ComboAddItem(cbBoxKeyFormat, t.STR_HEX, 0);
  ComboAddItem(cbBoxKeyFormat, t.STR_ASCII, 1);
  // Visibility and the initial masking come from library flags and are set once here, not on each
  // page entry.
  chBoxShowPassword->SetVisible(VOAPAPI.bShowPasswordCheckBox != 0);
  chBoxShowPassword->SetChecked(VOAPAPI.bDisplayPassword != 0);
  ShowClear(editWEPKey, chBoxShowPassword->GetChecked());
}

// Shows the default key's slot. Its format and text are looked up through KeySlot, so an
// out-of-range index shows key 1.
void TFrameConfigAPKey::OnEnterPage() {
  TFormConfigAP& wz = Wizard();
  const int k = KeySlot(wz.m_nDefaultKey);
  SelectData(cbBoxKeyIdx, wz.m_nDefaultKey);
  SelectData(cbBoxKeyFormat, wz.m_nKeyType[k]);
  editWEPKey->SetText(wz.m_strWEPKey[k]);
}

// Leaving through this page drops any pre-shared key, just as leaving the pre-shared key page
// drops the WEP keys, so only one kind of key is written.
bool TFrameConfigAPKey::OnLeavePage() {
  if (!CheckKeyIfInvalid()) return false;
  Wizard().m_strPSKKey.clear();
  return true;
}

// Switching the index shows that slot's stored format and key. The other slots keep what was typed
// for them.
void TFrameConfigAPKey::OnSelectDefaultTxKey(TObject*) {
  TFormConfigAP& wz = Wizard();
  wz.m_nDefaultKey = SelectedData(cbBoxKeyIdx, 0);
  const int k = KeySlot(wz.m_nDefaultKey);
  cbBoxKeyFormat->SetItemIndex(ComboIndexOfData(cbBoxKeyFormat, wz.m_nKeyType[k]));
  editWEPKey->SetMaxLength(wz.m_nKeyType[k] == 1 ? 13 : 26);
  editWEPKey->SetText(wz.m_strWEPKey[k]);
}

// The existing key text stays as it is; its length and characters are checked only when the page
// is left.
void TFrameConfigAPKey::OnSelectKeyFormat(TObject*) {
  TFormConfigAP& wz = Wizard();
  const int k = KeySlot(wz.m_nDefaultKey);
  wz.m_nKeyType[k] = SelectedData(cbBoxKeyFormat, wz.m_nKeyType[k]);
  editWEPKey->SetMaxLength(wz.m_nKeyType[k] == 1 ? 13 : 26);
}

// The combo position equals the slot because the keys were added in order 0 to 3. The text is cut
// at 64 bytes on a character boundary.
void TFrameConfigAPKey::OnChangeWEPKey(TObject*) {
  const int i = cbBoxKeyIdx->GetItemIndex();
  Wizard().m_strWEPKey[i >= 0 && i <= 3 ? i : 0] = CutAtCharBoundary(editWEPKey->GetText(), 64);
}

void TFrameConfigAPKey::OnClickShowPassword(TObject*) { ShowClear(editWEPKey, chBoxShowPassword->GetChecked()); }

// Returns true when all keys pass. Empty keys are skipped, except the default one, which must
// always be valid. Hex keys need 10 or 26 hex characters and ASCII keys 5 or 13 bytes. The message
// numbers keys from 1: slot 1 failing shows "2". A default index outside 0 to 3 makes every empty
// key skippable.
bool TFrameConfigAPKey::CheckKeyIfInvalid() {
  const TFormConfigAP& wz = Wizard();
  for (int k = 0; k < 4; ++k) {
    const std::string& key = wz.m_strWEPKey[k];
    if (key.empty() && k != wz.m_nDefaultKey) continue;
    // Lengths count bytes: the key goes to the driver as bytes.
    if (wz.m_nKeyType[k] == 0) {
      if ((key.size() == 10 || key.size() == 26) && IsHexString(key)) continue;
      Message(ApFormatFirstNumber(Texts().STR_MsgHexWEPKeyInvalid, k + 1));
      return false;
    }
    if (wz.m_nKeyType[k] == 1) {
      if (key.size() == 5 || key.size() == 13) continue;
      Message(ApFormatFirstNumber(Texts().STR_MsgASCIIWEPKeyInvalid, k + 1));
      return false;
    }
    // An unknown format fails without telling the user.
    DebugPrint(1, "[ApCfg] Not defined WEP key type! CheckKeyIfInvalid() return FALSE\n");
    return false;
  }
  return true;
}

// ---- Pre-shared key page ---------------------------------------------------------------

TFrameConfigAPPSK::TFrameConfigAPPSK(TComponent* AOwner) : TFrameBase(AOwner) {
  SetBounds(0, 0, 400, 172);
  PageBackground(this);
  const CUISTR& t = Texts();
  lblPSKKeyTxt = MakeLabel(this, "lblPSKKeyTxt", 40, 36, 90, t.STR_PSKKey);
  lblGroupKeyIntervalTxt = MakeLabel(this, "lblGroupKeyIntervalTxt", 40, 75, 120, t.STR_GroupKeyInterval);
  editPSKKey = Make<TEdit>(this, "editPSKKey", 136, 33, 233, 21);
  // Up to 64 characters are allowed, enough for a full hex key.
  editPSKKey->SetMaxLength(64);
  editPSKKey->OnChange = [this](TObject* s) { OnChangePSKKey(s); };
  chBoxShowPassword = Make<TCheckBox>(this, "chBoxShowPassword", 256, 128, 113, 17);
  chBoxShowPassword->SetText(t.STR_ShowPassword);
  chBoxShowPassword->OnClick = [this](TObject* s) { OnClickShowPassword(s); };
  editGroupKeyInterval = Make<TEdit>(this, "editGroupKeyInterval", 168, 72, 113, 21);
  // Only digits are accepted; the range is checked when the page is left.
  editGroupKeyInterval->SetNumbersOnly(true);
  editGroupKeyInterval->OnChange = [this](TObject* s) { OnChangeGroupKeyInterval(s); };
  BtnGroupKeyIntervalUnit = Make<TButton>(this, "BtnGroupKeyIntervalUnit", 294, 70, 75, 25);
  BtnGroupKeyIntervalUnit->SetText(t.STR_GroupKeyInterval_UnitSec);
  BtnGroupKeyIntervalUnit->OnClick = [this](TObject* s) { OnClickRekeyMethod(s); };
  SkinLayout("PSKFrame", {{"LabelKeyVisPos", lblPSKKeyTxt},
                          {"EditKeyVisPos", editPSKKey},
                          {"LabelRekeyIntervalVisPos", lblGroupKeyIntervalTxt},
                          {"EditReKeyIntervalVisPos", editGroupKeyInterval},
                          {"BtnReKeyMethodVisPos", BtnGroupKeyIntervalUnit},
                          {"ChkShowPwdVisPos", chBoxShowPassword}});
  chBoxShowPassword->SetVisible(VOAPAPI.bShowPasswordCheckBox != 0);
  chBoxShowPassword->SetChecked(VOAPAPI.bDisplayPassword != 0);
  ShowClear(editPSKKey, chBoxShowPassword->GetChecked());
}

// The unit text is set only for method 0 (seconds) or 1; any other value leaves the button text as
// it was.
void TFrameConfigAPPSK::OnEnterPage() {
  const TFormConfigAP& wz = Wizard();
  editPSKKey->SetText(wz.m_strPSKKey);
  editGroupKeyInterval->SetText(std::to_string(wz.m_nRekeyInterval));
  if (wz.m_nRekeyMethod == 0) BtnGroupKeyIntervalUnit->SetText(Texts().STR_GroupKeyInterval_UnitSec);
  if (wz.m_nRekeyMethod == 1) BtnGroupKeyIntervalUnit->SetText(Texts().STR_GroupKeyInterval_UnitKPkt);
}

bool TFrameConfigAPPSK::OnLeavePage() {
  TFormConfigAP& wz = Wizard();
  // The key goes to the driver's 64-byte field as bytes, and a pass phrase is 8 to 63 bytes
  // there: lengths count bytes, as the message says.
  const std::string& key = wz.m_strPSKKey;
  // Fewer than 8 bytes is rejected, and 64 bytes must be all hex, while 9 to 63 bytes are accepted
  // as they are. Example: 64 characters containing 'g' are rejected.
  if (key.size() < 8 || (key.size() == 64 && !IsHexString(key))) {
    Message(Texts().STR_MsgHexPSKKeyInvalid);
    editPSKKey->SetText("");
    return false;
  }
  // The WEP keys are cleared once the key passes, before the interval check, so a failed interval
  // check still leaves them cleared.
  for (std::string& k : wz.m_strWEPKey) k.clear();
  const std::string text = editGroupKeyInterval->GetText();
  // The interval must be a number from 3 to 0x3FFFFFF (67,108,863). The text is parsed again here,
  // so the stored value does not depend on the per-keystroke parse.
  if (!apkit::NumberInRange(text, 3, 0x3FFFFFF, wz.m_nRekeyInterval)) {
    Message(Texts().STR_GroupKeyInterval_InvalidValue);
    editGroupKeyInterval->SetText("");
    return false;
  }
  return true;
}

// The key field holds 64 bytes: a longer text is cut at a character boundary.
void TFrameConfigAPPSK::OnChangePSKKey(TObject*) { Wizard().m_strPSKKey = CutAtCharBoundary(editPSKKey->GetText(), 64); }

// The working interval follows each edit so that going Back and returning shows what was typed.
void TFrameConfigAPPSK::OnChangeGroupKeyInterval(TObject*) {
  apkit::ParseInt32(editGroupKeyInterval->GetText(), Wizard().m_nRekeyInterval);
}

// Toggles between method 0 and 1 and shows the matching unit. Any other value is left unchanged,
// and so is the button text.
void TFrameConfigAPPSK::OnClickRekeyMethod(TObject*) {
  TFormConfigAP& wz = Wizard();
  if (wz.m_nRekeyMethod == 0) {
    wz.m_nRekeyMethod = 1;
    BtnGroupKeyIntervalUnit->SetText(Texts().STR_GroupKeyInterval_UnitKPkt);
  } else if (wz.m_nRekeyMethod == 1) {
    wz.m_nRekeyMethod = 0;
    BtnGroupKeyIntervalUnit->SetText(Texts().STR_GroupKeyInterval_UnitSec);
  }
}

void TFrameConfigAPPSK::OnClickShowPassword(TObject*) { ShowClear(editPSKKey, chBoxShowPassword->GetChecked()); }
