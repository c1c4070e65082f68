// TFormLinkInfo: the link-information window and its status tick.
//
// The tick keeps the main window's link values current: it is the only writer of the main
// window's network name, rate, channel and address labels, its key picture and its three
// signal pictures.  The window's own pages (wireless, throughput, statistics) take their
// values from the same tick.
#include "LinkInfoForm.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ClientCommon.h"
#include "MainForm.h"
#include "MainFormInternal.h"
#include "PageControls.h"
#include "ResourceForm.h"
#include "ScanReposit.h"
#include "VoCommon.h"

TFormLinkInfo* FormLinkInfo = nullptr;

namespace {

// Copies text into a fixed zero-terminated buffer, the rest zero-filled; lstrcpynA cuts a
// text that does not fit before the character that would be split.
void CopyTextCut(char* dest, size_t size, const std::string& text) {
  // Zeroing the whole buffer first leaves no bytes of an earlier text after the terminator.
  memset(dest, 0, size);
  lstrcpynA(dest, text.c_str(), static_cast<int>(size));
}

std::string DottedText(const UCHAR* a) {
  char b[20];
  snprintf(b, sizeof(b), "%d.%d.%d.%d", a[0], a[1], a[2], a[3]);
  return b;
}

// An n of 0 counts as all zero.
bool AllZero(const UCHAR* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (p[i]) return false;
  return true;
}

// The first n characters of a text (whole UTF-8 sequences) and whether it was longer.
bool CutChars(const std::string& text, size_t n, std::string& out) {
  size_t chars = 0, i = 0;
  while (i < text.size() && chars < n) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte sets the sequence length: 0xF0 and above 4 bytes, 0xE0 and above 3, 0xC0 and
    // above 2, anything else 1, so a stray continuation byte counts as one character of its own.
    size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    // A sequence cut short by the end of the text is clamped so i never passes the size. For
    // "café!" (6 bytes) and n 4, i stops at 5 after the two-byte é, out is "café" and the result
    // is true.
    i += std::min(len, text.size() - i);
    ++chars;
  }
  out = text.substr(0, i);
  return i < text.size();
}

// Sets an image's width from its captured full width (captured once it is non-zero).
void SizeBar(TImage* bar, int& fullWidth, int percent) {
  // The first call that finds a non-zero width keeps it as the full width; later calls scale from
  // it, never from the already shrunk width. A 120-wide bar at 45 percent becomes 54.
  if (fullWidth == 0) fullWidth = bar->GetWidth();
  bar->SetWidth(fullWidth * std::clamp(percent, 0, 100) / 100);
}

}  // namespace

// ---------------------------------------------------------------------------------------
TFormLinkInfo::TFormLinkInfo(TComponent* AOwner) : TFormBase(AOwner) {
  SetClientWidth(400);
  SetClientHeight(218);
  SysBtnClose = NewImageButton(this, this, "SysBtnClose", 375, 8, gsPushButton);
  CloseControl = SysBtnClose;  // the desktop's close runs the window's own
  SysBtnClose->OnClick = [this](TObject* s) { SysBtnCloseClick(s); };
  TabBtnWireless = NewImageButton(this, this, "TabBtnWireless", 8, 19, gsTabButton);
  TabBtnThroughput = NewImageButton(this, this, "TabBtnThroughput", 33, 19, gsTabButton);
  TabBtnStatistic = NewImageButton(this, this, "TabBtnStatistic", 58, 19, gsTabButton);
  TabBtnWireless->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    TabBtnWirelessMouseDown(s, b, sh, x, y);
  };
  TabBtnThroughput->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    TabBtnThroughputMouseDown(s, b, sh, x, y);
  };
  TabBtnStatistic->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    TabBtnStatisticMouseDown(s, b, sh, x, y);
  };
  FrameLinkInfoWireless = new TFrameLinkInfoWireless(this);
  FrameLinkInfoWireless->SetParent(this);
  FrameLinkInfoThroughput = new TFrameLinkInfoThroughput(this);
  FrameLinkInfoThroughput->SetParent(this);
  FrameLinkInfoStatistic = new TFrameLinkInfoStatistic(this);
  FrameLinkInfoStatistic->SetParent(this);
  VoShowPageAlone(FrameLinkInfoWireless);

  TimerLinkInfo = new TTimer(this);
  TimerLinkInfo->SetName("TimerLinkInfo");
  // The timer starts disabled; FormCreate and every showing switch it on, and 2000 ms gives the 2
  // s tick the throughput arithmetic assumes.
  TimerLinkInfo->SetEnabled(false);
  TimerLinkInfo->SetInterval(2000);
  TimerLinkInfo->OnTimer = [this](TObject* s) { TimerLinkInfoTimer(s); };

  // The state texts, code n from the n-th key.
  const CUISTR& t = MainTexts();
  // The array's order is the code order: entry n gets code n, so the hardware-radio-off text sits
  // at index 2, which UpdateLinkState relies on.
  const std::string* texts[LinkStateCount] = {
      &t.STR_GENERAL_LINK_UP, &t.STR_GENERAL_LINK_DOWN, &t.STR_HW_RADIO_OFF,    &t.STR_SW_RADIO_OFF,
      &t.STR_AUTH_FAIL,       &t.STR_AUTH_FAIL_KEYS,    &t.STR_ASSOC_FAIL,      &t.STR_EAP_MIC_FAILURE,
      &t.STR_EAP_4WAY_TIMEOUT, &t.STR_EAP_GROUP_KEY_TIMEOUT, &t.STR_EAP_SUCCESS};
  for (int i = 0; i < LinkStateCount; ++i) {
    m_aryLinkState[i].code = static_cast<uint32_t>(i);
    // Each text is cut to the fixed size of its entry.
    CopyTextCut(m_aryLinkState[i].text, sizeof(m_aryLinkState[i].text), *texts[i]);
  }

  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
}

