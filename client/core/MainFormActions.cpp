// TFormMain: the connection action queue and the credential prompts.
//
// The rule of a connection request.  Once the events have settled, the request the user made
// last (a profile activated, a network connected to from the site survey) is in exactly one
// of these states: its question is open, its attempt is under way, its link stands, or it
// has ended and the user has seen how (a box, the dialog of a refused identity or a
// time-out, the user's own cancel; while the hardware radio is off, the radio shown off: the
// request waits for it and its reconnection asks again).  Never none of them, never two
// attempts or two questions for it.  What keeps it so:
//  - a profile action that would ask for a one-time password asks nothing while an attempt
//    for its profile is under way or its link stands: it joins that attempt or link, and the
//    retry timer starts no attempt while one for its profile is under way;
//  - a question is withdrawn when its profile's link comes up, and when the hardware radio
//    goes off (no answer is sent into a radio that reaches no server);
//  - an answer never drops a link that stands for the same profile;
//  - a cancel ends what it cancels: the action that asked leaves the queue, and a cancelled
//    new password ends the attempt whose server asked for it (no time-out is told for it);
//  - the queue is never held by its head: what waited behind a dropped or cancelled action
//    runs on, and a rescan never holds an activation.
//
// The queue keeps its own copy of every record it is given: a sender's record may end as
// soon as InsertAction returns, whether or not the queue ran.
//
// One run at a time: while ActionExec runs, or its head item waits for the user's answer to
// the credential prompt, InsertAction only merges, and the head item takes no part in
// merging, so it is neither run twice nor removed, and no waiting item is dropped for it.
// The prompt never opens inside the run: the run records its question and returns, the
// prompt opens from the message loop (TApplication::OpenWhenLoopFree) once no credential
// window is open, and its answer runs the queue again from the step after the one that
// asked.  A password change the server asked for meanwhile is answered first: the action
// goes on once it has been, and keeps the link the change brought up for its profile.
// The run is a box-free section: what the adapter refused is told once the run has
// returned, at most one box for each action.
#include <cstring>
#include <optional>

#include "ClientCommon.h"
#include "Dump.h"
#include "InvalidIdPwdForm.h"
#include "MainForm.h"
#include "MainFormInternal.h"
#include "MessageBoxForm.h"
#include "PeapIdPwdForm.h"
#include "ProfileForm.h"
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

bool SameProfileRecord(const WLANPROFILE& a, const WLANPROFILE& b) {
  return strncmp(a.strProfileName, b.strProfileName, sizeof(a.strProfileName)) == 0 &&
         a.SSID.SsidLength == b.SSID.SsidLength && memcmp(a.SSID.Ssid, b.SSID.Ssid, sizeof(a.SSID.Ssid)) == 0;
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
  // A head that waits for the user is not executing: a new action for the same profile (a
  // reconnect timer's, say) is the same request, and the head takes its data (with the
  // answer given already) instead of asking again once it has run.
  if (IsProfileType(item.type) && action.record && !m_bActionsRunning && ActionWaitsForAnswer()) {
    VoQueuedAction& head = m_ActionQueue.front();
    if (IsProfileType(head.item.type) && head.record && head.record->size() >= sizeof(WLANPROFILE)) {
      auto* mine = reinterpret_cast<WLANPROFILE*>(head.record->data());
      auto* theirs = reinterpret_cast<WLANPROFILE*>(action.record->data());
      if (SameProfileRecord(*mine, *theirs)) {
        if (head.resumeStep > 0) {
          memcpy(theirs->chID, mine->chID, sizeof(theirs->chID));
          memcpy(theirs->chPassword, mine->chPassword, sizeof(theirs->chPassword));
        }
        head.record = action.record;
        head.item.data = action.item.data;
        taken = true;
        DebugPrint(3, "[Stelvon] InsertAction: the action waiting for the prompt takes the request for its profile\n");
      }
    }
  }
  const size_t waitingFrom = m_bActionsRunning || ActionWaitsForAnswer() ? 1 : 0;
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

  // 4. Run now?  (Nothing else would run a queue held by its head: a rescan or a token-card
  // profile at its head does not hold it.)
  if ((FormPeapIdPwd && FormPeapIdPwd->GetVisible()) || ActionWaitsForAnswer()) return 0;
  ActionExec();
  DebugPrint(3, "[Stelvon] <-- TFormMain::InsertAction\n");
  return 1;
}

