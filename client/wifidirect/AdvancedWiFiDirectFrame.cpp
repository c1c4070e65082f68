/*
 * Runs the Wi-Fi Direct page of the client. It builds its controls in code, places them from the
 * skin file and switches Wi-Fi Direct on or off through VOWLAPI. It then shows the driver's state
 * in the own-device panel, the device places and two popup menus. Icon double-clicks and menu
 * items lead either to SendWiFiDirectCommand or to the modal settings window, whose answer comes
 * back through m_bOK. InitializeVariablesAndStatus is the shared reset: it clears the topology,
 * ends the queued requests and rebuilds the menus. The progress box and the device-name page do
 * not open at once; they are deferred until a timer or the message loop finds nothing else open.
 */
#include "AdvancedWiFiDirectFrame.h"

#include <cstdio>
#include <cstring>

#include "ClientCommon.h"
#include "MainForm.h"
#include "MainFormInternal.h"
#include "MessageBoxForm.h"
#include "ProgressMsgForm.h"
#include "ResourceForm.h"
#include "VoCommon.h"
#include "VoCommonVcl.h"
#include "VoDebug.h"
#include "WiFiDirectMediaSharingForm.h"
#include "WiFiDirectProfileForm.h"
#include "WiFiDirectSettingForm.h"
#include "winapi_ext.h"

namespace {

// Name suffixes of the device places in index order. Indexes 0 to 4 are the main places handled by
// HideTopologyDevices, and 5 and 6 ("2_0", "2_1") are the sub-group places handled by
// HideSubGroupDevices. The suffixes also form the skin keys, for example "ImgDevice2_0Pos".
const char* const kPlaceNames[TFrameAdvancedWiFiDirect::kPlaces] = {"0", "1", "2", "3", "4", "2_0", "2_1"};

// Creates a control owned by the page, names it and puts it inside parent. ArrangeResource reads
// skin keys made from the control's name plus "Pos", so names must match the skin file.
template <class T>
T* Make(TFrameAdvancedWiFiDirect* page, TWinControl* parent, const std::string& name) {
  auto* c = new T(page);
  c->SetName(name);
  c->SetParent(parent);
  return c;
}

// Timers start disabled, so each one runs only once the code that needs it enables it; the
// interval is in milliseconds.
TTimer* MakeTimer(TComponent* owner, const char* name, unsigned interval) {
  auto* t = new TTimer(owner);
  t->SetName(name);
  t->SetEnabled(false);
  t->SetInterval(interval);
  return t;
}

// A null on either side skips the copy, so a missing resource image leaves the target picture
// unchanged.
void CopyPicture(TImage* to, TImage* from) {
  if (to && from) to->GetPicture()->Assign(from->GetPicture());
}

}  // namespace

// Sends one WPSE configuration command and returns the library's code. A "not stored" result is
// reported in a message box and then turned into success, so callers go on as if the command had
// been applied. Any other failure is shown to the user only when what is non-empty.
int SendWiFiDirectCommand(const WIFIDIRECT_WPSE_PROFILE& cmd, const char* caller, const std::string& what) {
  const int result = VOWLAPI.VOWL_SetWifiDirectWpseConfig(&cmd);
  DebugPrint(3, "[Stelvon] %s: VOWL_SetWifiDirectWpseConfig(%u) = %d\n", caller, (unsigned)cmd.ConfigMode, result);
  if (result == VOWL_ERROR_NOT_STORED) {
    DebugPrint(1, "[Stelvon] %s: done, but the change was not stored\n", caller);
    PostMessageBox(kDoneNotStored);
    return VOWL_ERROR_SUCCESS;
  }
  if (result != VOWL_ERROR_SUCCESS && !what.empty()) {
    DebugPrint(1, "[Stelvon] the adapter refused to %s\n", what.c_str());
    PostMessageBox("The wireless adapter refused to " + what + ".");
  }
  return result;
}

// Builds every control in code before laying it out. ArrangeResource must run after the controls
// exist because it copies pictures into them and positions them by name. It ends with
// InitializeVariablesAndStatus(TRUE), which also builds the popup menus.
TFrameAdvancedWiFiDirect::TFrameAdvancedWiFiDirect(TComponent* AOwner) : TFrameBase(AOwner) {
  SetName("FrameAdvancedWiFiDirect");
  SetBounds(0, 46, 400, 334);
  ImgWiFiDirectOff = Make<TImage>(this, this, "ImgWiFiDirectOff");
  ImgWiFiDirectOff->SetCursor(crHandPoint);
  ImgWiFiDirectOff->SetShowHint(true);
  // Off icon: a double-click switches on. On icon: a click refreshes the own-device panel and a
  // double-click asks to switch off.
  ImgWiFiDirectOff->OnDblClick = [this](TObject* s) { ImgWiFiDirectOffDblClick(s); };
  ImgWiFiDirectOn = Make<TImage>(this, this, "ImgWiFiDirectOn");
  ImgWiFiDirectOn->SetCursor(crHandPoint);
  ImgWiFiDirectOn->SetShowHint(true);
  ImgWiFiDirectOn->OnClick = [this](TObject* s) { ImgWiFiDirectOnClick(s); };
  ImgWiFiDirectOn->OnDblClick = [this](TObject* s) { ImgWiFiDirectOnDblClick(s); };
  lblHintToEnable = Make<TLabel>(this, this, "lblHintToEnable");
  // The group box parents the own-device labels and the WPS and key buttons, so their skin
  // positions are relative to it.
  grpBoxDeivceInfo = Make<TGroupBox>(this, this, "grpBoxDeivceInfo");
  lblSSIDText = Make<TLabel>(this, grpBoxDeivceInfo, "lblSSIDText");
  lblSSID = Make<TLabel>(this, grpBoxDeivceInfo, "lblSSID");
  lblMACAddressText = Make<TLabel>(this, grpBoxDeivceInfo, "lblMACAddressText");
  lblMACAddress = Make<TLabel>(this, grpBoxDeivceInfo, "lblMACAddress");
  lblPresharedKeyText = Make<TLabel>(this, grpBoxDeivceInfo, "lblPresharedKeyText");
  lblPreSharedKey = Make<TLabel>(this, grpBoxDeivceInfo, "lblPreSharedKey");
  lblDeviceNum = Make<TLabel>(this, grpBoxDeivceInfo, "lblDeviceNum");
  BtnWPSConnect = Make<TVoImage>(this, grpBoxDeivceInfo, "BtnWPSConnect");
  BtnSetGOKey = Make<TVoImage>(this, grpBoxDeivceInfo, "BtnSetGOKey");
  ImgIm_GO = Make<TImage>(this, this, "ImgIm_GO");
  // Each place gets a device picture, a connecting line and a label, named for example
  // ImgDevice2_0, ImgConnectDevice2_0 and lblDevice2_0.
  for (int i = 0; i < kPlaces; ++i) {
    ImgDevice[i] = Make<TImage>(this, this, std::string("ImgDevice") + kPlaceNames[i]);
    ImgConnectDevice[i] = Make<TImage>(this, this, std::string("ImgConnectDevice") + kPlaceNames[i]);
    lblDevice[i] = Make<TLabel>(this, this, std::string("lblDevice") + kPlaceNames[i]);
  }
  // Owner badges exist only for the five main places (ImgDevice0_GO to ImgDevice4_GO); the
  // sub-group places have none.
  for (int i = 0; i < 5; ++i) ImgDeviceGO[i] = Make<TImage>(this, this, "ImgDevice" + std::to_string(i) + "_GO");
  BtnRotationClockwise = Make<TVoImage>(this, this, "BtnRotationClockwise");
  BtnRotationCounter = Make<TVoImage>(this, this, "BtnRotationCounter");
  BtnRotationClockwise_sub = Make<TVoImage>(this, this, "BtnRotationClockwise_sub");
  BtnRotationCounter_sub = Make<TVoImage>(this, this, "BtnRotationCounter_sub");
  MyPopupMenu = new TPopupMenu(this);
  MyPopupMenu->SetName("MyPopupMenu");
  DevicePopupMenu = new TPopupMenu(this);
  DevicePopupMenu->SetName("DevicePopupMenu");
  EmptyPopupMenu = new TPopupMenu(this);
  EmptyPopupMenu->SetName("EmptyPopupMenu");
  // Only the progress-box and scan timers get their OnTimer handlers here.
  TimerPopMsg = MakeTimer(this, "TimerPopMsg", 1000);
  TimerShowProgressBar = MakeTimer(this, "TimerShowProgressBar", 1000);
  TimerShowProgressBar->OnTimer = [this](TObject* s) { TimerShowProgressBarTimer(s); };
  TimerCheckICS = MakeTimer(this, "TimerCheckICS", 1000);
  TimerCheckConnectStatus = MakeTimer(this, "TimerCheckConnectStatus", 1000);
  // After a scan the Scan menu item stays disabled for this 5000 ms; TimerDisableScanTimer then
  // enables it again.
  TimerDisableScan = MakeTimer(this, "TimerDisableScan", 5000);
  TimerDisableScan->OnTimer = [this](TObject* s) { TimerDisableScanTimer(s); };
  ArrangeDeviceMap();
  ConnectEventHandlers();
  ArrangeResource();
  m_strMyMacAddress.clear();
  m_strMySSID.clear();
  m_bMediaServerInstalled = 0;
}