void TFormLinkInfo::FormCreate(TObject* Sender) {
  TFormResource* r = FormResource;
  if (r) {
    // With no resource form, or no background picture in it, the current pictures are left as they
    // are.
    if (r->ImgLinkInfoFormBG) ImgBackground->GetPicture()->Assign(r->ImgLinkInfoFormBG->GetPicture());
    SetImageButtonSlots(SysBtnClose, r->ImgBtnLinkInfoFormClose_Normal, r->ImgBtnLinkInfoFormClose_Down);
    SetImageButtonSlots(TabBtnWireless, r->ImgBtnLinkInfoWireless_Normal, r->ImgBtnLinkInfoWireless_Down);
    SetImageButtonSlots(TabBtnThroughput, r->ImgBtnLinkInfoThroughput_Normal, r->ImgBtnLinkInfoThroughput_Down);
    SetImageButtonSlots(TabBtnStatistic, r->ImgBtnLinkInfoStatistic_Normal, r->ImgBtnLinkInfoStatistic_Down);
  }
  TFormBase::FormCreate(Sender);
  // The timer runs from creation on; SysBtnCloseClick only hides the window and does not disable
  // it, so the main window's labels keep being refreshed while this window is hidden.
  TimerLinkInfo->SetEnabled(true);
  const CUISTR& t = MainTexts();
  lblCaptionText->SetText(t.STR_BtnHintLinkInfo);
  SysBtnClose->SetHint(t.STR_BtnHintClose);
  TabBtnWireless->SetHint(t.STR_BtnHintWireless);
  TabBtnThroughput->SetHint(t.STR_BtnHintThroughput);
  TabBtnStatistic->SetHint(t.STR_BtnHintStatistic);
}

void TFormLinkInfo::FormShow(TObject*) {
  TimerLinkInfo->SetEnabled(true);
  // Each showing starts on the wireless tab: the selected tab gets image 1 and the others 0, as in
  // SelectTab.
  TabBtnWireless->SetImageIndex(1);
  TabBtnThroughput->SetImageIndex(0);
  TabBtnStatistic->SetImageIndex(0);
  ShowOnlyPage(nullptr, FrameLinkInfoWireless);
  // The row visibility is set from a fresh status query here, before the first tick after showing.
  UpdateSignalRowVisibility();
}

void TFormLinkInfo::SysBtnCloseClick(TObject*) { Hide(); }

void TFormLinkInfo::SelectTab(TVoImage* tab, TFrameBase* page) {
  for (TVoImage* b : {TabBtnWireless, TabBtnThroughput, TabBtnStatistic}) b->SetImageIndex(b == tab ? 1 : 0);
  ShowOnlyPage(pCurFrame, page);
}

void TFormLinkInfo::TabBtnWirelessMouseDown(TObject*, TMouseButton, TShiftState, int, int) {
  SelectTab(TabBtnWireless, FrameLinkInfoWireless);
}
void TFormLinkInfo::TabBtnThroughputMouseDown(TObject*, TMouseButton, TShiftState, int, int) {
  SelectTab(TabBtnThroughput, FrameLinkInfoThroughput);
}
void TFormLinkInfo::TabBtnStatisticMouseDown(TObject*, TMouseButton, TShiftState, int, int) {
  SelectTab(TabBtnStatistic, FrameLinkInfoStatistic);
}