bool TFormMain::HardwareRadioOff() {
  BOOL hardware = 1, software = 1;
  VOWLAPI.VOWL_QueryHWAndSWRadioState(&hardware, &software);
  return hardware == 0;
}

bool TFormMain::AttemptUnderWayFor(const WLANPROFILE& profile) const {
  if (!m_Attempt.underWay || !m_nLinkApply) return false;
  if (GetTickCount64() - m_Attempt.since >= kAttemptLimitMs) return false;
  std::lock_guard<std::mutex> lock(ProfileLock());
  return SameProfileRecord(m_LinkProfile, profile);
}

bool TFormMain::LinkStandsFor(const WLANPROFILE& profile) const {
  const WLAN_STATUS st = QueryLinkStatus({1, 1, 0, 0, 0});
  if (st.status != VoStatus_Connected) return false;
  const size_t len = st.ssidLength > 32 ? 32 : st.ssidLength;
  const size_t plen = profile.SSID.SsidLength > 32 ? 32 : profile.SSID.SsidLength;
  if (len != plen || memcmp(st.ssid, profile.SSID.Ssid, len) != 0) return false;
  // The link of this stored profile, or the system's temporary profile of the network.
  const std::string linked(st.profileName, strnlen(st.profileName, sizeof(st.profileName)));
  const std::string name(profile.strProfileName, strnlen(profile.strProfileName, sizeof(profile.strProfileName)));
  return linked == name || st.ConnectMode == 1;
}

void TFormMain::RunHeldActions() {
  if (m_ActionQueue.empty() || m_bActionsRunning || ActionWaitsForAnswer()) return;
  if (FormPeapIdPwd && FormPeapIdPwd->GetVisible()) return;
  DebugPrint(3, "[Stelvon] the actions that waited run\n");
  ActionExec();
}

void TFormMain::ActionExec() {
  if (m_bActionsRunning) {
    DebugPrint(3, "[Stelvon] ActionExec: the queue is running already\n");
    return;
  }
  if (ActionWaitsForAnswer()) {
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
    if (wait) {
      // The rest waits behind the head for the prompt's answer; the head keeps the step it
      // waits at.
      m_ActionQueue.front().waitingStep = head.waitingStep;
      m_ActionQueue.front().resumeStep = head.resumeStep;
    }
  }
  m_bActionsRunning = false;
  if (wait) {
    DebugPrint(3, "[Stelvon] <-- ActionExec (waits for the credential prompt)\n");
    return;
  }
  // A cancelled prompt ends the run: the rest waits for the next InsertAction.
  if (!stop) DebugPrint(3, "[Stelvon] <-- ActionExec\n");
}

const char* TFormMain::PromptEndText(PromptEnd why) {
  switch (why) {
    case PromptEnd::kActionGone: return "the action that asked waits no more";
    case PromptEnd::kNoPrompt: return "there is no credential prompt";
    case PromptEnd::kCancelled: return "the prompt was cancelled";
    case PromptEnd::kFailed: return "the prompt failed";
    case PromptEnd::kWithdrawn: return "the question was withdrawn";
  }
  return "";
}

void TFormMain::DropWaitingAction(PromptEnd why) {
  if (m_ActionQueue.empty() || m_ActionQueue.front().waitingStep == 0) return;
  DebugPrint(3, "[Stelvon] the action that waited for the credential prompt is dropped: %s\n", PromptEndText(why));
  m_ActionQueue.pop_front();
}

