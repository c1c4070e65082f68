// TFormMain: the client's main window and the supervisor of the adapter.
//
// One class, filled by several units:
//   MainForm.cpp          construction, creation (driver library, adapter selection, the
//                         wait for the driver) and destruction
//   MainFormCard.cpp      card initialisation and the Wi-Fi Direct status channel
//   MainFormActions.cpp   the connection action queue and the credential prompts
//   MainFormMessages.cpp  the driver callback, the window messages, power changes
//   MainFormLayout.cpp    layout, satellite windows, button rights, zero configuration
//   MainFormTimers.cpp    the timers
//   MainFormTray.cpp      tray icon and tray menu
//   MainFormRadio.cpp     radio control
//   MainFormModeSwitch.cpp  operation-mode switches and the mode switcher's command lines
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CredentialQuestion.h"
#include "FormBase.h"
#include "VoImage.h"
#include "VoWlLib.h"
#include "vcl.h"

// One connection request of the action queue.  `data` points to the sender's record; the
// queue copies that record when the item is inserted, so the sender's record may end at
// once.
struct ACTION_ITEM {
  uint32_t type;  // 0 rescan, 1 profile, 2 SSID, 3 BSSID, 4 second profile kind, 5 Wi-Fi Direct profile
  void* data;     // the sender's record (null for a rescan)
};
constexpr uint32_t actionTypeRescan = 0;
constexpr uint32_t actionTypeProfile = 1;
constexpr uint32_t actionTypeSSID = 2;
constexpr uint32_t actionTypeBSSID = 3;
constexpr uint32_t actionTypeProfile2 = 4;
constexpr uint32_t actionTypeWiFiDirectProfile = 5;
constexpr size_t VO_ACTION_QUEUE_CAPACITY = 65536;

// The main window's tray-callback message and its double-click code.
constexpr UINT WM_VO_TRAY_NOTIFY = WM_USER + 100;

// Program-wide data of the main window.
extern WLANPROFILE* G_pStartupProfile;
extern char G_szPacInfo[256];
extern char G_szPacAid[128];
// Set to end the Wi-Fi Direct status thread.
extern std::atomic<int32_t> G_bStopWiFiDirectEvent;

// The driver library's supplicant callback (runs on the library's thread).
void rsCallBackFunc(DWORD code, void* data, char* out);

// Records of the driver events that reach the main window through its own queue: the
// callback thread records and posts, the user-interface thread acts.
constexpr UINT MSG_CB_IDENTITY_FAILURE = WM_APP + 200;  // wParam: 1 rejected, 0 timeout
constexpr UINT MSG_CB_PAC_IDENTITY = WM_APP + 201;      // copy the re-entered identity
constexpr UINT MSG_CB_CCX_DIAG = WM_APP + 202;          // activate the stored profile
constexpr UINT MSG_CB_WPS_EAP = WM_APP + 203;           // wParam: WPS EAP status 201..214
constexpr UINT MSG_CB_LINK_EVENT = WM_APP + 204;        // wParam: START, LINK_UP or LINK_DOWN

// One waiting action: the item as given and the queue's own copy of its record.
struct VoQueuedAction {
  ACTION_ITEM item{};
  std::shared_ptr<std::vector<uint8_t>> record;  // null for a rescan or an unknown type
  // A profile action asks the user at most twice before it is applied: step 1 its one-time
  // password, step 2 the single sign-on's.  waitingStep: the step it waits at for the
  // answer (0: it does not wait; kWaitsForPasswordChange: it was answered and waits for the
  // server's password change to be answered first).  resumeStep: the step it goes on from
  // (those before it have been answered, or went on without asking; the answers are in the
  // record).
  int waitingStep = 0;
  int resumeStep = 0;
  // A password change for this action's profile was answered while it waited: the link the
  // change brought up is kept, and the action applies nothing more.
  bool linkKept = false;
  static constexpr int kStepOneTime = 1;
  static constexpr int kStepSingleSignOn = 2;
  static constexpr int kWaitsForPasswordChange = 3;
};

