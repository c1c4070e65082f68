// TFrameAdvancedWiFiDirect: the Wi-Fi Direct page of the advanced-settings window.  It
// switches Wi-Fi Direct on and off in the driver, shows the own device, offers the commands
// of its two popup menus and drives the settings wizard and the progress box.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "FrameBase.h"
#include "VoImage.h"
#include "VoWlLib.h"
#include "WiFiDirectRecords.h"
#include "WiFiDirectTopology.h"
#include "vcl.h"

// Sends one command record to the driver library and logs the result.  A refusal (any
// result but success) of a command the user gave is told: "The wireless adapter refused to
// <what>." (nothing is told when what is empty).  A command the library carried out but whose
// change it could not store (VOWL_ERROR_NOT_STORED) counts as done, and the storage failure
// is told on its own.  Both are told with PostMessageBox (never inside the Wi-Fi Direct
// event handler).  Returns the library's result, VOWL_ERROR_SUCCESS for a command done.
int SendWiFiDirectCommand(const WIFIDIRECT_WPSE_PROFILE& cmd, const char* caller, const std::string& what);

// A peer's request that a page of the settings wizard answers: a connection (event 11, the
// connect page) or a PIN to show (event 13, the PIN page).  The page, its balloon and its
// place in line belong to the record: the page is filled from it when it opens, says whose
// request it is, and ends when the request ends.
struct TWiFiDirectRequest {
  enum TState { Waiting, Shown, Ended };
  _DEVICE_ENTRY device{};
  bool pin = false;
  DWORD askedAt = 0;  // when it came (the program's clock)
  TState state = Waiting;
  bool waited = false;  // it came while another request's page was on the screen
  // A PIN request: its device has connected with the PIN shown (it needs withdrawing no
  // more), and the PIN shown has been withdrawn in the adapter.
  bool connected = false, withdrawn = false;
};

class TFrameAdvancedWiFiDirect : public TFrameBase {
 public:
  using ThisClass = TFrameAdvancedWiFiDirect;
  explicit TFrameAdvancedWiFiDirect(TComponent* AOwner);
  // The openings that wait for this page's requests and device name go with it.
  ~TFrameAdvancedWiFiDirect() override;

  void OnEnterPage() override;
  bool OnLeavePage() override;

  // Skin, hints, colours and layout, then the reset with menus.
  void ArrangeResource();
  // Resets the page's state and own-device captions; with bRebuildMenus also both menus.
  void InitializeVariablesAndStatus(BOOL bRebuildMenus);
  // Switches Wi-Fi Direct on or off (see the callers for the flags).  The device-name page
  // waits for the user: where the driver has Wi-Fi Direct on without a name and the call is
  // not the user's own switching on (an event, a timer, the start), the page opens from the
  // message loop (TApplication::OpenWhenLoopFree) and the call returns at once.
  void EnableOrDisableWiFiDirect(BOOL bWiFiDirect, BOOL bReadWiFiDirectFlag, BOOL bPopDeviceName,
                                 BOOL bWriteWiFiDirectFlag);
  // The same; namePageFromLoop: the call runs from the message loop (the device-name page's
  // opening), where the page may open at once.
  void SwitchWiFiDirect(BOOL bWiFiDirect, BOOL bReadWiFiDirectFlag, BOOL bPopDeviceName, BOOL bWriteWiFiDirectFlag,
                        bool namePageFromLoop);
  // Shows Wi-Fi Direct on or off as the driver has it (the Enable bit of its control word),
  // read whenever it can have changed: a control word that cannot be read changes nothing.
  void FollowDriverState();
  // Has the message loop ask for the device name (false: it cannot be posted).
  bool PostAskDeviceName();
  // The device-name page's opening waits for the message loop.
  bool DeviceNameAskWaits() const;
  // From the loop: switches on through the device-name page, as the driver has it now.
  void AskDeviceName();
  // The own address and name as the driver has them.
  void ReadOwnDevice();
  // The on look (icons, own information, the driver's defaults of the control word).
  void ShowWiFiDirectOn(const WIFIDIRECT_SETTING& setting);
  // The off look and the reset that goes with it (progress stopped, state reset, media
  // server stopped, the Wi-Fi Direct windows closed).
  void ShowWiFiDirectOff();
  // False (and logged) while the page's tab is disabled: the page then takes no action.
  bool PageUsable(const char* what) const;
  // Starts (bStart) the progress box with the page's message, timed when ulDuration > 0, or
  // stops it.  A start names the device of its connection (peerMac; null or all zero: not
  // known): a box held back follows that connection, never an earlier one's device.
  void StartWiFiDirectProgress(BYTE bStart, uint32_t ulDuration, const BYTE* peerMac = nullptr);
  // Refreshes the own-device captions and the own menu.
  void ShowMyInfo();

