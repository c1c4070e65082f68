// TFrameAdvancedWireless: creation, entering the page, the two loaders and the display
// rules of its controls.
#include "AdvancedWirelessFrame.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "MainFormInternal.h"
#include "AdvancedWirelessTables.h"
#include "PageControls.h"
#include "VoCommonVcl.h"
#include "VoDebug.h"

// Creates a transparent label owned by the frame and placed at the given position inside `parent`.
// No width is set here, so the caller sets one where it needs it.
TLabel* TFrameAdvancedWireless::MakeLabel(TWinControl* parent, const char* name, int left, int top) {
  auto* l = new TLabel(this);
  l->SetName(name);
  l->SetParent(parent);
  l->SetTransparent(true);
  l->SetLeft(left);
  l->SetTop(top);
  return l;
}

// The drop-down-list style lets the user only pick existing items, not type text. Every list gets
// the same height of 21; only the position and width vary.
TComboBox* TFrameAdvancedWireless::MakeList(TWinControl* parent, const char* name, int left, int top, int width) {
  auto* c = new TComboBox(this);
  c->SetName(name);
  c->SetParent(parent);
  c->SetStyle(csDropDownList);
  c->SetBounds(left, top, width, 21);
  return c;
}

// Check boxes always sit directly on the frame at left 29 with width 170; callers such as fast
// roaming narrow them afterwards. The lambda captures the member-function pointer and forwards
// each click to that handler on this frame.
TCheckBox* TFrameAdvancedWireless::MakeCheck(const char* name, int top, void (TFrameAdvancedWireless::*click)(TObject*)) {
  auto* c = new TCheckBox(this);
  c->SetName(name);
  c->SetParent(this);
  c->SetBounds(29, top, 170, 17);
  c->OnClick = [this, click](TObject* s) { (this->*click)(s); };
  return c;
}

// Adds a borderless, textless row of height 22 to panelHTSettings, so it must only be called after
// that panel exists.
TPanel* TFrameAdvancedWireless::MakeLinePanel(const char* name, int top) {
  auto* p = new TPanel(this);
  p->SetName(name);
  p->SetParent(panelHTSettings);
  p->SetBounds(0, top, 174, 22);
  p->BevelOuter = bvNone;
  p->SetText("");
  return p;
}

// Each row holds two buttons: one at left 46 gets width 60, and one at left 106 gets 68, chosen by
// the `left < 100` test. Clicks are forwarded to the member handler as in MakeCheck.
TRadioButton* TFrameAdvancedWireless::MakeRadio(TPanel* parent, const char* name, int left,
                                                void (TFrameAdvancedWireless::*click)(TObject*)) {
  auto* r = new TRadioButton(this);
  r->SetName(name);
  r->SetParent(parent);
  r->SetBounds(left, 2, left < 100 ? 60 : 68, 17);
  r->OnClick = [this, click](TObject* s) { (this->*click)(s); };
  return r;
}