class TFormMain : public TFormBase {
 public:
  using ThisClass = TFormMain;
  explicit TFormMain(TComponent* AOwner);
  ~TFormMain() override;

  // ---- Creation and destruction -------------------------------------------------------
  void FormCreate(TObject* Sender);
  void FormDestroy(TObject* Sender);
  // Number of adapters found, or 0 when the library refused the chosen one; 0 or less
  // means no adapter is selected.
  int DetectAdapter();
  // True only when the system service "Wlansvc" runs.
  bool IsWlansvcRunning();

  // ---- Card initialisation and the Wi-Fi Direct status channel -------------------------
  void InitCard();
  void InitCard_SetOidFromReg(BOOL bSetAdvance, BOOL bConnect);
  // Mode 0: create "WDStatusEvent" and start the waiting thread (1, or the system error
  // code); mode 1: stop the thread (1); other modes: 0.
  DWORD CreateEventAndStartThread(DWORD dwMode);
  BOOL CreateMyDACL(SECURITY_ATTRIBUTES* sa);
  static void WiFiDirectDlgThread(void* unused);
  HANDLE m_hWiFiDirectStatusEvent = nullptr;

  // ---- Action queue ---------------------------------------------------------------------
  int InsertAction(ACTION_ITEM item);
  int InsertRescanAction();
  void ActionExec();
  void CopyProfileData(WLANPROFILE* dest, const WLANPROFILE* src);
  // The head action's prompt for this profile at this step: 0 go on without prompting; 2 it
  // cannot be asked (the action is dropped); PromptAsked: the question is recorded and its
  // prompt opens from the message loop once no credential window is open; the head action
  // waits for the answer (OpenConnectionPrompt) and goes on from the next step.
  int PromptPeapIdPwd(const WLANPROFILE& Profile, int Step);
  int PromptSsoIdPwd(const WLANPROFILE& Profile, int Step);
  static constexpr int PromptAsked = -1;
  // The head action waits for the user (its prompt, or a password change asked meanwhile).
  bool ActionWaitsForAnswer() const { return !m_ActionQueue.empty() && m_ActionQueue.front().waitingStep != 0; }
  // A password change of the server waits for its prompt or is on screen.
  bool PasswordChangeAsked() const { return m_PasswordChange.asked; }
  // The waiting actions (for inspection; only the queue operations change it).
  const std::deque<VoQueuedAction>& ActionQueue() const { return m_ActionQueue; }
  // The attempt the program last handed to the library is under way for this profile (it has
  // neither come up nor gone down yet), or its link stands now.
  bool AttemptUnderWayFor(const WLANPROFILE& Profile) const;
  // The hardware radio is off: no attempt can run (a server is not reached).
  static bool HardwareRadioOff();
  bool LinkStandsFor(const WLANPROFILE& Profile) const;
  // The connection's question that waits for the user or is on the screen: its profile's name
  // ("" when none).
  std::string ConnectionQuestionFor() const {
    return m_ConnectionPrompt.asked ? m_ConnectionPrompt.question.profileName : std::string();
  }
  // The same for the server's password change, and for the invalid-credential dialog (the
  // rejected or timed-out attempt's profile while it waits to open or is open).
  std::string PasswordChangeFor() const {
    return m_PasswordChange.asked ? m_PasswordChange.question.profileName : std::string();
  }
  std::string RejectionFor() const;

