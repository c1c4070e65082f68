// TFormMain: the driver callback, the window messages, power changes and the
// application's restore and minimise handlers.
//
// The callback runs on the driver library's thread.  It records data (the EAP-FAST PAC
// texts, the texts the library asks for) and posts; everything that touches a window, the
// action queue or the main window's flags runs on the user-interface thread, in the order
// the events came.
#include <cstring>
#include <mutex>

#include "AdvancedForm.h"
#include "ClientCommon.h"
#include "ExtendedAPForm.h"
#include "InvalidIdPwdForm.h"
#include "MainForm.h"
#include "MainFormInternal.h"
#include "PeapIdPwdForm.h"
#include "ProfileEditForm.h"
#include "ProfileForm.h"
#include "SiteSurveyForm.h"
#include "SkinWindow.h"

namespace {

// The window the callback works for; guarded by TFormMain::ProfileLock().
TFormMain* g_cbForm = nullptr;
HWND g_cbWnd = nullptr;
// Guards the two PAC texts.
std::mutex g_pacLock;

constexpr size_t kPacSize = 1040;
constexpr size_t kLibraryTextSize = 256;

const char* CallbackName(unsigned code) {
  switch (code) {
    case RS_CBS_FAST_SAVE_PAC: return "RS_CBS_FAST_SAVE_PAC";
    case RS_CBS_CHANGE_PASSWORD_SUCCESS: return "RS_CBS_CHANGE_PASSWORD_SUCCESS";
    case RS_CBS_AU_STATUS_LINK_DOWN: return "RS_CBS_AU_STATUS_LINK_DOWN";
    case RS_CBS_AU_STATUS_START: return "RS_CBS_AU_STATUS_START";
    case RS_CBS_AU_STATUS_LINK_UP: return "RS_CBS_AU_STATUS_LINK_UP";
    case RS_CBS_AU_STATUS_AUTHENTICATING: return "RS_CBS_AU_STATUS_AUTHENTICATING";
    case RS_CBS_AU_STATUS_AUTHENTICATED: return "RS_CBS_AU_STATUS_AUTHENTICATED";
    case RS_CBS_AU_STATUS_FAST_PROVISIONING_SUCCESS: return "RS_CBS_AU_STATUS_FAST_PROVISIONING_SUCCESS";
    case RS_CBS_AU_STATUS_CLIENT_IDENTITY_REJECTED: return "RS_CBS_AU_STATUS_CLIENT_IDENTITY_REJECTED";
    case RS_CBS_AU_STATUS_AUTH_TIMEOUT: return "RS_CBS_AU_STATUS_AUTH_TIMEOUT";
    case RS_CBS_CHANGE_PASSWORD_REQUEST: return "RS_CBS_CHANGE_PASSWORD_REQUEST";
    case RS_CBS_FAST_PAC_AID_INFO: return "RS_CBS_FAST_PAC_AID_INFO";
    case RS_CBS_FAST_INVALID_PAC_OPAQUE: return "RS_CBS_FAST_INVALID_PAC_OPAQUE";
    case RS_CBS_FAST_LOAD_PAC: return "RS_CBS_FAST_LOAD_PAC";
    case RS_CCX_DIAG_PROFILE: return "RS_CCX_DIAG_PROFILE";
    case RS_CCX_AIRONET_MSG_STR: return "RS_CCX_AIRONET_MSG_STR";
    case RS_CBS_AU_STATUS_MEDIA_CONNECT: return "RS_CBS_AU_STATUS_MEDIA_CONNECT";
    case RS_CBS_AU_STATUS_MEDIA_DISCONNECT: return "RS_CBS_AU_STATUS_MEDIA_DISCONNECT";
    case RS_CBS_ICV_ERROR: return "RS_CBS_ICV_ERROR";
    case RS_CBS_PORT_SECURED: return "RS_CBS_PORT_SECURED";
    default:
      return code >= RC_STATUS_WPS_EAP_FIRST && code <= RC_STATUS_WPS_EAP_LAST ? "RC_STATUS_WPS_EAP" : nullptr;
  }
}

void PostToMain(UINT msg, WPARAM w = 0, LPARAM l = 0) {
  HWND target;
  {
    std::lock_guard<std::mutex> lock(TFormMain::ProfileLock());
    target = g_cbWnd;
  }
  if (target) PostMessageA(target, msg, w, l);
}

// The last password change the server asked for: whose account and which link, recorded by
// the callback when it arrives (guarded by ProfileLock()).
struct ChangeAsked {
  bool set = false;
  VoCredentialQuestion question;
};
ChangeAsked g_changeAsked;

}  // namespace

void MainCallbackAttach(TFormMain* form) {
  HWND wnd = form ? form->GetHandle() : nullptr;
  std::lock_guard<std::mutex> lock(TFormMain::ProfileLock());
  g_cbForm = form;
  g_cbWnd = wnd;
}

void MainCallbackDetach(TFormMain* form) {
  std::lock_guard<std::mutex> lock(TFormMain::ProfileLock());
  if (g_cbForm != form) return;
  g_cbForm = nullptr;
  g_cbWnd = nullptr;
  g_changeAsked.set = false;
  g_changeAsked.question.Wipe();
}