TFrameAdvancedWireless::TFrameAdvancedWireless(TComponent* AOwner) : TFrameBase(AOwner) {
  SetName("FrameAdvancedWireless");
  SetBounds(0, 46, 400, 334);
  using F = TFrameAdvancedWireless;

  // Right-aligned: its right edge stays at 111, beside the list, and it grows to the left.
  lblWirelessModeTxt = MakeLabel(this, "lblWirelessModeTxt", 111, 19);
  lblWirelessModeTxt->SetAlignment(taRightJustify);
  lblWirelessModeTxt->SetWidth(0);
  cBoxWirelessMode = MakeList(this, "cBoxWirelessMode", 117, 16, 100);
  cBoxWirelessMode->OnChange = [this](TObject* s) { cBoxWirelessModeChange(s); };

  // The group holds the 2.4 GHz and 5 GHz region rows; their positions below are relative to the
  // group, not the frame.
  grpCountryRegion = NewPageGroup(this, this, "grpCountryRegion", 29, 43, 350, 68, "");
  lbl24GHzTxt = MakeLabel(grpCountryRegion, "lbl24GHzTxt", 12, 19);
  cBox24GHz = MakeList(grpCountryRegion, "cBox24GHz", 88, 16, 100);
  cBox24GHz->OnChange = [this](TObject* s) { cBox24GHzChange(s); };
  lbl5GHzTxt = MakeLabel(grpCountryRegion, "lbl5GHzTxt", 12, 44);
  cBox5GHz = MakeList(grpCountryRegion, "cBox5GHz", 88, 41, 257);

  lblBGProtectionTxt = MakeLabel(this, "lblBGProtectionTxt", 29, 118);
  cBoxBGProtection = MakeList(this, "cBoxBGProtection", 117, 115, 100);
  cBoxBGProtection->OnChange = [this](TObject* s) { cBoxBGProtectionChange(s); };
  lblTxRateTxt = MakeLabel(this, "lblTxRateTxt", 235, 118);
  cBoxTxRate = MakeList(this, "cBoxTxRate", 285, 115, 89);
  cBoxTxRate->OnChange = [this](TObject* s) { cBoxTxRateChange(s); };

  // Check boxes are stacked 24 to 25 pixels apart, from 145 down to 243, all in the left column.
  chBoxTXBurst = MakeCheck("chBoxTXBurst", 145, &F::chBoxTXBurstClick);
  chBoxTCPWindowSize = MakeCheck("chBoxTCPWindowSize", 170, &F::chBoxTCPWindowSizeClick);
  chBoxFastRoaming = MakeCheck("chBoxFastRoaming", 195, &F::chBoxFastRoamingClick);
  chBoxFastRoaming->SetWidth(100);
  // The roaming threshold edit sits on the fast-roaming row, to the right of its narrowed check
  // box, with the dBm label after it.
  editDbm = new TEdit(this);
  editDbm->SetName("editDbm");
  editDbm->SetParent(this);
  editDbm->SetBounds(130, 193, 33, 21);
  lblDbmTxt = MakeLabel(this, "lblDbmTxt", 167, 197);
  chBoxAuthenticationStatus = MakeCheck("chBoxAuthenticationStatus", 219, &F::chBoxAuthenticationStatusClick);
  chBox11NMode = MakeCheck("chBox11NMode", 243, &F::chBox11NModeClick);

  // Created before MakeLinePanel is first called, because that helper parents every row to this
  // panel.
  panelHTSettings = new TPanel(this);
  panelHTSettings->SetName("panelHTSettings");
  panelHTSettings->SetParent(this);
  panelHTSettings->SetBounds(205, 142, 174, 146);
  panelHTSettings->BevelOuter = bvNone;
  panelHTSettings->SetText("");
  lblHTPhyModeTxt = MakeLabel(panelHTSettings, "lblHTPhyModeTxt", 4, 2);
  panelHTMode = MakeLinePanel("panelHTMode", 20);
  lblHTModeTxt = MakeLabel(panelHTMode, "lblHTModeTxt", 4, 4);
  rBtnHTModeMM = MakeRadio(panelHTMode, "rBtnHTModeMM", 46, &F::rBtnHTModeMMClick);
  rBtnHTModeGF = MakeRadio(panelHTMode, "rBtnHTModeGF", 106, &F::rBtnHTModeGFClick);
  panelBW = MakeLinePanel("panelBW", 44);
  lblBWTxt = MakeLabel(panelBW, "lblBWTxt", 4, 4);
  rBtnBW20 = MakeRadio(panelBW, "rBtnBW20", 46, &F::rBtnBW20Click);
  rBtnBWAuto = MakeRadio(panelBW, "rBtnBWAuto", 106, &F::rBtnBWAutoClick);
  panelGI = MakeLinePanel("panelGI", 68);
  lblGITxt = MakeLabel(panelGI, "lblGITxt", 4, 4);
  rBtnGILong = MakeRadio(panelGI, "rBtnGILong", 46, &F::rBtnGILongClick);
  rBtnGIAuto = MakeRadio(panelGI, "rBtnGIAuto", 106, &F::rBtnGIAutoClick);
  panelSTBC = MakeLinePanel("panelSTBC", 92);
  lblSTBCTxt = MakeLabel(panelSTBC, "lblSTBCTxt", 4, 4);
  rBtnSTBCNone = MakeRadio(panelSTBC, "rBtnSTBCNone", 46, &F::rBtnSTBCNoneClick);
  rBtnSTBCAuto = MakeRadio(panelSTBC, "rBtnSTBCAuto", 106, &F::rBtnSTBCAutoClick);
  lblMCSTxt = MakeLabel(panelHTSettings, "lblMCSTxt", 4, 121);
  cBoxMCS = MakeList(panelHTSettings, "cBoxMCS", 46, 118, 90);

  BtnApply = new TButton(this);
  BtnApply->SetName("BtnApply");
  BtnApply->SetParent(this);
  BtnApply->SetBounds(154, 294, 100, 23);
  BtnApply->OnClick = [this](TObject* s) { BtnApplyClick(s); };

  // The scan timer starts disabled; only the 802.11n timer below runs from creation, once per
  // second.
  TimerAdvancedScan = new TTimer(this);
  TimerAdvancedScan->SetName("TimerAdvancedScan");
  TimerAdvancedScan->SetEnabled(false);
  TimerAdvancedScan->SetInterval(1000);
  TimerAdvancedScan->OnTimer = [this](TObject* s) { TimerAdvancedScanTimer(s); };
  TimerAdvancedEnable80211N = new TTimer(this);
  TimerAdvancedEnable80211N->SetName("TimerAdvancedEnable80211N");
  TimerAdvancedEnable80211N->SetInterval(1000);
  TimerAdvancedEnable80211N->OnTimer = [this](TObject* s) { TimerAdvancedEnable80211NTimer(s); };
  // Enabled last, after its OnTimer handler is assigned.
  TimerAdvancedEnable80211N->SetEnabled(true);

  // Members, then the texts, then the controls' start states (the check boxes and radio
  // buttons run their handlers as they change).
  const CUISTR& t = MainTexts();
  // A zero-filled profile buffer owned by the frame and freed in the destructor. The connection
  // action item points its data at it.
  m_pProfileBuf = static_cast<WLANPROFILE*>(calloc(1, sizeof(WLANPROFILE)));
  m_ActionItem.data = m_pProfileBuf;
  // The two mode strings start out different; OnEnterPage makes them equal once the page has
  // loaded its settings.
  m_strWirelessMode = t.STR_24GHZ;
  m_strLastWirelessMode = t.STR_24GHZ5GHZ;

  lblWirelessModeTxt->SetText(t.STR_WIRELESS_MODE);
  grpCountryRegion->SetText(t.STR_COUNTRY_REGION);
  lbl24GHzTxt->SetText(t.STR_24GHZ);
  lbl5GHzTxt->SetText(t.STR_5GHZ);
  lblBGProtectionTxt->SetText(t.STR_BGPROTECTION);
  lblTxRateTxt->SetText(t.STR_TX_RATE);
  chBoxTXBurst->SetText(t.STR_ENABLE_TX_BURST);
  chBoxTCPWindowSize->SetText(t.STR_ENABLE_TCP_WINDOW_SIZE);
  chBoxFastRoaming->SetText(t.STR_FAST_ROAMING);
  lblDbmTxt->SetText(t.STR_DBM);
  chBoxAuthenticationStatus->SetText(t.STR_SHOW_AUTH_STATUS);
  chBox11NMode->SetText(t.STR_ENABLE11NMODE);
  lblHTPhyModeTxt->SetText(t.STR_HT_PHYSICAL_MODE);
  lblHTModeTxt->SetText(t.STR_HT_MODE);
  rBtnHTModeMM->SetText(t.STR_MM);
  rBtnHTModeGF->SetText(t.STR_GF);
  lblBWTxt->SetText(t.STR_BW);
  rBtnBW20->SetText(t.STR_BW20);
  rBtnBWAuto->SetText(t.STR_AUTO);
  lblGITxt->SetText(t.STR_GI);
  rBtnGILong->SetText(t.STR_LONG);
  rBtnGIAuto->SetText(t.STR_AUTO);
  lblSTBCTxt->SetText(t.STR_STBC);
  rBtnSTBCNone->SetText(t.STR_NONE);
  rBtnSTBCAuto->SetText(t.STR_AUTO);
  lblMCSTxt->SetText(t.STR_MCS);
  BtnApply->SetText(t.STR_APPLY);

  // Empties every list so each entry to the page starts from a known state; OnEnterPage fills
  // them.
  for (TComboBox* c : {cBoxWirelessMode, cBox24GHz, cBox5GHz, cBoxBGProtection, cBoxTxRate}) c->Clear();
  // Three characters are enough for a threshold such as -70 or -90.
  editDbm->SetMaxLength(3);
  rBtnHTModeMM->SetChecked(true);
  rBtnBWAuto->SetChecked(true);
  rBtnGIAuto->SetChecked(true);
  rBtnSTBCAuto->SetChecked(true);
  chBoxTXBurst->SetChecked(true);
  chBoxTCPWindowSize->SetChecked(false);
  chBoxFastRoaming->SetChecked(false);
  chBoxAuthenticationStatus->SetChecked(false);
  chBox11NMode->SetChecked(false);
  chBoxAuthenticationStatus->SetVisible(false);
  chBox11NMode->SetVisible(false);
  // At this point m_nDbm still holds its initial value of -70, so the edit shows "-70" until
  // LoadAdvanceConfig replaces it.
  editDbm->SetText(Format("%i", m_nDbm));
  editDbm->SetEnabled(false);
}