  // ---- Driver events and window messages ------------------------------------------------
  void WndProc(TMessage& Message) override;
  void OnScanFail(TMessage& Message);
  void OnTurnOnRadio(TMessage& Message);
  void OnTurnOffRadio(TMessage& Message);
  void OnInterfaceArrival(TMessage& Message);
  void OnEnableMain(TMessage& Message);
  void OnConnectSelection(TMessage& Message);
  void OnConnectComplete(TMessage& Message);
  void OnReceiveTrayExitMsg(TMessage& Message);
  void OnChangePassword(TMessage& Message);
  void OnInvalidIdPassword(TMessage& Message);
  void OnNdisStatusMediaConnectMessage(TMessage& Message);
  void OnNotifyIcon(TMessage& Message);
  void OnAppRestore(TObject* Sender);
  void OnAppMinimize(TObject* Sender);
  int GetScanListForUSB11();
  // The scan-timer start (after resume once the driver is ready).
  void StartScanTimer();
  // The callback's events, run on the user-interface thread.
  void OnCallbackIdentityFailure(TMessage& Message);
  void OnCallbackPacIdentity(TMessage& Message);
  void OnCallbackCcxDiag(TMessage& Message);
  void OnCallbackWpsEap(TMessage& Message);
  // An attempt of the library started, came up or went down (in the order they came).
  void OnCallbackLinkEvent(TMessage& Message);

  // ---- Layout, satellites and buttons ---------------------------------------------------
  void FormShow(TObject* Sender);
  void SysBtnCloseClick(TObject* Sender);
  // The user closes the window (its close button, the window manager's close): it hides to
  // the notification area; where the desktop has none, the program ends as the tray menu's
  // exit ends it (that menu cannot be opened there).  Whether it ended.
  bool CloseByUser(TObject* Sender);
  // The windows that may be docked to the main window.
  std::vector<TForm*> DockableForms() const;
  // The docking routine of the program's drag: the main window moved from From; the
  // satellites docked to it take the places derived from their relations (VoFollowDocked).
  // The desktop's moves and the screens' changes reach them through VoFollowDesktop.
  void FollowDocked(TPoint From);
  void BtnProfileClick(TObject* Sender);
  void BtnSiteSurveyClick(TObject* Sender);
  void BtnLinkInfoClick(TObject* Sender);
  void BtnAdvancedClick(TObject* Sender);
  void BtnExtendedAPClick(TObject* Sender);
  void BtnAboutClick(TObject* Sender);
  void ImgBackgroundMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void ImgBackgroundMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  bool IsDockedToMainForm(TForm* MainForm, TForm* Form, int Top, int Left, int Height, int Width);
  void ShoworHideSTAButton();
  void EnableZeroConfigControl();
  bool StopZeroConfigService(bool setDemandStart);

  // ---- Timers ---------------------------------------------------------------------------
  // Disables the main window's timers (all but the debug-level re-read, the scan table and
  // the USB 1.1 table timers).
  void StopTimers();
  void TimerRadioStatusTimer(TObject* Sender);
  void TimerCheckCardTimer(TObject* Sender);
  void TimerCheckInitAfterResumeTimer(TObject* Sender);
  void TimerResumeConnectTimer(TObject* Sender);
  void TimerReconnectTimer(TObject* Sender);
  void TimerRescanTimer(TObject* Sender);
  void TimerSessionIDTimer(TObject* Sender);
  void TimerSignalQualityTimer(TObject* Sender);
  void TimerRetryOnTimer(TObject* Sender);
  void TimerCheckIniDebugModeTimer(TObject* Sender);
  void TimerScanTableTimer(TObject* Sender);
  void TimerCheckWPACapTimer(TObject* Sender);
  void TimerGetTScanTblUSB11Timer(TObject* Sender);
  // The retry timer's decision: whether the link differs from the stored profile enough to
  // connect again (asks the library whether the supplicant is attached).
  static bool RetryNeeded(const WLANPROFILE& profile, const WLAN_STATUS& status);

  // ---- Radio control ----------------------------------------------------------------------
  void ImgRadioOffClick(TObject* Sender);
  void ImgRadioOnClick(TObject* Sender);
  void ActionTurnOnOffRadio(BOOL bRadioOn);
  void ConnectPreviousProfileSetting();

  // ---- Tray icon and menu -------------------------------------------------------------
  BOOL SetTrayIcon();
  BOOL ModifyTrayIcon(int nState);
  BOOL UpdateSignalTrayIcon();
  BOOL PopUpMsgTrayIcon(NOTIFYICONDATAA* pData);
  HICON TrayIconHandle(int nState);
  const char* TrayTipText(int nState);
  BOOL RemoveTrayIcon();
  // Opens the menu at the pointer, or at the point given (the main window's own menu request).
  void ShowTrayMenu(const POINT* At = nullptr);
  void OnTrayLaunch(TObject* Sender);
  // While the adapter chooser waits on the user it is the window that comes up (true then).
  bool BringUpAdapterChooser();
  void OnTrayExit(TObject* Sender);