// ---------------------------------------------------------------------------------------
// The driver callback (library thread)
// ---------------------------------------------------------------------------------------
void rsCallBackFunc(DWORD code, void* data, char* out) {
  DebugPrint(3, "[Stelvon][rsCallBackFunc] --> rsCallBackFunc\n");
  const unsigned c = code & 0xFF;
  if (const char* name = CallbackName(c)) DebugPrint(3, "[Stelvon][rsCallBackFunc] >>%s<<\n", name);
  switch (c) {
    case RS_CBS_FAST_SAVE_PAC: {
      uint8_t pac[kPacSize];
      memset(pac, 0, sizeof(pac));
      if (data) memcpy(pac, data, sizeof(pac));
      char info[sizeof(G_szPacInfo)], aid[sizeof(G_szPacAid)];
      {
        std::lock_guard<std::mutex> lock(g_pacLock);
        memcpy(info, G_szPacInfo, sizeof(info));
        memcpy(aid, G_szPacAid, sizeof(aid));
      }
      info[sizeof(info) - 1] = 0;
      aid[sizeof(aid) - 1] = 0;
      VOWLAPI.VOWL_FastPacSave(pac, info, aid);
      break;
    }
    case RS_CBS_AU_STATUS_CLIENT_IDENTITY_REJECTED:
    case RS_CBS_AU_STATUS_AUTH_TIMEOUT: {
      // The verdict is on the attempt under way now: its number goes with the message,
      // whatever the program hands over before the message is handled.
      std::lock_guard<std::mutex> lock(TFormMain::ProfileLock());
      uint32_t link = 0;
      if (g_cbForm) g_cbForm->EventsLink(link);
      if (g_cbWnd)
        PostMessageA(g_cbWnd, MSG_CB_IDENTITY_FAILURE, c == RS_CBS_AU_STATUS_CLIENT_IDENTITY_REJECTED ? 1 : 0, link);
      break;
    }
    case RS_CBS_CHANGE_PASSWORD_REQUEST: {
      // The request belongs to the link that asked: the attempt under way (EventsLink),
      // recorded now, whatever the main window's profile becomes before the prompt opens.
      std::lock_guard<std::mutex> lock(TFormMain::ProfileLock());
      uint32_t number = 0;
      const WLANPROFILE* link = g_cbForm ? g_cbForm->EventsLink(number) : nullptr;
      g_changeAsked.question.Wipe();
      g_changeAsked.set = link != nullptr;
      if (link) {
        g_changeAsked.question.From(*link);
        g_changeAsked.question.link = number;
      }
      if (g_cbWnd) PostMessageA(g_cbWnd, MSG_CHANGE_PASSWORD, 0, 0);
      if (!out) break;
      // The link's current password, always terminated.  A password that fills its whole
      // field has no terminator there: it is read no further than the field, never into the
      // profile's next field.
      char password[sizeof(WLANPROFILE::chPassword) + 1];
      memset(password, 0, sizeof(password));
      if (link) memcpy(password, link->chPassword, sizeof(WLANPROFILE::chPassword));
      MainCopyText(out, kLibraryTextSize, password);
      memset(password, 0, sizeof(password));
      break;
    }
    case RS_CBS_FAST_PAC_AID_INFO: {
      uint8_t aid[128];
      memset(aid, 0, sizeof(aid));
      if (data) memcpy(aid, data, sizeof(aid));
      const void* zero = memchr(aid, 0, sizeof(aid));
      size_t n = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - aid) : sizeof(aid);
      // The text stays terminated: at most 127 bytes of it are kept.
      if (n > sizeof(G_szPacAid) - 1) n = sizeof(G_szPacAid) - 1;
      std::lock_guard<std::mutex> lock(g_pacLock);
      memset(G_szPacAid, 0, sizeof(G_szPacAid));
      memcpy(G_szPacAid, aid, n);
      break;
    }
    case RS_CBS_FAST_LOAD_PAC: {
      // An identity re-entered in the invalid-credential dialog becomes the profile's
      // identity on the user-interface thread.
      PostToMain(MSG_CB_PAC_IDENTITY);
      char identity[sizeof(WLANPROFILE::chID)];
      memset(identity, 0, sizeof(identity));
      {
        std::lock_guard<std::mutex> lock(TFormMain::ProfileLock());
        if (g_cbForm && g_cbForm->m_pProfData && g_cbForm->m_pProfData->bBssid == 1)
          MainCopyText(identity, sizeof(identity), g_cbForm->m_pProfData->chID);
      }
      char a[kLibraryTextSize], b[kLibraryTextSize];
      memset(a, 0, sizeof(a));
      memset(b, 0, sizeof(b));
      VOWLAPI.VOWL_FastPacLoad(a, sizeof(a), identity, 1);
      MainCopyText(b, sizeof(b), a);
      if (out) MainCopyText(out, kLibraryTextSize, b);
      std::lock_guard<std::mutex> lock(g_pacLock);
      MainCopyText(G_szPacInfo, sizeof(G_szPacInfo), b);
      break;
    }
    case RS_CCX_DIAG_PROFILE: {
      uint32_t value = 0;
      if (data) memcpy(&value, data, sizeof(value));
      if (value) PostToMain(MSG_CB_CCX_DIAG);
      break;
    }
    case RS_CBS_AU_STATUS_MEDIA_CONNECT: {
      QueryLinkStatus({1});
      PostToMain(MSG_MEDIA_CONNECT);
      break;
    }
    case RS_CBS_ICV_ERROR:
      PostToMain(MSG_ICV_ERROR);
      break;
    case RS_CBS_AU_STATUS_START:
    case RS_CBS_AU_STATUS_LINK_UP:
    case RS_CBS_AU_STATUS_LINK_DOWN:
      // What became of the attempt under way, in the order the library tells it.
      PostToMain(MSG_CB_LINK_EVENT, c);
      break;
    default:
      if (c >= RC_STATUS_WPS_EAP_FIRST && c <= RC_STATUS_WPS_EAP_LAST) PostToMain(MSG_CB_WPS_EAP, c);
      break;
  }
  DebugPrint(3, "[Stelvon][rsCallBackFunc] <-- rsCallBackFunc\n");
}

