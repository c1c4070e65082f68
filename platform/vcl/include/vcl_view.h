// The presentation interface: how a view (platform/qtview) hears of the model's changes
// and hands user input back.  Without a view everything works headless.
#pragma once

#include "vcl_forms.h"

// The tray icon model kept from Shell_NotifyIconA.
struct TTrayIconState {
  HWND Wnd = nullptr;
  UINT ID = 0;
  UINT CallbackMessage = 0;
  String Tip;
  // Copy of the icon's images taken when the icon was set (empty: no icon).
  std::vector<TPixelImage> Icon;
  HICON IconHandle = nullptr;
  // The last balloon: title, text, flags (NIIF_...), timeout; BalloonCount counts them.
  String InfoTitle;
  String Info;
  DWORD InfoFlags = 0;
  UINT Timeout = 0;
  int BalloonCount = 0;
  bool Hidden = false;
};

// Notifications.  Pointers are keys; a control passed to ControlDestroyed must not be
// used.  All calls come on the user-interface thread.
class IVclView {
 public:
  virtual ~IVclView() = default;
  // A control got a parent (it is complete then; new children of shown forms appear here).
  virtual void ControlParented(TControl* Control) {}
  virtual void ControlDestroyed(TControl* Control) {}
  virtual void ControlChanged(TControl* Control, TViewChange What) {}
  // Whether the view shows the control now (has built its widget): then every change must
  // reach it at once.  A control the view does not show is read through its getters when the
  // view builds it.
  virtual bool Presents(TControl* Control) { return false; }
  virtual void FormShown(TForm* Form, bool Modal) {}
  virtual void FormHidden(TForm* Form) {}
  virtual void FormActivated(TForm* Form) {}
  // The program made the form the foreground window (SetForegroundWindow): it comes in front
  // as when activated, but a window whose group is down (minimised by the user, hidden by the
  // desktop) stays down; only a bring-up or ApplicationRestored brings the group back.
  virtual void FormForeground(TForm* Form) { FormActivated(Form); }
  // The application is brought back (Application->Restore: the user's own bring-up, a second
  // start, the tray): every window it has open comes back, stacked as the user left them.
  // Only this brings them back; a form shown or activated brings up itself alone.
  virtual void ApplicationRestored() {}
  virtual void MenuChanged(TMenuItem* Item) {}
  // Shows a popup menu at screen X, Y and waits for the choice; returns the chosen item
  // (null: none).  Return false from HandlesPopups to let the model decide (tests).
  virtual bool HandlesPopups() { return false; }
  virtual TMenuItem* PopupMenu(TPopupMenu* Menu, int X, int Y) { return nullptr; }
  virtual void TrayChanged(const TTrayIconState& Icon, bool Removed) {}
  // Whether the desktop shows the tray icons (has a notification area); without one they are
  // kept in the model only.
  virtual bool NotificationArea() { return true; }
  // Runs the event loop until done() holds.  Return false when the view has no loop; the
  // model then pumps the platform queue itself.
  virtual bool RunLoop(const std::function<bool()>& done, TForm* ModalForm) { return false; }
  // Handles the view's waiting events (Application->ProcessMessages).
  virtual void ProcessEvents() {}
  // File and folder dialogs; false from HandlesDialogs lets the model decide (tests).
  virtual bool HandlesDialogs() { return false; }
  virtual bool FileDialog(TOpenDialog* Dialog) { return false; }
  virtual bool FolderDialog(const String& Caption, String& Directory) { return false; }
  // Text measurement for automatic sizes; false uses the model's estimate.
  virtual bool MeasureText(const TFont* Font, const String& Text, int& Width, int& Height) { return false; }
  // The same for text broken at words into lines of at most WrapWidth pixels: the widest
  // line and the height of all lines.  False: the model estimates the lines from MeasureText.
  virtual bool MeasureWrappedText(const TFont* Font, const String& Text, int WrapWidth, int& Width, int& Height) {
    return false;
  }
  // Screen and work area (the primary monitor's); false uses the model's defaults (1920 x 1080,
  // work area 1920 x 1040).
  virtual bool ScreenSize(int& Width, int& Height) { return false; }
  virtual bool WorkArea(TRect& Area) { return false; }
  // Every monitor, the primary first, in the desktop's coordinates (one plane for all
  // monitors, whatever their scales); false: one monitor, ScreenSize and WorkArea's.
  virtual bool Monitors(std::vector<TVclMonitor>& List) { return false; }
  // Where the pointer is, in the desktop's coordinates; false: where the model last heard it.
  virtual bool PointerPos(TPoint& P) { return false; }
  // Another view (or none) takes this one's place: the model no longer reports to this view,
  // so it hears of no control's end from now on and must let go of every control it knows.
  virtual void Detached() {}
};