  // ---- Operation-mode switches ----------------------------------------------------------
  void OnTraySwitchApMode(TObject* Sender);
  void OnTraySwitchVoconfig(TObject* Sender);
  void OnTraySwitchZeroConfig(TObject* Sender);
  void OnTraySwitchAPClientMode(TObject* Sender);
  void OnTraySwitchSTAMode(TObject* Sender);
  void OnTraySwitchWiFiDirectConcurrentMode(TObject* Sender);
  void ActionForSigma(uint8_t nStatus);
  // Start the mode switcher "RaZiza.exe" from the program's directory; FALSE when a value
  // of its command line was refused (see MainFormModeSwitch.cpp) or the start failed.
  BOOL RunRaZiza(ULONG ulOpMode);
  BOOL RunRaZizaEx(ULONG ulPrevOpMode, ULONG ulNewOpMode);

  // ---- Components -----------------------------------------------------------------------
  TVoImage* SysBtnClose;
  TVoImage* BtnExtendedAP;
  TVoImage* BtnSiteSurvey;
  TVoImage* BtnLinkInfo;
  TVoImage* BtnProfile;
  TVoImage* BtnAdvanced;
  TVoImage* BtnAbout;
  TImage* ImgPartition;
  TVoImage* ImgRadioOff;
  TImage* ImgRadioOn;
  TImage* ImgKeyDisabled;
  TImage* ImgKeyEnable;
  TImage* ImgLinkQualityDiabled;
  TVoImage* ImgLinkQuality;
  TVoImage* ImgLinkQualityDisconnected;
  TLabel* lblSSIDText;
  TLabel* lblSSID;
  TLabel* lblTxRateText;
  TLabel* lblTxRate;
  TLabel* lblChannelText;
  TLabel* lblChannel;
  TLabel* lblIPAddressText;
  TLabel* lblIPAddress;
  TLabel* lblIPMaskText;
  TLabel* lblIPMask;
  // Tray menu.
  TPopupMenu* TrayPopMenu;
  TMenuItem* ID_TRAY_LAUNCH;
  TMenuItem* N3;
  TMenuItem* ID_TRAY_EXIT;
  // Timers (all disabled in the form description).
  TTimer* TimerRadioStatus;
  TTimer* TimerCheckCard;
  TTimer* TimerCheckInitAfterResume;
  TTimer* TimerResumeConnect;
  TTimer* TimerReconnect;
  TTimer* TimerRescan;
  TTimer* TimerSessionID;
  TTimer* TimerSignalQuality;
  TTimer* TimerRetryOn;
  TTimer* TimerCheckIniDebugMode;
  TTimer* TimerScanTable;
  TTimer* TimerCheckWPACap;
  TTimer* TimerGetTScanTblUSB11;
  TTimer* TimerDetectICVError;