// ---------------------------------------------------------------------------------------
// The callback's events on the user-interface thread
// ---------------------------------------------------------------------------------------
// The rejected attempt is the link the callback named (the main window's profile while the
// program has handed none over).  A verdict on an attempt that another hand-over has replaced
// since is old news: the adapter is not taken off the attempt under way, and nothing is asked.
const WLANPROFILE* TFormMain::RejectedLink(uint32_t number) const {
  if (number != m_nLinkApply) {
    DebugPrint(3, "[Stelvon] the identity failure is of attempt %u; the link is %u's: nothing is asked\n", number,
               m_nLinkApply);
    return nullptr;
  }
  return number ? &m_LinkProfile : m_pProfData;
}

std::string TFormMain::RejectionFor() const {
  // (A request of an attempt that another hand-over replaced asks nothing: it opens no dialog.)
  if (!m_Rejection.asked || m_Rejection.link != m_nLinkApply) return "";
  const WLANPROFILE* p = m_Rejection.link ? &m_LinkProfile : m_pProfData;
  return std::string(p->strProfileName, strnlen(p->strProfileName, sizeof(p->strProfileName)));
}

void TFormMain::OnCallbackIdentityFailure(TMessage& Message) {
  const int32_t v = Message.WParam ? 1 : 0;
  const uint32_t number = static_cast<uint32_t>(Message.LParam);
  // The server has given up on the attempt whose password change is asked: the question
  // ends with it (the dialog that follows tells why).
  if (m_PasswordChange.asked && m_PasswordChange.question.link == number)
    WithdrawPasswordChange(v ? "its link's identity was rejected" : "its link timed out");
  if (number == m_nLinkApply) m_Attempt.underWay = false;
  if (number && number == m_nCancelledLink) {
    // The user ended this attempt (its new password cancelled): nothing is told of it later.
    DebugPrint(3, "[Stelvon] the identity failure of attempt %u, which the user cancelled: nothing is told\n", number);
    return;
  }
  const WLANPROFILE* rejected = RejectedLink(number);
  if (!rejected || !FormInvalidIdPwd || rejected->bBssid != 0 || rejected->CCX2Control.RotateProfile) return;
  m_bReConnect = 0;
  VOWLAPI.VOWL_Disassociate();
  // A name that matches no network, so that the adapter stays unassociated.
  NDIS_802_11_SSID none;
  none.SsidLength = 32;
  memset(none.Ssid, 0x10, sizeof(none.Ssid));
  if (VOWLAPI.VOWL_SetSSID(none) == VOWL_ERROR_SUCCESS) ExpectAttempt(false);
  PostMessageA(GetHandle(), MSG_INVALID_ID_PASSWORD, static_cast<WPARAM>(v), static_cast<LPARAM>(number));
}

void TFormMain::OnCallbackLinkEvent(TMessage& Message) {
  const unsigned code = static_cast<unsigned>(Message.WParam);
  AttemptState& a = m_Attempt;
  if (code == RS_CBS_AU_STATUS_START) {
    if (a.startsAwaited) {
      --a.startsAwaited;
    } else {
      // An attempt the library makes of itself (a network name set, its own reconnection)
      // replaces the program's.
      a.underWay = false;
    }
    return;
  }
  // Until the last handed-over attempt starts, what comes is of the links before it.
  if (a.startsAwaited) return;
  a.underWay = false;
  if (code == RS_CBS_AU_STATUS_LINK_UP) {
    // The link came up: a question for its profile asks for nothing any more.
    if (!m_ConnectionPrompt.asked) return;
    const WLAN_STATUS st = QueryLinkStatus({1, 1, 0, 0, 0});
    const std::string linked(st.profileName, strnlen(st.profileName, sizeof(st.profileName)));
    if (st.status == VoStatus_Connected && linked == m_ConnectionPrompt.question.profileName)
      WithdrawConnectionPrompt("its profile's link came up", false);
  } else if (code == RS_CBS_AU_STATUS_LINK_DOWN) {
    // The attempt whose server asked for a new password has ended: nothing takes the answer.
    if (m_PasswordChange.asked && m_nLinkApply && m_PasswordChange.question.link == m_nLinkApply)
      WithdrawPasswordChange("its link went down");
  }
}

void TFormMain::OnCallbackPacIdentity(TMessage&) {
  if (!FormInvalidIdPwd || !FormInvalidIdPwd->m_pProfile || !FormPeapIdPwd || FormPeapIdPwd->m_strIdentity.empty())
    return;
  std::lock_guard<std::mutex> lock(ProfileLock());
  // The identity re-entered for the rejected profile is that profile's alone.
  if (m_pProfData && SameProfileRecord(*m_pProfData, *FormInvalidIdPwd->m_pProfile))
    MainCopyText(m_pProfData->chID, sizeof(m_pProfData->chID), FormInvalidIdPwd->m_pProfile->chID);
}