  // Menus and commands.
  enum TMyMenuLayout { menuInitial, menuAutonomousGO, menuInGroup, menuNotInGroup };
  void BuildMyPopupMenu(TMyMenuLayout layout);
  void BuildDevicePopupMenu();
  void OnScan(TObject* Sender);
  void OnAutonomousGO(TObject* Sender);
  void OnDisconnect(TObject* Sender);
  void OnProvision(TObject* Sender);
  void OnConnectDevice(TObject* Sender);
  void OnMediaSharing(TObject* Sender);
  // The Wi-Fi Direct profiles window, from the own menu (below the main window).
  void OnManageProfile(TObject* Sender);
  // Runs the settings wizard with the action, modally below the main window; false when it
  // was already open (nothing shown, m_bOK unchanged).
  bool RunSettingWizard(int32_t action);

  void ImgWiFiDirectOffDblClick(TObject* Sender);
  void ImgWiFiDirectOnDblClick(TObject* Sender);
  void ImgWiFiDirectOnClick(TObject* Sender);
  void TimerDisableScanTimer(TObject* Sender);
  void TimerShowProgressBarTimer(TObject* Sender);
  // The connection whose progress box is held back (the settings window or a modal window
  // is open) has ended: its box opens no more.
  void DropHeldProgress(const char* why);
  // The device of the connection the progress belongs to is in this device's group.
  bool ProgressPeerJoined() const;
  void HideTopologyDevices();
  void HideSubGroupDevices();

  // ---- Device map model (WiFiDirectTopology.cpp) ----------------------------------------
  // Rebuilds (group list) or updates (discovery list) m_vecTopology from m_WiFiDirectStatus,
  // resets the ring indexes, then redraws the map and the own information.
  void UpdateTopologyData();

  // ---- The device map (WiFiDirectMap.cpp) ----
  // Design places of the map's controls and their handlers (before the skin moves them).
  void ArrangeDeviceMap();
  // Draws the ring from m_vecTopology and m_nIndexInVecForDevice0 (the middle place's
  // members through UpdateTopologySubGroup).
  void UpdateTopology();
  // Draws the members of element row from m_nIndexInVecForDevice2_0 on.
  void UpdateTopologySubGroup(int32_t row);
  // The skin picture of a device type, the owner variant with owner set.
  TImage* GetDevicePicture(const BYTE* primaryDeviceType, BOOL owner);
  // The information box for m_SeleteDeviceEntry.
  void ShowSelectedDeviceInfo();
  // Handlers of the seven device places (index into ImgDevice: 0..4, 2_0, 2_1).
  void ImgDeviceMouseDown(int place, TMouseButton Button, TShiftState Shift, int X, int Y);
  void ImgDeviceMouseUp(int place, TMouseButton Button, TShiftState Shift, int X, int Y);
  void ImgDeviceClick(int place);
  void ImgDeviceDblClick(int place);
  void BtnRotationClockwiseClick(TObject* Sender);
  void BtnRotationCounterClick(TObject* Sender);
  void BtnRotationClockwise_subClick(TObject* Sender);
  void BtnRotationCounter_subClick(TObject* Sender);
  void FrameMouseWheel(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled);
  // The device drawn at a place, or null when the place is empty.
  const _DEVICE_ENTRY* DeviceAtPlace(int place) const;
  // The element in the middle ring place, or -1.
  int32_t MiddleRow() const;
  // ---- end of the device map ----