// Pending loop openings are cancelled so that none of them runs AskDeviceName or a request page on
// a destroyed page. Nothing is cancelled when there is no Application.
TFrameAdvancedWiFiDirect::~TFrameAdvancedWiFiDirect() {
  if (!Application) return;
  for (const auto& r : m_RequestsInLine) Application->CancelOpening(r.get());
  Application->CancelOpening(&m_DeviceNameAsk);
}

void TFrameAdvancedWiFiDirect::OnEnterPage() {
  // Comparing with the driver each time also catches a switch made while another page was shown.
  FollowDriverState();  // the page shows what the driver has, each time it is shown
  if (grpBoxDeivceInfo->CanFocus()) grpBoxDeivceInfo->SetFocus();
}

// The page never refuses to be left.
bool TFrameAdvancedWiFiDirect::OnLeavePage() { return true; }

void TFrameAdvancedWiFiDirect::ArrangeResource() {
  const CUISTR& t = MainTexts();
  if (TFormResource* r = FormResource) {
    CopyPicture(ImgBackground, r->ImgAdvancedFrameWiFiDirect);
    CopyPicture(ImgWiFiDirectOff, r->ImgWiFiDirectOff);
    CopyPicture(ImgWiFiDirectOn, r->ImgWiFiDirectOn);
    // Line pictures in place order; this list must follow kPlaceNames, so index 5 gets
    // ImgConnectLine2_0.
    TImage* lines[kPlaces] = {r->ImgConnectLine0, r->ImgConnectLine1, r->ImgConnectLine2,  r->ImgConnectLine3,
                              r->ImgConnectLine4, r->ImgConnectLine2_0, r->ImgConnectLine2_1};
    for (int i = 0; i < kPlaces; ++i) {
      CopyPicture(ImgDevice[i], r->ImgDeviceUnknown);
      CopyPicture(ImgConnectDevice[i], lines[i]);
    }
    for (TImage* go : ImgDeviceGO) CopyPicture(go, r->ImgWIFiDirectGO);
    CopyPicture(ImgIm_GO, r->ImgWIFiDirectGO);
    BtnWPSConnect->SetImage0(r->ImgBtnWPSConnect_Normal);
    BtnSetGOKey->SetImage0(r->ImgBtnKey_Normal);
    BtnRotationClockwise->SetImage0(r->ImgBtnRotationClockwise_Normal);
    BtnRotationClockwise_sub->SetImage0(r->ImgBtnRotationClockwise_Normal);
    BtnRotationCounter->SetImage0(r->ImgBtnRotationCounterwise_Normal);
    BtnRotationCounter_sub->SetImage0(r->ImgBtnRotationCounterwise_Normal);
  }
  // The "%s" in these hint texts becomes a line break.
  ImgWiFiDirectOff->SetHint(ReplaceNoCase(t.STR_WIFIDIRECT_ON, "%s", "\n"));
  ImgWiFiDirectOn->SetHint(ReplaceNoCase(t.STR_WIFIDIRECT_OFF, "%s", "\n"));
  BtnWPSConnect->SetHint(t.STR_WPS_BTN_HINT);
  // The key's label text names the button; a hint carries no label colon.
  std::string keyHint = t.STR_WIFIDIRECT_KEY;
  while (!keyHint.empty() && (keyHint.back() == ':' || keyHint.back() == ' ')) keyHint.pop_back();
  BtnSetGOKey->SetHint(keyHint);
  lblHintToEnable->GetFont()->SetColor(0x6F5300);
  for (TLabel* l : lblDevice) l->GetFont()->SetColor(0x7F5F00);

  const VoProfileBatch batch;  // one look at the skin file for all the places
  const TIniFile skin(TFormResource::SkinFilePath());
  // Reads the control's visibility-and-position string from the AdvancedWiFiDirectFrame section.
  // When the key is missing, the given default is used instead.
  auto layout = [&](TControl* c, const std::string& key, const char* def = "1,0,0") {
    ApplyVisPos(c, skin.ReadString("AdvancedWiFiDirectFrame", key, def));
  };
  layout(lblHintToEnable, "lblHintToEnablePos");
  layout(ImgWiFiDirectOff, "ImgWiFiDirectOffPos");
  layout(ImgWiFiDirectOn, "ImgWiFiDirectOffPos");  // the two icons share one place
  for (int i = 0; i < kPlaces; ++i) layout(ImgDevice[i], std::string("ImgDevice") + kPlaceNames[i] + "Pos");
  // Each of these is keyed by its own control name, for example "lblSSIDPos".
  for (TControl* c : std::initializer_list<TControl*>{grpBoxDeivceInfo, lblSSIDText, lblSSID, lblMACAddressText,
                                                      lblMACAddress, lblPresharedKeyText, lblPreSharedKey,
                                                      BtnWPSConnect, BtnSetGOKey})
    layout(c, c->GetName() + "Pos");
  // The rotation buttons use their own default, so m_bShowRotationButton below depends on what the
  // skin gives them.
  for (TControl* c : std::initializer_list<TControl*>{BtnRotationClockwise, BtnRotationCounter,
                                                      BtnRotationClockwise_sub, BtnRotationCounter_sub})
    layout(c, c->GetName() + "Pos", "0,0,0");
  // Taken after layout: only when both clockwise buttons came out visible do the two Hide methods
  // touch the rotation buttons.
  m_bShowRotationButton = BtnRotationClockwise->GetVisible() && BtnRotationClockwise_sub->GetVisible();
  InitializeVariablesAndStatus(TRUE);
}