void TFormMain::OnCallbackCcxDiag(TMessage&) {
  if (FormProfile) FormProfile->SetOidFromReg(FALSE);
}

void TFormMain::OnCallbackWpsEap(TMessage& Message) {
  if (FormProfileEdit) FormProfileEdit->OnWpsEapStatus(static_cast<int>(Message.WParam));
}

// ---------------------------------------------------------------------------------------
// Window messages
// ---------------------------------------------------------------------------------------
void TFormMain::OnScanFail(TMessage&) {
  DebugPrint(3, "[Stelvon] --> TFormMain::OnScanFail\n");
  DebugPrint(3, "[Stelvon] Set m_bSurveyComplete and m_bRescan as FALSE\n");
  if (GetScanListForUSB11() == 0) {
    DebugPrint(3, "[Stelvon] GetScanListForUSB11() return FALSE\n");
    if (FormSiteSurvey) {
      m_bSurveyComplete = 0;
      FormSiteSurvey->m_bRescan = 0;
      if (FormSiteSurvey->m_pBssidList) {
        uint32_t count;
        memcpy(&count, FormSiteSurvey->m_pBssidList, sizeof(count));
        if (count == 0) FormSiteSurvey->ForceUpdateBssidList();
      }
    }
  }
  DebugPrint(3, "[Stelvon] <-- TFormMain::OnScanFail\n");
}

int TFormMain::GetScanListForUSB11() {
  DebugPrint(3, "[Stelvon] GetScanListForUSB11\n");
  if (VOWLAPI.VOWL_GetWinOS() < 10) return 0;
  ULONG usb = 2;
  if (VOWLAPI.VOWL_GetUSBversion(&usb) != 1 || usb != 1) return 0;
  DebugPrint(3, "[Stelvon] GetScanListForUSB11: USB type is USB 1.1\n");
  ADVANCE_CONFIG_DATA cfg;
  memset(&cfg, 0, sizeof(cfg));
  VOWLAPI.VOWL_ReadAdvanceCfgData(&cfg);
  ULONG adhoc = 0;
  VOWLAPI.VOWL_ConvertPhyModeToAdHocMode(cfg.WirelessMode, &adhoc);
  BYTE channels[64];
  memset(channels, 0, sizeof(channels));
  ULONG count = 0;
  VOWLAPI.VOWL_GetAvailableChannels(1, cfg.WirelessMode, adhoc, channels, &count, 0);
  if (count > sizeof(channels)) count = sizeof(channels);
  // 800 ms per channel; 10 seconds of the scan have passed when the failure is reported.
  const int32_t t = static_cast<int32_t>(count) * 800 - 10000;
  if (t <= 0) return 0;
  DebugPrint(3, "[Stelvon] Start TimerGetTScanTblUSB11Timer, %dsec\n", t);
  TimerGetTScanTblUSB11->SetInterval(static_cast<unsigned>(t));
  TimerGetTScanTblUSB11->SetEnabled(true);
  return 1;
}

void TFormMain::OnTurnOnRadio(TMessage&) {
  if (FormSiteSurvey) FormSiteSurvey->ClearApList();
  const int os = VOWLAPI.VOWL_GetWinOS();
  if ((m_nOpModeBeforeRadioChange != OP_MODE_STATION && m_nOpModeBeforeRadioChange != OP_MODE_STA_WIFI_DIRECT) ||
      os == 15 || os == 16) {
    DebugPrint(1,
               "[Stelvon] TFormMain::OnTurnOnRadio: m_nOpModeBeforeRadioChange = %d ; VOWLAPI.VOWL_GetWinOS() =%d--->  "
               "hide  WiFi Direct tab\n",
               m_nOpModeBeforeRadioChange, os);
  } else {
    DebugPrint(1, "[Stelvon] TFormMain::OnTurnOnRadio: FormAdvanced->TabBtnWiFiDirect->Enabled = TRUE\n");
    if (FormAdvanced) FormAdvanced->EnableWiFiDirectTab(true);
    TFrameAdvancedWiFiDirect* page = FormAdvanced ? FormAdvanced->FrameAdvancedWiFiDirect : nullptr;
    if (os < 10) {
      DebugPrint(1,
                 "[Stelvon] TFormMain::OnTurnOnRadio --> FrameAdvanceWiFiDirect->EnableWiFiDirect(FALSE, FALSE, FALSE, "
                 "TRUE) in XP\n");
      if (page) page->EnableOrDisableWiFiDirect(FALSE, FALSE, FALSE, TRUE);
    } else {
      DebugPrint(1,
                 "[Stelvon] TFormMain::OnTurnOnRadio -->FrameAdvanceWiFiDirect->EnableWiFiDirect(FALSE, TRUE, FALSE, "
                 "FALSE) in Vista/Win7\n");
      if (page) page->EnableOrDisableWiFiDirect(FALSE, TRUE, FALSE, FALSE);
    }
  }
  if (!m_bSessionLock) {
    DebugPrint(3, "[Stelvon] call SetTimer(), TIMER_RECONNECT, 4sec\n");
    TimerReconnect->SetInterval(4000);
    TimerReconnect->SetEnabled(true);
  }
  DebugPrint(3, "[Stelvon] call SetTimer(), TIMER_RESCAN, 12sec\n");
  TimerRescan->SetInterval(12000);
  TimerRescan->SetEnabled(true);
  ImgRadioOn->SetVisible(true);
  ImgRadioOff->SetVisible(false);
}