  // ---- Driver events and connection follow-up (WiFiDirectEvents.cpp) ---------------------
  // Reads one status record from the driver and follows its event.
  void GetWiFiDirectWpseStatus();
  void TriggerWPS();                      // WPS after the group-owner negotiation
  void ConnectWiFiDirectCredential();     // the connection after WPS
  void GenerateSeudoWiFiDirectProfile();  // an ad hoc profile for a peer
  void PopMsgAndInitSetting();            // an incoming connection request
  void TimerPopMsgTimer(TObject* Sender);
  void OnDisplayPIN();
  // Opens the PIN page for m_PinAsker.
  void ShowDisplayPinPage();
  // WPS has run with the device of the last negotiation: when that device asked for the PIN
  // shown, the PIN is used up and its page closes; another device's page stays.
  void EndPinRequest();
  // A connection has failed (an error event, or a WPS failure): when it was the one of the
  // PIN page on the screen, the page's request ends with it, its PIN withdrawn.  One decision
  // for both events: where the last negotiation names its device, the failure is the page's
  // when that device asked for the PIN; where it names none, it is the page's unless a
  // connection the user started runs (its progress box).
  void EndPinRequestOfFailedConnection();
  // The PIN request's device cannot connect now: this device is in a group that its device
  // is not in (the driver turns the device away until this device is free).
  bool PinAskerShutOut(const TWiFiDirectRequest& request) const;
  // What the user is told when a PIN request ends because its device is shut out.
  static std::string ShutOutWord(const TWiFiDirectRequest& request);
  void OnPopupConnectSetting();
  // A request's page is on the screen (the connect page of a request or a PIN page).
  bool RequestPageShown() const;
  // The request whose page is on the screen (null when none is).
  std::shared_ptr<TWiFiDirectRequest> ShownRequest() const;
  // Puts a request in line for its page; its page opens from the message loop once no
  // settings window is open and the requests before it have ended.  The user's own settings
  // window gives way to it.  A device already in line, or whose page is open, is not put in
  // again; one already in this device's group gets no page (NoPage).
  enum TQueued { OpensNow, WaitsItsTurn, AlreadyAsked, NoPage };
  TQueued QueueRequestPage(const _DEVICE_ENTRY& asker, bool pin);
  // Asks the message loop to open the request's page once it may (false: it cannot be told;
  // TimerPopMsg asks again).
  bool AskToOpen(const std::shared_ptr<TWiFiDirectRequest>& request);
  // The settings window's time for the request on the screen has passed: it ends, told.
  void RequestTimedOut();
  // From the loop: opens the page of this request (the first in line).
  void OpenRequestPage(const std::shared_ptr<TWiFiDirectRequest>& request);
  // Ends a request: its page closes (or its opening is dropped when it waits), and why is
  // told once when word is not empty.
  void EndRequest(const std::shared_ptr<TWiFiDirectRequest>& request, const std::string& word);
  // A PIN page's request that cannot complete any more ends: its time has passed, or this
  // device is in a group that its device is not in (the driver turns the device away until
  // this device is free; it asks again then).  A request whose device is in this device's
  // group already ends without a word, its page (open or waiting) with it.
  void EndRequestsThatCannotComplete();
  // A discovery update (the devices around now) that lists neither a request's device nor
  // has it in this device's group: the device has gone, and its request ends with a word.
  void EndRequestsOfDevicesGone();
  // The device is linked to this device (in its group).
  bool LinkedToMe(const BYTE* mac) const;
  // The settings window left the screen: a PIN request whose page it was ends there, and the
  // PIN it showed is withdrawn in the adapter unless its device connected with it.
  void RequestPageHidden();
  // Withdraws the PIN shown for the request in the adapter (nothing joins with it any more).
  void WithdrawPin(TWiFiDirectRequest& request);
  // The open page says whose request it is and how many wait behind it.
  void ShowRequestsOnPage();
  // The balloon of a connection request: the device whose page is on the screen, or (waits)
  // a device that waits its turn.
  void ShowRequestBalloon(const _DEVICE_ENTRY& asker, bool waits);
  // The message for an error event's code (its parameters read from m_WiFiDirectStatus).
  std::string WiFiDirectWarningText(uint32_t code) const;
  void ShowWiFiDirectWarning(uint32_t code);
  // Connection sharing on (1) or off (0) through the mode switcher.
  void RunRaZizaToControlICS(BOOL bEnable);
  void TimerCheckICSTimer(TObject* Sender);
  void TimerCheckConnectStatusTimer(TObject* Sender);
  void GetAndSetMyIP();
  void BtnWPSConnectClick(TObject* Sender);
  void BtnSetGOKeyClick(TObject* Sender);
  void ConnectEventHandlers();