int TFormMain::HandOver(WLANPROFILE& profile) {
  uint32_t number;
  {
    std::lock_guard<std::mutex> lock(ProfileLock());
    if (++m_nHandOvers == 0) m_nHandOvers = 1;
    number = m_nHandOvers;
    m_pHandingOver = &profile;
  }
  const int r = VOWLAPI.VOWL_SetWLANProfile(&profile);
  const bool taken = r != 0 && r != VOWL_ERROR_STORE_UNREAD;
  {
    std::lock_guard<std::mutex> lock(ProfileLock());
    m_pHandingOver = nullptr;
    if (taken) {
      if (&profile != &m_LinkProfile) memcpy(&m_LinkProfile, &profile, sizeof(WLANPROFILE));
      m_nLinkApply = number;
    }
  }
  // Its attempt is under way; the library's events until its start are of the link before.
  if (taken) ExpectAttempt(true);
  // The attempt whose server asked for a new password is replaced: its question ends.
  if (taken && m_PasswordChange.asked && m_PasswordChange.question.link != number)
    WithdrawPasswordChange("another connection replaced its link");
  return r;
}

void TFormMain::ExpectAttempt(bool handOver) {
  // (Starts awaited longer than an attempt lasts are not coming.)
  const ULONGLONG now = GetTickCount64();
  if (now - m_Attempt.since >= kAttemptLimitMs) m_Attempt.startsAwaited = 0;
  ++m_Attempt.startsAwaited;
  m_Attempt.underWay = handOver;
  m_Attempt.since = now;
}

const WLANPROFILE* TFormMain::EventsLink(uint32_t& number) const {
  if (m_pHandingOver) {
    number = m_nHandOvers;
    return m_pHandingOver;
  }
  number = m_nLinkApply;
  return m_nLinkApply ? &m_LinkProfile : m_pProfData;
}

void TFormMain::ArmRetryTimer() {
  const int32_t seconds = VOWLAPI.nRetryConnectTimer > 0 ? VOWLAPI.nRetryConnectTimer : 0;
  // Armed anew: the interval counts from this attempt.
  TimerRetryOn->SetEnabled(false);
  TimerRetryOn->SetInterval(static_cast<unsigned>(seconds) * 1000u);
  TimerRetryOn->SetEnabled(true);
}

void TFormMain::ShowStandingLink(const std::string& dropped) {
  char active[128];
  memset(active, 0, sizeof(active));
  VOWLAPI.VOWL_ReadActiveProfileName(active);
  active[sizeof(active) - 1] = 0;
  // The dropped action did not change what is shown (a reconnect of the profile shown).
  if (dropped.empty() || dropped != active) return;
  std::string standing;
  const WLAN_STATUS st = QueryLinkStatus({1, 1, 0, 0, 0});
  if (st.status == VoStatus_Connected) {
    standing.assign(st.profileName, strnlen(st.profileName, sizeof(st.profileName)));
  } else {
    std::lock_guard<std::mutex> lock(ProfileLock());
    if (m_nLinkApply)
      standing.assign(m_LinkProfile.strProfileName, strnlen(m_LinkProfile.strProfileName, sizeof(m_LinkProfile.strProfileName)));
  }
  if (standing == dropped) return;
  bool shown = false;
  if (!standing.empty()) {
    char name[128];
    MainCopyText(name, sizeof(name), standing.c_str());
    shown = VOWLAPI.VOWL_CopyProfileToCurrentSetting(name) == VOWL_ERROR_SUCCESS;
  }
  if (standing.empty()) {
    // Nothing stands to show instead: the stored active profile stays as it is (a cancelled
    // question changes nothing stored; the start's question asks again at the next start).
    DebugPrint(3, "[Stelvon] the dropped action's profile %.128s stays the active one: no link stands\n",
               dropped.c_str());
    return;
  }
  if (!shown) VOWLAPI.VOWL_ResetToDefaultConnecctionSetting();
  DebugPrint(3, "[Stelvon] the dropped action's profile %.128s is not the active one: %s\n", dropped.c_str(),
             shown ? standing.c_str() : "(none)");
  {
    // The main window's profile is the link's again (the dropped action's never ran).
    std::lock_guard<std::mutex> lock(ProfileLock());
    if (shown && m_nLinkApply &&
        standing == std::string(m_LinkProfile.strProfileName,
                                strnlen(m_LinkProfile.strProfileName, sizeof(m_LinkProfile.strProfileName))))
      memcpy(m_pProfData, &m_LinkProfile, sizeof(WLANPROFILE));
  }
  if (FormProfile) FormProfile->RefreshProfileList();
}