// Returns every field and control to the switched-off state. Rule 2 is the non-owner state,
// because ShowMyInfo shows the owner view only for rule 1. ShowWiFiDirectOff and ArrangeResource
// both call this with menus rebuilt.
void TFrameAdvancedWiFiDirect::InitializeVariablesAndStatus(BOOL bRebuildMenus) {
  const CUISTR& t = MainTexts();
  memset(&m_WiFiDirectStatus, 0, sizeof m_WiFiDirectStatus);
  m_bEnableWiFiDirect = 0;
  m_nDefaultIntentIndex = 0;
  m_nSetIntentIndex = 0;
  m_strVenderSSID.clear();
  m_strMyDeviceName.clear();
  m_ulMyRule = 2;
  m_strMykey.clear();
  MyDeviceData = _DEVICE_ENTRY{};
  MyDeviceData.nRule = 2;
  // The map starts empty after a reset: a later discovery does not add to old devices.
  m_vecTopology.clear();
  m_nVecTopologySize = m_nIndexInVecForDevice0 = m_nIndexInVecForDevice2_0 = 0;
  m_SeleteDeviceEntry = _DEVICE_ENTRY{};
  m_RequestDeviceEntry = _DEVICE_ENTRY{};
  m_strConnectMac.clear();
  m_nPopWiFiDirectSettingWindows = 0;
  // The requests end with the reset: none of their pages opens afterwards.
  for (const auto& r : m_RequestsInLine) {
    // Each request is marked Ended before its opening is cancelled, so anything still holding the
    // shared pointer sees it has ended.
    r->state = TWiFiDirectRequest::Ended;
    if (Application) Application->CancelOpening(r.get());
  }
  m_RequestsInLine.clear();
  // The shown request is only marked Ended, not released; whoever shows it can still read its
  // state.
  if (m_ShownRequest) m_ShownRequest->state = TWiFiDirectRequest::Ended;
  memset(m_ProgressPeerMac, 0, sizeof m_ProgressPeerMac);
  m_PinAsker = _DEVICE_ENTRY{};
  memset(m_NegotiatedPeerMac, 0, sizeof m_NegotiatedPeerMac);
  m_nWheelEvent = m_nWheelEventSubGroup = 3;
  m_bOK = 0;
  m_nMouseDownX = m_nMouseDownY = 0;
  m_bEnableICSEvent = 0;
  m_bEnableAutonomousGO = 0;
  m_strMyWiFiDirectIPAddress = "0.0.0.0";
  m_nNumOfMyGroup = 0;
  m_strDisplayPIN.clear();
  m_strProgressMsg.clear();

  lblHintToEnable->SetText(ReplaceNoCase(t.STR_WIFIDIRECT_DISABLE_TEXT, "%s", "\n"));
  for (TLabel* l : lblDevice) l->SetText("");
  lblSSID->SetText("");
  lblMACAddress->SetText("");
  lblPreSharedKey->SetText("");
  grpBoxDeivceInfo->SetText(t.STR_WIFIDIRECT_MYDEVICEINFO);
  lblSSIDText->SetText(t.STR_SSID);
  lblMACAddressText->SetText(t.STR_MAC_ADDRESS);
  lblPresharedKeyText->SetText(t.STR_WIFIDIRECT_KEY);
  // The device count label reads 0 right after a reset.
  m_strDeviceNum = ReplaceNoCase(t.STR_WIFIDIRECT_DEVICENUM, "%d", "0");
  lblDeviceNum->SetText(m_strDeviceNum);

  ImgWiFiDirectOn->SetVisible(false);
  HideTopologyDevices();
  HideSubGroupDevices();
  ImgIm_GO->SetVisible(false);
  BtnWPSConnect->SetVisible(false);
  BtnSetGOKey->SetVisible(false);
  // Menus are rebuilt only on request; the two callers in this file both pass TRUE.
  if (bRebuildMenus) {
    BuildMyPopupMenu(menuInitial);
    BuildDevicePopupMenu();
    ImgWiFiDirectOn->SetPopupMenu(MyPopupMenu);
    // All seven places share one device menu; which device it acts on is given by
    // m_SeleteDeviceEntry.
    for (TImage* place : ImgDevice) place->SetPopupMenu(DevicePopupMenu);
  }
}

// Hides the five main places with their owner badges and, when the skin shows them, all four
// rotation buttons.
void TFrameAdvancedWiFiDirect::HideTopologyDevices() {
  for (int i = 0; i < 5; ++i) {
    ImgDevice[i]->SetVisible(false);
    ImgConnectDevice[i]->SetVisible(false);
    lblDevice[i]->SetVisible(false);
    ImgDeviceGO[i]->SetVisible(false);
  }
  if (m_bShowRotationButton)
    for (TVoImage* b : {BtnRotationClockwise, BtnRotationCounter, BtnRotationClockwise_sub, BtnRotationCounter_sub})
      if (b->GetVisible()) b->SetVisible(false);
}

// Hides only the sub-group places 5 and 6 and the sub-group rotation buttons.
void TFrameAdvancedWiFiDirect::HideSubGroupDevices() {
  for (int i = 5; i < kPlaces; ++i) {
    ImgDevice[i]->SetVisible(false);
    ImgConnectDevice[i]->SetVisible(false);
    lblDevice[i]->SetVisible(false);
  }
  if (m_bShowRotationButton) {
    BtnRotationClockwise_sub->SetVisible(false);
    BtnRotationCounter_sub->SetVisible(false);
  }
}

// Public entry point. Passing namePageFromLoop as false means a missing name found here (without
// bPopDeviceName) makes the device-name page be posted to the message loop rather than opened at
// once.
void TFrameAdvancedWiFiDirect::EnableOrDisableWiFiDirect(BOOL bWiFiDirect, BOOL bReadWiFiDirectFlag,
                                                         BOOL bPopDeviceName, BOOL bWriteWiFiDirectFlag) {
  SwitchWiFiDirect(bWiFiDirect, bReadWiFiDirectFlag, bPopDeviceName, bWriteWiFiDirectFlag, false);
}