void TFormMain::OnTurnOffRadio(TMessage&) {
  ImgRadioOn->SetVisible(false);
  ImgRadioOff->SetVisible(true);
  if (VOWLAPI.VOWL_GetWinOS() < 12) return;
  DebugPrint(3, "[Stelvon] Set VOWLAPI.bWiFiDirectSigmaTest = FALSE\n");
  VOWLAPI.bWiFiDirectSigmaTest = VOWLAPI.bWiFiDirectSigmaTestSetting;
  BOOL flag = 0;
  int read = VOWLAPI.VOWL_ReadWifiDirectFlag(&flag);
  if (read == 1 && flag && !VOWLAPI.bWiFiDirectSigmaTest && FormAdvanced) {
    if (TFrameAdvancedWiFiDirect* page = FormAdvanced->FrameAdvancedWiFiDirect) {
      DebugPrint(1, "[Stelvon] OnTurnOffRadio:: FormAdvanced->TabBtnWiFiDirect->Enabled = FALSE;\n");
      FormAdvanced->EnableWiFiDirectTab(false);
      FormAdvanced->ShowOnlyPage(FormAdvanced->pCurFrame, FormAdvanced->FrameAdvancedWireless);
      DebugPrint(1,
                 "[Stelvon] OnTurnOffRadio::-->FrameAdvanceWiFiDirect->EnableWiFiDirect(FALSE, FALSE, FALSE, FALSE) in "
                 "Vista/Win7\n");
      page->EnableOrDisableWiFiDirect(FALSE, FALSE, FALSE, FALSE);
      BOOL again = 0;
      VOWLAPI.VOWL_ReadWifiDirectFlag(&again);
      if (again && VOWLAPI.VOWL_DetectUserAdmin()) {
        DebugPrint(3, "[Stelvon] TFormMain::OnTurnOffRadio : bWiFiDirect = TRUE --> VOWL_DisableDhcpServer()\n");
        VOWLAPI.VOWL_DisableDhcpServer();
      }
    } else {
      DebugPrint(3, "[Stelvon] TFormMain::OnTurnOffRadio: FormAdvanced->FrameAdvancedWiFiDirect = %d!!\n", 0);
    }
  }
  if (FormExtendedAP) FormExtendedAP->Close();
  m_bHideAPButton = 1;
  ShoworHideSTAButton();
  if (VOWLAPI.VOWL_ReadOpMode() && VOWLAPI.VOWL_QueryOPMode() == OP_MODE_STATION && VOWLAPI.VOWL_DetectUserAdmin())
    RunRaZiza(OP_MODE_STATION);
}

void TFormMain::OnInterfaceArrival(TMessage&) {
  DebugPrint(3, "[Stelvon] --> TFormMain::OnInterfaceArrival\n");
  TimerReconnect->SetInterval(4000);
  TimerReconnect->SetEnabled(true);
  DebugPrint(3, "[Stelvon] <-- TFormMain::OnInterfaceArrival\n");
}

void TFormMain::OnEnableMain(TMessage& Message) {
  if (Message.WParam == 0) {
    SetEnabled(false);
  } else {
    SetEnabled(true);
    Show();
  }
}

void TFormMain::OnConnectSelection(TMessage&) {
  m_bReConnect = 1;
  if (FormProfile) FormProfile->m_bActiveProfile = 0;
  VOWLAPI.VOWL_WriteRegValue("CurProfile", 1, "", 0);
  if (FormSiteSurvey) InsertAction(FormSiteSurvey->m_ActionItem);
}

void TFormMain::OnConnectComplete(TMessage&) {
  DebugPrint(3, "[Stelvon] >>MSG_CONNECT_COMPLETE<<\n");
  BOOL flag = 0;
  int read = VOWLAPI.VOWL_ReadWifiDirectFlag(&flag);
  if ((read == 1 && flag) || VOWLAPI.bWiFiDirectSigmaTest) {
    TFrameAdvancedWiFiDirect* page = FormAdvanced ? FormAdvanced->FrameAdvancedWiFiDirect : nullptr;
    uint32_t role = page ? page->m_ulMyRule : 0;
    if (role == 2)
      _beginthread(RenewIPAddrThread, 0, nullptr);
    else
      DebugPrint(3, "[Stelvon] TFormMain::Don't RenewIPAddrThread <--- FrameAdvancedWiFiDirect->m_ulMyRule = %d\n",
                 static_cast<int>(role));
  } else {
    DebugPrint(3,
               "[Stelvon] TFormMain::Don't RenewIPAddrThread <--- VOWL_ReadWifiDirectFlag = %d; bWiFiDirect = %d && "
               "VOWLAPI.bWiFiDirectSigmaTest = FALSE\n",
               read, flag, VOWLAPI.bWiFiDirectSigmaTest);
  }
}

void TFormMain::OnReceiveTrayExitMsg(TMessage&) {
  DebugPrint(3, "[Stelvon] OnReceiveTrayExitMsg()\n");
  if (VOWLAPI.VOWL_GetWinOS() < 12) return;
  DebugPrint(3, "[Stelvon] call VOWL_WlanDeleteAllWindowsProfiles()\n");
  VOWLAPI.VOWL_WlanDeleteAllWindowsProfiles();
  DebugPrint(3, "[Stelvon] call OnTrayExit()\n");
  OnTrayExit(this);
}

