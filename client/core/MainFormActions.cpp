// TFormMain: the connection action queue and the credential prompts.
//
// The queue keeps its own copy of every record it is given: a sender's record may end as
// soon as InsertAction returns, whether or not the queue ran.
//
// One run at a time: while ActionExec runs, or its head item waits for the user's answer to
// the credential prompt, InsertAction only merges, and the head item takes no part in
// merging, so it is neither run twice nor removed, and no waiting item is dropped for it.
// The prompt never opens inside the run: the run asks for it and returns, the prompt opens
// from the message loop, and its answer runs the queue again from the waiting head item.
// The run is a box-free section: what the adapter refused is told once the run has
// returned, at most one box for each action.
#include <cstring>

#include "ClientCommon.h"
#include "Dump.h"
#include "MainForm.h"
#include "MainFormInternal.h"
#include "MessageBoxForm.h"
#include "PeapIdPwdForm.h"
#include "SiteSurveyForm.h"

namespace {

// Bytes of the record an action of the given type points to (0: none).
size_t RecordSize(uint32_t type) {
  switch (type) {
    case actionTypeProfile:
    case actionTypeProfile2:
      return sizeof(WLANPROFILE);
    case actionTypeSSID:
      return sizeof(NDIS_802_11_SSID);
    case actionTypeBSSID:
      return 6;
    case actionTypeWiFiDirectProfile:
      return sizeof(WIFIDIRECT_STATUS) - 4;  // the whole payload of the WPS result
    default:
      return 0;
  }
}

bool IsProfileType(uint32_t type) { return type == actionTypeProfile || type == actionTypeProfile2; }

// Bit 26 of the CCX word: management-frame protection.
constexpr ULONG kCcxMfpBit = 1u << 26;

}  // namespace

void MainCopyText(char* dest, size_t size, const char* src) {
  if (!dest || !size) return;
  size_t n = src ? strnlen(src, size - 1) : 0;
  memset(dest, 0, size);
  if (n) memcpy(dest, src, n);
}

void TFormMain::CopyProfileData(WLANPROFILE* dest, const WLANPROFILE* src) {
  if (!dest || !src || dest == src) return;
  std::lock_guard<std::mutex> lock(ProfileLock());
  memset(dest, 0, sizeof(WLANPROFILE));
  memmove(dest, src, sizeof(WLANPROFILE));
}

int TFormMain::InsertRescanAction() { return InsertAction(ACTION_ITEM{actionTypeRescan, nullptr}); }