// Decides on or off, sends the switch and redraws. On is chosen when bWiFiDirect is set or bit 0
// of the driver's control word is set. The own name is then read; a missing name, or
// bPopDeviceName, goes through the settings window, and only m_bOK then lets the enable command
// out. Every path that does not end switched on or waiting for the name page reaches
// ShowWiFiDirectOff at the end.
void TFrameAdvancedWiFiDirect::SwitchWiFiDirect(BOOL bWiFiDirect, BOOL bReadWiFiDirectFlag, BOOL bPopDeviceName,
                                                BOOL bWriteWiFiDirectFlag, bool namePageFromLoop) {
  DebugPrint(3, "[Stelvon] --> TFrameAdvancedWiFiDirect::EnableOrDisableWiFiDirect(%d, %d, %d, %d)\n", bWiFiDirect,
             bReadWiFiDirectFlag, bPopDeviceName, bWriteWiFiDirectFlag);
  WIFIDIRECT_SETTING setting;
  memset(&setting, 0, sizeof setting);
  if (bReadWiFiDirectFlag) {
    const int r = VOWLAPI.VOWL_ReadWifiDirectControl(&setting);
    if (r != VOWL_ERROR_SUCCESS) {
      DebugPrint(1, "[Stelvon] VOWL_ReadWifiDirectControl failed (%d)\n", r);
      // A failed read overrides the caller. A double-click on the off icon whose read fails ends
      // on the off tail.
      bWiFiDirect = FALSE;
      memset(&setting, 0, sizeof setting);  // a failed read counts as switched off
    }
  }
  // Example: a call with bWiFiDirect FALSE whose read gives a control word of 0x11 takes the on
  // path, because bit 0 is set.
  if (bWiFiDirect || (setting.WiFiDirectControl & 1)) {
    ReadOwnDevice();
    m_bOK = 0;
    if (m_strMyDeviceName.empty() || bPopDeviceName) {
      // While the name is asked for, the page counts as off; AskDeviceName relies on this to know
      // the page was not switched on meanwhile.
      m_bEnableWiFiDirect = 0;
      const TFormWiFiDirectSetting* wizard = FormWiFiDirectSetting;
      // Returning here leaves the page exactly as it is; the open window's answer switches it.
      if (!bPopDeviceName && wizard && wizard->GetVisible() && wizard->m_enumActionTpye == ACTION_ENABLE) {
        // The device-name page is open already: its answer decides.
        DebugPrint(3, "[Stelvon] EnableOrDisableWiFiDirect: the device-name page is open; its answer decides\n");
        return;
      }
      // When posting fails, m_bOK is still 0, so the code falls through to the off tail.
      if (!bPopDeviceName && !namePageFromLoop) {
        // Found while an event, a timer or the start is handled: the page opens from the
        // message loop, and what found it goes on now; until it is answered Wi-Fi Direct
        // counts as off, as while the page is open.
        if (PostAskDeviceName()) return;
      } else {
        if (FormWiFiDirectSetting) FormWiFiDirectSetting->m_strDeviceName = m_strMyDeviceName;
        // The enable command goes out only if m_bOK is nonzero when this returns. The window is
        // not shown when it is missing or already open, and m_bOK then stays 0.
        RunSettingWizard(ACTION_ENABLE);
      }
    } else {
      m_bOK = 1;
    }
    bool on = m_bOK != 0;
    if (on) {
      // The name's length comes from MyDeviceData, while the whole name field is copied.
      auto cmd = WifiDirectCommand(CONFIG_MODE_ENABLE);
      cmd.MyDeviceName.ulStringLen = MyDeviceData.ulStringLen;
      memcpy(cmd.MyDeviceName.chString, MyDeviceData.chDeviceName, sizeof cmd.MyDeviceName.chString);
      // A switch-on the library refused (it could not store it) is told, and the page stays
      // off: every later command would be refused.
      on = SendWiFiDirectCommand(cmd, "TFrameAdvancedWiFiDirect::EnableOrDisableWiFiDirect",
                                 "switch Wi-Fi Direct on") == VOWL_ERROR_SUCCESS;
    }
    if (on) {
      m_bEnableWiFiDirect = 1;
      // The flag records the switch-on. The control word is read again so ShowWiFiDirectOn decodes
      // the values the driver holds after enabling.
      const int f = VOWLAPI.VOWL_WriteWifiDirectFlag(1);
      DebugPrint(3, "[Stelvon] VOWL_WriteWifiDirectFlag(1) = %d\n", f);
      const int r = VOWLAPI.VOWL_ReadWifiDirectControl(&setting);
      if (r != VOWL_ERROR_SUCCESS) DebugPrint(1, "[Stelvon] VOWL_ReadWifiDirectControl failed (%d)\n", r);
      ShowWiFiDirectOn(setting);
      return;
    }
  } else {
    m_bEnableWiFiDirect = 0;
    TimerCheckICS->SetEnabled(false);
    StartWiFiDirectProgress(FALSE, 0);
    const int mode = VOWLAPI.VOWL_QueryOPMode();
    BOOL flag = 0;
    VOWLAPI.VOWL_ReadWifiDirectFlag(&flag);
    // The DHCP server is stopped only when the flag says Wi-Fi Direct was on, the user is an
    // administrator and the adapter is not in the concurrent mode.
    if (flag && VOWLAPI.VOWL_DetectUserAdmin() && mode != OP_MODE_STA_WIFI_DIRECT) VOWLAPI.VOWL_DisableDhcpServer();
    const int r = VOWLAPI.VOWL_DisableWifiDirect();
    DebugPrint(3, "[Stelvon] VOWL_DisableWifiDirect = %d\n", r);
    // The flag is cleared only when asked; a switch-off that leaves it set can be taken up again
    // from the flag.
    if (bWriteWiFiDirectFlag) VOWLAPI.VOWL_WriteWifiDirectFlag(0);
  }
  // The common off tail (also after a wizard that was not finished).
  ShowWiFiDirectOff();
}

// Loads the own MAC address and the own device name into the fields and into MyDeviceData; it is
// needed before every show of the on state.
void TFrameAdvancedWiFiDirect::ReadOwnDevice() {
  // The own address; in the concurrent mode the Wi-Fi Direct interface's differs in its
  // lowest bit.
  BYTE mac[6] = {};
  VOWLAPI.VOWL_QueryMacAddrs(mac);
  // Example: an adapter address ending in 0x10 gives 0x11 for the Wi-Fi Direct interface, and 0x11
  // gives 0x10.
  if (VOWLAPI.VOWL_QueryOPMode() == OP_MODE_STA_WIFI_DIRECT) mac[5] ^= 1;
  m_strMyMacAddress = FormatMacDashes(mac);
  // The own name, cut to the 32-byte field at a character boundary.
  char name[65] = {};
  // At most 64 bytes are taken even if the library fills all 65, so the string is bounded.
  VOWLAPI.VOWL_ReadWiFiDirectDeviceName(name);
  m_strMyDeviceName = CutAtCharBoundary(std::string(name, strnlen(name, 64)), WIFIDIRECT_NAME_BYTES);
  PutWifiDirectName(MyDeviceData.chDeviceName, &MyDeviceData.ulStringLen, m_strMyDeviceName);
}