  // Components.
  TImage* ImgWiFiDirectOff;
  TImage* ImgWiFiDirectOn;
  TLabel* lblHintToEnable;
  TGroupBox* grpBoxDeivceInfo;
  TLabel* lblSSIDText;
  TLabel* lblSSID;
  TLabel* lblMACAddressText;
  TLabel* lblMACAddress;
  TLabel* lblPresharedKeyText;
  TLabel* lblPreSharedKey;
  TLabel* lblDeviceNum;
  TVoImage* BtnWPSConnect;
  TVoImage* BtnSetGOKey;
  TImage* ImgIm_GO;
  static constexpr int kPlaces = 7;  // 0..4, 2_0, 2_1
  TImage* ImgDevice[kPlaces];
  TImage* ImgConnectDevice[kPlaces];
  TLabel* lblDevice[kPlaces];
  TImage* ImgDeviceGO[5];
  TVoImage* BtnRotationClockwise;
  TVoImage* BtnRotationCounter;
  TVoImage* BtnRotationClockwise_sub;
  TVoImage* BtnRotationCounter_sub;
  TPopupMenu* MyPopupMenu;
  TPopupMenu* DevicePopupMenu;
  TPopupMenu* EmptyPopupMenu;
  TTimer* TimerPopMsg;
  TTimer* TimerShowProgressBar;
  TTimer* TimerCheckICS;
  TTimer* TimerCheckConnectStatus;
  TTimer* TimerDisableScan;

  // Page state.
  WIFIDIRECT_STATUS m_WiFiDirectStatus{};
  BOOL m_bEnableWiFiDirect = 0;
  int32_t m_nDefaultIntentIndex = 0;
  int32_t m_nSetIntentIndex = 0;
  std::string m_strVenderSSID;
  std::string m_strMyDeviceName;
  std::string m_strMyMacAddress;
  std::string m_strMySSID;
  uint32_t m_ulMyRule = 0;  // 1 group owner, 2 client
  std::string m_strMykey;
  _DEVICE_ENTRY MyDeviceData{};
  std::vector<_WIFI_DIRECT_TOPOPOGY> m_vecTopology;
  int32_t m_nVecTopologySize = 0, m_nIndexInVecForDevice0 = 0, m_nIndexInVecForDevice2_0 = 0;
  _DEVICE_ENTRY m_SeleteDeviceEntry{};
  // The device whose connection request (event 11) the connect page answers: kept apart
  // from the device the user selects on the map, which a click may change meanwhile.
  _DEVICE_ENTRY m_RequestDeviceEntry{};
  // Requests (connection, event 11, or PIN, event 13) whose pages wait, in the order they
  // came: one page is on the screen at a time, and the next opens from the message loop
  // (TApplication::OpenWhenLoopFree, keyed by the request) once the settings window has
  // closed.
  std::deque<std::shared_ptr<TWiFiDirectRequest>> m_RequestsInLine;
  // The request whose page is on the screen (or was last).
  std::shared_ptr<TWiFiDirectRequest> m_ShownRequest;
  // Names the device-name page's opening (its key).
  char m_DeviceNameAsk = 0;
  // The connection the progress box is for: its device (zero when not known) and when the
  // box was asked for.
  BYTE m_ProgressPeerMac[6]{};
  DWORD m_dwProgressAskedAt = 0;
  // The device the PIN page is shown for, and the peer of the last negotiation (event 3).
  _DEVICE_ENTRY m_PinAsker{};
  BYTE m_NegotiatedPeerMac[6]{};
  // WPS has completed and the group it forms is not reported yet (nor has its connection
  // failed), since this time (GetTickCount).  A PIN page waits meanwhile, so that it opens
  // knowing whether this device is in a group.
  bool m_bGroupForming = false;
  DWORD m_GroupFormingSince = 0;
  bool GroupForming() const;
  // The group WPS formed is reported, or its connection failed: held pages may open.
  void GroupFormed();
  std::string m_strConnectMac;
  int32_t m_nPopWiFiDirectSettingWindows = 0;
  std::string m_strDeviceNum;
  int32_t m_nWheelEvent = 3, m_nWheelEventSubGroup = 3;
  BOOL m_bOK = 0;
  int32_t m_nMouseDownX = 0, m_nMouseDownY = 0;
  BOOL m_bEnableICSEvent = 0;
  BOOL m_bEnableAutonomousGO = 0;
  std::string m_strMyWiFiDirectIPAddress;
  BOOL m_bShowRotationButton = 0;
  int32_t m_nNumOfMyGroup = 0;
  BOOL m_bFormsDestroyed = 0;
  BOOL m_bMediaServerInstalled = 0;
  std::string m_strDisplayPIN;
  std::string m_strProgressMsg;
  BOOL m_bScanDisabled = 0;
  // Set while the program shuts down: the Wi-Fi Direct profile and media-sharing windows
  // are left to their own destruction.
  int32_t m_bClosing = 0;
};