  // ---- Members --------------------------------------------------------------------------
  int32_t m_bDeviceExist = 0;
  int32_t m_bSelectingAdapter = 0;
  int32_t m_nInitStateRetry = 0;
  int32_t m_bHideAPButton = 1;
  int32_t m_bRadio = 1;
  int32_t m_bHwRadioOff = 0;
  int32_t m_nOpModeBeforeRadioChange = 0;
  int32_t m_bSessionLock = 0;
  int32_t m_bReConnect = 1;
  int32_t m_bRescanAfterAction = 0;
  int32_t m_nInitAfterResumeRetry = 0;
  int32_t m_nCountAfterResume = 0;
  // Profiles handed to the library (VOWL_SetWLANProfile) so far, refused ones too: each
  // hand-over's number names its attempt.  And their number when TimerResumeConnect was armed
  // or last ticked (a hand-over since then is the attempt that timer would make).
  uint32_t m_nHandOvers = 0;
  uint32_t m_nHandOversWhenResumeArmed = 0;
  int32_t m_nSignalTickCount = 0;
  int32_t m_nTrayState = 0;
  int32_t m_nMainTop = 0;
  int32_t m_nMainLeft = 0;
  int32_t m_nPressX = 0;
  int32_t m_nPressY = 0;
  HMODULE m_hKernel32 = nullptr;
  PFN_WTSGetActiveConsoleSessionId m_pfnWTSGetActiveConsoleSessionId = nullptr;
  DWORD m_dwMySessionId = 0;
  DWORD m_dwActiveSessionId = 0;
  // The profile of the last profile action.  The driver callback reads its identity and
  // password on the library's thread: code of the user-interface thread that writes it
  // holds ProfileLock().
  WLANPROFILE* m_pProfData = nullptr;
  // The link: the profile the library last took from the program (a profile action, the
  // invalid-credential dialog's answer) and the number of that hand-over (0: none yet).  A
  // profile the library refused never becomes the link.  The server's requests and verdicts
  // during that attempt (a password change, a rejected identity) belong to it, whatever
  // m_pProfData holds meanwhile.  Guarded by ProfileLock(), like m_pProfData.
  WLANPROFILE m_LinkProfile{};
  uint32_t m_nLinkApply = 0;
  // The attempt of the link (m_nLinkApply) as the library's events tell it.  It is under way
  // from its hand-over until it comes up or goes down, at most kAttemptLimitMs (an attempt
  // whose end is never told does not hold the retries back for ever).  Events that come
  // before the start of the last attempt handed over are of the links before it: each
  // hand-over the library took awaits its start.
  struct AttemptState {
    bool underWay = false;
    uint32_t startsAwaited = 0;
    ULONGLONG since = 0;
  };
  AttemptState m_Attempt;
  static constexpr ULONGLONG kAttemptLimitMs = 180000;
  // The program made the library start an attempt: a hand-over (the link's, under way now),
  // or a network name or address set (which ends the link's attempt).  Its start is awaited.
  void ExpectAttempt(bool handOver);
  // The attempt whose server's password change the user cancelled (0: none): it was ended
  // then, and no verdict on it is told later.
  uint32_t m_nCancelledLink = 0;
  // Hands the profile to the library and returns the library's answer; the profile becomes
  // the link once the library has taken it.  The retry timer is armed by the caller.
  int HandOver(WLANPROFILE& Profile);
  // The attempt the library's events are of now (ProfileLock() held): the profile being
  // handed over while that call runs, else the link, else (the program handed none over)
  // the main window's profile with the number 0.
  const WLANPROFILE* EventsLink(uint32_t& number) const;
  void ArmRetryTimer();
  NOTIFYICONDATAA m_TrayIconData{};

  // Guards m_pProfData against the callback thread, and the callback's target window.
  static std::mutex& ProfileLock();