// Decodes the driver's control word into fields and shows the on state. Bits 4 to 7 give the
// default intent index and bits 12 to 14 the configuration method. Example: 0x30A1 gives intent 10
// and method 3.
void TFrameAdvancedWiFiDirect::ShowWiFiDirectOn(const WIFIDIRECT_SETTING& setting) {
  m_nDefaultIntentIndex = (int32_t)((setting.WiFiDirectControl >> 4) & 0xF);
  MyDeviceData.ConfigMethod = (uint16_t)((setting.WiFiDirectControl >> 12) & 0x7);
  m_strVenderSSID = WifiDirectName(reinterpret_cast<const char*>(setting.VenderSSID.Ssid),
                                   setting.VenderSSID.SsidLength);
  // The active test flag takes the stored setting each time the on state is shown.
  VOWLAPI.bWiFiDirectSigmaTest = VOWLAPI.bWiFiDirectSigmaTestSetting;
  // The media server counts as installed when its program is there and its service
  // can be asked.
  m_bMediaServerInstalled = 0;
  // The program file is checked by opening it; when it exists, three service status codes still
  // count as not installed.
  if (FILE* f = fopen((VoExeDir() + "VoMediaServer.exe").c_str(), "rb")) {
    fclose(f);
    const int32_t s = GetServiceStatus(VOWLAPI.strMediaServiceName);
    m_bMediaServerInstalled = (s == -35 || s == -36 || s == -37) ? 0 : 1;
  }
  // Each control is changed only when its visibility differs.
  if (ImgWiFiDirectOff->GetVisible()) ImgWiFiDirectOff->SetVisible(false);
  if (!ImgWiFiDirectOn->GetVisible()) ImgWiFiDirectOn->SetVisible(true);
  if (lblHintToEnable->GetVisible()) lblHintToEnable->SetVisible(false);
  // ShowMyInfo also rebuilds the own menu, so the media-sharing item follows the value just found.
  ShowMyInfo();
}

// Shows the off state and resets everything, including the menus. The progress box and the
// settings window are always closed. The profile and media-sharing windows are closed only when
// the forms still exist and the program is not closing.
void TFrameAdvancedWiFiDirect::ShowWiFiDirectOff() {
  ImgWiFiDirectOff->SetVisible(true);
  ImgWiFiDirectOn->SetVisible(false);
  lblHintToEnable->SetVisible(true);
  StartWiFiDirectProgress(FALSE, 0);
  InitializeVariablesAndStatus(TRUE);
  StopMediaSharing();
  if (FormWiFiDirectSetting) FormWiFiDirectSetting->Close();
  if (!m_bFormsDestroyed && !m_bClosing) {
    if (FormWiFiDirectProfile) FormWiFiDirectProfile->Close();
    if (FormWiFiDirectMediaSharing) FormWiFiDirectMediaSharing->Close();
  }
}

// Queues AskDeviceName to run from the message loop. It runs only once the settings window that
// was open at posting has closed, been replaced, or never existed. Returns false when the posting
// is refused, and the caller then shows the page off.
bool TFrameAdvancedWiFiDirect::PostAskDeviceName() {
  TFormWiFiDirectSetting* wizard = FormWiFiDirectSetting;
  // The page waits for any settings window open now (its answer may switch on as well).
  const bool waits = Application->OpeningWaits(&m_DeviceNameAsk);
  if (!Application->OpenWhenLoopFree(
          &m_DeviceNameAsk, [this] { AskDeviceName(); },
          [wizard] { return !wizard || wizard != FormWiFiDirectSetting || !wizard->GetVisible(); })) {
    DebugPrint(1, "[Stelvon] the device-name page cannot be posted; Wi-Fi Direct is shown off\n");
    return false;
  }
  if (!waits) DebugPrint(3, "[Stelvon] Wi-Fi Direct is on in the driver without a device name: the device-name page opens\n");
  return true;
}

// True while the device-name ask is queued and not yet run.
bool TFrameAdvancedWiFiDirect::DeviceNameAskWaits() const { return Application->OpeningWaits(&m_DeviceNameAsk); }

// Runs from the message loop. When this runs, m_bEnableWiFiDirect set means the page was switched
// on meanwhile.
void TFrameAdvancedWiFiDirect::AskDeviceName() {
  if (m_bEnableWiFiDirect) return;  // switched on meanwhile, with a name
  // The driver's state is read again: switched off meanwhile, the page is not asked for; named
  // meanwhile, it switches on without it.
  SwitchWiFiDirect(FALSE, TRUE, FALSE, FALSE, true);
}

// Brings the page in line with bit 0 of the driver's control word without sending any command. It
// only redraws, reading the own device when on. A read failure, a queued name ask or an open
// enable window leaves the page as it is.
void TFrameAdvancedWiFiDirect::FollowDriverState() {
  TFormWiFiDirectSetting* wizard = FormWiFiDirectSetting;
  // Being switched on through the device-name page: the page's own run decides.
  if (DeviceNameAskWaits() || (wizard && wizard->GetVisible() && wizard->m_enumActionTpye == ACTION_ENABLE)) return;
  WIFIDIRECT_SETTING setting;
  memset(&setting, 0, sizeof setting);
  const int r = VOWLAPI.VOWL_ReadWifiDirectControl(&setting);
  if (r != VOWL_ERROR_SUCCESS) {
    DebugPrint(4, "[Stelvon] FollowDriverState: VOWL_ReadWifiDirectControl = %d, the page stays as it is\n", r);
    return;
  }
  const bool on = (setting.WiFiDirectControl & 1) != 0;
  const bool shownOn = m_bEnableWiFiDirect != 0;
  // Both looks need all three controls to agree. A mixed state is neither on nor off and is
  // redrawn. Example: driver on and m_bEnableWiFiDirect 1, but the hint label visible, means
  // ShowWiFiDirectOn runs again.
  const bool looksOn = ImgWiFiDirectOn->GetVisible() && !ImgWiFiDirectOff->GetVisible() && !lblHintToEnable->GetVisible();
  const bool looksOff = !ImgWiFiDirectOn->GetVisible() && ImgWiFiDirectOff->GetVisible() && lblHintToEnable->GetVisible();
  if (on == shownOn && (on ? looksOn : looksOff)) return;
  DebugPrint(3, "[Stelvon] FollowDriverState: Wi-Fi Direct is %s in the driver\n", on ? "on" : "off");
  if (on) {
    ReadOwnDevice();
    m_bEnableWiFiDirect = 1;
    ShowWiFiDirectOn(setting);
  } else {
    m_bEnableWiFiDirect = 0;
    TimerCheckICS->SetEnabled(false);
    ShowWiFiDirectOff();
  }
}

