// TFormMain: construction, creation (driver library, adapter selection, the wait for the
// driver) and destruction.
#include "MainForm.h"

#include <cstdlib>
#include <cstring>

#include "AdvancedForm.h"
#include "ClientCommon.h"
#include "MainFormInternal.h"
#include "NadirelForm.h"
#include "ResourceForm.h"
#include "SkinLoader.h"
#include "VoTrayReach.h"
#include "winapi_ext.h"

TFormMain* FormMain = nullptr;
WLANPROFILE* G_pStartupProfile = nullptr;
char G_szPacInfo[256];
char G_szPacAid[128];

namespace {

WLANPROFILE* NewProfile() { return static_cast<WLANPROFILE*>(calloc(1, sizeof(WLANPROFILE))); }

// Largest adapter count believed from the library.
constexpr ULONG kMaxAdapters = 256;
// Attempts to read the adapter list while adapters keep arriving between the calls.
constexpr int kAdapterListAttempts = 4;

}  // namespace

const CUISTR& MainTexts() {
  static const CUISTR empty;
  return FormResource ? FormResource->UI_Str : empty;
}

std::mutex& TFormMain::ProfileLock() {
  static std::mutex m;
  return m;
}

TLabel* TFormMain::MakeLabel(const char* name, int left, int top) {
  auto* l = new TLabel(this);
  l->SetName(name);
  l->SetParent(this);
  l->SetTransparent(true);
  l->SetLeft(left);
  l->SetTop(top);
  l->GetFont()->SetName("Tahoma");
  l->GetFont()->SetHeight(-11);
  return l;
}

TImage* TFormMain::MakeImage(const char* name, int left, int top, int width, int height) {
  auto* i = new TImage(this);
  i->SetName(name);
  i->SetParent(this);
  i->SetBounds(left, top, width, height);
  if (width == 0 || height == 0) i->SetAutoSize(true);
  return i;
}

TVoImage* TFormMain::MakeButton(const char* name, int left, int top, std::function<void(TObject*)> click) {
  TVoImage* b = NewVoPushButton(this, this, name, left, top, 25, 25);
  b->OnClick = std::move(click);
  return b;
}

TTimer* TFormMain::MakeTimer(const char* name, unsigned interval, std::function<void(TObject*)> tick) {
  auto* t = new TTimer(this);
  t->SetName(name);
  t->SetEnabled(false);
  t->SetInterval(interval);
  t->OnTimer = std::move(tick);
  return t;
}