// Sets the view; the view it replaces hears Detached first.
void VclSetView(IVclView* View);
IVclView* VclView();

// The tray icons now shown (in the order they were added).
std::vector<TTrayIconState> VclTrayIcons();
// Whether the user can reach the tray icons: the desktop has a notification area (true
// without a view).  A program whose window only hides to its icon ends instead where false.
bool VclNotificationArea();
// The view tells that the desktop's notification area appeared or went away: the
// application's OnNotificationAreaChange runs.
void VclNotificationAreaChanged();
// The view tells that the monitors changed (one added or removed, one's size or work area
// changed): every top-level form's window procedure gets WM_DISPLAYCHANGE, with the primary
// monitor's colour depth in WParam and its width and height in LParam.
void VclDisplayChanged(int BitsPerPixel);

// User input from the view (or tests).  Coordinates are relative to the control.
namespace VclInput {
// Press, release: WM_xBUTTONDOWN/UP to the control; a release over the pressed control
// completes a click (Click before OnMouseUp).
void MouseDown(TControl* Control, TMouseButton Button, TShiftState Shift, int X, int Y);
void MouseUp(TControl* Control, TMouseButton Button, TShiftState Shift, int X, int Y);
// Move: CM_MOUSELEAVE to the control the mouse was over, CM_MOUSEENTER to this one, then
// WM_MOUSEMOVE.  Null leaves every control.
void MouseMove(TControl* Control, TShiftState Shift, int X, int Y);
// The wheel turned by Delta (WHEEL_DELTA per notch) with the pointer at screen X, Y over the
// control: WM_MOUSEWHEEL to it; OnMouseWheel of the control, then of its parents, until a
// handler sets Handled.
void MouseWheel(TControl* Control, TShiftState Shift, int Delta, int ScreenX, int ScreenY);
// Press and release with the left button.
void Click(TControl* Control, int X = 1, int Y = 1);
// Press, click, release, then the second press as a double click (OnDblClick, OnMouseDown
// with ssDouble) and release.
void DblClick(TControl* Control, int X = 1, int Y = 1);
// The keyboard's menu key (or Shift+F10) over a control: the popup menu of the control or,
// without one, of its nearest parent that has one opens at screen X, Y (when AutoPopup).
// Whether a menu opened.
bool ContextMenu(TControl* Control, int ScreenX, int ScreenY);
// A character typed into a control (OnKeyPress, then the control's own handling).
void KeyPress(TWinControl* Control, char Key);
// Characters typed into an edit one by one.
void Type(TEdit* Edit, const String& Text);
// The desktop closes a form's window (its title bar's close button, Alt+F4, the window
// manager's menu), one rule for every window: a form that names its own close control
// (CloseControl) has that control clicked, while it is enabled; a modal form without one is
// answered with its Cancel button, where it shows one that can be pressed; otherwise the
// system menu's close (WM_SYSCOMMAND SC_CLOSE) reaches the form.  A disabled form (another
// window keeps it disabled while it is open) takes no close, as it takes no other input.
void CloseButton(TForm* Form);
// The desktop moved a form's window (the user with the window manager, its placement): the
// window system reports the place (TForm::WindowPlaced, the one way a place reaches a form),
// and a place the program did not ask for reaches the form's window procedure as WM_MOVE.
void MoveForm(TForm* Form, int Left, int Top);
// A tray icon received a mouse message (WM_LBUTTONDBLCLK, WM_RBUTTONUP ...): posts the
// icon's callback message to its window.
void TrayMouse(HWND Wnd, UINT ID, UINT MouseMessage);
// The mouse position the platform reports (GetCursorPos).
void SetCursorPos(int X, int Y);
}  // namespace VclInput