// Tries once per second to open the progress box modally. It waits while another box, the settings
// window or any modal window is open, and gives up when the connection is over.
void TFrameAdvancedWiFiDirect::TimerShowProgressBarTimer(TObject*) {
  TFormProgressMsg* box = FormProgressMsg;
  // Without a box the timer has nothing to open, so it stops.
  if (!box) {
    TimerShowProgressBar->SetEnabled(false);
    return;
  }
  if (box->GetVisible()) return;  // a box already open: wait until it closes
  // The settings window waits for the user's answer (a request's page, a PIN to read): the
  // box does not cover it, and opens once it has gone.
  if (FormWiFiDirectSetting && FormWiFiDirectSetting->GetVisible()) return;
  // Nor does it cover a modal window (a credential prompt, a box, the profile editor): opened
  // inside that window's run it would hold the window's answer back until the box ended.  It
  // opens once no modal window runs.
  if (Application && Application->ModalLevel() > 0) {
    DebugPrint(4, "[Stelvon] TimerProgressBarTimer: %s is open; the progress box waits\n",
               Application->InnermostModalForm() ? Application->InnermostModalForm()->GetName().c_str() : "a window");
    return;
  }
  // The box follows its connection: held back past its own time, or after its device has
  // joined the group, the connection has ended and no box opens for it.
  const DWORD held = GetTickCount() - m_dwProgressAskedAt;
  // Example: with the 50000 ms of OnConnectDevice and 12000 ms held, the box opens with 38000 ms
  // left. With 50000 ms or more held, it is dropped.
  if (box->m_bTimed && held >= box->m_nDuration) {
    DropHeldProgress("its time passed while it was held back");
    return;
  }
  if (ProgressPeerJoined()) {
    DropHeldProgress("its device joined the group while it was held back");
    return;
  }
  if (box->m_bTimed) box->m_nDuration -= held;  // the time left to the connection
  // The timer goes off before the modal run rather than after it: a start made while the box
  // runs (a new connection attempt) switches it on again and opens the box anew once this
  // run ends, where switching it off afterwards would lose that start.
  TimerShowProgressBar->SetEnabled(false);
  box->ShowModal();
}

// Gives up a held-back box: stops the timer, forgets the peer and clears the PIN suffix.
void TFrameAdvancedWiFiDirect::DropHeldProgress(const char* why) {
  DebugPrint(3, "[Stelvon] the progress box opens no more: %s\n", why);
  TimerShowProgressBar->SetEnabled(false);
  memset(m_ProgressPeerMac, 0, sizeof m_ProgressPeerMac);
  if (FormProgressMsg) FormProgressMsg->m_strSuffix = "";
}

// An all-zero peer address means no peer and never counts as joined. Otherwise the peer has joined
// when a topology entry connected to this device has that address.
bool TFrameAdvancedWiFiDirect::ProgressPeerJoined() const {
  static const BYTE none[6] = {};
  if (memcmp(m_ProgressPeerMac, none, 6) == 0) return false;
  for (const auto& e : m_vecTopology)
    if (e.Device.bConnectToMe && memcmp(e.Device.MacAddr, m_ProgressPeerMac, 6) == 0) return true;
  return false;
}

// With bStart, ties the box to peerMac, resets it and schedules its opening through
// TimerShowProgressBar, timed when ulDuration is above 0. Without bStart, stops the box and the
// scheduling and clears the progress message. When TimerPopMsg was running it also resets the
// window counter.
void TFrameAdvancedWiFiDirect::StartWiFiDirectProgress(BYTE bStart, uint32_t ulDuration, const BYTE* peerMac) {
  if (bStart) {
    TFormProgressMsg* box = FormProgressMsg;
    if (!box) return;
    // The box belongs to this connection from its start: one held back follows its device,
    // never the device of a connection started before it.
    if (peerMac)
      memcpy(m_ProgressPeerMac, peerMac, sizeof m_ProgressPeerMac);
    else
      memset(m_ProgressPeerMac, 0, sizeof m_ProgressPeerMac);
    // A box whose progress timer still runs belongs to an earlier connection. It is closed so the
    // new one starts fresh.
    if (box->TimerProgress->GetEnabled()) {
      box->TimerProgress->SetEnabled(false);
      box->Close();
      box->m_strSuffix = "";
    }
    box->m_bSuccess = 0;
    // The start time that TimerShowProgressBarTimer subtracts to know how long the box was held
    // back.
    m_dwProgressAskedAt = GetTickCount();
    box->m_strMessage = m_strProgressMsg;
    box->m_strSuffix = m_strDisplayPIN;
    if (ulDuration > 0) {
      box->m_nDuration = ulDuration;
      box->m_bTimed = 1;
      TimerShowProgressBar->SetEnabled(true);
    } else {
      box->m_bTimed = 0;
      // An untimed start while a box is already open does not schedule another opening.
      if (!box->GetVisible()) TimerShowProgressBar->SetEnabled(true);
    }
    return;
  }
  TimerShowProgressBar->SetEnabled(false);
  memset(m_ProgressPeerMac, 0, sizeof m_ProgressPeerMac);
  if (FormProgressMsg) {
    FormProgressMsg->Close();
    FormProgressMsg->m_strSuffix = "";
  }
  if (TimerPopMsg->GetEnabled()) {
    // Pages of requests still in line open all the same, and a request's open page keeps its
    // watch.
    if (m_RequestsInLine.empty() && !RequestPageShown()) TimerPopMsg->SetEnabled(false);
    m_nPopWiFiDirectSettingWindows = 0;
  }
  m_strProgressMsg.clear();
}

