// TFormMain: the window's layout at each showing, hiding to the tray, the satellite
// windows (placing, docking, dragging along), the button rights and the control of the
// system's zero-configuration service.
#include <cstring>
#include <string>

#include "AboutForm.h"
#include "AdvancedForm.h"
#include "ClientCommon.h"
#include "ExtendedAPForm.h"
#include "LinkInfoForm.h"
#include "MainForm.h"
#include "MainFormInternal.h"
#include "VoCommon.h"
#include "ProfileEditForm.h"
#include "ProfileForm.h"
#include "ResourceForm.h"
#include "SiteSurveyForm.h"
#include "SkinWindow.h"
#include "WiFiDirectMediaSharingForm.h"
#include "WiFiDirectProfileForm.h"
#include "WiFiDirectSettingForm.h"
#include "winapi_ext.h"

namespace {

// Does nothing when either picture is missing; otherwise the target takes a copy of the source's
// picture.
void CopyPicture(TImage* to, TImage* from) {
  if (to && from) to->GetPicture()->Assign(from->GetPicture());
}

// The four picture slots of a main-window button: normal, pressed, disabled, disabled.
void SetButtonSlots(TVoImage* b, TImage* normal, TImage* down, TImage* disabled) {
  // A button without a normal picture is left as it is. Only empty slots are filled, so pictures
  // already set on the button stay. The close button passes nullptr for disabled, which leaves its
  // slots 2 and 3 set to nullptr.
  if (!b || !normal) return;
  if (!b->Image0) b->SetImage0(normal);
  if (!b->Image1) b->SetImage(1, down);
  if (!b->Image2) b->SetImage(2, disabled);
  if (!b->Image3) b->SetImage(3, disabled);
}

// Writes the Enabled property only when it would change, so an unchanged right causes no redundant
// update.
void SetEnabledIfDiffers(TControl* c, bool enabled) {
  if (c && c->GetEnabled() != enabled) c->SetEnabled(enabled);
}

// Whether the hard-wired zero-configuration interface flag bit is set.
constexpr DWORD kZeroConfigControlBit = 0x8000;
// The trailing backslash is needed: the adapter's instance ID is appended directly to form the
// full key path.
const char kZeroConfigKey[] = "SOFTWARE\\Microsoft\\WZCSVC\\Parameters\\Interfaces\\";
const char kZeroConfigService[] = "WZCSVC";

// Sets the service's start type, every other setting unchanged, with the two log texts.
void ChangeStartType(SC_HANDLE service, DWORD startType) {
  // SERVICE_NO_CHANGE and the null arguments leave the service type, error control, path, group,
  // dependencies, account and display name unchanged. Only the start type is written.
  if (ChangeServiceConfigA(service, SERVICE_NO_CHANGE, startType, SERVICE_NO_CHANGE, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr, nullptr))
    DebugPrint(3, "[Stelvon] ChangeServiceConfig SUCCESS\n");
  else
    DebugPrint(3, "[Stelvon] ChangeServiceConfig\n");
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Showing and hiding
// ---------------------------------------------------------------------------------------
void TFormMain::FormShow(TObject*) {
  DebugPrint(3, "[Stelvon] TFormMain::FormShow\n");
  // The window is dragged only while shown: its own drag handlers, which carry the docked
  // satellites along, stand in for the base window's on the background and the caption.
  ImgBackground->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    ImgBackgroundMouseDown(s, b, sh, x, y);
  };
  ImgBackground->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { ImgBackgroundMouseMove(s, sh, x, y); };
  // The caption shares the background's handlers, so pressing either one drags the window and its
  // satellites.
  lblCaptionText->OnMouseDown = ImgBackground->OnMouseDown;
  lblCaptionText->OnMouseMove = ImgBackground->OnMouseMove;

  // Without a resource store, steps 2 and 4 are skipped, but the hints are still set from the text
  // table, which may be empty.
  TFormResource* r = FormResource;
  const CUISTR& t = MainTexts();
  if (r) {
    SetButtonSlots(SysBtnClose, r->ImgBtnMainFormClose_Normal, r->ImgBtnMainFormClose_Down, nullptr);
    SetButtonSlots(BtnExtendedAP, r->ImgBtnExtendedAP_Normal, r->ImgBtnExtendedAP_Down, r->ImgBtnExtendedAP_Disabled);
    SetButtonSlots(BtnSiteSurvey, r->ImgBtnSiteSurvey_Normal, r->ImgBtnSiteSurvey_Down, r->ImgBtnSiteSurvey_Disabled);
    SetButtonSlots(BtnLinkInfo, r->ImgBtnLinkInfo_Normal, r->ImgBtnLinkInfo_Down, r->ImgBtnLinkInfo_Disabled);
    SetButtonSlots(BtnProfile, r->ImgBtnProfile_Normal, r->ImgBtnProfile_Down, r->ImgBtnProfile_Disabled);
    SetButtonSlots(BtnAdvanced, r->ImgBtnAdvanced_Normal, r->ImgBtnAdvanced_Down, r->ImgBtnAdvanced_Disabled);
    SetButtonSlots(BtnAbout, r->ImgBtnAbout_Normal, r->ImgBtnAbout_Down, r->ImgBtnAbout_Disabled);
    // 2. Pictures of the skin store.
    CopyPicture(SysBtnClose, r->ImgBtnMainFormClose_Normal);
    CopyPicture(ImgPartition, r->ImgMainFormPartition);
    CopyPicture(BtnLinkInfo, r->ImgBtnLinkInfo_Normal);
    CopyPicture(BtnSiteSurvey, r->ImgBtnSiteSurvey_Normal);
    CopyPicture(BtnAbout, r->ImgBtnAbout_Normal);
    CopyPicture(BtnExtendedAP, r->ImgBtnExtendedAP_Normal);
    CopyPicture(ImgRadioOff, r->ImgMainFormRadioOff);
    CopyPicture(ImgRadioOn, r->ImgMainFormRadioOn);
    CopyPicture(ImgLinkQuality, r->ImgMainFormLinkQuality);
    CopyPicture(ImgLinkQualityDiabled, r->ImgMainFormLinkQualityDisabled);
    CopyPicture(ImgLinkQualityDisconnected, r->ImgMainFormLinkQualityDisconnected);
    CopyPicture(ImgKeyEnable, r->ImgMainFormKeyEnabled);
    CopyPicture(ImgKeyDisabled, r->ImgMainFormKeyDisabled);
    // Pictures whose place has no size of its own take the size of their picture.
    for (TImage* i : {static_cast<TImage*>(ImgLinkQuality), ImgLinkQualityDiabled,
                      static_cast<TImage*>(ImgLinkQualityDisconnected), ImgKeyEnable, ImgKeyDisabled, ImgPartition})
      if (i->GetWidth() == 0 || i->GetHeight() == 0) i->SetAutoSize(true);
  }
  // 3. Hints.
  ImgRadioOff->SetHint(t.STR_RADIOON);
  ImgRadioOn->SetHint(t.STR_RADIOOFF);
  ImgLinkQuality->SetHint("");
  ImgLinkQualityDiabled->SetHint("");
  ImgLinkQualityDisconnected->SetHint("");
  ImgKeyEnable->SetHint(t.STR_NODECRYPTION);
  ImgKeyDisabled->SetHint(t.STR_DECRYPTION);
  SysBtnClose->SetHint(t.STR_BtnHintClose);
  BtnLinkInfo->SetHint(t.STR_BtnHintLinkInfo);
  BtnProfile->SetHint(t.STR_BtnHintProfile);
  BtnSiteSurvey->SetHint(t.STR_BtnHintSiteSurvey);
  BtnAdvanced->SetHint(t.STR_BtnHintAdvanced);
  BtnAbout->SetHint(t.STR_BtnHintAbout);
  BtnExtendedAP->SetHint(t.STR_BtnHintExtendedAP);
  // 4. Which buttons the settings file shows, at the skin's positions.
  if (r) {
    struct Row {
      const char* key;
      TImage* control;
      TImage* position;
    };
    // Each row pairs a settings key with a control and the skin picture that gives its position. A
    // row with a null position is placed at 0,0.
    const Row rows[] = {{"LinkInfo", BtnLinkInfo, r->ImgBtnLinkInfo_Normal},
                        {"Profile", BtnProfile, r->ImgBtnProfile_Normal},
                        {"SiteSurvey", BtnSiteSurvey, r->ImgBtnSiteSurvey_Normal},
                        {"Advanced", BtnAdvanced, r->ImgBtnAdvanced_Normal},
                        {"About", BtnAbout, r->ImgBtnAbout_Normal},
                        {"ExtendedAP", BtnExtendedAP, r->ImgBtnExtendedAP_Normal},
                        {"Partition", ImgPartition, r->ImgMainFormPartition},
                        {"Close", SysBtnClose, r->ImgBtnMainFormClose_Normal}};
    const VoProfileBatch batch;  // one look at the settings file for all the rows
    for (const Row& row : rows) {
      // A key missing from the settings file counts as true, so the control is shown.
      const bool shown = ReadIniBool("MainMenu", row.key, true, ".ini");
      const int left = row.position ? row.position->GetLeft() : 0;
      const int top = row.position ? row.position->GetTop() : 0;
      SetImageVisPos(row.control, left, top, shown);
    }
  }
  // 5.
  if (FormLinkInfo) FormLinkInfo->TimerLinkInfo->SetEnabled(true);
  // 6.
  ShoworHideSTAButton();
}

// Each open satellite is closed first, so none stays on the screen behind a hidden main window.
void TFormMain::SysBtnCloseClick(TObject* Sender) {
  if (FormLinkInfo) FormLinkInfo->SysBtnCloseClick(Sender);
  if (FormProfile) FormProfile->SysBtnCloseClick(Sender);
  if (FormProfileEdit) FormProfileEdit->SysBtnCloseClick(Sender);
  if (FormSiteSurvey) FormSiteSurvey->SysBtnCloseClick(Sender);
  if (FormAdvanced) FormAdvanced->SysBtnCloseClick(Sender);
  if (FormAbout) FormAbout->SysBtnCloseClick(Sender);
  if (FormExtendedAP) FormExtendedAP->SysBtnCloseClick(Sender);
  if (!VclNotificationArea()) {
    // No icon to hide behind: the window stays, the program's one way in and out.
    DebugPrint(3, "[Stelvon] no notification area: the main window stays on the screen\n");
    return;
  }
  Hide();
  // Hides the application's own window as well as the form, so nothing stays on the taskbar.
  // SetShowMainForm(false) keeps the form hidden until OnAppRestore shows it again.
  ShowWindow(Application->GetHandle(), SW_HIDE);
  Application->SetShowMainForm(false);
  Hide();
}

// Returns true only when the program ends, because there is no tray icon. With a tray icon the
// window only hides and false is returned.
bool TFormMain::CloseByUser(TObject* Sender) {
  if (VclNotificationArea()) {
    if (Sender != this) SysBtnCloseClick(Sender);  // the form's own close hides it already
    return false;
  }
  DebugPrint(3, "[Stelvon] no notification area: closing the main window ends the program\n");
  OnTrayExit(Sender);
  return true;
}

// ---------------------------------------------------------------------------------------
// Satellites
// ---------------------------------------------------------------------------------------

void TFormMain::BtnProfileClick(TObject*) {
  // Profile, Link Info, Extended AP and About dock below the main window. Site Survey docks to its
  // right and Advanced to its left.
  VoOpenDocked(FormProfile, this, TDockSide::Below);
}
void TFormMain::BtnLinkInfoClick(TObject*) {
  VoOpenDocked(FormLinkInfo, this, TDockSide::Below);
}
void TFormMain::BtnExtendedAPClick(TObject*) {
  VoOpenDocked(FormExtendedAP, this, TDockSide::Below);
}
void TFormMain::BtnAboutClick(TObject*) { VoOpenDocked(FormAbout, this, TDockSide::Below); }
void TFormMain::BtnSiteSurveyClick(TObject*) {
  VoOpenDocked(FormSiteSurvey, this, TDockSide::Right);
}
void TFormMain::BtnAdvancedClick(TObject*) {
  VoOpenDocked(FormAdvanced, this, TDockSide::Left);
}

// Only a left-button press records the window's place and the press point. ImgBackgroundMouseMove
// moves the window by the cursor's distance from that point.
void TFormMain::ImgBackgroundMouseDown(TObject*, TMouseButton, TShiftState Shift, int X, int Y) {
  if (Shift.Contains(ssLeft)) {
    m_nMainTop = GetTop();
    m_nMainLeft = GetLeft();
    m_nPressX = X;
    m_nPressY = Y;
  }
}

void TFormMain::ImgBackgroundMouseMove(TObject*, TShiftState Shift, int X, int Y) {
  // On the first move, the previous position starts at the press point, so a move that has not
  // left the press point does not shift the window.
  if (!dragPrevSet_) {
    dragPrevX_ = m_nPressX;
    dragPrevY_ = m_nPressY;
    dragPrevSet_ = true;
  }
  if (Shift.Contains(ssLeft)) {
    const TPoint from(GetLeft(), GetTop());
    // Each axis moves only when its coordinate changed since the last event. For example, pressed
    // at X=50 and moved to X=53, the window's left grows by 3. The control then moves with the
    // window, so the cursor is back at X=50 within it.
    if (X != dragPrevX_) {
      SetLeft(GetLeft() + X - m_nPressX);
      m_nMainLeft = GetLeft();
    }
    if (Y != dragPrevY_) {
      int top = GetTop() + Y - m_nPressY;
      // 20 pixels of the window stay above the bottom of the desktop's work area (the whole
      // desktop's: the window may go onto a monitor below).
      const int limit = Screen->GetDesktopWorkAreaRect().Bottom - 20;
      if (top > limit) top = limit;
      SetTop(top);
      m_nMainTop = GetTop();
    }
    // The docked satellites take their places beside the main window where it now is (a
    // limited top included).
    FollowDocked(from);
  }
  // The previous position is updated even without the left button, so the next drag compares
  // against the latest point.
  dragPrevX_ = X;
  dragPrevY_ = Y;
}

// Nine satellite windows. This list feeds both FollowDocked and the desktop-change handling in
// WndProc.
std::vector<TForm*> TFormMain::DockableForms() const {
  return {FormLinkInfo,  FormProfile,    FormSiteSurvey,        FormAbout,
          FormAdvanced,  FormExtendedAP, FormWiFiDirectSetting, FormWiFiDirectProfile,
          FormWiFiDirectMediaSharing};
}

void TFormMain::FollowDocked(TPoint From) { VoFollowDocked(this, DockableForms(), From); }

// The docking test depends only on the form and the given rectangle. MainForm is not used.
bool TFormMain::IsDockedToMainForm(TForm* MainForm, TForm* Form, int Top, int Left, int Height, int Width) {
  (void)MainForm;
  return VoIsDocked(Form, Top, Left, Height, Width);
}

// ---------------------------------------------------------------------------------------
// Button rights
// ---------------------------------------------------------------------------------------
void TFormMain::ShoworHideSTAButton() {
  DebugPrint(3, "[Stelvon] --> TFormMain::ShoworHideSTAButton\n");
  // When VOWL_IsZeroConfig reports 2 and VOWL_GetWinOS is below 10, the profile, advanced, WPS,
  // CCX and radio controls below are disabled.
  const bool legacyZc = VOWLAPI.VOWL_IsZeroConfig() == 2 && VOWLAPI.VOWL_GetWinOS() < 10;
  // 1, 2.
  SetEnabledIfDiffers(BtnProfile, !legacyZc);
  const bool advancedAllowed =
      VOWLAPI.VOWL_DetectUserAdmin() != 0 || VOWLAPI.VOWL_IsAllowStandardUserSetAdvance() != 0;
  // Advanced needs an administrator, or the library's permission for standard users to change
  // advanced settings.
  SetEnabledIfDiffers(BtnAdvanced, !legacyZc && advancedAllowed);
  // The link, for rule 4.
  const WLAN_STATUS status = QueryLinkStatus({1});
  // 3.
  if (FormProfile) SetEnabledIfDiffers(FormProfile->BtnProfileWPS, !legacyZc && VOWLAPI.VOWL_DetectUserAdmin() != 0);
  if (FormAdvanced) {
    // 4.
    const bool admin = VOWLAPI.VOWL_DetectUserAdmin() != 0;
    const bool connected = status.status == VoStatus_Connected;
    // An administrator connected to an IBSS network gets WMM disabled. A non-administrator, the
    // legacy zero-config case, no connection, or an infrastructure network enables it. An
    // administrator connected to any other network type leaves the tab as it is.
    if (admin && !legacyZc && connected && status.networkType == Ndis802_11IBSS)
      SetEnabledIfDiffers(FormAdvanced->TabBtnWMM, false);
    else if (legacyZc || !admin || !connected || status.networkType == Ndis802_11Infrastructure)
      SetEnabledIfDiffers(FormAdvanced->TabBtnWMM, true);
    // 5.
    SetEnabledIfDiffers(FormAdvanced->TabBtnCCX, !legacyZc && VOWLAPI.VOWL_DetectUserAdmin() != 0);
  }
  // 6.
  const bool radioUsable = !legacyZc && !m_bHwRadioOff;
  // Both radio pictures are disabled while the hardware radio switch is off.
  ImgRadioOn->SetEnabled(radioUsable);
  ImgRadioOff->SetEnabled(radioUsable);
  // 7.
  if (VOWLAPI.VOWL_GetWinOS() < 12) {
    // Below OS code 12 the button is simply hidden. In the next branch it is hidden and any open
    // Extended AP window is also closed.
    BtnExtendedAP->SetVisible(false);
  } else if (m_bHideAPButton || !VOWLAPI.VOWL_DetectUserAdmin()) {
    BtnExtendedAP->SetVisible(false);
    if (FormExtendedAP) FormExtendedAP->SysBtnCloseClick(this);
  } else {
    BtnExtendedAP->SetVisible(true);
  }
}

// ---------------------------------------------------------------------------------------
// The system's zero-configuration service
// ---------------------------------------------------------------------------------------
void TFormMain::EnableZeroConfigControl() {
  char instance[256];
  memset(instance, 0, sizeof(instance));
  VOWLAPI.VOWL_ReadNetCfgInstanceID(instance);
  // The buffer is zeroed and its last byte forced to zero, so the instance ID stays terminated
  // even if the library fills all 256 bytes.
  instance[sizeof(instance) - 1] = 0;

  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  // Each early return closes the handles opened so far. The registry and the service are left
  // untouched when the service cannot be opened or queried.
  if (!manager) return;
  SC_HANDLE service = OpenServiceA(manager, kZeroConfigService, SERVICE_ALL_ACCESS);
  if (!service) {
    CloseServiceHandle(manager);
    return;
  }
  SERVICE_STATUS st{};
  if (!QueryServiceStatus(service, &st)) {
    CloseServiceHandle(service);
    CloseServiceHandle(manager);
    return;
  }
  const std::string path = std::string(kZeroConfigKey) + instance;
  REGSAM access = KEY_ALL_ACCESS;
  // The 64-bit registry view is requested when VOWL_GetWinOS is 8 or more and the process runs
  // under WOW64.
  if (VOWLAPI.VOWL_GetWinOS() >= 8 && VOWLAPI.VOWL_IsWow64()) access |= KEY_WOW64_64KEY;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, access, &key) != ERROR_SUCCESS) {
    DebugPrint(3, "[Stelvon] RegOpenKeyEx '%s' failed\n", path.c_str());
  } else {
    DWORD flags = 0, type = 0, size = sizeof(flags);
    if (RegQueryValueExA(key, "ControlFlags", nullptr, &type, reinterpret_cast<BYTE*>(&flags), &size) !=
        ERROR_SUCCESS) {
      DebugPrint(3, "[Stelvon] RegQueryValueEx '%s' failed\n", "ControlFlags");
    } else if (!(flags & kZeroConfigControlBit)) {
      if (st.dwCurrentState == SERVICE_RUNNING || st.dwCurrentState == SERVICE_START_PENDING)
        StopZeroConfigService(false);
      flags |= kZeroConfigControlBit;
      // The write never exceeds the DWORD it holds, whatever size the read reported.
      if (size > sizeof(flags)) size = sizeof(flags);
      if (RegSetValueExA(key, "ControlFlags", 0, type, reinterpret_cast<const BYTE*>(&flags), size) != ERROR_SUCCESS)
        DebugPrint(3, "[Stelvon] RegSetValueEx REGSTR_CONTROL_FLAGS failed\n");
    }
    RegCloseKey(key);
  }
  // The service is started again even when the registry step failed. Its status is re-read because
  // the stop above may have changed it.
  if (QueryServiceStatus(service, &st) && st.dwCurrentState != SERVICE_RUNNING &&
      st.dwCurrentState != SERVICE_START_PENDING)
    StartServiceA(service, 0, nullptr);
  // The auto start type is written after the start attempt, so the service also starts at the next
  // boot.
  ChangeStartType(service, SERVICE_AUTO_START);
  CloseServiceHandle(service);
  CloseServiceHandle(manager);
}

bool TFormMain::StopZeroConfigService(bool setDemandStart) {
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  // Returns true only when a stop request was accepted. A service already stopped, or one that
  // cannot be opened, returns false. The demand start type is written whenever the service opens
  // and setDemandStart is set, regardless of the stop result.
  if (!manager) return false;
  bool stopped = false;
  if (SC_HANDLE service = OpenServiceA(manager, kZeroConfigService, SERVICE_ALL_ACCESS)) {
    SERVICE_STATUS st{};
    if (QueryServiceStatus(service, &st) && st.dwCurrentState != SERVICE_STOPPED)
      stopped = ControlService(service, SERVICE_CONTROL_STOP, &st) != 0;
    if (setDemandStart) ChangeStartType(service, SERVICE_DEMAND_START);
    CloseServiceHandle(service);
  }
  CloseServiceHandle(manager);
  return stopped;
}