// Releases the calloc'ed profile buffer and nulls the pointer.
TFrameAdvancedWireless::~TFrameAdvancedWireless() {
  free(m_pProfileBuf);
  m_pProfileBuf = nullptr;
}

// Matches on each item's stored number, not on its position. If nothing matches and `orFirst` is
// false, the current selection is left unchanged. If `orFirst` is true and the list is empty, the
// selection becomes -1.
void TFrameAdvancedWireless::SelectByNumber(TComboBox* list, int32_t number, bool orFirst) {
  int i = ComboIndexOfData(list, number);
  if (i >= 0) list->SetItemIndex(i);
  else if (orFirst) list->SetItemIndex(list->GetItems()->GetCount() > 0 ? 0 : -1);
}

// An index outside the item range also yields 0, so 0 cannot be told apart from an item whose
// number is 0.
int32_t TFrameAdvancedWireless::SelectedNumber(TComboBox* list) {
  int32_t n = 0;
  int i = list->GetItemIndex();
  if (i >= 0 && i < list->GetItems()->GetCount()) ComboItemData(list, i, &n);
  return n;
}

// The outputs are zeroed before the call, so if the library leaves them unset, both bands read as
// not selectable. That overrides the members' initial values of 1.
void TFrameAdvancedWireless::QueryRegions() {
  m_ulCountryRegion = 0;
  m_b5GHzRegionSelectable = 0;
  m_b24GHzRegionSelectable = 0;
  VOWLAPI.VOWL_QueryCountryRegion(&m_ulCountryRegion, &m_b5GHzRegionSelectable, &m_b24GHzRegionSelectable);
}