// Refreshes the own-device panel from MyDeviceData and the counters, then rebuilds the own menu.
// The layout of the panel depends on the rule: owner (1) or otherwise.
void TFrameAdvancedWiFiDirect::ShowMyInfo() {
  const CUISTR& t = MainTexts();
  m_strMyDeviceName = WifiDirectName(MyDeviceData.chDeviceName, MyDeviceData.ulStringLen);
  // Doubling "&" keeps it a plain character in the caption, so "A&B" shows as "A&B" and not with
  // an underlined B.
  grpBoxDeivceInfo->SetText(ReplaceNoCase(t.STR_WIFIDIRECT_MYDEVICEINFO + " " + m_strMyDeviceName, "&", "&&"));
  lblSSIDText->SetText(t.STR_SSID);
  lblMACAddressText->SetText(t.STR_MAC_ADDRESS);
  lblMACAddress->SetText(m_strMyMacAddress);
  // Example: three topology entries turn the "%d" of the text into "3".
  m_strDeviceNum = ReplaceNoCase(t.STR_WIFIDIRECT_DEVICENUM, "%d", std::to_string(m_nVecTopologySize));
  lblDeviceNum->SetText(m_strDeviceNum);
  if (MyDeviceData.nRule == 1) {
    // An owner shows the SSID of the group it runs, as the driver runs it: an SSID proposed
    // before the group formed is no group's.
    NDIS_802_11_SSID running;
    memset(&running, 0, sizeof running);
    // A failed read keeps the SSID shown before.
    if (VOWLAPI.VOWL_ReadWiFiDirectGOssid(&running) == VOWL_ERROR_SUCCESS)
      m_strMySSID = WifiDirectName(reinterpret_cast<const char*>(running.Ssid), running.SsidLength);
  }
  lblSSID->SetText(m_strMySSID);
  if (MyDeviceData.nRule == 1) {
    lblSSID->SetVisible(true);
    // For an owner, the key row shows the own IP address instead; the WPS and key buttons and the
    // owner badge appear only once the own entry is in a group.
    lblPresharedKeyText->SetText(t.STR_IP);
    char ip[20];
    snprintf(ip, sizeof ip, "%d.%d.%d.%d", MyDeviceData.IpAddrs[0], MyDeviceData.IpAddrs[1], MyDeviceData.IpAddrs[2],
             MyDeviceData.IpAddrs[3]);
    lblPreSharedKey->SetText(ip);
    const bool ready = (MyDeviceData.EntryStatus & ENTRYSTATUS_INGROUP) != 0;
    BtnWPSConnect->SetVisible(ready);
    BtnSetGOKey->SetVisible(ready);
    ImgIm_GO->SetVisible(ready);
  } else {
    lblSSID->SetVisible(false);
    lblPresharedKeyText->SetText(t.STR_WIFIDIRECT_RULE);
    lblPreSharedKey->SetText(t.STR_WIFIDIRECT_CLIENT);
    BtnWPSConnect->SetVisible(false);
    BtnSetGOKey->SetVisible(false);
    ImgIm_GO->SetVisible(false);
  }
  // Being counted in a group of more than one also selects the in-group menu, even without the own
  // in-group flag.
  const bool inGroup = (MyDeviceData.EntryStatus & ENTRYSTATUS_INGROUP) != 0 || m_nNumOfMyGroup > 1;
  BuildMyPopupMenu(inGroup ? menuInGroup : menuNotInGroup);
}

// ---------------------------------------------------------------------------------------
// Menus
// ---------------------------------------------------------------------------------------
void TFrameAdvancedWiFiDirect::BuildMyPopupMenu(TMyMenuLayout layout) {
  const CUISTR& t = MainTexts();
  ClearPopupMenu(MyPopupMenu);
  int at = 0;
  auto add = [&](const std::string& caption, TNotifyEvent onClick) {
    // AddPopupMenuItem returns how many items it added, so at always points after the last one.
    at += AddPopupMenuItem(MyPopupMenu, at, caption, std::move(onClick));
  };
  const int scanAt = at;
  add(t.STR_WIFIDIRECT_SCAN, [this](TObject* s) { OnScan(s); });
  // During the scan cool-down a rebuilt menu keeps Scan disabled. The bounds check covers an add
  // that placed no item.
  if (m_bScanDisabled && scanAt < MyPopupMenu->GetItems()->GetCount())
    MyPopupMenu->GetItems()->GetItem(scanAt)->SetEnabled(false);
  if (layout != menuNotInGroup) add(t.STR_WIFIDIRECT_DISCONNECT, [this](TObject* s) { OnDisconnect(s); });
  if (layout == menuInitial || layout == menuNotInGroup)
    add(t.STR_WIFIDIRECT_AUTOGO, [this](TObject* s) { OnAutonomousGO(s); });
  if (layout == menuAutonomousGO)
    add(t.STR_WIFIDIRECT_DISABLE_AUTOGO, [this](TObject* s) { OnDisconnect(s); });
  if (m_bMediaServerInstalled) {
    add("-", nullptr);
    add(t.STR_WIFIDIRECT_MEDIA_SHARING, [this](TObject* s) { OnMediaSharing(s); });
  }
  // The stored profiles are managed from the own menu, after the separator.
  if (!m_bMediaServerInstalled) add("-", nullptr);
  add(t.STR_WIFIDIRECT_OPEN_PROFILE, [this](TObject* s) { OnManageProfile(s); });
}

// Connect is always offered; Provision only when the library supports advanced settings.
void TFrameAdvancedWiFiDirect::BuildDevicePopupMenu() {
  const CUISTR& t = MainTexts();
  ClearPopupMenu(DevicePopupMenu);
  int at = 0;
  at += AddPopupMenuItem(DevicePopupMenu, at, t.STR_WIFIDIRECT_CONNECT, [this](TObject* s) { OnConnectDevice(s); });
  if (VOWLAPI.bSupportAdvanceSettings)
    at += AddPopupMenuItem(DevicePopupMenu, at, t.STR_WIFIDIRECT_PROVISION, [this](TObject* s) { OnProvision(s); });
}

// One-shot end of the scan cool-down. The Scan item is found by its caption, so a menu rebuilt
// meanwhile is still matched; -1 means not found.
void TFrameAdvancedWiFiDirect::TimerDisableScanTimer(TObject*) {
  TimerDisableScan->SetEnabled(false);
  m_bScanDisabled = 0;
  const int i = FindPopupMenuItem(MyPopupMenu, MainTexts().STR_WIFIDIRECT_SCAN);
  if (i >= 0) MyPopupMenu->GetItems()->GetItem(i)->SetEnabled(true);
}

// ---------------------------------------------------------------------------------------
// Commands
// ---------------------------------------------------------------------------------------
bool TFrameAdvancedWiFiDirect::RunSettingWizard(int32_t action) {
  TFormWiFiDirectSetting* wizard = FormWiFiDirectSetting;
  if (!wizard) return false;
  // An open window keeps its own action: it decides what its buttons do.
  if (wizard->GetVisible()) {
    DebugPrint(1, "[Stelvon] the Wi-Fi Direct settings window is already open (action %d)\n", action);
    return false;
  }
  wizard->m_enumActionTpye = action;
  if (FormMain) {
    wizard->SetTop(FormMain->GetTop() + FormMain->GetHeight());
    wizard->SetLeft(FormMain->GetLeft());
  }
  wizard->ShowModal();
  return true;
}

void TFrameAdvancedWiFiDirect::OnScan(TObject*) {
  if (!PageUsable("scan")) return;
  auto cmd = WifiDirectCommand(CONFIG_MODE_SCAN);
  // Unlike the switch-on command, the scan caps the name length at the field size.
  cmd.MyDeviceName.ulStringLen = std::min<uint32_t>(MyDeviceData.ulStringLen, WIFIDIRECT_NAME_BYTES);
  memcpy(cmd.MyDeviceName.chString, MyDeviceData.chDeviceName, sizeof cmd.MyDeviceName.chString);
  SendWiFiDirectCommand(cmd, "TFrameAdvancedWiFiDirect::OnScan", "search for Wi-Fi Direct devices");
  // The cool-down starts whatever the command returned, even after a refusal.
  if (MyPopupMenu->GetItems()->GetCount() > 0) MyPopupMenu->GetItems()->GetItem(0)->SetEnabled(false);
  m_bScanDisabled = 1;
  TimerDisableScan->SetEnabled(true);
}