// The server asks for a new password.  The request is a record of its own, for the account of
// the link that asked (recorded by the callback): its prompt asks for a new password (whatever
// the profile's method), opens from the message loop once no other credential window is open
// (a connection's prompt on screen is answered first), and only its own answer reaches the
// library as the new password.  The server asking again while its request waits is the same
// request.
void TFormMain::OnChangePassword(TMessage&) {
  m_bReConnect = 0;
  VoCredentialQuestion asked;
  {
    std::lock_guard<std::mutex> lock(ProfileLock());
    if (g_changeAsked.set) {
      asked = g_changeAsked.question;
    } else {
      asked.From(*m_pProfData);
      asked.link = m_nLinkApply;
    }
    g_changeAsked.set = false;
    g_changeAsked.question.Wipe();
  }
  struct Forget {
    VoCredentialQuestion& q;
    ~Forget() { q.Wipe(); }
  } forget{asked};
  if (!FormPeapIdPwd) return;
  if (m_PasswordChange.asked) {
    DebugPrint(3, "[Stelvon] OnChangePassword: the server asks again; the request that waits answers it\n");
    return;
  }
  VoCredentialQuestion& q = m_PasswordChange.question;
  q.Wipe();
  q = asked;
  q.newPassword = true;
  m_PasswordChange.asked = true;
  if (!Application->OpenWhenLoopFree(&m_PasswordChange, [this] { OpenPasswordChange(); },
                                     [] { return NoCredentialWindowOpen(); })) {
    DebugPrint(1, "[Stelvon] OnChangePassword: the prompt cannot be asked for; the request is not answered\n");
    m_PasswordChange.asked = false;
    const std::string name = q.profileName, ssid = q.ssid;
    q.Wipe();
    AfterPasswordChange(false, name, ssid);
  }
}

void TFormMain::OpenPasswordChange() {
  if (!m_PasswordChange.asked) return;
  const std::string name = m_PasswordChange.question.profileName, ssid = m_PasswordChange.question.ssid;
  bool answered = false;
  try {
    // The change's request ends with its prompt, however the prompt ends.
    VoRequestEnds ends([this] { m_PasswordChange.End(); });
    answered = AskPasswordChange();
  } catch (...) {
    AfterPasswordChange(false, name, ssid);
    throw;
  }
  AfterPasswordChange(answered, name, ssid);
}

void TFormMain::WithdrawPasswordChange(const char* why) {
  CredentialRequest& r = m_PasswordChange;
  if (!r.asked || r.withdrawn) return;
  DebugPrint(3, "[Stelvon] the password change of %.128s is withdrawn: %s\n", r.question.profileName.c_str(), why);
  if (r.open) {
    // The prompt on the screen closes; its request ends as it does (OpenPasswordChange).
    r.withdrawn = true;
    if (FormPeapIdPwd) FormPeapIdPwd->SetModalResult(mrCancel);
    return;
  }
  Application->CancelOpening(&m_PasswordChange);
  const std::string name = r.question.profileName, ssid = r.question.ssid;
  r.End();
  AfterPasswordChange(false, name, ssid);
}

bool TFormMain::AskPasswordChange() {
  CredentialRequest& r = m_PasswordChange;
  VoCredentialQuestion& q = r.question;
  if (!FormPeapIdPwd) return false;
  r.open = true;
  const int answer = FormPeapIdPwd->Ask(q);
  r.open = false;
  // An answer to a change whose link has ended is never sent: the server gave up on it.
  if (r.withdrawn) return false;
  if (answer == mrCancel) {
    // The user declined the change: the attempt that waits for it cannot go on, and ends now
    // rather than at the server's time-out (whose notice would tell of an attempt the user
    // ended).
    if (m_nLinkApply && q.link == m_nLinkApply) {
      DebugPrint(3, "[Stelvon] the new password of %.128s was declined: its attempt %u ends\n", q.profileName.c_str(),
                 q.link);
      m_nCancelledLink = q.link;
      m_Attempt.underWay = false;
      VOWLAPI.VOWL_Disassociate();
    }
    return false;
  }
  if (HardwareRadioOff()) {
    // The radio went off under the answer: its attempt has ended, and the answer goes nowhere.
    DebugPrint(3, "[Stelvon] the new password of %.128s is not sent: the hardware radio is off\n",
               q.profileName.c_str());
    return false;
  }
  m_bReConnect = 1;
  {
    // The answer is the asking account's: the main window's profile takes it while it is that
    // profile, and so does the link while it is the attempt that asked.
    std::lock_guard<std::mutex> lock(ProfileLock());
    if (q.IsFor(*m_pProfData)) {
      MainCopyText(m_pProfData->chID, sizeof(m_pProfData->chID), q.answerIdentity.c_str());
      MainCopyText(m_pProfData->chPassword, sizeof(m_pProfData->chPassword), q.answerPassword.c_str());
    } else {
      DebugPrint(3, "[Stelvon] OnChangePassword: the new password is %.128s's; the main window's profile is another\n",
                 q.profileName.c_str());
    }
    if (m_nLinkApply && q.link == m_nLinkApply && q.IsFor(m_LinkProfile))
      MainCopyText(m_LinkProfile.chPassword, sizeof(m_LinkProfile.chPassword), q.answerPassword.c_str());
  }
  char id[128], pw[128];
  MainCopyText(id, sizeof(id), "");
  MainCopyText(pw, sizeof(pw), q.answerPassword.c_str());
  VOWLAPI.VOWL_WriteIDnPasswd(id, pw);
  memset(pw, 0, sizeof(pw));
  return true;
}