std::string TFrameAdvancedWireless::PhyModeToWirelessMode(ULONG phyMode) {
  // Either adapter support or a ticked 802.11n box counts as HT here. WirelessModeToPhyMode uses a
  // stricter rule, so the two conversions can disagree.
  const bool ht = VOWLAPI.VOWL_Is80211NSupport() != 0 || chBox11NMode->GetChecked();
  return PhyModeToWirelessModeText(MainTexts(), phyMode, ht, VOWLAPI.VOWL_Is80211ASupport() != 0);
}

ULONG TFrameAdvancedWireless::WirelessModeToPhyMode(const std::string& text) {
  // HT requires adapter support, and when the 802.11n dialog setting is 1 it also requires the box
  // to be ticked. For example, a supporting adapter with that setting at 1 and the box unticked
  // maps text to a non-HT mode.
  const bool ht = VOWLAPI.VOWL_Is80211NSupport() != 0 && !(VOWLAPI.bSelect11nDialog == 1 && !chBox11NMode->GetChecked());
  return WirelessModeTextToPhyMode(MainTexts(), text, ht);
}

void TFrameAdvancedWireless::ShowBGProtection() {
  // For example, an 802.11n adapter with bBgProtection other than 1 hides the row, while a non-N
  // adapter always shows it.
  const bool show = VOWLAPI.bBgProtection == 1 || VOWLAPI.VOWL_Is80211NSupport() == 0;
  lblBGProtectionTxt->SetVisible(show);
  cBoxBGProtection->SetVisible(show);
}

void TFrameAdvancedWireless::FillTxRateList(ULONG phyMode) {
  const CUISTR& t = MainTexts();
  // Only the two 5 GHz-only modes restrict the list to OFDM rates; every other mode gets all
  // rates.
  const bool ofdmOnly = phyMode == PHY_11A || phyMode == PHY_11AN_MIXED;
  // This appends without clearing, so callers empty cBoxTxRate first. Each item's text is read
  // through a pointer-to-member into the text table.
  for (const TxRateItem& r : kTxRateItems)
    if (r.ofdm || !ofdmOnly) ComboAddItem(cBoxTxRate, t.*r.text, r.number);
}