// ---------------------------------------------------------------------------------------
std::string TFormLinkInfo::NetworkName(const WLAN_STATUS& status) {
  // ssidLength may be larger than the buffer, so it is clamped to its size; strnlen then stops at
  // an embedded zero byte, so a name padded with zeros keeps only its leading part.
  const size_t n = std::min<size_t>(status.ssidLength, sizeof(status.ssid));
  const char* p = reinterpret_cast<const char*>(status.ssid);
  return std::string(p, strnlen(p, n));
}

std::string TFormLinkInfo::ChannelText(ULONG frequencyKHz) {
  // A frequency of 0 means no channel to show and gives an empty text.
  if (frequencyKHz == 0) return "";
  // Only -1 stands for "no channel"; no other negative number is a channel either.
  const int channel = VOWLAPI.VOWL_FrequencyToChannel(frequencyKHz);
  if (channel < 0) return "";
  char b[48];
  // If the library gives channel 6 for 2437000 kHz, the text is "6 (2437 MHz)".
  snprintf(b, sizeof(b), "%u (%d MHz)", static_cast<unsigned>(channel), static_cast<int>(frequencyKHz / 1000));
  return b;
}

std::string TFormLinkInfo::LinkQualityText(ULONG quality) {
  // Any quality above 100 reads as "100 %".
  if (quality > 100) return "100 %";
  return std::to_string(quality) + " %";
}

int TFormLinkInfo::LinkQualityBarWidth(int fullWidth, ULONG quality) {
  // Five steps: 0 to 20 one fifth, 21 to 40 two fifths, 41 to 60 three, 61 to 80 four, above 80
  // the full width. A 50-wide bar at quality 55 gets 50 * 3 / 5 = 30.
  if (quality > 80) return fullWidth;
  const int k = quality <= 20 ? 1 : quality <= 40 ? 2 : quality <= 60 ? 3 : 4;
  return fullWidth * k / 5;
}

std::string TFormLinkInfo::NetworkTypeText(ULONG networkType) {
  const CUISTR& t = MainTexts();
  // Type 0 gets the STR_IBSS text, 7 a fixed untranslated text, and every other value STR_INFRA.
  if (networkType == 0) return t.STR_IBSS;
  if (networkType == 7) return "Peer to Peer";
  return t.STR_INFRA;
}

std::string TFormLinkInfo::AuthModeText(ULONG authMode) {
  const CUISTR& t = MainTexts();
  switch (authMode) {
    case 1: return t.STR_SHARED;
    case 3: return t.STR_WPA;
    case 4: return t.STR_WPAPSK;
    case 5: return t.STR_WPANONE;
    case 6: return t.STR_WPA2;
    case 7: return t.STR_WPA2PSK;
    case 10: return t.STR_WAPIPSK;
    case 11: return t.STR_WAPICA;
    case 13: return t.STR_CCKM;
    // Any mode not listed, 0 and 2 included, shows as open system.
    default: return t.STR_OPENSYSTEM;
  }
}

std::string TFormLinkInfo::EncryptionText(ULONG encryption, bool mfp) {
  const CUISTR& t = MainTexts();
  switch (encryption) {
    case 0: return t.STR_WEP;
    case 3: return "WEP Not Supported";
    case 4:
    // Codes 4 and 5 share the TKIP text and 6 and 7 the AES text, with the MFP suffix only when
    // the flag is set; codes 10 and 11 always carry the suffix.
    case 5: return t.STR_TKIP + (mfp ? "(MFP)" : "");
    case 6:
    case 7: return t.STR_AES + (mfp ? "(MFP)" : "");
    case 9: return t.STR_SMS4;
    case 10: return t.STR_TKIP + "(MFP)";
    case 11: return t.STR_AES + "(MFP)";
    default: return t.STR_NONE;
  }
}

std::string TFormLinkInfo::TxPowerText(ULONG txPower) {
  if (txPower == 100) return "100%";
  // Exactly 100 prints as "100%", 6 or below as "Lowest", and any other value as its number, so 50
  // gives "50%".
  if (txPower <= 6) return "Lowest";
  return std::to_string(txPower) + "%";
}

