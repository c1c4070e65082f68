// TFormMain: window messages, the satellite windows and their docking, the hand-over to the
// client through the mode switcher, and the exit.
#include <cstring>
#include <string>

#include "ApAboutForm.h"
#include "ApCommon.h"
#include "ApMainForm.h"
#include "ApNeighbourForms.h"
#include "ApResourceForm.h"
#include "SkinWindow.h"
#include "VoCommon.h"

// ---------------------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------------------
void TFormMain::WndProc(TMessage& Message) {
  // After an automatic resume from sleep the settings are applied again once the driver is ready;
  // the message then still goes on to the base handler below.
  if (Message.Msg == WM_POWERBROADCAST && Message.WParam == PBT_APMRESUMEAUTOMATIC) {
    DebugPrint(3, "[ApCfg] WndProc: PBT_APMRESUMEAUTOMATIC\n");
    ApplyWhenDriverReady();
  } else if (Message.Msg == WM_DEVICECHANGE) {
    // A device change only sets the removed flag, and only when the library is loaded and reports
    // no device; the card-check timer acts on the flag by hiding the windows and looking for an
    // adapter.
    if (VOAPAPI.hDll && !VOAPAPI.VOAP_IsDeviceExist(&VOAPAPI.AdapterInfo)) VOAPAPI.bDeviceRemoved = 1;
  } else if (VoFollowDesktop(this, Message, DockableForms(), [this](TMessage& m) { TFormBase::WndProc(m); })) {
    // The place remembered for the drag (also in the middle of one) becomes the new one.
    m_nDragLeft = GetLeft();
    m_nDragTop = GetTop();
    // The follower was given the base handler, so a message it reports as taken is not passed on a
    // second time below.
    return;
  }
  TFormBase::WndProc(Message);
}

// Shows the window the same way the tray launch does; nothing is read from the message.
void TFormMain::OnShowMainMessage(TMessage&) {
  DebugPrint(4, "[ApCfg] TFormMain: message 0x501\n");
  OnTrayLaunch(this);
}

void TFormMain::OnTrayLaunch(TObject*) {
  // An open adapter chooser comes first: it is brought to the front and the main window stays as
  // it is.
  if (BringUpAdapterChooser()) return;
  // Without a notification area this is a second start or the area gone: the window comes
  // up without an adapter too (it is the program's only window).
  if (VclNotificationArea() && (!VOAPAPI.hDll || !VOAPAPI.VOAP_IsDeviceExist(&VOAPAPI.AdapterInfo))) return;
  Application->Restore();
  OnAppRestore(this);
}

void TFormMain::OnTrayExitMessage(TMessage&) {
  DebugPrint(3, "[ApCfg] TFormMain: MSG_TRAY_EXIT\n");
  // When the OS value is 10 or more and the library exports the call, the library's wireless
  // profiles are deleted before the normal exit.
  if (VOAPAPI.VOAP_GetWinOS() >= 10 && VOAPAPI.VOAP_WlanDeleteAllCorvaneWindowsProfiles)
    VOAPAPI.VOAP_WlanDeleteAllCorvaneWindowsProfiles();
  OnTrayExit(this);
}

void TFormMain::OnTrayExit(TObject*) {
  DebugPrint(3, "[ApCfg] --> TFormMain::OnTrayExit\n");
  // The help window's title comes from the .INI settings; when none is set, no help windows are
  // closed.
  const std::string help = ReadIniString("Settings", "HelpFileTitle", "", ".INI");
  if (!help.empty()) {
    CloseWindowsTitled(help);
    CloseWindowsTitled("HTML Help");
  }
  // RemoveTrayIcon clears its shown flag, so a later removal finds nothing to do; Terminate then
  // ends the application's message loop.
  RemoveTrayIcon();
  Application->Terminate();
}