bool TFormMain::NoCredentialWindowOpen() {
  return !(FormPeapIdPwd && FormPeapIdPwd->GetVisible()) && !(FormInvalidIdPwd && FormInvalidIdPwd->GetVisible());
}

void TFormMain::OpenConnectionPrompt() {
  CredentialRequest& request = m_ConnectionPrompt;
  if (!request.asked) return;
  bool goOn = false, runOn = false;
  {
    // The question ends with its prompt, however the prompt ends; the queue goes on after it.
    VoRequestEnds ends([&request] { request.End(); });
    // However the prompt ends without an answer (cancelled, withdrawn, no prompt, a fault),
    // the action that asked leaves the queue and what waited behind it runs on.
    std::optional<PromptEnd> why;
    bool waitsForRadio = false;
    try {
      if (m_ActionQueue.empty() || m_ActionQueue.front().waitingStep != request.step) {
        why = PromptEnd::kActionGone;
      } else if (!FormPeapIdPwd) {
        why = PromptEnd::kNoPrompt;
      } else {
        request.open = true;
        const int answer = FormPeapIdPwd->Ask(request.question);
        request.open = false;
        if (request.withdrawn) {
          why = PromptEnd::kWithdrawn;
          waitsForRadio = request.waitsForRadio;
        } else if (answer == mrCancel) {
          why = PromptEnd::kCancelled;
        }
      }
    } catch (...) {
      DropWaitingAction(PromptEnd::kFailed);
      throw;
    }
    if (why) {
      const std::string dropped = request.question.profileName;
      DropWaitingAction(*why);
      if (*why == PromptEnd::kCancelled) {
        // The user declined the connection: the delayed reconnection of the start (or of a
        // resume) that waits to make the same attempt does not ask again.
        if (TimerResumeConnect->GetEnabled()) {
          DebugPrint(3, "[Stelvon] the delayed reconnection is dropped with the declined question\n");
          TimerResumeConnect->SetEnabled(false);
          m_nCountAfterResume = 0;
        }
        ShowStandingLink(dropped);
      }
      // The request waits for the radio: its reconnection, when the radio is back, asks again.
      if (waitsForRadio) m_bReConnect = 1;
      runOn = true;
    } else {
      m_bReConnect = 1;
      VoQueuedAction& head = m_ActionQueue.front();
      const VoCredentialQuestion& q = request.question;
      if (head.record && head.record->size() >= sizeof(WLANPROFILE)) {
        auto* P = reinterpret_cast<WLANPROFILE*>(head.record->data());
        std::lock_guard<std::mutex> lock(ProfileLock());
        // The answer is the action's own; the main window's profile takes it too while it is
        // the same profile (a later profile action may have replaced it meanwhile).
        if (SameProfileRecord(*m_pProfData, *P)) {
          MainCopyText(m_pProfData->chID, sizeof(m_pProfData->chID), q.answerIdentity.c_str());
          MainCopyText(m_pProfData->chPassword, sizeof(m_pProfData->chPassword), q.answerPassword.c_str());
        }
        MainCopyText(P->chID, sizeof(P->chID), q.answerIdentity.c_str());
        MainCopyText(P->chPassword, sizeof(P->chPassword), q.answerPassword.c_str());
      }
      head.resumeStep = request.step + 1;
      if (m_PasswordChange.asked) {
        // Applying the profile now would end the attempt whose server waits for its new
        // password: the action goes on once the change has been answered.
        DebugPrint(3, "[Stelvon] the action waits for the password change to be answered\n");
        head.waitingStep = VoQueuedAction::kWaitsForPasswordChange;
      } else {
        head.waitingStep = 0;
        goOn = true;
      }
    }
  }
  if (goOn) ActionExec();
  else if (runOn) RunHeldActions();
}