 private:
  TLabel* MakeLabel(const char* name, int left, int top);
  // An image at left, top; without a size it takes the size of its picture.
  TImage* MakeImage(const char* name, int left, int top, int width = 0, int height = 0);
  TVoImage* MakeButton(const char* name, int left, int top, std::function<void(TObject*)> click);
  TTimer* MakeTimer(const char* name, unsigned interval, std::function<void(TObject*)> tick);
  // Executes one action.  stop: the run ends (a cancelled prompt: the action is dropped);
  // wait: the action waits for the credential prompt's answer and stays at the head.
  void ExecuteAction(VoQueuedAction& action, bool& stop, bool& wait);
  // Removes a switch item of the tray menu by caption, never one of the three fixed items.
  void DeleteSwitchItem(const std::string& caption);
  bool trayIconAdded_ = false;
  // The drag handler's previous pointer position (set at its first call).
  bool dragPrevSet_ = false;
  int dragPrevX_ = 0;
  int dragPrevY_ = 0;
  std::deque<VoQueuedAction> m_ActionQueue;
  // ActionExec is running: its head item is executing and stays out of merging.
  bool m_bActionsRunning = false;
  // The profile being handed to the library while VOWL_SetWLANProfile runs (ProfileLock()).
  const WLANPROFILE* m_pHandingOver = nullptr;
  // The credential questions that wait for the user, each a record of its own (the key of
  // its opening, TApplication::OpenWhenLoopFree): the head action's, and the server's
  // password change.
  struct CredentialRequest {
    bool asked = false;
    int step = 0;  // the head action's step that asked (the connection's question)
    VoCredentialQuestion question;
    // Its window is on the screen (the prompt asks it now).
    bool open = false;
    // The request ended before it was answered (its link failed, came up or was replaced, the
    // radio went off): its window closes and its answer is never sent.
    bool withdrawn = false;
    // Withdrawn because the radio went off: the request waits for the radio to come back.
    bool waitsForRadio = false;
    // Ends the request: it asks no more and forgets its question (run as its window closes,
    // however it closes).
    void End() {
      asked = false;
      open = false;
      withdrawn = false;
      waitsForRadio = false;
      question.Wipe();
    }
  };
  CredentialRequest m_ConnectionPrompt;
  CredentialRequest m_PasswordChange;
  // The invalid-credential dialog's request (the key of its opening): the verdict (1 a
  // rejected identity, 0 a time-out) on the attempt of this number, asked from its arrival
  // until the dialog closes.
  struct RejectionRequest {
    bool asked = false;
    int32_t verdict = 1;
    uint32_t link = 0;
    bool open = false;
  };
  RejectionRequest m_Rejection;
  // The radio went off: the dialog, on the screen or waiting to open, ends unanswered (its
  // answer would start an attempt that reaches no server); the request waits for the radio.
  void WithdrawRejection(const char* why);
  // Opens the invalid-credential dialog for the rejected link, unless that attempt was
  // replaced meanwhile.
  void OpenRejection();
  // No credential window is open (the prompt, the invalid-credential dialog): a question
  // that waits may open.
  static bool NoCredentialWindowOpen();
  // Opens the head action's prompt and goes on with the queue, or drops the action.
  void OpenConnectionPrompt();
  // Opens the password change's prompt and hands its answer to the library; then the head
  // action that waited for it goes on.
  void OpenPasswordChange();
  bool AskPasswordChange();
  // The connection's question has ended unanswered (its profile's link came up, the radio
  // went off): it is withdrawn, from the screen or before it opens, and its action leaves the
  // queue; with the radio off the request waits for it (the reconnection asks again).
  void WithdrawConnectionPrompt(const char* why, bool waitsForRadio);
  // The server's password change has ended unanswered (its link's verdict came, or another
  // hand-over replaced that link): its question is withdrawn, from the screen or before it
  // opens, and its answer is never sent.
  void WithdrawPasswordChange(const char* why);
  // The change of this account is settled (answered or not).
  void AfterPasswordChange(bool answered, const std::string& profileName, const std::string& ssid);
  // How a connection's prompt ended without an answer.
  enum class PromptEnd { kActionGone, kNoPrompt, kCancelled, kFailed, kWithdrawn };
  static const char* PromptEndText(PromptEnd why);
  // The head item that waits leaves the queue (its prompt was cancelled or could not open),
  // with a trace; the rest waits for the next InsertAction.
  void DropWaitingAction(PromptEnd why);
  // The profile of the attempt an identity failure of this number is about, or null when
  // another hand-over has replaced that attempt since.
  const WLANPROFILE* RejectedLink(uint32_t number) const;
  // The action of this profile was dropped (its prompt cancelled, the library refused it):
  // the stored active profile and the profile list name the profile whose link stands (the
  // link's, else the last one the library took) instead of the one whose action never ran.
  // With no link standing the stored active profile stays as it is: a question cancelled
  // changes nothing stored (the start's one-time question asks again at the next start).
  void ShowStandingLink(const std::string& droppedProfile);
  // Runs the actions that merged while a prompt was on the screen, or that waited behind an
  // action that was dropped.
  void RunHeldActions();

};

extern TFormMain* FormMain;
