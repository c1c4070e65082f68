// TFormMain: Brimmar's main window and the supervisor of the access point.  Its creation
// loads the driver library, checks the user's rights, selects the adapter, puts it into
// access-point mode and applies the stored configuration and access list; its timers follow
// the adapter, the radio and the signal and keep the tray icon in one of its five states;
// it opens the configuration windows docked to its edges, hands the adapter back to the
// client through the mode switcher and ends the program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ApFormBase.h"
#include "ApLib.h"
#include "VoCommon.h"  // VO_AP_MAIN_TITLE: the title the main window gives itself
#include "VoImage.h"
#include "vcl.h"

// Window messages of the main window.
#define MSG_AP_CONNECT_COMPLETE (WM_USER + 1)  // 1025, from the library
#define MSG_AP_TURN_ON_RADIO (WM_USER + 2)     // 1026, from the library
#define MSG_AP_TURN_OFF_RADIO (WM_USER + 3)    // 1027, from the library
#define MSG_TRAY_EXIT (WM_USER + 14)           // 1038, from another process
#define MSG_TRAY_NOTIFY (WM_USER + 100)        // 1124, the tray icon

// The tray states: no adapter, adapter without signal (or radio off), weak, normal, good.
enum { AP_TRAY_NOEXIST = 1, AP_TRAY_LOST, AP_TRAY_WEAK, AP_TRAY_NORMAL, AP_TRAY_GOOD };

// The tray state for a signal quality with the radio on (qualities compared unsigned).
int ApTrayStateForQuality(uint32_t quality);
// Builds AP_ACCESS_CONTROL_LIST from the stored policy and list text: a policy outside 0..2
// counts as 0, the list ends at the first slot that is not 12 hexadecimal digits, at most
// 16 entries; a policy whose list is empty becomes 0.
void ApBuildAccessList(const char* policyText, const char* listText, size_t listBytes, AP_ACCESS_CONTROL_LIST& acl);
// Reads the stored policy and list from the library into acl (zero-filled first).  False when
// the library could not read the policy, or the list of a policy that uses one: acl is then
// not what is stored and is not to be applied.
bool ApReadStoredAccessList(AP_ACCESS_CONTROL_LIST& acl);

// Waits for the DHCP threads started so far (each makes one library call).
void ApJoinDhcpServerThreads();

class TFormMain : public TFormBase {
 public:
  using ThisClass = TFormMain;
  explicit TFormMain(TComponent* AOwner);
  ~TFormMain() override;

  // Start-up
  void FormCreate(TObject* Sender);
  // Reads the adapter list, lets the user choose when there are several (or when the only
  // one differs from the one chosen before) and selects the chosen adapter in the library.
  // Returns the number of adapters found.
  int DetectAdapter();
  void InitCard();
  // Applies the stored configuration and access list to the driver.  While either cannot be
  // read the configuration is not applied (the running access point keeps what it runs) and
  // m_bStoredPending is set: TimerGeneral applies both once they read.
  void SetOidFromReg();
  void SetVistaWindowsProfile(std::string ssid);
  void OnConnectComplete(TMessage& Message);
  void TimerQueryInit(TObject* Sender);
  void TimerQueryAPStatusForMainInfo(TObject* Sender);
  void CheckSwitcherFiles();
  void LoadMainFormSkin();
  // Starts the thread that enables the library's DHCP server.
  void StartDhcpServerThread();

  // Status, timers and the tray icon
  void ShowMainFormInfo();
  void ClearMainFormInfo();
  void OnTurnOnRadio();
  void OnTurnOffRadio();
  void TimerCheckCard(TObject* Sender);
  void TimerRadioState(TObject* Sender);
  void TimerGeneral(TObject* Sender);
  void TimerUpdateIPMask(TObject* Sender);
  BOOL AddTrayIcon(int nState);
  BOOL SetTrayIcon(int nState);
  HICON IconHandle(int nState);
  std::string TipText(int nState);
  BOOL RemoveTrayIcon();
  // One notification-area call on m_nid; a refused call is logged.
  BOOL TrayCall(DWORD message, const char* name);
  void OnNotifyIcon(TMessage& Message);
  // Opens the tray menu at a screen point (the icon's, or the main window's own request).
  void PopUpTrayMenu(POINT At);
  void OnAppRestore(TObject* Sender);