TFormMain::TFormMain(TComponent* AOwner) : TFormBase(AOwner) {
  SetClientWidth(400);
  SetClientHeight(162);
  // The window's own background is the built-in one; a skin file may replace it when the
  // window is created.
  if (FormResource && FormResource->ImgMainFormBG) {
    ImgBackground->GetPicture()->Assign(FormResource->ImgMainFormBG->GetPicture());
    // Shown first: decoded on a thread while the other windows are created.
    ImgBackground->GetPicture()->DecodeAhead();
  }
  SetPosition(poDesktopCenter);
  lblCaptionText->SetLeft(23);

  SysBtnClose = MakeButton("SysBtnClose", 373, 30, [this](TObject* s) { CloseByUser(s); });
  CloseControl = SysBtnClose;  // the desktop's close runs the window's own
  SysBtnClose->SetBounds(373, 30, 15, 15);
  BtnExtendedAP = MakeButton("BtnExtendedAP", 180, 25, [this](TObject* s) { BtnExtendedAPClick(s); });
  BtnSiteSurvey = MakeButton("BtnSiteSurvey", 207, 25, [this](TObject* s) { BtnSiteSurveyClick(s); });
  BtnLinkInfo = MakeButton("BtnLinkInfo", 233, 25, [this](TObject* s) { BtnLinkInfoClick(s); });
  BtnProfile = MakeButton("BtnProfile", 259, 25, [this](TObject* s) { BtnProfileClick(s); });
  BtnAdvanced = MakeButton("BtnAdvanced", 286, 25, [this](TObject* s) { BtnAdvancedClick(s); });
  BtnAbout = MakeButton("BtnAbout", 312, 25, [this](TObject* s) { BtnAboutClick(s); });
  ImgPartition = MakeImage("ImgPartition", 338, 30, 10, 15);
  ImgRadioOff = new TVoImage(this);
  ImgRadioOff->SetName("ImgRadioOff");
  ImgRadioOff->SetParent(this);
  ImgRadioOff->SetBounds(13, 65, 28, 27);
  ImgRadioOff->SetCursor(crHandPoint);
  ImgRadioOff->SetShowHint(true);
  ImgRadioOff->SetHint("Radio Off");
  ImgRadioOff->OnClick = [this](TObject* s) { ImgRadioOffClick(s); };
  ImgRadioOn = MakeImage("ImgRadioOn", 13, 65, 30, 26);
  ImgRadioOn->SetHint("Radio On");
  ImgRadioOn->OnClick = [this](TObject* s) { ImgRadioOnClick(s); };
  ImgKeyDisabled = MakeImage("ImgKeyDisabled", 14, 96);
  ImgKeyEnable = MakeImage("ImgKeyEnable", 13, 96);
  ImgLinkQualityDiabled = MakeImage("ImgLinkQualityDiabled", 14, 123);
  ImgLinkQuality = new TVoImage(this);
  ImgLinkQuality->SetName("ImgLinkQuality");
  ImgLinkQuality->SetParent(this);
  ImgLinkQuality->SetBounds(14, 123, 0, 0);
  ImgLinkQualityDisconnected = new TVoImage(this);
  ImgLinkQualityDisconnected->SetName("ImgLinkQualityDisconnected");
  ImgLinkQualityDisconnected->SetParent(this);
  ImgLinkQualityDisconnected->SetBounds(14, 123, 0, 0);
  lblSSIDText = MakeLabel("lblSSIDText", 74, 76);
  lblSSID = MakeLabel("lblSSID", 200, 76);
  // A network name of any length stays within the window, and "&" in it shows as written.
  lblSSID->SetAutoSize(false);
  lblSSID->SetWidth(176);
  lblSSID->SetEllipsisPosition(epEndEllipsis);
  lblSSID->SetShowAccelChar(false);
  lblTxRateText = MakeLabel("lblTxRateText", 74, 100);
  lblTxRate = MakeLabel("lblTxRate", 132, 100);
  lblChannelText = MakeLabel("lblChannelText", 74, 124);
  lblChannel = MakeLabel("lblChannel", 132, 124);
  lblIPAddressText = MakeLabel("lblIPAddressText", 242, 100);
  lblIPAddress = MakeLabel("lblIPAddress", 304, 100);
  lblIPMaskText = MakeLabel("lblIPMaskText", 242, 124);
  lblIPMask = MakeLabel("lblIPMask", 304, 124);

  TrayPopMenu = new TPopupMenu(this);
  TrayPopMenu->SetName("TrayPopMenu");
  // Captions stay exactly the language texts: the items are found again by caption.
  TrayPopMenu->SetAutoHotkeys(maManual);
  TrayPopMenu->SetAutoLineReduction(maManual);
  ID_TRAY_LAUNCH = new TMenuItem(this);
  ID_TRAY_LAUNCH->SetName("ID_TRAY_LAUNCH");
  ID_TRAY_LAUNCH->SetCaption("Launch Config Utilities ");
  ID_TRAY_LAUNCH->OnClick = [this](TObject* s) { OnTrayLaunch(s); };
  TrayPopMenu->GetItems()->Add(ID_TRAY_LAUNCH);
  N3 = new TMenuItem(this);
  N3->SetName("N3");
  N3->SetCaption("-");
  TrayPopMenu->GetItems()->Add(N3);
  ID_TRAY_EXIT = new TMenuItem(this);
  ID_TRAY_EXIT->SetName("ID_TRAY_EXIT");
  ID_TRAY_EXIT->SetCaption("Exit");
  ID_TRAY_EXIT->OnClick = [this](TObject* s) { OnTrayExit(s); };
  TrayPopMenu->GetItems()->Add(ID_TRAY_EXIT);

  TimerRadioStatus = MakeTimer("TimerRadioStatus", 1000, [this](TObject* s) { TimerRadioStatusTimer(s); });
  TimerCheckCard = MakeTimer("TimerCheckCard", 2000, [this](TObject* s) { TimerCheckCardTimer(s); });
  TimerCheckInitAfterResume =
      MakeTimer("TimerCheckInitAfterResume", 2000, [this](TObject* s) { TimerCheckInitAfterResumeTimer(s); });
  TimerResumeConnect = MakeTimer("TimerResumeConnect", 1000, [this](TObject* s) { TimerResumeConnectTimer(s); });
  TimerReconnect = MakeTimer("TimerReconnect", 4000, [this](TObject* s) { TimerReconnectTimer(s); });
  TimerRescan = MakeTimer("TimerRescan", 1000, [this](TObject* s) { TimerRescanTimer(s); });
  TimerSessionID = MakeTimer("TimerSessionID", 2000, [this](TObject* s) { TimerSessionIDTimer(s); });
  TimerSignalQuality = MakeTimer("TimerSignalQuality", 1000, [this](TObject* s) { TimerSignalQualityTimer(s); });
  TimerRetryOn = MakeTimer("TimerRetryOn", 60000, [this](TObject* s) { TimerRetryOnTimer(s); });
  TimerCheckIniDebugMode =
      MakeTimer("TimerCheckIniDebugMode", 8000, [this](TObject* s) { TimerCheckIniDebugModeTimer(s); });
  TimerScanTable = MakeTimer("TimerScanTable", 1000, [this](TObject* s) { TimerScanTableTimer(s); });
  TimerCheckWPACap = MakeTimer("TimerCheckWPACap", 1000, [this](TObject* s) { TimerCheckWPACapTimer(s); });
  TimerGetTScanTblUSB11 =
      MakeTimer("TimerGetTScanTblUSB11", 1000, [this](TObject* s) { TimerGetTScanTblUSB11Timer(s); });
  // Never armed: the window has no WEP (ICV) error detection.
  TimerDetectICVError = MakeTimer("TimerDetectICVError", 10000, nullptr);

  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
  // The window manager's close: the window hides as the platform hides it, or the program ends.
  OnClose = [this](TObject* s, TCloseAction& action) {
    if (CloseByUser(s)) action = caNone;
  };

  // The message map.
  AddMessageHandler(MSG_SCAN_FAIL, [this](TMessage& m) { OnScanFail(m); });
  AddMessageHandler(MSG_TURN_ON_RADIO, [this](TMessage& m) { OnTurnOnRadio(m); });
  AddMessageHandler(MSG_TURN_OFF_RADIO, [this](TMessage& m) { OnTurnOffRadio(m); });
  AddMessageHandler(MSG_INTERFACE_ARRIVAL, [this](TMessage& m) { OnInterfaceArrival(m); });
  AddMessageHandler(MSG_ENABLE_MAIN, [this](TMessage& m) { OnEnableMain(m); });
  AddMessageHandler(MSG_CONNECT_SELECTION, [this](TMessage& m) { OnConnectSelection(m); });
  AddMessageHandler(MSG_CONNECT_COMPLETE, [this](TMessage& m) { OnConnectComplete(m); });
  AddMessageHandler(MSG_TRAY_EXIT, [this](TMessage& m) { OnReceiveTrayExitMsg(m); });
  AddMessageHandler(MSG_CHANGE_PASSWORD, [this](TMessage& m) { OnChangePassword(m); });
  AddMessageHandler(MSG_INVALID_ID_PASSWORD, [this](TMessage& m) { OnInvalidIdPassword(m); });
  AddMessageHandler(MSG_TRAY_NOTIFY, [this](TMessage& m) { OnNotifyIcon(m); });
  AddMessageHandler(MSG_MEDIA_CONNECT, [this](TMessage& m) { OnNdisStatusMediaConnectMessage(m); });
  AddMessageHandler(MSG_CB_IDENTITY_FAILURE, [this](TMessage& m) { OnCallbackIdentityFailure(m); });
  AddMessageHandler(MSG_CB_PAC_IDENTITY, [this](TMessage& m) { OnCallbackPacIdentity(m); });
  AddMessageHandler(MSG_CB_CCX_DIAG, [this](TMessage& m) { OnCallbackCcxDiag(m); });
  AddMessageHandler(MSG_CB_WPS_EAP, [this](TMessage& m) { OnCallbackWpsEap(m); });
  AddMessageHandler(MSG_CB_LINK_EVENT, [this](TMessage& m) { OnCallbackLinkEvent(m); });

  // 1. The skin's background picture.  A file that cannot be loaded is shown as an error and
  //    the built-in background stays: start-up goes on, as it does after a bad picture in the
  //    skin store (a window lost here would leave the program running with none at all).
  //    A program path that cannot be read names no skin file (never one in the current folder).
  //    The value is read whole: a cut name would name another file.
  const std::string dir = VoExeDir();
  const std::string value =
      dir.empty() ? std::string() : TIniFile(dir + "VoSkin.ini").ReadString("MainForm", "ImgBackground", "");
  if (!value.empty()) {
    std::string path = VoSkinPicturePath(dir.empty() ? dir : dir.substr(0, dir.size() - 1), value, "MainForm",
                                         "ImgBackground");
    if (!path.empty()) {
      try {
        ImgBackground->GetPicture()->LoadFromFile(path);
      } catch (Exception& e) {
        DebugPrint(1, "[Stelvon] TFormMain: %s cannot be loaded (%s); the built-in background stays\n",
                   path.c_str(), e.Message.c_str());
        Application->ShowException(&e);
      }
    }
  }
  // 2.
  Application->OnMinimize = [this](TObject* s) { OnAppMinimize(s); };
  // Without a notification area the tray's menu opens from this window, and the window
  // comes back as a second start brings it when the area goes while it waits behind it.
  VoReachTrayWithoutNotificationArea(
      this,
      [this](int x, int y) {
        const POINT at{x, y};
        ShowTrayMenu(&at);
        PostMessageA(GetHandle(), WM_NULL, 0, 0);
      },
      [this] { PostMessageA(GetHandle(), WM_VO_TRAY_NOTIFY, 0, WM_LBUTTONDBLCLK); });
  // 3., 4.
  const CUISTR& t = MainTexts();
  for (TLabel* l : {lblSSID, lblIPAddress, lblIPMask, lblChannel, lblTxRate, lblSSIDText, lblTxRateText,
                    lblChannelText, lblIPAddressText, lblIPMaskText})
    l->GetFont()->SetColor(static_cast<TColor>(0x27C8C6));
  lblSSIDText->SetText(t.STR_SSID);
  lblTxRateText->SetText(t.STR_TX_RATE);
  lblChannelText->SetText(t.STR_CHANNEL);
  lblIPAddressText->SetText(t.STR_IP);
  lblIPMaskText->SetText(t.STR_MASK);
  for (TLabel* l : {lblSSID, lblIPAddress, lblIPMask, lblChannel, lblTxRate}) l->SetText("");
  // 5.
  ID_TRAY_LAUNCH->SetCaption(t.STR_TRAY_LAUNCH);
  ID_TRAY_EXIT->SetCaption(t.STR_TRAY_EXIT);
  // 6. (the members' start values are their initialisers)
  m_pProfData = NewProfile();
  if (G_pStartupProfile) free(G_pStartupProfile);
  G_pStartupProfile = NewProfile();
  // 7.
  for (TImage* i : {ImgRadioOn, ImgKeyEnable, static_cast<TImage*>(ImgLinkQuality), ImgLinkQualityDiabled})
    i->SetVisible(false);
}