void TFrameAdvancedWireless::OnEnterPage() {
  DebugPrint(3, "[Stelvon] --> TFrameAdvancedWireless::OnEnterPage\n");
  const CUISTR& t = MainTexts();
  // Runs first because the enabled states of both region rows below depend on the freshly queried
  // selectable flags.
  QueryRegions();
  m_bReconnectPending = 0;
  const int os = VOWLAPI.VOWL_GetWinOS();
  if (os >= 10) chBoxAuthenticationStatus->SetVisible(false);
  const bool n11 = VOWLAPI.VOWL_Is80211NSupport() != 0;
  // The 802.11n box is ticked from adapter support on every entry, before the HT panel rule at 266
  // reads it.
  chBox11NMode->SetChecked(n11);
  const bool show24 = m_b24GHzRegionSelectable != 0 && VOWLAPI.bShowCountryRegion == 1;
  lbl24GHzTxt->SetEnabled(show24);
  cBox24GHz->SetEnabled(show24);
  const bool show5 = m_b5GHzRegionSelectable != 0 && VOWLAPI.bShowCountryRegion == 1;
  lbl5GHzTxt->SetEnabled(show5);
  cBox5GHz->SetEnabled(show5);
  const bool aBand = VOWLAPI.VOWL_Is80211ASupport() != 0;
  lbl5GHzTxt->SetVisible(aBand);
  cBox5GHz->SetVisible(aBand);
  if (os < 6) chBoxAuthenticationStatus->SetEnabled(false);
  chBox11NMode->SetVisible(n11 && VOWLAPI.bSelect11nDialog == 1);
  if (!n11 || !chBox11NMode->GetChecked()) panelHTSettings->SetVisible(false);
  ShowBGProtection();
  chBoxTXBurst->SetVisible(VOWLAPI.bTxBurst == 1);
  chBoxTCPWindowSize->SetVisible(VOWLAPI.bTCPWindowSize == 1);
  chBoxFastRoaming->SetVisible(VOWLAPI.bFastRoaming == 1);
  lblDbmTxt->SetVisible(VOWLAPI.bFastRoaming == 1);
  editDbm->SetVisible(VOWLAPI.bFastRoaming == 1);

  // The mode list's item numbers are 0, 1 and 2, equal to their positions. That is why
  // cBoxWirelessModeChange can use the item index as the mode number. Without 5 GHz support only
  // item 0 exists.
  cBoxWirelessMode->Clear();
  ComboAddItem(cBoxWirelessMode, t.STR_24GHZ, 0);
  cBoxWirelessMode->SetItemIndex(0);
  if (aBand) {
    ComboAddItem(cBoxWirelessMode, t.STR_5GHZ, 1);
    ComboAddItem(cBoxWirelessMode, t.STR_24GHZ5GHZ, 2);
    cBoxWirelessMode->SetItemIndex(2);
  }

  int32_t count24 = 0, count5 = 0;
  std::vector<std::string> list24, list5;
  BuildCountryRegionLists(&count24, &count5, &list24, &list5);
  ULONG model = 0;
  // If the model query fails, or the model is above 8, both region lists keep whatever they
  // already held. Refilled items are numbered by their position, capped at the smaller of the
  // count and the text vector's size.
  if (VOWLAPI.VOWL_GetCurrentDeviceModel(&model) != 0) {
    auto refill = [](TComboBox* list, const std::vector<std::string>& texts, int32_t count) {
      list->Clear();
      for (int32_t i = 0; i < count && i < static_cast<int32_t>(texts.size()); ++i) ComboAddItem(list, texts[i], i);
    };
    if (model <= 1) {
      // Models 0 and 1 use the fixed legacy tables, with at most 8 and 9 entries.
      refill(cBox24GHz, {std::begin(kRegion24Legacy), std::end(kRegion24Legacy)}, 8);
      refill(cBox5GHz, {std::begin(kRegion5Legacy), std::end(kRegion5Legacy)}, 9);
    } else if (model <= 8) {
      refill(cBox24GHz, list24, count24);
      refill(cBox5GHz, list5, count5);
    }
  }

  // The radio buttons and the TCP box are set only after the config is loaded, because they mirror
  // the members that LoadAdvanceConfig fills. Only a short-GI value of exactly 1 selects Auto.
  LoadAdvanceConfig();
  if (m_nSTBC) rBtnSTBCAuto->SetChecked(true);
  else rBtnSTBCNone->SetChecked(true);
  if (m_nBW) rBtnBWAuto->SetChecked(true);
  else rBtnBW20->SetChecked(true);
  if (m_nShortGI == 1) rBtnGIAuto->SetChecked(true);
  else rBtnGILong->SetChecked(true);
  if (m_nHTMode) rBtnHTModeGF->SetChecked(true);
  else rBtnHTModeMM->SetChecked(true);
  chBoxTCPWindowSize->SetChecked(m_bTcpWindowSize == 1);
  // A standard user who may not change advanced settings sees the driver's live values, which
  // overwrite what the stored config provided.
  if (VOWLAPI.VOWL_DetectUserAdmin() == 0 && VOWLAPI.VOWL_IsAllowStandardUserSetAdvance() == 0) LoadCurrentSettings();

  // A region fixed by the adapter that the list does not offer is shown by its number.
  auto offerFixed = [](TComboBox* list, BOOL selectable, int32_t code) {
    // For example, a fixed 2.4 GHz code of 5 that no list item carries adds an item "5" numbered
    // 5, so the selection below can find it.
    if (selectable == 0 && ComboIndexOfData(list, code) < 0) {
      ComboAddItem(list, std::to_string(code), code);
      list->SetText(std::to_string(code));
    }
  };
  offerFixed(cBox24GHz, m_b24GHzRegionSelectable, m_n24GHzRegion);
  offerFixed(cBox5GHz, m_b5GHzRegionSelectable, m_n5GHzRegion);
  SelectByNumber(cBox24GHz, m_n24GHzRegion, true);
  SelectByNumber(cBox5GHz, m_n5GHzRegion, true);
  // Widens only the dropped-down part of the 5 GHz list to 700 pixels so long region texts fit.
  // This is skipped when the window handle does not exist yet.
  if (cBox5GHz->HandleAllocated()) SendMessageA(cBox5GHz->GetHandle(), CB_SETDROPPEDWIDTH, 700, 0);

  // Turns the loaded mode text back into its list number, so the mode list shows the stored mode
  // or, failing that, its first item.
  m_nWirelessMode = WirelessModeTextToNumber(t, m_strWirelessMode);
  SelectByNumber(cBoxWirelessMode, m_nWirelessMode, true);

  // Protection numbers 0, 1 and 2 stand for Auto, On and Off, matching the stored m_nBGProtection.
  cBoxBGProtection->Clear();
  ComboAddItem(cBoxBGProtection, t.STR_AUTO, 0);
  ComboAddItem(cBoxBGProtection, t.STR_ON, 1);
  ComboAddItem(cBoxBGProtection, t.STR_OFF, 2);
  SelectByNumber(cBoxBGProtection, m_nBGProtection, true);

  cBoxMCS->Clear();
  for (int32_t n : kMcsNumbers) ComboAddItem(cBoxMCS, MCSValueToText(t, n), n);
  // Selects by text. If the stored MCS text is not in the list, IndexOf returns -1 and nothing is
  // selected.
  cBoxMCS->SetItemIndex(cBoxMCS->GetItems()->IndexOf(m_strMCS));

  // Applies the mode-dependent visibility and rate list for the mode just selected, as a user
  // change would.
  cBoxWirelessModeChange(this);

  // These baselines record what the page showed on entry, for later comparison against the user's
  // choices.
  m_nSavedWirelessMode = SelectedNumber(cBoxWirelessMode);
  m_nSaved24GHzRegion = SelectedNumber(cBox24GHz);
  m_nSaved5GHzRegion = SelectedNumber(cBox5GHz);
  m_strLastWirelessMode = m_strWirelessMode;
  // Ensures the 802.11n timer is running on every entry.
  TimerAdvancedEnable80211N->SetEnabled(true);
  DebugPrint(3, "[Stelvon] <-- TFrameAdvancedWireless::OnEnterPage\n");
}