int TFormMain::InsertAction(ACTION_ITEM item) {
  DebugPrint(3, "[Stelvon] --> TFormMain::InsertAction\n");
  // 2.
  if (item.type == actionTypeProfile && item.data)
    CopyProfileData(m_pProfData, static_cast<const WLANPROFILE*>(item.data));

  // The queue's own copy of the record.
  VoQueuedAction action;
  action.item = item;
  if (size_t size = RecordSize(item.type); size && item.data) {
    const auto* bytes = static_cast<const uint8_t*>(item.data);
    action.record = std::make_shared<std::vector<uint8_t>>(bytes, bytes + size);
  }
  action.item.data = action.record ? action.record->data() : nullptr;

  // 3. Merge, newest first; the item that is executing now is not waiting any more.
  bool taken = false;
  const size_t waitingFrom = m_bActionsRunning || m_bActionWaitsForAnswer ? 1 : 0;
  for (size_t i = m_ActionQueue.size(); i-- > waitingFrom;) {
    VoQueuedAction& queued = m_ActionQueue[i];
    if (queued.item.type == actionTypeRescan && item.type == actionTypeRescan) {
      m_ActionQueue.erase(m_ActionQueue.begin() + static_cast<std::ptrdiff_t>(i));
    } else if (IsProfileType(queued.item.type) && IsProfileType(item.type)) {
      if (!taken) {
        queued.record = action.record;
        queued.item.data = action.item.data;
        taken = true;
      } else {
        m_ActionQueue.erase(m_ActionQueue.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
  }
  if (!taken) m_ActionQueue.push_back(std::move(action));

  // The run under way takes the new item in turn.
  if (m_bActionsRunning) {
    DebugPrint(3, "[Stelvon] <-- TFormMain::InsertAction (the queue is running)\n");
    return 0;
  }

  // 4. Run now?
  if (m_ActionQueue.size() > 1) {
    const VoQueuedAction& head = m_ActionQueue[0];
    const VoQueuedAction& second = m_ActionQueue[1];
    if (head.item.type == actionTypeRescan) {
      DebugPrint(3, "[Stelvon] <-- TFormMain::InsertAction\n");
      return 0;
    }
    if (head.item.type == actionTypeProfile && second.item.type == actionTypeRescan && m_pProfData &&
        m_pProfData->nPasswordMode == 0 && m_pProfData->enumTunnel == 6) {
      DebugPrint(3, "[Stelvon] <-- TFormMain::InsertAction\n");
      return 0;
    }
  }
  if ((FormPeapIdPwd && FormPeapIdPwd->GetVisible()) || m_bActionWaitsForAnswer) return 0;
  ActionExec();
  DebugPrint(3, "[Stelvon] <-- TFormMain::InsertAction\n");
  return 1;
}

void TFormMain::ActionExec() {
  if (m_bActionsRunning) {
    DebugPrint(3, "[Stelvon] ActionExec: the queue is running already\n");
    return;
  }
  if (m_bActionWaitsForAnswer) {
    DebugPrint(3, "[Stelvon] ActionExec: the queue waits for the credential prompt\n");
    return;
  }
  DebugPrint(3, "[Stelvon] --> ActionExec\n");
  TBoxFreeSection noBoxes;
  m_bActionsRunning = true;
  // The queue runs again after an action that throws.
  struct Running {
    bool& flag;
    ~Running() { flag = false; }
  } running{m_bActionsRunning};
  bool stop = false, wait = false;
  while (!m_ActionQueue.empty() && !stop && !wait) {
    // The head stays queued while it runs; a copy (sharing its record) is executed.
    VoQueuedAction head = m_ActionQueue.front();
    // The head: merging leaves it alone while it executes.  It leaves the queue when it
    // has run, or has thrown (it is not run again by the next InsertAction); one that waits
    // for the prompt's answer stays, as it is.
    struct PopHead {
      std::deque<VoQueuedAction>& queue;
      const bool& keep;
      ~PopHead() {
        if (!queue.empty() && !keep) queue.pop_front();
      }
    } pop{m_ActionQueue, wait};
    ExecuteAction(head, stop, wait);
    if (wait) m_ActionQueue.front().promptsAnswered = head.promptsAnswered;
  }
  m_bActionsRunning = false;
  if (wait) {
    // The rest waits behind the head for the prompt's answer.
    m_bActionWaitsForAnswer = true;
    DebugPrint(3, "[Stelvon] <-- ActionExec (waits for the credential prompt)\n");
    return;
  }
  // A cancelled prompt ends the run: the rest waits for the next InsertAction.
  if (!stop) DebugPrint(3, "[Stelvon] <-- ActionExec\n");
}

void TFormMain::DropWaitingAction() {
  m_bActionWaitsForAnswer = false;
  if (!m_ActionQueue.empty()) m_ActionQueue.pop_front();
}

void TFormMain::OnCredentialPrompt(TMessage&) {
  if (!m_bActionWaitsForAnswer) return;
  // However the prompt ends (an answer, or a fault), the head no longer waits: answered it
  // goes on, cancelled or failed it leaves the queue and the rest waits for the next
  // InsertAction.
  bool answered = false;
  struct Settle {
    TFormMain& main;
    const bool& answered;
    ~Settle() {
      if (!answered) main.DropWaitingAction();
    }
  } settle{*this, answered};
  if (!FormPeapIdPwd) {
    DebugPrint(1, "[Stelvon] the credential prompt does not exist; the action is dropped\n");
    return;
  }
  if (FormPeapIdPwd->GetVisible()) {
    // The server asks for a new password meanwhile and its prompt is open: the action keeps
    // waiting at the head, and its own prompt opens once that one has been answered.
    DebugPrint(3, "[Stelvon] the credential prompt is open for a password change; the action waits for it\n");
    m_bCredentialPromptDeferred = true;
    answered = true;  // still waiting: nothing is settled
    return;
  }
  const int result = FormPeapIdPwd->ShowModal();
  if (result == mrCancel) {
    DebugPrint(3, "[Stelvon] the credential prompt was cancelled\n");
    return;
  }
  m_bReConnect = 1;
  {
    std::lock_guard<std::mutex> lock(ProfileLock());
    MainCopyText(m_pProfData->chID, sizeof(m_pProfData->chID), FormPeapIdPwd->m_strIdentity.c_str());
    MainCopyText(m_pProfData->chPassword, sizeof(m_pProfData->chPassword), FormPeapIdPwd->m_strPassword.c_str());
  }
  if (!m_ActionQueue.empty()) ++m_ActionQueue.front().promptsAnswered;
  answered = true;
  m_bActionWaitsForAnswer = false;
  ActionExec();
}

void TFormMain::ExecuteAction(VoQueuedAction& action, bool& stop, bool& wait) {
  const uint32_t type = action.item.type;
  uint8_t* record = action.record ? action.record->data() : nullptr;
  // At most one box for the action: its first refusal.
  bool told = false;
  auto tell = [&told](const char* text) {
    if (told) {
      DebugPrint(1, "[Stelvon] ActionExec: not told as well: %s\n", text);
      return;
    }
    told = true;
    PostMessageBox(text);
  };
  switch (type) {
    case actionTypeProfile: {
      if (!VOWLAPI.VOWL_ReadRadioStatus()) return;
      if (action.promptsAnswered == 0) {
        DebugPrint(3, "[Stelvon] ActionExec : ACTION TYPE is actionTypeProfile\n");
        VOWLAPI.VOWL_StopAuth();
      }
      auto* P = reinterpret_cast<WLANPROFILE*>(record);
      if (!P) return;
      if (VOWLAPI.VOWL_GetWinOS() < 10) {
        const ULONG auth = P->enumAuthenMode;
        const bool eap = auth == Ndis802_11AuthModeWPA || auth == Ndis802_11AuthModeWPA2 ||
                         ((auth == Ndis802_11AuthModeOpen || auth == Ndis802_11AuthModeShared) && P->b8021X);
        if (VOWLAPI.VOWL_IsWpaCapable() && eap) {
          auto takeCredentials = [&] {
            std::lock_guard<std::mutex> lock(ProfileLock());
            MainCopyText(P->chID, sizeof(P->chID), m_pProfData->chID);
            MainCopyText(P->chPassword, sizeof(P->chPassword), m_pProfData->chPassword);
          };
          // Each prompt step asks once: a step already answered takes the credentials the
          // answer left in m_pProfData.  A step that asked waits for the answer.
          int step = 0;
          auto prompted = [&](bool needed, int (TFormMain::*prompt)()) {
            if (!needed) return true;
            if (++step <= action.promptsAnswered) {
              takeCredentials();
              return true;
            }
            const int r = (this->*prompt)();
            if (r == 2) {
              stop = true;
              return false;
            }
            if (r == PromptAsked) {
              wait = true;
              return false;
            }
            takeCredentials();
            return true;
          };
          const ULONG proto = P->enumAuthenProtocol;
          const bool oneTime = P->nPasswordMode == 0 &&
                               ((proto == VOWL_EAP_PEAP && P->enumTunnel == 6) ||
                                (proto == VOWL_EAP_FAST && (P->enumTunnel == 6 || P->enumProvisioningTunnel == 6)));
          if (!prompted(oneTime, &TFormMain::PromptPeapIdPwd)) return;
          if (!prompted(proto == VOWL_EAP_LEAP || proto == VOWL_EAP_FAST, &TFormMain::PromptSsoIdPwd)) return;
        }
        if (P->enumAuthenMode == VOWL_AUTH_WAPICERT) {
          std::lock_guard<std::mutex> lock(ProfileLock());
          MainCopyText(P->chUserCertPath, sizeof(P->chUserCertPath), m_pProfData->chUserCertPath);
          MainCopyText(P->chASCertPath, sizeof(P->chASCertPath), m_pProfData->chASCertPath);
        }
      }
      DebugPrint(3, "[Stelvon] Action Execution enter ...\n");
      bool mfp = false;
      if (VOWLAPI.VOWL_GetWinOS() < 10 &&
          (P->enumEncryStatus == VOWL_ENCRY_TKIP_MFP || P->enumEncryStatus == VOWL_ENCRY_AES_MFP)) {
        mfp = true;
        P->enumEncryStatus = P->enumEncryStatus == VOWL_ENCRY_TKIP_MFP ? Ndis802_11Encryption2Enabled
                                                                        : Ndis802_11Encryption3Enabled;
      }
      DebugPrint(3, "[Stelvon] Before call VOWL_SetWLANProfile()...\n");
      DumpWlanProfile(P);
      DebugPrint(3, "[Stelvon] call VOWL_SetWLANProfile()\n");
      if (const int r = VOWLAPI.VOWL_SetWLANProfile(P); r == 0 || r == VOWL_ERROR_STORE_UNREAD) {
        // The library did not take the profile (it could not make it the active one): the
        // user hears it rather than waiting for a connection that does not come.  While the
        // library cannot read its stored settings it says so itself, once, in its own box:
        // a queued apply (the start's, a reconnect's) adds no second box that hides why, for
        // this refusal or the next ones of the same action.
        DebugPrint(1, "[Stelvon] VOWL_SetWLANProfile(%.128s) refused (%d)\n", P->strProfileName, r);
        if (r == VOWL_ERROR_STORE_UNREAD) told = true;
        else tell(kCommandRefused);
      }
      CCX2_CONTROL ccx;
      ccx.word = 0;
      if (VOWLAPI.VOWL_ReadCCX2Cont(&ccx)) {
        if (VOWLAPI.VOWL_GetWinOS() < 10) {
          if (mfp)
            ccx.word |= kCcxMfpBit;
          else
            ccx.word &= ~kCcxMfpBit;
          if (!VOWLAPI.VOWL_WriteRegValue("CCX2Control", 4, &ccx.word, 4)) tell(kSettingNotStored);
        }
        VOWLAPI.VOWL_SetCCXInfo(1, ccx);
      }
      if (VOWLAPI.VOWL_GetWinOS() < 10 && m_bRescanAfterAction) {
        m_bRescanAfterAction = 0;
        if (FormSiteSurvey) FormSiteSurvey->BtnSiteSurveyRescanClick(this);
      }
      const int32_t seconds = VOWLAPI.nRetryConnectTimer > 0 ? VOWLAPI.nRetryConnectTimer : 0;
      TimerRetryOn->SetInterval(static_cast<unsigned>(seconds) * 1000u);
      TimerRetryOn->SetEnabled(true);
      return;
    }
    case actionTypeWiFiDirectProfile:
      if (!VOWLAPI.VOWL_ReadRadioStatus()) return;
      DebugPrintAlways("[Stelvon] ACTION TYPE is actionTypeWiFiDirectProfile and SW Radio ON\n");
      if (record) VOWLAPI.VOWL_ConnectWPSProfileWithWifiDirectWpse(record[0], record + 4);
      return;
    case actionTypeSSID: {
      if (!record) return;
      NDIS_802_11_SSID ssid;
      memcpy(&ssid, record, sizeof(ssid));
      VOWLAPI.VOWL_SetSSID(ssid);
      CCX2_CONTROL ccx;
      ccx.word = 0;
      if (VOWLAPI.VOWL_ReadCCX2Cont(&ccx)) VOWLAPI.VOWL_SetCCXInfo(1, ccx);
      return;
    }
    case actionTypeBSSID: {
      if (!record) return;
      BYTE bssid[6];
      memcpy(bssid, record, sizeof(bssid));
      VOWLAPI.VOWL_SetBSSID(bssid);
      CCX2_CONTROL ccx;
      ccx.word = 0;
      if (VOWLAPI.VOWL_ReadCCX2Cont(&ccx) == 1) VOWLAPI.VOWL_SetCCXInfo(1, ccx);
      return;
    }
    case actionTypeRescan:
      if (FormSiteSurvey) FormSiteSurvey->BtnSiteSurveyRescanClick(this);
      return;
    default:
      return;
  }
}

int TFormMain::PromptPeapIdPwd() {
  m_bReConnect = 0;
  if (!FormPeapIdPwd) {
    DebugPrint(1, "[Stelvon] PromptPeapIdPwd: no credential prompt; the stored credentials are used\n");
    return 0;
  }
  if (FormPeapIdPwd->GetVisible()) return 2;
  if (m_bIdentityRejected < 3) {
    m_bIdentityRejected = 3;
    return 0;
  }
  {
    std::lock_guard<std::mutex> lock(ProfileLock());
    FormPeapIdPwd->m_strIdentity = std::string(m_pProfData->chID, strnlen(m_pProfData->chID, sizeof(m_pProfData->chID)));
  }
  FormPeapIdPwd->m_strPassword.clear();
  if (FormPeapIdPwd->m_pProfile) CopyProfileData(FormPeapIdPwd->m_pProfile, m_pProfData);
  // The prompt waits for the user: it opens from the message loop (OnCredentialPrompt), never
  // inside the queue's run.
  if (!PostMessageA(GetHandle(), WM_VO_CREDENTIAL_PROMPT, 0, 0)) {
    DebugPrint(1, "[Stelvon] PromptPeapIdPwd: the prompt cannot be posted; the action is dropped\n");
    return 2;
  }
  return PromptAsked;
}

int TFormMain::PromptSsoIdPwd() {
  uint8_t status[1036];
  memset(status, 0, sizeof(status));
  VOWLAPI.VOWL_ReadSSOStatus(status);
  uint32_t word1;
  memcpy(&word1, status + 4, sizeof(word1));
  const char* text = reinterpret_cast<const char*>(status + 12);
  const size_t len = strnlen(text, sizeof(status) - 12);
  if (word1 == 1 && len == 1 && text[0] == '2') return PromptPeapIdPwd();
  return 0;
}