TFormMain::~TFormMain() {
  StopTimers();
  RemoveTrayIcon();
  MainCallbackDetach(this);
  // The questions that wait for the user end with the window.
  if (Application) {
    Application->CancelOpening(&m_ConnectionPrompt);
    Application->CancelOpening(&m_PasswordChange);
  }
  m_ConnectionPrompt.question.Wipe();
  m_PasswordChange.question.Wipe();
  m_ActionQueue.clear();
  {
    std::lock_guard<std::mutex> lock(ProfileLock());
    free(m_pProfData);
    m_pProfData = nullptr;
    memset(&m_LinkProfile, 0, sizeof(m_LinkProfile));  // it held the link's credentials
    m_nLinkApply = 0;
  }
  free(G_pStartupProfile);
  G_pStartupProfile = nullptr;
  if (FormAdvanced && FormAdvanced->FrameAdvancedWiFiDirect) FormAdvanced->FrameAdvancedWiFiDirect->m_bClosing = 1;
  // The application's minimise handler calls this window: it goes with the window.
  if (Application) Application->OnMinimize = nullptr;
  if (Application) Application->OnNotificationAreaChange = nullptr;
  if (FormMain == this) FormMain = nullptr;
}

void TFormMain::FormCreate(TObject* Sender) {
  TFormBase::FormCreate(Sender);
  DebugPrint(3, "[Stelvon] --> TFormMain::FormCreate()\n");
  SetText(MainTexts().STR_CORVANE_CONFIG_TITLE);

  // 4. The library beside the executable.  A program path that cannot be read fails the
  //    load: the bare name is never looked for elsewhere.
  const std::string dir = VoExeDir();
  std::string path = dir + "VoWLAPI.dll";
  if (!VOWLAPI.LoadDll(dir.empty() ? nullptr : path.c_str())) {
    // The box says why beside the path, in the system's words (a missing file, one that is
    // no library, too many open files).
    std::string why = dir.empty() ? "the program's own path cannot be read" : VoModule_LoadFailure();
    const std::string text = why.empty() ? path : path + ": " + why;
    DebugPrint(1, "[Stelvon] Load dll fail: %s\n", text.c_str());
    MessageBoxA(nullptr, text.c_str(), "Load dll fail", MB_OK);
    Application->Terminate();
    DebugPrint(3, "[Stelvon] <-- TFormMain::FormCreate()\n");
    return;
  }
  DebugPrint(3, "[Stelvon] Load dll Success: %s", path.c_str());

  VOWLAPI.VOWL_Initial("Corvane", GetHandle());
  memset(G_szPacInfo, 0, sizeof(G_szPacInfo));
  memset(G_szPacAid, 0, sizeof(G_szPacAid));
  // From the first adapter selection on, the library may call back.
  MainCallbackAttach(this);
  DetectAdapter();
  TimerCheckCard->SetEnabled(true);

  if (VOWLAPI.VOWL_IsDeviceExist(&VOWLAPI.AdapterInfo)) {
    m_bDeviceExist = 1;
    BOOL bInitialization = 0;
    VOWLAPI.VOWL_QueryInitState(&bInitialization);
    DebugPrint(3, "[Stelvon] After call VOWL_QueryInitState(), bInitialization = %d\n", bInitialization);
    while (!bInitialization && m_nInitStateRetry < 5) {
      Sleep(1000);
      ++m_nInitStateRetry;
      VOWLAPI.VOWL_QueryInitState(&bInitialization);
      DebugPrint(3, "[Stelvon] After call VOWL_QueryInitState(), bInitialization = %d\n", bInitialization);
    }
    m_nInitStateRetry = 0;
    DebugPrint(3, "[Stelvon] Query driver init state is true or query retry count reaches limit, call InitCard()\n");
    InitCard();
  } else {
    m_bDeviceExist = 0;
    ShowWindow(Application->GetHandle(), SW_HIDE);
    Application->SetShowMainForm(false);
    Hide();
  }

  int os = VOWLAPI.VOWL_GetWinOS();
  if (os >= 7 && os < 10) {
    if (HMODULE wts = LoadLibraryA("wtsapi32.dll")) {
      auto reg = reinterpret_cast<PFN_WTSRegisterSessionNotification>(
          reinterpret_cast<void*>(GetProcAddress(wts, "WTSRegisterSessionNotification")));
      if (reg) reg(GetHandle(), NOTIFY_FOR_THIS_SESSION);
      FreeLibrary(wts);
    }
  }
  SetTrayIcon();
  DebugPrint(3, "[Stelvon] call SetTimer(), TIMER_RADIO, 1sec\n");
  TimerRadioStatus->SetEnabled(true);
  if (VOWLAPI.VOWL_GetWinOS() >= 7) {
    m_hKernel32 = LoadLibraryA("Kernel32.dll");
    if (m_hKernel32) {
      m_pfnWTSGetActiveConsoleSessionId = reinterpret_cast<PFN_WTSGetActiveConsoleSessionId>(
          reinterpret_cast<void*>(GetProcAddress(m_hKernel32, "WTSGetActiveConsoleSessionId")));
      if (m_pfnWTSGetActiveConsoleSessionId) {
        m_dwMySessionId = m_pfnWTSGetActiveConsoleSessionId();
        m_dwActiveSessionId = m_pfnWTSGetActiveConsoleSessionId();
      }
    }
    DebugPrint(3, "[Stelvon] call SetTimer(), TIMER_SESSION_ID, 2sec\n");
    TimerSessionID->SetEnabled(true);
  }
  ShoworHideSTAButton();
  DebugPrint(3, "[Stelvon] call SetTimer(), TIMER_CHECKINI_DEBUGMODE, 8sec\n");
  TimerCheckIniDebugMode->SetEnabled(true);
  DebugPrint(3, "[Stelvon] call SetTimer(), TIMER_RESUME_CONNECT, 1sec\n");
  m_nHandOversWhenResumeArmed = m_nHandOvers;
  TimerResumeConnect->SetEnabled(true);
  DebugPrint(3, "[Stelvon] call SetTimer(), TIMER_SIGNAL_QUALITY, 1sec\n");
  TimerSignalQuality->SetEnabled(true);
  DebugPrint(3, "[Stelvon] call SetTimer(), Detect WPA Capability, 1sec\n");
  TimerCheckWPACap->SetEnabled(true);
  DebugPrint(3, "[Stelvon] <-- TFormMain::OnInitDialog()\n");
}