void TFormMain::WithdrawConnectionPrompt(const char* why, bool waitsForRadio) {
  CredentialRequest& r = m_ConnectionPrompt;
  if (!r.asked || r.withdrawn) return;
  DebugPrint(3, "[Stelvon] the question of %.128s is withdrawn: %s\n", r.question.profileName.c_str(), why);
  if (r.open) {
    // The prompt on the screen closes; its request ends as it does (OpenConnectionPrompt).
    r.withdrawn = true;
    r.waitsForRadio = waitsForRadio;
    if (FormPeapIdPwd) FormPeapIdPwd->SetModalResult(mrCancel);
    return;
  }
  Application->CancelOpening(&m_ConnectionPrompt);
  r.End();
  DropWaitingAction(PromptEnd::kWithdrawn);
  if (waitsForRadio) m_bReConnect = 1;
  RunHeldActions();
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
      const bool resumed = action.resumeStep > 0;
      auto* P = reinterpret_cast<WLANPROFILE*>(record);
      if (HardwareRadioOff()) {
        // No server is reached with the radio off: nothing is asked, and an answer given is
        // not sent.  The request waits for the radio; its reconnection makes the attempt.
        DebugPrint(3, "[Stelvon] ActionExec: the hardware radio is off; %.128s waits for it\n",
                   P ? P->strProfileName : "");
        m_bReConnect = 1;
        return;
      }
      if (P && !resumed && VOWLAPI.VOWL_GetWinOS() < 10 && VoAsksOneTimePassword(*P)) {
        // One request, one question and one attempt: an attempt for this profile under way,
        // or its link standing, is the request's (a retry, a reconnection or the user's
        // activation asks nothing over it, and no answer drops it).
        if (LinkStandsFor(*P)) {
          DebugPrint(3, "[Stelvon] ActionExec: the link of %.128s stands; nothing is asked\n", P->strProfileName);
          return;
        }
        if (AttemptUnderWayFor(*P)) {
          DebugPrint(3, "[Stelvon] ActionExec: an attempt for %.128s is under way; nothing is asked\n",
                     P->strProfileName);
          return;
        }
      }
      if (!resumed) {
        DebugPrint(3, "[Stelvon] ActionExec : ACTION TYPE is actionTypeProfile\n");
        VOWLAPI.VOWL_StopAuth();
      }
      if (!P) return;
      if (VOWLAPI.VOWL_GetWinOS() < 10) {
        const ULONG auth = P->enumAuthenMode;
        const bool eap = auth == Ndis802_11AuthModeWPA || auth == Ndis802_11AuthModeWPA2 ||
                         ((auth == Ndis802_11AuthModeOpen || auth == Ndis802_11AuthModeShared) && P->b8021X);
        if (VOWLAPI.VOWL_IsWpaCapable() && eap) {
          // Each step asks once: a step before the one the action resumes from has been
          // answered (its answer is in the record) or went on without asking.  A step that
          // asked waits for the answer.
          auto prompted = [&](int step, bool needed, int (TFormMain::*prompt)(const WLANPROFILE&, int)) {
            if (!needed || step < action.resumeStep) return true;
            const int r = (this->*prompt)(*P, step);
            if (r == 2) {
              stop = true;
              return false;
            }
            if (r == PromptAsked) {
              action.waitingStep = step;
              wait = true;
              return false;
            }
            std::lock_guard<std::mutex> lock(ProfileLock());
            MainCopyText(P->chID, sizeof(P->chID), m_pProfData->chID);
            MainCopyText(P->chPassword, sizeof(P->chPassword), m_pProfData->chPassword);
            return true;
          };
          const ULONG proto = P->enumAuthenProtocol;
          const bool oneTime = VoAsksOneTimePassword(*P);
          // One activation asks one question: the one-time question takes the identity and
          // password that single sign-on would ask for again.
          if (!prompted(VoQueuedAction::kStepOneTime, oneTime, &TFormMain::PromptPeapIdPwd)) return;
          if (!prompted(VoQueuedAction::kStepSingleSignOn,
                        !oneTime && (proto == VOWL_EAP_LEAP || proto == VOWL_EAP_FAST), &TFormMain::PromptSsoIdPwd))
            return;
        }
        if (P->enumAuthenMode == VOWL_AUTH_WAPICERT) {
          std::lock_guard<std::mutex> lock(ProfileLock());
          MainCopyText(P->chUserCertPath, sizeof(P->chUserCertPath), m_pProfData->chUserCertPath);
          MainCopyText(P->chASCertPath, sizeof(P->chASCertPath), m_pProfData->chASCertPath);
        }
      }
      if (resumed && LinkStandsFor(*P)) {
        // The profile's link came up while its question was open: the answer does not drop it.
        DebugPrint(3, "[Stelvon] ActionExec: the link of %.128s stands; the answer is not applied over it\n",
                   P->strProfileName);
        return;
      }
      if (action.linkKept) {
        // One answer, one connection: the password change answered while the action waited
        // brought the link up with this profile; applying it again would drop that link.
        DebugPrint(3, "[Stelvon] ActionExec: the link the password change brought up for %.128s is kept\n",
                   P->strProfileName);
        return;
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
      if (const int r = HandOver(*P); r == 0 || r == VOWL_ERROR_STORE_UNREAD) {
        // The library did not take the profile (it could not make it the active one): the
        // user hears it rather than waiting for a connection that does not come.  While the
        // library cannot read its stored settings it says so itself, once, in its own box:
        // a queued apply (the start's, a reconnect's) adds no second box that hides why, for
        // this refusal or the next ones of the same action.
        DebugPrint(1, "[Stelvon] VOWL_SetWLANProfile(%.128s) refused (%d)\n", P->strProfileName, r);
        if (r == VOWL_ERROR_STORE_UNREAD) {
          told = true;
        } else {
          tell(kCommandRefused);
          // The refused profile is not the link: the profile shown active is the one that stands.
          ShowStandingLink(std::string(P->strProfileName, strnlen(P->strProfileName, sizeof(P->strProfileName))));
        }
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
      ArmRetryTimer();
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
      if (VOWLAPI.VOWL_SetSSID(ssid) == VOWL_ERROR_SUCCESS) ExpectAttempt(false);
      CCX2_CONTROL ccx;
      ccx.word = 0;
      if (VOWLAPI.VOWL_ReadCCX2Cont(&ccx)) VOWLAPI.VOWL_SetCCXInfo(1, ccx);
      return;
    }
    case actionTypeBSSID: {
      if (!record) return;
      BYTE bssid[6];
      memcpy(bssid, record, sizeof(bssid));
      if (VOWLAPI.VOWL_SetBSSID(bssid) == VOWL_ERROR_SUCCESS) ExpectAttempt(false);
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

// Every prompting action asks, also right after a rejected identity or a time-out: the
// attempt that goes on without asking then is the invalid-credential dialog's own, for the
// rejected link alone, with the credentials its answer gave (TFormInvalidIdPwd).
int TFormMain::PromptPeapIdPwd(const WLANPROFILE& profile, int step) {
  m_bReConnect = 0;
  // The question is the action's own record, filled from the action's profile; the prompt
  // opens from the message loop (also when the windows are still being created: they exist
  // by then) once no other credential window is open.
  CredentialRequest& request = m_ConnectionPrompt;
  request.question.Wipe();
  request.asked = true;
  request.step = step;
  request.question.newPassword = false;
  request.question.From(profile);
  if (!Application->OpenWhenLoopFree(&m_ConnectionPrompt, [this] { OpenConnectionPrompt(); },
                                     [] { return NoCredentialWindowOpen(); })) {
    DebugPrint(1, "[Stelvon] PromptPeapIdPwd: the prompt cannot be asked for; the action is dropped\n");
    request.asked = false;
    request.question.Wipe();
    return 2;
  }
  return PromptAsked;
}

int TFormMain::PromptSsoIdPwd(const WLANPROFILE& profile, int step) {
  uint8_t status[1036];
  memset(status, 0, sizeof(status));
  VOWLAPI.VOWL_ReadSSOStatus(status);
  uint32_t word1;
  memcpy(&word1, status + 4, sizeof(word1));
  const char* text = reinterpret_cast<const char*>(status + 12);
  const size_t len = strnlen(text, sizeof(status) - 12);
  if (word1 == 1 && len == 1 && text[0] == '2') return PromptPeapIdPwd(profile, step);
  return 0;
}