std::string TFormLinkInfo::ThroughputText(uint32_t bytesInTick) {
  // 0.004 * 0.001 = 4e-6 turns the bytes counted over one 2 s tick into megabits per second (bytes
  // * 8 / 2 / 1e6). 500000 bytes give "2.000 Mbps"; 100000 bytes give 0.4, shown as "400.000
  // Kbps".
  const double rate = bytesInTick * 0.004 * 0.001;
  char b[64];
  if (rate >= 1.0)
    snprintf(b, sizeof b, "%.3f Mbps", rate);
  else
    snprintf(b, sizeof b, "%.3f Kbps", rate * 1000);
  return b;
}

// ---------------------------------------------------------------------------------------
// The tick, every 2 s on the user-interface thread.
void TFormLinkInfo::TimerLinkInfoTimer(TObject*) {
  // 1.
  if (FormMain) FormMain->ShoworHideSTAButton();
  // 2.
  const WLAN_STATUS st = QueryLinkStatus({0, 1, 2, 3, 4});
  // 3., 4.
  const bool hwRadioOff = UpdateLinkState(st.stateCode);
  FrameLinkInfoWireless->lblExtraInfo->SetText(m_strLinkState);
  // 5.
  if (st.status == VoStatus_NotReady || hwRadioOff) {
    // A driver that is not ready passes false as ready; a ready driver with the hardware radio off
    // passes true for both.
    ShowNotConnected(st.status != VoStatus_NotReady, hwRadioOff);
    return;
  }
  // 6.
  if (st.status != VoStatus_Connected || AllZero(st.bssid, sizeof(st.bssid))) {
    ShowNotConnected(true, false);
    return;
  }
  ShowConnected(st);
}

bool TFormLinkInfo::UpdateLinkState(ULONG stateCode) {
  // Codes above 14 clear the state text and never report the radio as off.
  if (stateCode > 14) {
    m_strLinkState.clear();
    return false;
  }
  // Codes 11 to 14 have no text and keep the previous one.
  for (const LINK_STATE_TEXT& e : m_aryLinkState) {
    if (e.code != stateCode) continue;
    m_strLinkState = e.text;
    // Only the entry at index 2, the hardware-radio-off text, returns true; comparing addresses
    // ties this to the order built in the constructor.
    return &e == &m_aryLinkState[2];
  }
  return false;
}

void TFormLinkInfo::ShowConnected(const WLAN_STATUS& st) {
  TFormMain* m = FormMain;
  TFrameLinkInfoThroughput* tp = FrameLinkInfoThroughput;
  // 7.
  ShowStatusLine(st);
  // 8.
  m_strIPAddress = DottedText(st.ipAddress);
  m_strIPMask = DottedText(st.ipMask);
  if (m) {
    m->lblIPAddress->SetText(m_strIPAddress);
    m->lblIPMask->SetText(m_strIPMask);
  }
  // 9.
  ShowSecurity(st);
  // The key picture stands for any security other than open without encryption.
  const bool unsecured = st.authMode == Ndis802_11AuthModeOpen &&
                         (st.encryption == Ndis802_11EncryptionDisabled || st.encryption == 2 /* no key present */);
  if (m) m->ImgKeyEnable->SetVisible(!unsecured);
  // 10.
  m_strChannel = ChannelText(st.frequency);
  if (m) m->lblChannel->SetText(m_strChannel);
  // 11.
  char b[64];
  snprintf(b, sizeof(b), "%.1f Mbps", st.rxLinkSpeed);
  m_strRxLinkSpeed = b;
  tp->lblRxLinkSpeed->SetText(m_strRxLinkSpeed);
  snprintf(b, sizeof(b), "%.1f Mbps", st.txLinkSpeed);
  m_strTxLinkSpeed = b;
  tp->lblTxLinkSpeed->SetText(m_strTxLinkSpeed);
  // The main window's rate label shows the transmit speed only.
  if (m) m->lblTxRate->SetText(m_strTxLinkSpeed);
  // 12.
  ShowCentralChannel(st);
  // m_bFirstCount is cleared only after ShowThroughput, so the first connected tick only stores
  // the counters and the second gives the first difference.
  ShowThroughput(st);
  m_bFirstCount = false;
  tp->lblTxThroughput->SetText(m_strTxThroughput);
  tp->lblRxThroughput->SetText(m_strRxThroughput);
  // LinkStatus[1] is the quality reading that sizes both the page's bar and the main window's bar.
  ShowLinkQuality(st.LinkStatus[1]);
  // 13.
  ShowSignalRows(st);
  // 14.
  FrameLinkInfoWireless->lblExtraInfo->SetText(m_strLinkState + "  [" + MainTexts().STR_TX_POWER + ":" +
                                               TxPowerText(st.txPower) + "]");
  // 15.
  ShowCounters(st);
}