int TFormMain::DetectAdapter() {
  // The list is read until the library filled it: an adapter that arrives between two
  // calls makes the second call too small again, and entries are only ever read from a
  // call that succeeded, never beyond the room of the buffer handed to it.
  ULONG capacity = 1;
  ADAPTER_LIST* list = nullptr;
  int result = VOWL_ERROR_BUFFER_TOO_SMALL;
  for (int attempt = 0; attempt < kAdapterListAttempts && result == VOWL_ERROR_BUFFER_TOO_SMALL; ++attempt) {
    free(list);
    list = static_cast<ADAPTER_LIST*>(calloc(1, ADAPTER_LIST_BYTES(capacity)));
    if (!list) return 0;
    result = VOWLAPI.VOWL_GetAvailableAdapters(list, capacity);
    if (result == VOWL_ERROR_BUFFER_TOO_SMALL) {
      ULONG needed = list->count;
      if (needed > kMaxAdapters) needed = kMaxAdapters;
      if (needed <= capacity) break;  // the library cannot mean it: give up
      capacity = needed;
    }
  }
  int n = 0;
  if (result == VOWL_ERROR_BUFFER_TOO_SMALL) {
    DebugPrint(1, "[Stelvon] VOWL_GetAvailableAdapters() keeps answering -10; no adapter taken\n");
  } else {
    // The count is signed for the library's "no adapter" answers.
    n = static_cast<int32_t>(list->count);
    if (n > static_cast<int>(capacity)) n = static_cast<int>(capacity);
  }
  if (n <= 0) {
    memset(VOWLAPI.AdapterInfo.chDescription, 0, sizeof(VOWLAPI.AdapterInfo.chDescription));
    memset(VOWLAPI.AdapterInfo.chHardwareID, 0, sizeof(VOWLAPI.AdapterInfo.chHardwareID));
    memset(VOWLAPI.AdapterInfo.chText3, 0, sizeof(VOWLAPI.AdapterInfo.chText3));
    memset(VOWLAPI.AdapterInfo.chText4, 0, sizeof(VOWLAPI.AdapterInfo.chText4));
    free(list);
    return n;
  }
  list->count = static_cast<ULONG>(n);
  if (n == 1) {
    VOWLAPI.AdapterInfo = list->Adapter[0];
  } else if (FormNadirel) {
    FormNadirel->m_pAdapterList = list;
    m_bSelectingAdapter = 1;
    if (!FormNadirel->GetVisible()) FormNadirel->ShowModal();
    m_bSelectingAdapter = 0;
    int index = FormNadirel->m_nSelectedIndex;
    if (index < 0 || index >= n) index = 0;
    VOWLAPI.AdapterInfo = list->Adapter[index];
  }
  DebugPrint(5, "[Stelvon] call VOWL_AdapterSelect()\n");
  int selected = VOWLAPI.VOWL_AdapterSelect(&VOWLAPI.AdapterInfo, rsCallBackFunc, Application->GetHandle());
  if (selected != VOWL_ERROR_SUCCESS) DebugPrint(1, "[Stelvon] VOWL_AdapterSelect() return not VOWL_ERROR_SUCCESS\n");
  if (FormNadirel && FormNadirel->m_pAdapterList == list) FormNadirel->m_pAdapterList = nullptr;
  free(list);
  return selected == VOWL_ERROR_SUCCESS ? n : 0;
}