  // Messages, satellites, hand-over and exit
  void WndProc(TMessage& Message) override;
  void OnTrayLaunch(TObject* Sender);
  // While the adapter chooser waits on the user it is the window that comes up (true then).
  bool BringUpAdapterChooser();
  void OnTraySwitchSTA(TObject* Sender);
  void OnTrayExit(TObject* Sender);
  void OnTrayExitMessage(TMessage& Message);
  void OnShowMainMessage(TMessage& Message);
  void SysBtnCloseClick(TObject* Sender);
  // The user closes the window (its close button, the window manager's close): it hides to
  // the notification area; where the desktop has none, the program ends as the tray menu's
  // exit ends it (that menu cannot be opened there).  Whether it ended.
  bool CloseByUser(TObject* Sender);
  // The windows that may be docked to the main window.
  std::vector<TForm*> DockableForms() const;
  // The docking routine of the program's drag: the main window moved from From; the windows
  // docked to it take the places derived from their relations (VoFollowDocked).  The desktop's
  // moves and the screens' changes reach them through VoFollowDesktop.
  void FollowDocked(TPoint From);
  void BtnConfigAPClick(TObject* Sender);
  void BtnAdvancedClick(TObject* Sender);
  void BtnAccessControlClick(TObject* Sender);
  void BtnAssociateListClick(TObject* Sender);
  void BtnAboutClick(TObject* Sender);
  void ImgBackgroundMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void ImgBackgroundMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  BOOL IsDockedTo(TForm* Child, int Top, int Left, int Height, int Width);
  void FormDestroy(TObject* Sender);
  // The switcher's command line for the hand-over to the client; empty (and logged) when a
  // value may not stand in it.
  std::string SwitcherCommandLine();

  // Components
  TImage* ImgPartition;
  TVoImage* SysBtnClose;
  TVoImage* BtnConfigAP;
  TVoImage* BtnAdvanced;
  TVoImage* BtnAccessControl;
  TVoImage* BtnAssociateList;
  TVoImage* BtnAbout;
  TLabel *lblSSIDTxt, *lblSSID, *lblModeTxt, *lblMode, *lblChannelTxt, *lblChannel;
  TLabel *lblIPAddressTxt, *lblIPAddress, *lblIPMaskTxt, *lblIPMask;
  TImage *ImgRadioOn, *ImgRadioOff, *ImgSecurityEnable, *ImgSecurityDisable, *ImgMainFormAP;
  TPopupMenu* TrayPopMenu;
  TMenuItem *ID_TRAY_LAUNCH, *ID_TRAY_SWITCH_VOCFG, *ID_TRAY_EXIT;
  TTimer* Timer_QueryInit;
  TTimer* Timer_QueryAPStatusForMainInfo;
  TTimer* Timer_CheckCard;
  TTimer* Timer_QueryRadioState;
  TTimer* Timer_General;
  TTimer* Timer_UpdateIPMask;

  // Members
  int m_nDragTop = 0, m_nDragLeft = 0, m_nDragX = 0, m_nDragY = 0;
  int32_t m_bDeviceExist = 0;
  NOTIFYICONDATAA m_nid{};
  // Whether the icon of m_nid is in the notification area (added and not removed since).
  bool m_bTrayIconShown = false;
  int32_t m_bProfilePending = 0;
  int m_nInitRetry = 0;
  int m_nStatusRetry = 0;
  BOOL m_bRadioOn = 1;
  std::string m_strSSID, m_strChannel, m_strMode;
  std::string m_strIP, m_strMask;
  int32_t m_bChoosingAdapter = 0;
  // The stored configuration or access list could not be read when they were to be
  // applied: the configuration has not reached the driver yet.
  bool m_bStoredPending = false;
  AP_WLAN_STATUS* m_pApStatus = nullptr;
  AP_CONFIG_EXTRA* m_pApExtra = nullptr;
  AP_CONFIG_DATA* m_pApConfig = nullptr;
  int32_t m_bRadioOnVisible = 1, m_bRadioOffVisible = 1, m_bSecurityOnVisible = 1, m_bSecurityOffVisible = 1;

  // The tray state last set (for tests and logs).
  int m_nTrayState = 0;
  // The library answered VOAP_Initial: VOAP_DeInitial ends its use at destruction.
  bool m_bLibraryInitialized = false;

 private:
  void ShowNetConfig();
  // The driver ready: the stored configuration is applied and the DHCP server started;
  // otherwise Timer_QueryInit waits for it.
  void ApplyWhenDriverReady();
  // The drag handler's last pointer position, seeded from the press on the first move.
  int dragLastX_ = 0, dragLastY_ = 0;
  bool dragLastSet_ = false;
};

extern TFormMain* FormMain;