void TFrameAdvancedWireless::LoadAdvanceConfig() {
  ADVANCE_CONFIG_DATA cfg;
  memset(&cfg, 0, sizeof cfg);
  // If the read fails, the live driver values are used instead, and the HT and roaming members
  // keep their previous values.
  if (VOWLAPI.VOWL_ReadConfigData(&cfg) == 0) {
    LoadCurrentSettings();
    return;
  }
  m_bTcpWindowSize = cfg.EnableTcpWindowSize;
  m_strWirelessMode = PhyModeToWirelessMode(cfg.WirelessMode);
  if (VOWLAPI.VOWL_Is80211NSupport() != 0) {
    const TRANSMIT_SETTING ts = cfg.TransmitSetting;
    const ULONG mode = cfg.WirelessMode;
    // The bandwidth is forced to 20 MHz (0) when 40 MHz is not allowed in the band of the stored
    // mode; otherwise the stored BW is used.
    if ((!VOWLAPI.bAllowBW40InBGBand && (mode == PHY_11BGN_MIXED || mode == 7)) ||
        (!VOWLAPI.bAllowBW40InABand && mode == PHY_11AN_MIXED))
      m_nBW = 0;
    else
      m_nBW = ts.BW;
    m_nShortGI = ts.ShortGI;
    m_nSTBC = ts.STBC;
    m_nExtCha = ts.EXTCHA;
    m_strMCS = MCSValueToText(MainTexts(), ts.MCS);
    // A legacy mode of 2 or 3 takes the place of the HT mode; any other legacy value keeps HTMODE.
    m_nHTMode = (ts.LEGACYMODE == 2 || ts.LEGACYMODE == 3) ? ts.LEGACYMODE : ts.HTMODE;
  }
  // The box shows the stored value both ways: ticked at creation, it would otherwise show a
  // stored "off" as on while Apply keeps it off.
  chBoxTXBurst->SetChecked(cfg.TXBurst != 0);
  m_bTxBurst = cfg.TXBurst;
  m_nBGProtection = static_cast<int32_t>(cfg.BGProtection);
  // The low 7 bits hold the 2.4 GHz region and bits 8 to 14 the 5 GHz one. For example, 0x0A81
  // gives 0x81 & 0x7F = 1 and 0x0A & 0x7F = 10. A band that is not selectable uses the driver's
  // value instead of the stored one.
  m_n24GHzRegion = m_b24GHzRegionSelectable ? static_cast<int32_t>(cfg.CountryRegion & 0x7F)
                                            : static_cast<int32_t>(m_ulCountryRegion & 0x7F);
  m_n5GHzRegion = m_b5GHzRegionSelectable ? static_cast<int32_t>(cfg.CountryRegionABand & 0x7F)
                                          : static_cast<int32_t>((m_ulCountryRegion >> 8) & 0x7F);
  // A rate that turns negative as a signed value is treated as 0.
  m_nTxRate = static_cast<int32_t>(cfg.TransRate) < 0 ? 0 : static_cast<int32_t>(cfg.TransRate);
  // No fallback to the first item here; the rate is selected again with a fallback at the end of
  // cBoxWirelessModeChange.
  SelectByNumber(cBoxTxRate, m_nTxRate, false);
  m_bShowAuthStatus = cfg.ShowAuthStatus;
  // This only ever ticks the box; a stored 0 leaves it as it was.
  if (cfg.ShowAuthStatus) chBoxAuthenticationStatus->SetChecked(true);
  m_bFastRoaming = cfg.CCX2Control.FastRoamEnable;
  chBoxFastRoaming->SetChecked(m_bFastRoaming != 0);
  // The threshold is stored as a positive magnitude and shown negated. For example, 75 becomes
  // -75, while 30 gives -30, which is outside -90..-40 and so becomes -70.
  m_nDbm = -static_cast<int32_t>(cfg.CCX2Control.dBmToRoam);
  if (m_nDbm < -90 || m_nDbm > -40) m_nDbm = -70;
  editDbm->SetText(Format("%i", m_nDbm));
}