// The change is settled (answered or not): the head action that waited for it goes on, and
// one of the same profile keeps the link the answer brought up.
void TFormMain::AfterPasswordChange(bool answered, const std::string& profileName, const std::string& ssid) {
  if (m_ActionQueue.empty()) return;
  if (m_ActionQueue.front().waitingStep == 0) {
    RunHeldActions();
    return;
  }
  VoQueuedAction& head = m_ActionQueue.front();
  if (answered && head.record && head.record->size() >= sizeof(WLANPROFILE)) {
    VoCredentialQuestion change;
    change.profileName = profileName;
    change.ssid = ssid;
    if (change.IsFor(*reinterpret_cast<const WLANPROFILE*>(head.record->data()))) head.linkKept = true;
  }
  if (head.waitingStep != VoQueuedAction::kWaitsForPasswordChange) return;
  head.waitingStep = 0;
  ActionExec();
}

// The dialog asks for the rejected link (wParam: 1 a rejected identity, 0 a time-out; lParam:
// the attempt's number).  The verdict is recorded and the dialog opens from the message loop
// once no other window waits for the user (OpenRejection).  One dialog asks for a link: a
// later verdict on the attempt it asks for changes nothing (its answer stays the first
// verdict's); one on a later attempt takes the place of a request that still waits.
void TFormMain::OnInvalidIdPassword(TMessage& Message) {
  if (!FormInvalidIdPwd) return;
  const uint32_t number = static_cast<uint32_t>(Message.LParam);
  RejectionRequest& request = m_Rejection;
  if (request.asked && (request.link == number || !Application->OpeningWaits(&m_Rejection))) {
    DebugPrint(3, "[Stelvon] the identity failure of attempt %u: the dialog of attempt %u asks already\n", number,
               request.link);
    return;
  }
  if (!RejectedLink(number)) return;
  request.asked = true;
  request.verdict = Message.WParam ? 1 : 0;
  request.link = number;
  if (!Application->OpenWhenLoopFree(&m_Rejection, [this] { OpenRejection(); },
                                     [] { return NoCredentialWindowOpen(); })) {
    DebugPrint(1, "[Stelvon] OnInvalidIdPassword: the dialog cannot be asked for\n");
    request.asked = false;
  }
}

// The dialog is filled from the rejected link as it opens: an attempt that another hand-over
// has replaced meanwhile is old news, and nothing is asked.  The rejection's state ends with
// the dialog.
void TFormMain::OpenRejection() {
  RejectionRequest& request = m_Rejection;
  // The rejection's request ends with its dialog, however the dialog ends.
  VoRequestEnds ends([&request] {
    request.asked = false;
    request.open = false;
  });
  const WLANPROFILE* rejected = request.asked && FormInvalidIdPwd ? RejectedLink(request.link) : nullptr;
  if (!rejected) return;
  WLANPROFILE copy;
  {
    std::lock_guard<std::mutex> lock(ProfileLock());
    memcpy(&copy, rejected, sizeof(WLANPROFILE));
  }
  request.open = true;
  const int answer = FormInvalidIdPwd->Ask(copy, request.verdict);
  request.open = false;
  memset(&copy, 0, sizeof(WLANPROFILE));  // it held credentials
  // The answer's attempt made its profile the library's active one: the list shows it.
  if (answer == mrOk && FormProfile) FormProfile->RefreshProfileList();
}

void TFormMain::WithdrawRejection(const char* why) {
  RejectionRequest& r = m_Rejection;
  if (!r.asked) return;
  DebugPrint(3, "[Stelvon] the invalid-credential dialog of attempt %u is withdrawn: %s\n", r.link, why);
  // The reconnection, once the radio is back, makes the attempt again (and asks what it needs).
  m_bReConnect = 1;
  if (r.open) {
    // The dialog on the screen closes unanswered; its request ends as it does (OpenRejection).
    if (FormInvalidIdPwd) FormInvalidIdPwd->SetModalResult(mrCancel);
    return;
  }
  Application->CancelOpening(&m_Rejection);
  r.asked = false;
}

void TFormMain::OnNdisStatusMediaConnectMessage(TMessage&) {
  DebugPrint(3, "[Stelvon] --> TFormMain::OnNdisStatusMediaConnectMessage\n");
  if (m_pProfData && m_pProfData->enumNetworkType == Ndis802_11Infrastructure &&
      m_pProfData->enumEncryStatus == Ndis802_11WEPEnabled && m_pProfData->b8021X == 0 && VOWLAPI.VOWL_SetWEPKey)
    VOWLAPI.VOWL_SetWEPKey(m_pProfData);
  BYTE bssid[6];
  memset(bssid, 0, sizeof(bssid));
  ULONG returned = 0;
  VOWLAPI.VOWL_OIDQueryInfo(OID_802_11_BSSID, bssid, sizeof(bssid), &returned);
  if (FormProfileEdit) memcpy(FormProfileEdit->m_ConnectedBssid, bssid, sizeof(bssid));
  DebugPrint(3, "[Stelvon] <-- TFormMain::OnNdisStatusMediaConnectMessage\n");
}