void TFormLinkInfo::ShowStatusLine(const WLAN_STATUS& st) {
  TFrameLinkInfoWireless* w = FrameLinkInfoWireless;
  BYTE ap[20];
  memset(ap, 0, sizeof ap);
  // The access point's address counts as present only when the query returns non-zero and its
  // first four bytes are not all zero; bytes 4 onwards hold a name read up to 16 characters.
  const bool apPresent = VOWLAPI.VOWL_QueryAPIPAddress(ap) != 0 && !AllZero(ap, 4);
  const std::string name = NetworkName(st);
  // An empty name leaves both lines and the main window's name as they were.
  if (name.empty()) return;
  const std::string mac = FormatMacDashes(st.bssid);
  const std::string full = name + " <--> " + mac + " ";
  std::string head;
  // A name longer than 20 characters is cut and marked with "..": a 25-character name shows its
  // first 20, then ".. <--> " and the dashed MAC, while the hint keeps the full line.
  if (CutChars(name, 20, head))
    m_strStatus = head + ".. <--> " + mac + (apPresent ? " " : "");
  else
    m_strStatus = full;
  w->lblStatus->SetHint(full);
  if (apPresent) {
    const std::string apName(reinterpret_cast<const char*>(ap + 4), strnlen(reinterpret_cast<const char*>(ap + 4), 16));
    m_strAPStatus = "[" + DottedText(ap) + "]";
    if (!apName.empty()) m_strAPStatus += " - (" + apName + ")";
    w->lblStatus2->SetHint(m_strAPStatus);
    w->lblAPStatusText->SetVisible(true);
    w->lblStatus2->SetVisible(true);
  } else {
    m_strAPStatus.clear();
    w->lblStatus2->SetHint("");
    w->lblAPStatusText->SetVisible(false);
    w->lblStatus2->SetVisible(false);
  }
  w->lblStatus->SetText(m_strStatus);
  w->lblStatus2->SetText(m_strAPStatus);
  // The main window's name label gets the uncut name.
  if (FormMain) FormMain->lblSSID->SetText(name);
}

void TFormLinkInfo::ShowSecurity(const WLAN_STATUS& st) {
  TFrameLinkInfoWireless* w = FrameLinkInfoWireless;
  m_strNetworkType = NetworkTypeText(st.networkType);
  m_strAuthen = AuthModeText(st.authMode);
  CCX2_CONTROL ccx;
  memset(&ccx, 0, sizeof ccx);
  VOWLAPI.VOWL_ReadCCX2Cont(&ccx);
  const bool older = VOWLAPI.VOWL_GetWinOS() < 10;
  // Only systems the library reports below 10 read the CCX bits: bit 1 adds the CCKM suffix when
  // the query succeeds, and bit 26 sets MFP whatever the query returned.
  if (older && VOWLAPI.VOWL_QueryCCXInfo(&ccx) != 0 && (ccx.word & (1u << 1)))
    m_strAuthen += "+" + MainTexts().STR_CCKM;
  const bool mfp = older && (ccx.word & (1u << 26));
  m_strEncrypt = EncryptionText(st.encryption, mfp);
  w->lblNetworkType->SetText(m_strNetworkType);
  w->lblAuthen->SetText(m_strAuthen);
  w->lblEncrypt->SetText(m_strEncrypt);
}