// Returns an empty string when any value fails its check, and otherwise the switcher's command
// line. For example, with utility u.exe, folder Apps, name Panel and ID H1, the result is the
// quoted switcher name, OFF, u.exe and a fixed word, followed by "Apps" "Panel" "H1" with each of
// the last three in quotes.
std::string TFormMain::SwitcherCommandLine() {
  const ADAPTER_INFO& a = VOAPAPI.AdapterInfo;
  // The hardware ID field need not end with a terminator: strnlen stops at the array size, so a
  // full field gives its whole length and nothing past it is read.
  const std::string hardwareId(a.chHardwareID, strnlen(a.chHardwareID, sizeof(a.chHardwareID)));
  const struct {
    const std::string& value;
    bool quoted;
  } fields[] = {{VOAPAPI.strUtilityFileName, false},
                {VOAPAPI.strShortcutFolderName, true},
                {VOAPAPI.strShortcutUIName, true},
                {hardwareId, true}};
  for (const auto& f : fields) {
    // The three quoted values only need to be quotable text, but the unquoted utility name must be
    // a single plain word; any other value would break the command line or add words to it.
    const bool safe = f.quoted ? VoApIsQuotableCommandText(f.value) : VoApIsPlainCommandWord(f.value);
    if (!safe) {
      DebugPrint(1, "[ApCfg] RaZiza not started: the value '%s' cannot stand in its command line\n", f.value.c_str());
      return std::string();
    }
  }
  return "\"RaZiza.exe\" OFF " + VOAPAPI.strUtilityFileName + " Brimmar \"" + VOAPAPI.strShortcutFolderName + "\" \"" +
         VOAPAPI.strShortcutUIName + "\" \"" + hardwareId + "\"";
}

void TFormMain::OnTraySwitchSTA(TObject*) {
  DebugPrint(3, "[ApCfg] --> TFormMain::OnTraySwitchSTA\n");
  // 1.
  if (VOAPAPI.VOAP_DetectMoreThanOneProcess()) {
    ShowSystemMessageBox(ApTexts().STR_UI_LOCKED, Application->GetHandle(), ApTexts().STR_BRIMMAR_MESSAGE, 0);
    return;
  }
  // The command line is checked while the access point still runs: a value that cannot
  // stand in it leaves everything as it is.
  const std::string command = SwitcherCommandLine();
  if (command.empty()) return;
  // 2.
  VOAPAPI.VOAP_SetOPMode(0);
  VOAPAPI.VOAP_RestoreStationSetting();
  if (VOAPAPI.VOAP_GetWinOS() >= 10) VOAPAPI.VOAP_DeleteVistaWindowsProfile();
  // 3.
  OnTrayExit(this);
  // 4.
  const UINT result = WinExec(command.c_str(), SW_MINIMIZE);
  // WinExec returns a value above 31 on success; a failure is only logged, because the exit is
  // already under way.
  if (result <= 31) DebugPrint(1, "[ApCfg] WinExec(RaZiza.exe) failed: %u\n", result);
}

void TFormMain::FormDestroy(TObject*) {
  DebugPrint(3, "[ApCfg] --> TFormMain::FormDestroy\n");
  // Only a library that was initialised is shut down, and clearing the flag at the end makes a
  // repeated call do nothing.
  if (!m_bLibraryInitialized) return;
  if (VOAPAPI.VOAP_GetWinOS() >= 7) VOAPAPI.VOAP_DisableDhcpServer();
  // No DHCP thread may still be inside the library when its use ends.
  ApJoinDhcpServerThreads();
  VOAPAPI.VOAP_DeInitial();
  m_bLibraryInitialized = false;
}