// Acts as a toggle: when already the autonomous owner, this disconnects instead. Otherwise the
// settings window runs, and m_bOK after it decides the state and menu.
void TFrameAdvancedWiFiDirect::OnAutonomousGO(TObject* Sender) {
  if (!PageUsable("autonomous group owner")) return;
  if (m_bEnableAutonomousGO) {
    OnDisconnect(Sender);
    return;
  }
  RunSettingWizard(ACTION_AUTONOMOUSGO);
  if (m_bOK) {
    m_bEnableAutonomousGO = 1;
    BuildMyPopupMenu(menuAutonomousGO);
  }
}

// Not gated by PageUsable, so OnAutonomousGO's toggle and the menu's disable item reach it alike.
// The local state is reset whatever the command returned.
void TFrameAdvancedWiFiDirect::OnDisconnect(TObject*) {
  SendWiFiDirectCommand(WifiDirectCommand(CONFIG_MODE_DISCONNECT), "TFrameAdvancedWiFiDirect::OnDisconnect",
                        "leave the Wi-Fi Direct group");
  StartWiFiDirectProgress(FALSE, 0);
  m_bEnableAutonomousGO = 0;
  BuildMyPopupMenu(menuInitial);
}

// Provisions the device selected in the device menu, sending exactly one name and one address.
void TFrameAdvancedWiFiDirect::OnProvision(TObject*) {
  if (!PageUsable("provision")) return;
  auto cmd = WifiDirectCommand(CONFIG_MODE_PROVISION);
  cmd.nNumOfDeviceName = 1;
  memcpy(cmd.DeviceNameList[0], m_SeleteDeviceEntry.chDeviceName,
         std::min<uint32_t>(m_SeleteDeviceEntry.ulStringLen, WIFIDIRECT_NAME_BYTES));
  cmd.nNumOfMacAddr = 1;
  memcpy(cmd.MacAddrList[0], m_SeleteDeviceEntry.MacAddr, 6);
  const std::string name = WifiDirectName(m_SeleteDeviceEntry.chDeviceName, m_SeleteDeviceEntry.ulStringLen);
  SendWiFiDirectCommand(cmd, "TFrameAdvancedWiFiDirect::OnProvision", "provision " + name);
}

// Connects to the selected device through the settings window, or invites it into this device's
// group. Refused targets: a device already connected here; a device with rule 3 or bit 0 set in
// its entry status; an owner (rule 1) while this device runs concurrently, is itself an owner or
// is in a group of more than one.
void TFrameAdvancedWiFiDirect::OnConnectDevice(TObject*) {
  if (!PageUsable("connect")) return;
  const _DEVICE_ENTRY& peer = m_SeleteDeviceEntry;
  const int mode = VOWLAPI.VOWL_QueryOPMode();
  const bool ownerRefused =
      peer.nRule == 1 && (mode == OP_MODE_STA_WIFI_DIRECT || MyDeviceData.nRule == 1 || m_nNumOfMyGroup > 1);
  if (peer.bConnectToMe || ownerRefused || peer.nRule == 3 || (peer.EntryStatus & 1)) {
    DebugPrint(3, "[Stelvon] TFrameAdvancedWiFiDirect::OnConnectDevice: the device cannot be joined\n");
    return;
  }
  const std::string name = WifiDirectName(peer.chDeviceName, peer.ulStringLen);
  // A rule-2 peer while this device is a rule-2 member of a group of more than one is invited, not
  // connected.
  if (peer.nRule == 2 && m_nNumOfMyGroup > 1 && MyDeviceData.nRule == 2) {
    // Invite the peer into the group this device is a member of.
    if (ShowMessageBox(ReplaceNoCase(MainTexts().STR_MSG_WARNING_CONFIG_GO, "%s", name), 1) == 1) {
      auto cmd = WifiDirectCommand(CONFIG_MODE_APPLY_PROFILE);
      memcpy(cmd.DeviceNameList[0], name.data(), name.size());
      memcpy(cmd.MacAddrList[0], peer.MacAddr, 6);
      SendWiFiDirectCommand(cmd, "TFrameAdvancedWiFiDirect::OnConnectDevice", "invite " + name + " into the group");
    } else {
      DebugPrint(3, "[Stelvon] TFrameAdvancedWiFiDirect::OnConnectDevice: invitation cancelled\n");
    }
    return;
  }
  const _DEVICE_ENTRY chosen = peer;  // the selection may change while the wizard is open
  RunSettingWizard(ACTION_CONNECT);
  if (m_bOK) {
    m_strProgressMsg = MainTexts().STR_WIFIDIRECT_CONNECT_WAIT;
    // The box is timed at 50000 ms and follows the chosen device, so it is dropped once that
    // device joins.
    StartWiFiDirectProgress(TRUE, 50000, chosen.MacAddr);
  }
}

// Opens the media-sharing window without a modal run, below the main form; an open window is left
// as it is.
void TFrameAdvancedWiFiDirect::OnMediaSharing(TObject*) {
  if (!PageUsable("media sharing")) return;
  TFormWiFiDirectMediaSharing* f = FormWiFiDirectMediaSharing;
  if (!f) return;
  if (f->GetVisible()) {
    DebugPrint(3, "[Stelvon] the media-sharing window is already open\n");
    return;
  }
  if (FormMain) {
    f->SetLeft(FormMain->GetLeft());
    f->SetTop(FormMain->GetTop() + FormMain->GetHeight());
  }
  f->Show();
}

// Same as media sharing for the profile window; an open one is silently left.
void TFrameAdvancedWiFiDirect::OnManageProfile(TObject*) {
  if (!PageUsable("profiles")) return;
  TFormWiFiDirectProfile* f = FormWiFiDirectProfile;
  if (!f || f->GetVisible()) return;
  if (FormMain) {
    f->SetLeft(FormMain->GetLeft());
    f->SetTop(FormMain->GetTop() + FormMain->GetHeight());
  }
  f->Show();
}

// ---------------------------------------------------------------------------------------
// The own icons
// ---------------------------------------------------------------------------------------
bool TFrameAdvancedWiFiDirect::PageUsable(const char* what) const {
  if (GetEnabled()) return true;
  DebugPrint(3, "[Stelvon] the Wi-Fi Direct page is disabled: %s not done\n", what);
  return false;
}

void TFrameAdvancedWiFiDirect::ImgWiFiDirectOffDblClick(TObject*) {
  if (!PageUsable("switch on")) return;
  // Reads the driver, always asks for the device name and writes the flag.
  EnableOrDisableWiFiDirect(TRUE, TRUE, TRUE, TRUE);
}

void TFrameAdvancedWiFiDirect::ImgWiFiDirectOnDblClick(TObject*) {
  if (!PageUsable("switch off")) return;
  // On confirmation, switches off without reading the driver and clears the flag.
  if (ShowMessageBox(MainTexts().STR_WIFIDIRECT_OFF_MSG, 1) == 1) EnableOrDisableWiFiDirect(FALSE, FALSE, FALSE, TRUE);
}

// Also rebuilds the own menu through ShowMyInfo.
void TFrameAdvancedWiFiDirect::ImgWiFiDirectOnClick(TObject*) { ShowMyInfo(); }