void TFormLinkInfo::ShowCentralChannel(const WLAN_STATUS& st) {
  TFrameLinkInfoWireless* w = FrameLinkInfoWireless;
  auto hide = [w] {
    w->lblCentralChannelText->SetVisible(false);
    w->lblCentralChannel->SetVisible(false);
  };
  // Without 802.11n support both central-channel labels are hidden.
  if (VOWLAPI.VOWL_Is80211NSupport() == 0) {
    DebugPrint(3, "[Stelvon] enumWirelessMode <= PHY_11ABGN_MIXED\n");
    hide();
    return;
  }
  const std::string caption = MainTexts().STR_CENTRAL_CHANNEL;
  const std::string value = std::to_string(static_cast<int>(st.LinkStatus[4]));
  ULONG mode = 0;
  VOWLAPI.VOWL_QueryWirelessMode(&mode);
  // A wireless mode below 5 hides them as well.
  if (mode < 5) {
    hide();
    return;
  }
  const BYTE* list = VOWLAPI.pRepositBssidList;
  // When not connected, or with no kept list, or a list that declares no entries, the labels keep
  // their last state.
  if (st.status != VoStatus_Connected || !list) return;
  VoBssidListWalk walk(list, VOWLAPI.nRepositBssidListSize);
  if (walk.DeclaredCount() == 0) return;
  const BYTE* entry = nullptr;
  // The kept list is walked for the entry whose MAC equals the connected BSSID; the first match is
  // used.
  while (walk.Next())
    if (memcmp(VoBssidEntryMac(walk.Entry()), st.bssid, 6) == 0) {
      entry = walk.Entry();
      break;
    }
  // The connected access point is not in the kept list: nothing to tell it by.
  if (!entry) {
    hide();
    return;
  }
  IE_INFO ie;
  memset(&ie, 0, sizeof ie);
  VOWLAPI.VOWL_ParseInfoElement(reinterpret_cast<const NDIS_WLAN_BSSID_EX*>(entry), &ie);
  // Bits 14 and 15 of HTSetting form the mode. Only modes 2 and 3 with an 802.11n element from the
  // access point show the central channel, and only if ChannelText gave a channel earlier in this
  // tick.
  const unsigned htMode = (st.HTSetting >> 14) & 3u;
  if (ie.ie80211N.b80211n && (htMode == 2 || htMode == 3)) {
    if (!m_strChannel.empty()) {
      DebugPrint(3, "[Stelvon] m_strChannel is not NULL!!!\n");
      w->lblCentralChannelText->SetText(caption);
      w->lblCentralChannel->SetText(value);
      w->lblCentralChannelText->SetVisible(true);
      w->lblCentralChannel->SetVisible(true);
    } else {
      DebugPrint(3, "[Stelvon] m_strChannel is NULL!!!\n");
      hide();
    }
  } else {
    DebugPrint(3, "[Stelvon] ieInfo.ie80211N.b80211n = %d\n", static_cast<int>(ie.ie80211N.b80211n));
    DebugPrint(3, "[Stelvon] wLanStatus.HTSetting.field.MODE = %d\n", static_cast<int>(htMode));
    hide();
  }
}

void TFormLinkInfo::ShowThroughput(const WLAN_STATUS& st) {
  const uint32_t tx = st.LinkStatus[2], rx = st.LinkStatus[3];
  DebugPrint(3, "[Stelvon] LinkStatus.TxByteCount is %u\n", tx);
  DebugPrint(3, "[Stelvon] m_lTxCount is %u\n", m_lTxCount);
  if (!m_bFirstCount) {
    // A counter lower than the stored one counts as 0 bytes instead of a huge unsigned difference:
    // stored 1000 and now 400 gives "0.000 Kbps".
    const uint32_t delta = tx < m_lTxCount ? 0 : tx - m_lTxCount;
    m_strTxThroughput = ThroughputText(delta);
    DebugPrint(3, "[Stelvon] Tx is %.3f\n", delta * 0.004 * 0.001);
  }
  // The counters are stored on every tick, the first one included, so the next tick has a base to
  // subtract.
  m_lTxCount = tx;
  if (!m_bFirstCount) {
    const uint32_t delta = rx < m_lRxCount ? 0 : rx - m_lRxCount;
    m_strRxThroughput = ThroughputText(delta);
    DebugPrint(3, "[Stelvon] Rx is %.3f\n", delta * 0.004 * 0.001);
  }
  m_lRxCount = rx;
}

void TFormLinkInfo::ShowLinkQuality(ULONG quality) {
  TFrameLinkInfoThroughput* tp = FrameLinkInfoThroughput;
  const std::string hint = LinkQualityText(quality);
  // A quality above 100 fills the bar and no more.
  SizeBar(tp->ImgLinkQuality, m_nLinkQualityWidth, static_cast<int>(std::min<ULONG>(quality, 100)));
  tp->ImgLinkQuality->SetHint(hint);
  tp->lblLinkQuality->SetText(hint);
  tp->ImgLinkQuality->SetVisible(true);
  TFormMain* m = FormMain;
  if (!m) return;
  // The full width is taken once the bar has one: before the main window has been shown
  // it has no picture yet, and a width of 0 captured then would keep the bar empty.
  if (m_nMainLinkQualityWidth == 0) m_nMainLinkQualityWidth = m->ImgLinkQuality->GetWidth();
  m->ImgLinkQuality->SetWidth(LinkQualityBarWidth(m_nMainLinkQualityWidth, quality));
  m->ImgLinkQuality->SetHint(hint);
  m->ImgLinkQualityDiabled->SetHint(hint);
  m->ImgLinkQuality->SetVisible(true);
  m->ImgLinkQualityDiabled->SetVisible(true);
  // The connected view shows the quality and disabled pictures and hides the disconnected one;
  // ShowNotConnected reverses all three.
  m->ImgLinkQualityDisconnected->SetVisible(false);
}