// ---------------------------------------------------------------------------------------
// Satellites
// ---------------------------------------------------------------------------------------
void TFormMain::SysBtnCloseClick(TObject*) {
  // Every open satellite closes: the wizard and the advanced settings through Close, and the other
  // three through their own close-button handlers.
  if (FormConfigAP) FormConfigAP->Close();
  if (FormAdvanced) FormAdvanced->Close();
  if (FormAccessControl) FormAccessControl->SysBtnCloseClick(this);
  if (FormAssociateList) FormAssociateList->SysBtnCloseClick(this);
  if (FormAbout) FormAbout->SysBtnCloseClick(this);
  if (!VclNotificationArea()) {
    // No icon to hide behind: the window stays, the program's one way in and out.
    DebugPrint(3, "[ApCfg] no notification area: the main window stays on the screen\n");
    return;
  }
  // Hiding leaves the program running behind its tray icon.
  Hide();
}

// Returns whether the close ends the program. With a notification area the result is false and the
// main window and satellites are only hidden; without one, OnTrayExit runs and the result is true.
bool TFormMain::CloseByUser(TObject* Sender) {
  if (VclNotificationArea()) {
    if (Sender != this) SysBtnCloseClick(Sender);  // the form's own close hides it already
    return false;
  }
  DebugPrint(3, "[ApCfg] no notification area: closing the main window ends the program\n");
  OnTrayExit(Sender);
  return true;
}

void TFormMain::BtnConfigAPClick(TObject*) {
  // The wizard, the advanced settings and About dock below the main window, access control docks
  // on the right, and the associated list docks on the left.
  VoOpenDocked(FormConfigAP, this, TDockSide::Below);
}
void TFormMain::BtnAdvancedClick(TObject*) {
  VoOpenDocked(FormAdvanced, this, TDockSide::Below);
}
void TFormMain::BtnAboutClick(TObject*) { VoOpenDocked(FormAbout, this, TDockSide::Below); }
void TFormMain::BtnAccessControlClick(TObject*) {
  VoOpenDocked(FormAccessControl, this, TDockSide::Right);
}
void TFormMain::BtnAssociateListClick(TObject*) {
  VoOpenDocked(FormAssociateList, this, TDockSide::Left);
}

void TFormMain::ImgBackgroundMouseDown(TObject*, TMouseButton, TShiftState Shift, int X, int Y) {
  // Only a left press starts a drag; the form's position and the press point inside the image are
  // kept as its origin.
  if (!Shift.Contains(ssLeft)) return;
  m_nDragTop = GetTop();
  m_nDragLeft = GetLeft();
  m_nDragX = X;
  m_nDragY = Y;
}

void TFormMain::ImgBackgroundMouseMove(TObject*, TShiftState Shift, int X, int Y) {
  // The first move compares against the press point, so a move to the same point causes no jump.
  if (!dragLastSet_) {
    dragLastX_ = m_nDragX;
    dragLastY_ = m_nDragY;
    dragLastSet_ = true;
  }
  if (Shift.Contains(ssLeft)) {
    const TPoint from(GetLeft(), GetTop());
    if (X != dragLastX_) {
      // The form moves by the pointer's offset from the press point. If the press was at X=10 and
      // the pointer is now at 15, the form moves 5 to the right, which brings the pointer back
      // over image point 10.
      SetLeft(GetLeft() + X - m_nDragX);
      m_nDragLeft = GetLeft();
    }
    if (Y != dragLastY_) {
      SetTop(GetTop() + Y - m_nDragY);
      m_nDragTop = GetTop();
    }
    // Each docked satellite moves by the same amount, measured from where the form was before this
    // move.
    FollowDocked(from);
  }
  // The last point is updated even with the button up, so the next move compares against the
  // pointer's real position.
  dragLastX_ = X;
  dragLastY_ = Y;
}

std::vector<TForm*> TFormMain::DockableForms() const {
  return {FormConfigAP, FormAdvanced, FormAccessControl, FormAssociateList, FormAbout};
}

void TFormMain::FollowDocked(TPoint From) { VoFollowDocked(this, DockableForms(), From); }

// Turns VoIsDocked's bool into the Win32 BOOL that callers of this method expect.
BOOL TFormMain::IsDockedTo(TForm* Child, int Top, int Left, int Height, int Width) {
  return VoIsDocked(Child, Top, Left, Height, Width) ? TRUE : FALSE;
}