void TFormMain::OnNotifyIcon(TMessage& Message) {
  switch (static_cast<UINT>(Message.LParam)) {
    case WM_LBUTTONDBLCLK:
      DebugPrint(3, "%s WM_LBUTTONDBLCLK\n", GetName().c_str());
      if (BringUpAdapterChooser()) break;
      // Without a notification area this is a second start or the area gone: the window
      // comes up without an adapter too (it is the program's only window).
      if (VOWLAPI.VOWL_IsDeviceExist(&VOWLAPI.AdapterInfo) || !VclNotificationArea()) {
        Application->Restore();
        OnAppRestore(this);
      }
      break;
    case WM_RBUTTONUP:
      ShowTrayMenu();
      PostMessageA(GetHandle(), WM_NULL, 0, 0);
      break;
    default:
      break;
  }
}

void TFormMain::OnAppRestore(TObject* Sender) {
  ShowWindow(Application->GetHandle(), SW_SHOW);
  Application->SetShowMainForm(true);
  SetVisible(true);
  SetForegroundWindow(GetHandle());
  Application->BringToFront();
  DebugPrint(3, "%s::OnAppRestore %p\n", GetName().c_str(), static_cast<void*>(Sender));
}

void TFormMain::OnAppMinimize(TObject* Sender) {
  DebugPrint(3, "%s::OnAppMinimize %p\n", GetName().c_str(), static_cast<void*>(Sender));
}

// ---------------------------------------------------------------------------------------
// Window procedure: suspend and resume
// ---------------------------------------------------------------------------------------
void TFormMain::WndProc(TMessage& Message) {
  if (Message.Msg == WM_POWERBROADCAST) {
    if (Message.WParam == PBT_APMSUSPEND) {
      if (VOWLAPI.VOWL_IsWpaCapable()) VOWLAPI.VOWL_Release();
    } else if (Message.WParam == PBT_APMRESUMEAUTOMATIC) {
      DebugPrint(3, "[Stelvon] wParam: PBT_APMRESUMEAUTOMATIC\n");
      DebugPrint(3, "[Stelvon] DelayTime(1000) after computer resume!\n");
      Sleep(5000);
      DebugPrint(3, "[Stelvon] call SetTimer(), TIMER_CHECK_CARD, 2sec\n");
      TimerCheckCard->SetEnabled(true);
      if (VOWLAPI.VOWL_GetWinOS() < 10 && VOWLAPI.VOWL_IsZeroConfig() != 2) {
        DebugPrint(3, "[Stelvon] call SetTimer(), TIMER_RESUME_CONNECT, 1sec\n");
        m_nHandOversWhenResumeArmed = m_nHandOvers;
        TimerResumeConnect->SetEnabled(true);
      }
      BOOL bInitialization = 0;
      VOWLAPI.VOWL_QueryInitState(&bInitialization);
      DebugPrint(3, "[Stelvon] After call VOWL_QueryInitState(), bInitialization = %d\n", bInitialization);
      if (bInitialization == 1) {
        StartScanTimer();
      } else {
        DebugPrint(3, "[Stelvon] call SetTimer(), TIMER_AFTER_RESUME, 1sec\n");
        TimerCheckInitAfterResume->SetEnabled(true);
      }
      DebugPrint(3, "[Stelvon] call SetTimer(), TIMER_RADIO_STATUS, 1sec\n");
      TimerRadioStatus->SetEnabled(true);
    }
  }
  if (VoFollowDesktop(this, Message, DockableForms(), [this](TMessage& m) { TFormBase::WndProc(m); })) {
    // The place remembered for the drag (also in the middle of one) becomes the new one.
    m_nMainLeft = GetLeft();
    m_nMainTop = GetTop();
    return;
  }
  TFormBase::WndProc(Message);
}

void TFormMain::StartScanTimer() {
  ADVANCE_CONFIG_DATA cfg;
  memset(&cfg, 0, sizeof(cfg));
  DebugPrint(3, "[Stelvon] call VOWL_ReadAdvanceCfgData()\n");
  VOWLAPI.VOWL_ReadAdvanceCfgData(&cfg);
  DebugPrint(3, "[Stelvon] ADVANCE_CONFIG_DATA.WirelessMode = %d\n", static_cast<int>(cfg.WirelessMode));
  DebugPrint(3, "[Stelvon] call SetTimerForScanByChnList()\n");
  int32_t t = SetTimerForScanByChnList(static_cast<int32_t>(cfg.WirelessMode));
  const unsigned interval = t > 0 ? static_cast<unsigned>(t) : 0u;
  if (VOWLAPI.VOWL_GetWinOS() < 10) {
    DebugPrint(3, "[Stelvon] call SetTimer(), TIMER_SCANTABLE, %dsec\n", t);
    TimerScanTable->SetInterval(interval);
    TimerScanTable->SetEnabled(true);
  } else {
    DebugPrint(3, "[Stelvon] call SetTimer(), TIMER_RESCAN, %dsec\n", t);
    TimerRescan->SetInterval(interval);
    TimerRescan->SetEnabled(true);
    if (VOWLAPI.VOWL_GetWinOS() >= 12 && VOWLAPI.VOWL_QueryOPMode() == OP_MODE_STATION &&
        VOWLAPI.VOWL_ReadOpMode() == OP_MODE_APCLIENT && VOWLAPI.VOWL_DetectUserAdmin())
      RunRaZiza(OP_MODE_STATION);
  }
}