void TFormLinkInfo::ShowSignalRows(const WLAN_STATUS& st) {
  TFrameLinkInfoThroughput* tp = FrameLinkInfoThroughput;
  TImage* bars[3] = {tp->ImgSignalStrength1, tp->ImgSignalStrength2, tp->ImgSignalStrength3};
  TImage* backs[3] = {tp->ImgSignalStrength1BG, tp->ImgSignalStrength2BG, tp->ImgSignalStrength3BG};
  TLabel* values[3] = {tp->lblSignalStrength1, tp->lblSignalStrength2, tp->lblSignalStrength3};
  TLabel* captions[3] = {tp->lblSignalStrength1Txt, tp->lblSignalStrength2Txt, tp->lblSignalStrength3Txt};
  for (int i = 0; i < 3; ++i) {
    const WLAN_SIGNAL& s = st.signal[i];
    // An rssi of -200 is read as no reading and gives an empty bar; any other rssi sizes the bar
    // by its quality, capped at 100.
    const int percent = s.rssi == -200 ? 0 : static_cast<int>(std::min<ULONG>(s.quality, 100));
    SizeBar(bars[i], m_nSignalWidth[i], percent);
    bars[i]->SetHint(std::to_string(percent) + " %");
    values[i]->SetText(std::to_string(s.rssi) + " dBm");
    captions[i]->SetVisible(true);
    bars[i]->SetVisible(true);
    backs[i]->SetVisible(true);
    // A row's value shows with its bar: a row hidden earlier (opened while disconnected, or
    // while fewer readings came) would otherwise show its bar without its dBm value.
    values[i]->SetVisible(true);
  }
  // Rows 2 and 3 are then hidden again according to the reported number of readings, overriding
  // the loop above.
  UpdateSignalRowVisibility();
}

void TFormLinkInfo::UpdateSignalRowVisibility() {
  TFrameLinkInfoThroughput* tp = FrameLinkInfoThroughput;
  // It queries the status itself, so FormShow can call it without a tick's status.
  const WLAN_STATUS st = QueryLinkStatus({2});
  auto row = [tp](int r, bool visible) {
    TControl* row2[] = {tp->lblSignalStrength2Txt, tp->ImgSignalStrength2, tp->ImgSignalStrength2BG,
                        tp->lblSignalStrength2};
    TControl* row3[] = {tp->lblSignalStrength3Txt, tp->ImgSignalStrength3, tp->ImgSignalStrength3BG,
                        tp->lblSignalStrength3};
    for (TControl* c : (r == 2 ? row2 : row3)) c->SetVisible(visible);
  };
  // If reading 0 reports no next reading, rows 2 and 3 are hidden. If reading 0 reports 1 and
  // reading 1 reports 0, only row 2 shows. Any other combination leaves both rows as they are.
  if (st.signal[0].nextPresent == 0) {
    row(2, false);
    row(3, false);
  } else if (st.signal[0].nextPresent == 1 && st.signal[1].nextPresent == 0) {
    row(2, true);
    row(3, false);
  }
}

void TFormLinkInfo::ShowCounters(const WLAN_STATUS& st) {
  TFrameLinkInfoStatistic* sp = FrameLinkInfoStatistic;
  const NDIS_802_11_STATISTICS& s = st.statistics;
  // 64-bit counters in decimal, whatever the platform's long is.
  m_strTxOK = std::to_string(static_cast<long long>(s.TransmittedFragmentCount));
  m_strTxRetryOK = std::to_string(static_cast<long long>(s.RetryCount));
  m_strTxAllRetryOK = std::to_string(static_cast<long long>(s.FailedCount));
  m_strRxCRC = std::to_string(static_cast<long long>(s.FCSErrorCount));
  m_strRxDuplicate = std::to_string(static_cast<long long>(s.FrameDuplicateCount));
  // Systems the library reports as 10 or later show the 64-bit received count; older ones show the
  // 32-bit one.
  m_strRxOK = VOWLAPI.VOWL_GetWinOS() >= 10 ? std::to_string(static_cast<unsigned long long>(st.rcvOk64))
                                            : std::to_string(static_cast<unsigned>(st.rcvOk));
  m_strRxDrop = std::to_string(static_cast<unsigned>(st.rcvNoBuffer));
  sp->lblTxOK->SetText(m_strTxOK);
  sp->lblTxRetryOK->SetText(m_strTxRetryOK);
  sp->lblTxAllRetryOK->SetText(m_strTxAllRetryOK);
  sp->lblRxCRC->SetText(m_strRxCRC);
  sp->lblRxDuplicate->SetText(m_strRxDuplicate);
  sp->lblRxOK->SetText(m_strRxOK);
  sp->lblRxDrop->SetText(m_strRxDrop);
}