void TFrameAdvancedWireless::LoadCurrentSettings() {
  ULONG mode = 0;
  // Reads the mode, TX burst, protection and regions live from the driver; the HT and roaming
  // members are left untouched.
  VOWLAPI.VOWL_QueryWirelessMode(&mode);
  m_strWirelessMode = PhyModeToWirelessMode(mode);
  KX_802_11_STA_CONFIG sta;
  memset(&sta, 0, sizeof sta);
  VOWLAPI.VOWL_QuerySTAConfig(&sta);
  chBoxTXBurst->SetChecked(sta.EnableTxBurst != 0);
  m_bTxBurst = static_cast<int32_t>(sta.EnableTxBurst);
  m_nBGProtection = static_cast<int32_t>(sta.UseBGProtection);
  // Regions are re-queried and taken from the driver for both bands, whether or not they are
  // selectable.
  QueryRegions();
  m_n24GHzRegion = static_cast<int32_t>(m_ulCountryRegion & 0x7F);
  m_n5GHzRegion = static_cast<int32_t>((m_ulCountryRegion >> 8) & 0x7F);
}

void TFrameAdvancedWireless::cBoxWirelessModeChange(TObject*) {
  const CUISTR& t = MainTexts();
  // Keeps m_strMCS in step with the MCS item currently shown before the rest of the page is
  // rebuilt.
  m_strMCS = cBoxMCS->GetText();
  cBoxTxRate->Clear();
  // Resets to the non-HT state first: this hides the HT panel and the Auto bandwidth button and
  // empties the rate list.
  ApplyHTRule(false, 0);
  m_nWirelessMode = cBoxWirelessMode->GetItemIndex();
  m_strWirelessMode = WirelessModeNumberToText(t, m_nWirelessMode);
  const ULONG phy = WirelessModeToPhyMode(m_strWirelessMode);
  // For example, 11A hides the 2.4 GHz row, 11B/G hides the 5 GHz row, and A/B/G/N mixed shows
  // both.
  const bool band24 = phy != PHY_11A && phy != PHY_11AN_MIXED;
  const bool band5 = phy != PHY_11BG_MIXED && phy != PHY_11BGN_MIXED;
  lbl24GHzTxt->SetVisible(band24);
  cBox24GHz->SetVisible(band24);
  lbl5GHzTxt->SetVisible(band5);
  cBox5GHz->SetVisible(band5);
  FillTxRateList(phy);
  // Only the three 802.11n mixed modes can bring the HT panel back, and only when the HT setting
  // is 1.
  if (phy == PHY_11ABGN_MIXED || phy == PHY_11AN_MIXED || phy == PHY_11BGN_MIXED)
    ApplyHTRule(VOWLAPI.bHTSetting == 1, phy);
  SelectByNumber(cBoxTxRate, m_nTxRate, true);
}