bool TFormMain::IsWlansvcRunning() {
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, 4 /* SC_MANAGER_ENUMERATE_SERVICE */);
  if (!manager) return false;
  bool running = false;
  if (SC_HANDLE service = OpenServiceA(manager, "Wlansvc", SERVICE_QUERY_STATUS)) {
    SERVICE_STATUS status{};
    running = QueryServiceStatus(service, &status) && status.dwCurrentState == SERVICE_RUNNING;
    CloseServiceHandle(service);
  }
  CloseServiceHandle(manager);
  return running;
}

void TFormMain::FormDestroy(TObject* Sender) {
  DebugPrint(3, "[Stelvon] TFormMain::FormDestroy\n");
  StopTimers();
  const bool loaded = VOWLAPI.hWlApi != nullptr;
  if (FormAdvanced && FormAdvanced->FrameAdvancedWiFiDirect) {
    if (loaded) {
      FormAdvanced->FrameAdvancedWiFiDirect->EnableOrDisableWiFiDirect(FALSE, FALSE, FALSE, FALSE);
      BOOL bWiFiDirect = FALSE;
      VOWLAPI.VOWL_ReadWifiDirectFlag(&bWiFiDirect);
      if (bWiFiDirect && VOWLAPI.VOWL_DetectUserAdmin()) {
        DebugPrint(3, "[Stelvon] TFormMain::FormDestroy : bWiFiDirect = TRUE --> VOWL_DisableDhcpServer()\n");
        VOWLAPI.VOWL_DisableDhcpServer();
      }
    }
  } else {
    DebugPrintAlways("[Stelvon] TFormMain::FormDestroy: FormAdvanced = %d; FormAdvanced->FrameAdvancedWiFiDirect = %d!!\n",
                     FormAdvanced ? 1 : 0, (FormAdvanced && FormAdvanced->FrameAdvancedWiFiDirect) ? 1 : 0);
  }
  RemoveTrayIcon();
  if (!loaded) {
    // The library never loaded: no export is called, but the wrapper's release still runs
    // (it calls none).
    VOWLAPI.Release();
    return;
  }
  if (VOWLAPI.VOWL_GetWinOS() >= 10) TimerSessionID->SetEnabled(false);
  if (VOWLAPI.VOWL_QueryOPMode && VOWLAPI.VOWL_QueryOPMode() == 0) VOWLAPI.VOWL_BackupStationSetting();
  if (VOWLAPI.VOWL_GetWinOS && VOWLAPI.VOWL_GetWinOS() < 10 && VOWLAPI.VOWL_Release) VOWLAPI.VOWL_Release();
  CreateEventAndStartThread(1);
  // No callback reaches this window after this point.
  MainCallbackDetach(this);
  // The OS code is read before the library is de-initialised, so that VOWL_DeInitial is
  // the last call the library gets.
  const int os = VOWLAPI.VOWL_GetWinOS ? VOWLAPI.VOWL_GetWinOS() : 0;
  if (VOWLAPI.VOWL_DeInitial) {
    DebugPrint(3, "[Stelvon] TFormMain::FormDestroy ---> VOWL_DeInitial\n");
    VOWLAPI.VOWL_DeInitial();
  }
  if (os >= 7 && os < 10) {
    if (HMODULE wts = LoadLibraryA("wtsapi32.dll")) {
      auto unreg = reinterpret_cast<PFN_WTSUnRegisterSessionNotification>(
          reinterpret_cast<void*>(GetProcAddress(wts, "WTSUnRegisterSessionNotification")));
      if (unreg) unreg(GetHandle());
      FreeLibrary(wts);
    }
  }
  VOWLAPI.Release();
}
