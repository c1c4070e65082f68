// TFormLinkInfo: the link-information window and its status tick.
//
// The tick keeps the main window's link values current: it is the only writer of the main
// window's network name, rate, channel and address labels, its key picture and its three
// signal pictures.  The window's own pages (wireless, throughput, statistics) take their
// values from the same tick; their steps are marked "pages:" below and are written into
// the pages where those steps stand.
#include "LinkInfoForm.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "MainForm.h"
#include "MainFormInternal.h"
#include "ResourceForm.h"

TFormLinkInfo* FormLinkInfo = nullptr;

namespace {

// Copies text into a fixed zero-terminated buffer, the rest zero-filled; lstrcpynA cuts a
// text that does not fit before the character that would be split.
void CopyTextCut(char* dest, size_t size, const std::string& text) {
  memset(dest, 0, size);
  lstrcpynA(dest, text.c_str(), static_cast<int>(size));
}

std::string DottedText(const UCHAR (&a)[4]) {
  char b[20];
  snprintf(b, sizeof(b), "%d.%d.%d.%d", a[0], a[1], a[2], a[3]);
  return b;
}

bool AllZero(const UCHAR* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (p[i]) return false;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------
TFormLinkInfo::TFormLinkInfo(TComponent* AOwner) : TFormBase(AOwner) {
  SetClientWidth(400);
  SetClientHeight(218);
  TimerLinkInfo = new TTimer(this);
  TimerLinkInfo->SetName("TimerLinkInfo");
  TimerLinkInfo->SetEnabled(false);
  TimerLinkInfo->SetInterval(2000);
  TimerLinkInfo->OnTimer = [this](TObject* s) { TimerLinkInfoTimer(s); };

  // The state texts, code n from the n-th key.
  const CUISTR& t = MainTexts();
  const std::string* texts[LinkStateCount] = {
      &t.STR_GENERAL_LINK_UP, &t.STR_GENERAL_LINK_DOWN, &t.STR_HW_RADIO_OFF,    &t.STR_SW_RADIO_OFF,
      &t.STR_AUTH_FAIL,       &t.STR_AUTH_FAIL_KEYS,    &t.STR_ASSOC_FAIL,      &t.STR_EAP_MIC_FAILURE,
      &t.STR_EAP_4WAY_TIMEOUT, &t.STR_EAP_GROUP_KEY_TIMEOUT, &t.STR_EAP_SUCCESS};
  for (int i = 0; i < LinkStateCount; ++i) {
    m_aryLinkState[i].code = static_cast<uint32_t>(i);
    CopyTextCut(m_aryLinkState[i].text, sizeof(m_aryLinkState[i].text), *texts[i]);
  }

  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
}

void TFormLinkInfo::FormCreate(TObject* Sender) {
  TFormResource* r = FormResource;
  if (r && r->ImgLinkInfoFormBG) ImgBackground->GetPicture()->Assign(r->ImgLinkInfoFormBG->GetPicture());
  TFormBase::FormCreate(Sender);
  TimerLinkInfo->SetEnabled(true);
  lblCaptionText->SetText(MainTexts().STR_BtnHintLinkInfo);
}

void TFormLinkInfo::FormShow(TObject*) { TimerLinkInfo->SetEnabled(true); }

void TFormLinkInfo::SysBtnCloseClick(TObject*) { Hide(); }

// ---------------------------------------------------------------------------------------
std::string TFormLinkInfo::NetworkName(const WLAN_STATUS& status) {
  const size_t n = std::min<size_t>(status.ssidLength, sizeof(status.ssid));
  const char* p = reinterpret_cast<const char*>(status.ssid);
  return std::string(p, strnlen(p, n));
}

std::string TFormLinkInfo::ChannelText(ULONG frequencyKHz) {
  if (frequencyKHz == 0) return "";
  // Only -1 stands for "no channel"; no other negative number is a channel either.
  const int channel = VOWLAPI.VOWL_FrequencyToChannel(frequencyKHz);
  if (channel < 0) return "";
  char b[48];
  snprintf(b, sizeof(b), "%u (%d MHz)", static_cast<unsigned>(channel), static_cast<int>(frequencyKHz / 1000));
  return b;
}

std::string TFormLinkInfo::LinkQualityText(ULONG quality) {
  if (quality > 100) return "100 %";
  return std::to_string(quality) + " %";
}

int TFormLinkInfo::LinkQualityBarWidth(int fullWidth, ULONG quality) {
  if (quality > 80) return fullWidth;
  const int k = quality <= 20 ? 1 : quality <= 40 ? 2 : quality <= 60 ? 3 : 4;
  return fullWidth * k / 5;
}

// ---------------------------------------------------------------------------------------
// The tick, every 2 s on the user-interface thread.
void TFormLinkInfo::TimerLinkInfoTimer(TObject*) {
  // 1.
  if (FormMain) FormMain->ShoworHideSTAButton();
  // 2. A record the library leaves untouched stays zero: a driver that is not ready.
  WLAN_STATUS st;
  memset(&st, 0, sizeof(st));
  WLAN_STATUS_QUERY q;
  memset(&q, 0, sizeof(q));
  for (ULONG& s : q.sel) s = 1;
  VOWLAPI.VOWL_QueryWLANStatus(&st, q);
  // 3.
  const bool hwRadioOff = UpdateLinkState(st.stateCode);
  // 4. pages: the wireless page's lblExtraInfo shows m_strLinkState.
  // 5.
  if (st.status == VoStatus_NotReady || hwRadioOff) {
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
  if (stateCode > 14) {
    m_strLinkState.clear();
    return false;
  }
  // Codes 11 to 14 have no text and keep the previous one.
  for (const LINK_STATE_TEXT& e : m_aryLinkState) {
    if (e.code != stateCode) continue;
    m_strLinkState = e.text;
    return &e == &m_aryLinkState[2];
  }
  return false;
}

void TFormLinkInfo::ShowConnected(const WLAN_STATUS& st) {
  TFormMain* m = FormMain;
  // 7. The network name; an empty one leaves the main window's name as it was.
  //    pages: the status line and the AP-status line (VOWL_QueryAPIPAddress) of the
  //    wireless page are built from the same name.
  const std::string name = NetworkName(st);
  if (!name.empty() && m) m->lblSSID->SetText(name);
  // 8.
  m_strIPAddress = DottedText(st.ipAddress);
  m_strIPMask = DottedText(st.ipMask);
  if (m) {
    m->lblIPAddress->SetText(m_strIPAddress);
    m->lblIPMask->SetText(m_strIPMask);
  }
  // 9. pages: network type, authentication and encryption texts.
  //    The key picture stands for any security other than open without encryption.
  const bool unsecured = st.authMode == Ndis802_11AuthModeOpen &&
                         (st.encryption == Ndis802_11EncryptionDisabled || st.encryption == 2 /* no key present */);
  if (m) m->ImgKeyEnable->SetVisible(!unsecured);
  // 10.
  m_strChannel = ChannelText(st.frequency);
  if (m) m->lblChannel->SetText(m_strChannel);
  // 11. pages: the receive speed goes to the throughput page, the transmit speed as well.
  char b[64];
  snprintf(b, sizeof(b), "%.1f Mbps", st.txLinkSpeed);
  m_strTxLinkSpeed = b;
  if (m) m->lblTxRate->SetText(m_strTxLinkSpeed);
  // 12. pages: central channel and throughput come before the link quality.
  ShowMainLinkQuality(st.LinkStatus[1]);
  // 13.-15. pages: signal rows, transmit power, counters.
}

void TFormLinkInfo::ShowMainLinkQuality(ULONG quality) {
  TFormMain* m = FormMain;
  if (!m) return;
  // The full width is taken once the bar has one: before the main window has been shown
  // it has no picture yet, and a width of 0 captured then would keep the bar empty.
  if (m_nMainLinkQualityWidth == 0) m_nMainLinkQualityWidth = m->ImgLinkQuality->GetWidth();
  m->ImgLinkQuality->SetWidth(LinkQualityBarWidth(m_nMainLinkQualityWidth, quality));
  const std::string hint = LinkQualityText(quality);
  m->ImgLinkQuality->SetHint(hint);
  m->ImgLinkQualityDiabled->SetHint(hint);
  // pages: the throughput page's bar, hint and lblLinkQuality.
  m->ImgLinkQuality->SetVisible(true);
  m->ImgLinkQualityDiabled->SetVisible(true);
  m->ImgLinkQualityDisconnected->SetVisible(false);
}

void TFormLinkInfo::ShowNotConnected([[maybe_unused]] bool bDriverReady, [[maybe_unused]] bool bHwRadioOff) {
  // pages: the status text (chosen by bDriverReady and bHwRadioOff), the emptied wireless
  // and throughput values.  The statistics page and the byte counters stay as they are.
  TFormMain* m = FormMain;
  if (!m) return;
  for (TLabel* l : {m->lblSSID, m->lblIPAddress, m->lblIPMask, m->lblChannel, m->lblTxRate}) l->SetText("");
  m->ImgLinkQuality->SetVisible(false);
  m->ImgLinkQualityDiabled->SetVisible(false);
  m->ImgKeyEnable->SetVisible(false);
  m->ImgLinkQualityDisconnected->SetVisible(true);
  m->ImgLinkQuality->SetHint("");
  m->ImgLinkQualityDiabled->SetHint("");
  m->ImgLinkQualityDisconnected->SetHint("");
}