void TFrameAdvancedWireless::ApplyHTRule(bool bShowHT, ULONG phyMode) {
  // Empties the rate list every time, including after FillTxRateList has run.
  cBoxTxRate->Clear();
  const bool n11 = VOWLAPI.VOWL_Is80211NSupport() != 0;
  bool showRate;
  // With the rate setting at 1, the rate row is hidden only when the adapter supports N and the
  // box is ticked. Otherwise the row shows only on non-N adapters.
  if (VOWLAPI.bTxRate == 1) showRate = !n11 || !chBox11NMode->GetChecked();
  else showRate = !n11;
  lblTxRateTxt->SetVisible(showRate);
  cBoxTxRate->SetVisible(showRate);
  ShowBGProtection();
  panelHTSettings->SetVisible(bShowHT);
  if (!bShowHT) {
    rBtnBWAuto->SetVisible(false);
    return;
  }
  rBtnBWAuto->SetVisible(true);
  const bool ht = phyMode == PHY_11BGN_MIXED || phyMode == PHY_11AN_MIXED;
  // Auto bandwidth is disabled when the band forbids 40 MHz, or for B/G/N and A/N when the HT mode
  // is 2 or 3.
  const bool disable = (phyMode == PHY_11BGN_MIXED && !VOWLAPI.bAllowBW40InBGBand) ||
                       (phyMode == PHY_11AN_MIXED && !VOWLAPI.bAllowBW40InABand) ||
                       (ht && (m_nHTMode == 2 || m_nHTMode == 3));
  rBtnBWAuto->SetEnabled(!disable);
  // Whenever the panel is shown for B/G/N or A/N, the bandwidth member is reset to 0; A/B/G/N
  // mixed keeps it.
  if (ht) m_nBW = 0;
}

void TFrameAdvancedWireless::TimerAdvancedEnable80211NTimer(TObject*) {
  // The timer is stopped while the rule runs and restarted afterwards, so it re-evaluates once a
  // second. It shows the HT panel when the HT setting is on or the 802.11n box is ticked under the
  // dialog setting. It does nothing for the other modes.
  TimerAdvancedEnable80211N->SetEnabled(false);
  const ULONG phy = WirelessModeToPhyMode(m_strWirelessMode);
  if (phy == PHY_11ABGN_MIXED || phy == PHY_11AN_MIXED || phy == PHY_11BGN_MIXED)
    ApplyHTRule(VOWLAPI.bHTSetting == 1 || (VOWLAPI.bSelect11nDialog == 1 && chBox11NMode->GetChecked()), phy);
  TimerAdvancedEnable80211N->SetEnabled(true);
}