void TFormLinkInfo::ShowNotConnected(bool bDriverReady, bool bHwRadioOff) {
  const CUISTR& t = MainTexts();
  std::string status;
  // On systems reported as 10 or later the checks run in this order: hardware radio off, driver
  // not ready (split by whether the configuration-service check returns 0), radio status 0, WAPI
  // connecting with its progress, and otherwise disconnected.
  if (VOWLAPI.VOWL_GetWinOS() >= 10) {
    if (bHwRadioOff) {
      status = t.STR_RADIOOFF;
    } else if (!bDriverReady) {
      status = VOWLAPI.VOWL_CheckMSConfigService() == 0 ? t.STR_AUTOCONFIG_DISABLE : t.STR_DRIVER_NOTOK;
    } else if (VOWLAPI.VOWL_ReadRadioStatus() == 0) {
      status = t.STR_RADIOOFF;
    } else if (VOWLAPI.VOWL_IsWAPIConnecting() == 1) {
      char b[256];
      // With a progress of 40 the text is the processing text followed by " <--> 40 %".
      snprintf(b, sizeof b, "%s <--> %d %%", t.STR_PROCESSING_CONNECTION.c_str(), VOWLAPI.VOWL_GetWAPIProgress());
      status = b;
    } else {
      status = t.STR_DISCONNECTED;
    }
  } else {
    KX_802_11_STA_CONFIG config;
    // Older systems check the driver, then the radio status, then the station configuration's
    // hardware radio flag; bHwRadioOff is not consulted here.
    if (!bDriverReady) {
      status = t.STR_DRIVER_NOTOK;
    } else if (VOWLAPI.VOWL_ReadRadioStatus() == 0) {
      status = t.STR_RADIOOFF;
    } else {
      memset(&config, 0, sizeof config);
      VOWLAPI.VOWL_QuerySTAConfig(&config);
      status = config.HwRadioStatus == 0 ? t.STR_RADIOOFF : t.STR_DISCONNECTED;
    }
  }
  TFrameLinkInfoWireless* w = FrameLinkInfoWireless;
  m_strStatus = status;
  w->lblStatus->SetText(status);
  // Every link value on the wireless page is blanked so nothing of the last link remains.
  for (TLabel* l : {w->lblStatus2, w->lblExtraInfo, w->lblAuthen, w->lblEncrypt, w->lblNetworkType, w->lblCentralChannel})
    l->SetText("");
  w->lblCentralChannelText->SetVisible(false);
  w->lblCentralChannel->SetVisible(false);
  TFrameLinkInfoThroughput* tp = FrameLinkInfoThroughput;
  for (TLabel* l : {tp->lblTxLinkSpeed, tp->lblTxThroughput, tp->lblRxLinkSpeed, tp->lblRxThroughput, tp->lblLinkQuality,
                    tp->lblSignalStrength1, tp->lblSignalStrength2, tp->lblSignalStrength3})
    l->SetText("");
  // Only the bars are hidden; the signal captions and backgrounds keep their visibility.
  for (TImage* i : {tp->ImgLinkQuality, tp->ImgSignalStrength1, tp->ImgSignalStrength2, tp->ImgSignalStrength3})
    i->SetVisible(false);

  TFormMain* m = FormMain;
  // Without the main window only this window's pages are reset.
  if (!m) return;
  for (TLabel* l : {m->lblSSID, m->lblIPAddress, m->lblIPMask, m->lblChannel, m->lblTxRate}) l->SetText("");
  m->ImgLinkQuality->SetVisible(false);
  m->ImgLinkQualityDiabled->SetVisible(false);
  m->ImgKeyEnable->SetVisible(false);
  // Only the disconnected picture stays visible, and all three pictures lose their hints.
  m->ImgLinkQualityDisconnected->SetVisible(true);
  m->ImgLinkQuality->SetHint("");
  m->ImgLinkQualityDiabled->SetHint("");
  m->ImgLinkQualityDisconnected->SetHint("");
}
