// The platform's presentation hooks, the view registry, the tray model, user input and the
// test support.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

#include "vcl_internal.h"

namespace {
// The view: asked for at every change of every control, so a plain pointer of its own.
IVclView* gView = nullptr;
// All the state of the hooks, the input helpers and the test support, in one object that is
// allocated on first use and never deleted.
struct State {
  std::vector<TTrayIconState> tray;
  TControl* hover = nullptr;
  TForm* active = nullptr;
  POINT cursor{0, 0};
  std::vector<TForm*> modalRuns;  // the forms whose modal runs are under way, innermost last
  // Ten minutes in milliseconds. Reset restores this value.
  DWORD modalLimit = 10 * 60 * 1000;
  // Modal responders keyed by the form's class name.
  std::map<String, VclTest::ModalResponder> modal;
  std::function<TMenuItem*(TPopupMenu*)> popup;
  std::function<bool(TOpenDialog*)> file;
  std::function<bool(const String&, String&)> folder;
  std::vector<VclTest::MessageBoxRecord> boxes;
  std::vector<String> modalLog;
  std::vector<VclTest::PopupRecord> popups;
};
State& S() {
  static State* s = new State;
  return *s;
}

// The length of a fixed char array that may not be terminated: it stops at a NUL or at max, the
// array's size.
size_t BoundedLen(const char* s, size_t max) {
  size_t n = 0;
  while (n < max && s[n]) ++n;
  return n;
}

// ---- hooks ------------------------------------------------------------------------------
int HookMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  return VclMessageBox(owner, text ? text : "", caption ? caption : "Error", type);
}

// Icons are identified by their window and id together. apply copies only the fields whose NIF_
// flag is set in uFlags, so a modify leaves the other fields as they were.
BOOL HookNotifyIcon(DWORD msg, const NOTIFYICONDATAA* d) {
  auto& tray = S().tray;
  auto it = std::find_if(tray.begin(), tray.end(), [&](const TTrayIconState& t) { return t.Wnd == d->hWnd && t.ID == d->uID; });
  auto apply = [&](TTrayIconState& t) {
    if (d->uFlags & NIF_MESSAGE) t.CallbackMessage = d->uCallbackMessage;
    if (d->uFlags & NIF_ICON) {
      t.IconHandle = d->hIcon;
      t.Icon.clear();
      if (d->hIcon) VclIconImages(d->hIcon, t.Icon);
    }
    if (d->uFlags & NIF_TIP) t.Tip.assign(d->szTip, BoundedLen(d->szTip, sizeof d->szTip));
    if (d->uFlags & NIF_STATE) {
      // Only the hidden bit is read. dwStateMask decides whether Hidden changes at all.
      const DWORD NIS_HIDDEN = 1;
      if (d->dwStateMask & NIS_HIDDEN) t.Hidden = (d->dwState & NIS_HIDDEN) != 0;
    }
    if (d->uFlags & NIF_INFO) {
      t.Info.assign(d->szInfo, BoundedLen(d->szInfo, sizeof d->szInfo));
      t.InfoTitle.assign(d->szInfoTitle, BoundedLen(d->szInfoTitle, sizeof d->szInfoTitle));
      t.InfoFlags = d->dwInfoFlags;
      t.Timeout = d->uTimeout;
      // Only a balloon with text is counted; an NIF_INFO with empty text updates the fields
      // without counting.
      if (!t.Info.empty()) ++t.BalloonCount;
    }
  };
  IVclView* v = gView;
  switch (msg) {
    case NIM_ADD: {
      // Adding an icon that already exists fails.
      if (it != tray.end()) return FALSE;
      TTrayIconState t;
      t.Wnd = d->hWnd;
      t.ID = d->uID;
      apply(t);
      tray.push_back(t);
      if (v) v->TrayChanged(tray.back(), false);
      return TRUE;
    }
    case NIM_MODIFY:
      if (it == tray.end()) return FALSE;
      apply(*it);
      if (v) v->TrayChanged(*it, false);
      return TRUE;
    case NIM_DELETE: {
      if (it == tray.end()) return FALSE;
      // The entry is copied before erase, so the view is handed the removed icon's state after the
      // vector no longer holds it.
      TTrayIconState old = *it;
      tray.erase(it);
      if (v) v->TrayChanged(old, true);
      return TRUE;
    }
    // These do nothing more than report whether the icon exists.
    case NIM_SETFOCUS:
    case NIM_SETVERSION:
      return it != tray.end();
    default:
      return FALSE;
  }
}

// The application's own handle is ignored. A control that is not a form only changes visibility.
// An unknown handle returns TRUE. Otherwise the result is the visibility before the call.
BOOL HookShowWindow(HWND h, int cmd) {
  if (h && h == Application->GetHandleIfAllocated()) return TRUE;
  TForm* f = dynamic_cast<TForm*>(FindControl(h));
  if (!f) {
    if (TWinControl* c = FindControl(h)) {
      bool was = c->GetVisible();
      c->SetVisible(cmd != SW_HIDE);
      return was;
    }
    return TRUE;
  }
  bool was = f->GetVisible();
  switch (cmd) {
    case SW_HIDE: f->Hide(); break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED: f->SetWindowState(wsMinimized); break;
    case SW_SHOWMAXIMIZED: f->SetWindowState(wsMaximized); f->Show(); break;
    case SW_RESTORE:
      f->SetWindowState(wsNormal);
      f->Show();
      break;
    default:
      f->SetVisible(true);
      // SW_SHOWNA and SW_SHOWNOACTIVATE show the form without bringing it to the front.
      if (cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE) f->BringToFront();
  }
  return was;
}
// The form becomes the foreground window and the active form; the view brings it in front
// unless its group is down: a minimised window made the foreground one stays minimised.
BOOL HookForeground(HWND h) {
  // A hidden form is not made active or brought forward.
  if (TForm* f = dynamic_cast<TForm*>(FindControl(h))) {
    if (f->GetVisible()) {
      vcl_internal::ActiveFormRef() = f;
      if (IVclView* v = VclView()) v->FormForeground(f);
    }
    return TRUE;
  }
  // For a window that is not a form, the result only says whether the handle exists.
  return IsWindow(h);
}
BOOL HookCursor(LPPOINT p) {
  *p = S().cursor;
  return TRUE;
}
// The region goes to the form if the handle is one; 1 is returned in every case.
int HookRgn(HWND h, HRGN r, BOOL) {
  if (TForm* f = dynamic_cast<TForm*>(FindControl(h))) f->SetRegion(r);
  return 1;
}
// *handled is set only for forms and only for GWL_STYLE and GWL_EXSTYLE. The style combines the
// stored style with WS_VISIBLE taken from the form's visibility.
LONG HookGetLong(HWND h, int index, BOOL* handled) {
  TForm* f = dynamic_cast<TForm*>(FindControl(h));
  if (!f) return 0;
  if (index == GWL_STYLE) {
    *handled = TRUE;
    return (LONG)(f->GetWindowStyle() | (f->GetVisible() ? WS_VISIBLE : 0));
  }
  if (index == GWL_EXSTYLE) {
    *handled = TRUE;
    return (LONG)f->GetExWindowStyle();
  }
  return 0;
}
LONG HookSetLong(HWND h, int index, LONG value, BOOL* handled) {
  TForm* f = dynamic_cast<TForm*>(FindControl(h));
  if (!f) return 0;
  if (index == GWL_STYLE) {
    *handled = TRUE;
    // The old value is built the same way HookGetLong builds it, so a set returns what a get would
    // have returned.
    LONG old = (LONG)(f->GetWindowStyle() | (f->GetVisible() ? WS_VISIBLE : 0));
    f->SetWindowStyle((DWORD)value);
    return old;
  }
  if (index == GWL_EXSTYLE) {
    *handled = TRUE;
    LONG old = (LONG)f->GetExWindowStyle();
    f->SetExWindowStyle((DWORD)value);
    return old;
  }
  return 0;
}
// A form's position comes from its Left and Top. Other controls map their client origin to the
// screen. Right and bottom add the control's width and height.
BOOL HookRect(HWND h, LPRECT r) {
  TWinControl* c = FindControl(h);
  if (!c) return FALSE;
  TPoint p = c->ClientToScreen(TPoint(0, 0));
  if (dynamic_cast<TForm*>(c)) p = TPoint(c->GetLeft(), c->GetTop());
  r->left = p.X;
  r->top = p.Y;
  r->right = p.X + c->GetWidth();
  r->bottom = p.Y + c->GetHeight();
  return TRUE;
}
BOOL HookWorkArea(LPRECT r) {
  TRect w = Screen->GetWorkAreaRect();
  r->left = w.Left;
  r->top = w.Top;
  r->right = w.Right;
  r->bottom = w.Bottom;
  return TRUE;
}
}  // namespace

// ---------------------------------------------------------------------------------------
bool vcl_internal::TestMode() {
  // Test mode is VO_TEST set to exactly "1", or a virtual clock.
  const char* t = std::getenv("VO_TEST");
  return (t && std::strcmp(t, "1") == 0) || VoClock_IsVirtual();
}
void vcl_internal::InstallHooks() {
  // The hooks struct is static because VoUi_SetHooks is handed its address. Reset calls this again
  // after clearing state.
  static VoUiHooks h;
  h.messageBox = HookMessageBox;
  h.notifyIcon = HookNotifyIcon;
  h.showWindow = HookShowWindow;
  h.setForegroundWindow = HookForeground;
  h.getCursorPos = HookCursor;
  h.setWindowRgn = HookRgn;
  h.getWindowLong = HookGetLong;
  h.setWindowLong = HookSetLong;
  h.getWindowRect = HookRect;
  h.workArea = HookWorkArea;
  VoUi_SetHooks(&h);
}
// Keeps the hover pointer from outliving its control.
void vcl_internal::ForgetControl(TControl* c) {
  if (S().hover == c) S().hover = nullptr;
}
bool vcl_internal::RunModalResponder(TForm* f) {
  auto it = S().modal.find(f->ClassName());
  if (it == S().modal.end() || !it->second) return false;
  // The responder is copied before the call, so it may replace or clear its own entry through
  // OnModal while it runs. The responders below follow the same pattern.
  auto fn = it->second;
  fn(f);
  return true;
}
bool vcl_internal::RunPopupResponder(TPopupMenu* m, TMenuItem*& chosen) {
  if (!S().popup) return false;
  auto fn = S().popup;
  chosen = fn(m);
  return true;
}
bool vcl_internal::RunFileDialogResponder(TOpenDialog* d, bool& result) {
  if (!S().file) return false;
  auto fn = S().file;
  result = fn(d);
  return true;
}
bool vcl_internal::RunFolderResponder(const String& caption, String& dir, bool& result) {
  if (!S().folder) return false;
  auto fn = S().folder;
  result = fn(caption, dir);
  return true;
}
void vcl_internal::LogModal(const String& cls) { S().modalLog.push_back(cls); }
void vcl_internal::LogPopup(TPopupMenu* m, int x, int y) { S().popups.push_back({m, x, y}); }
void vcl_internal::LogMessageBox(const String& text, const String& caption, UINT type, int result) {
  S().boxes.push_back({text, caption, type, result});
}
DWORD vcl_internal::ModalTimeLimit() { return S().modalLimit; }
std::vector<TForm*>& vcl_internal::ModalRunsRef() { return S().modalRuns; }
TForm*& vcl_internal::ActiveFormRef() { return S().active; }
POINT& vcl_internal::CursorRef() { return S().cursor; }
void vcl_internal::ClearTray() { S().tray.clear(); }

// Sizes still owed are settled before the swap. The old view is detached only after the new one is
// in place. Setting the same view again does nothing.
void VclSetView(IVclView* v) {
  IVclView* old = gView;
  // Sizes still owed are measured by the view that was there when they were asked for.
  if (old != v) vcl_internal::SettleOwedSizes(nullptr);
  gView = v;
  if (old && old != v) old->Detached();
}
IVclView* VclView() { return gView; }
// Returns a copy, not the live list.
std::vector<TTrayIconState> VclTrayIcons() { return S().tray; }
// With no view, a notification area counts as present.
bool VclNotificationArea() {
  IVclView* v = VclView();
  return !v || v->NotificationArea();
}
void VclNotificationAreaChanged() {
  if (Application && Application->OnNotificationAreaChange) Application->OnNotificationAreaChange(Application);
}
void VclDisplayChanged(int bitsPerPixel) {
  if (!Application || !Screen) return;
  // The width goes in the low word and the height in the high word, each cut to 16 bits.
  const LPARAM size = MAKELPARAM(static_cast<WORD>(Screen->GetWidth()), static_cast<WORD>(Screen->GetHeight()));
  // A form that a form before it frees on the message hears nothing.
  const std::vector<TForm*> forms = Application->Forms();
  // Iterates a snapshot. Each form is checked against the current list, so a form freed during an
  // earlier form's handling is skipped. Forms with a parent are skipped as well.
  for (TForm* f : forms) {
    const std::vector<TForm*>& now = Application->Forms();
    if (std::find(now.begin(), now.end(), f) == now.end() || f->GetParent()) continue;
    f->Perform(WM_DISPLAYCHANGE, static_cast<WPARAM>(bitsPerPixel), size);
  }
}

// ---------------------------------------------------------------------------------------
namespace VclInput {
namespace {
// The coordinates pass through short, so negatives keep their 16-bit pattern: x = -5 gives 0xFFFB
// in the low word.
LPARAM Pos(int x, int y) { return MAKELPARAM((WORD)(short)x, (WORD)(short)y); }
// Only Shift, Ctrl and the three buttons have MK_ flags; other shift states are dropped.
WPARAM Keys(TShiftState s) {
  WPARAM k = 0;
  if (s.Contains(ssShift)) k |= MK_SHIFT;
  if (s.Contains(ssCtrl)) k |= MK_CONTROL;
  if (s.Contains(ssLeft)) k |= MK_LBUTTON;
  if (s.Contains(ssRight)) k |= MK_RBUTTON;
  if (s.Contains(ssMiddle)) k |= MK_MBUTTON;
  return k;
}
}  // namespace
// The pressed button is added to the shift state so that wParam carries it. Nothing happens for a
// null or disabled control.
void MouseDown(TControl* c, TMouseButton b, TShiftState s, int x, int y) {
  if (!c || !c->GetEnabled()) return;
  UINT msg = b == mbLeft ? WM_LBUTTONDOWN : b == mbRight ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
  s << (b == mbLeft ? ssLeft : b == mbRight ? ssRight : ssMiddle);
  c->Perform(msg, Keys(s), Pos(x, y));
}
void MouseUp(TControl* c, TMouseButton b, TShiftState s, int x, int y) {
  if (!c || !c->GetEnabled()) return;
  UINT msg = b == mbLeft ? WM_LBUTTONUP : b == mbRight ? WM_RBUTTONUP : WM_MBUTTONUP;
  c->Perform(msg, Keys(s), Pos(x, y));
}
// Hover is switched before any message is sent. The old control gets CM_MOUSELEAVE even if it is
// disabled. CM_MOUSEENTER goes out only if the leave handler did not move the hover elsewhere.
// WM_MOUSEMOVE reaches enabled controls only.
void MouseMove(TControl* c, TShiftState s, int x, int y) {
  TControl*& hover = S().hover;
  if (hover != c) {
    TControl* old = hover;
    hover = c;
    if (old) old->Perform(CM_MOUSELEAVE, 0, 0);
    if (c && hover == c) c->Perform(CM_MOUSEENTER, 0, 0);
  }
  if (c && c->GetEnabled()) c->Perform(WM_MOUSEMOVE, Keys(s), Pos(x, y));
}
void MouseWheel(TControl* c, TShiftState s, int delta, int screenX, int screenY) {
  if (!c || !c->GetEnabled()) return;
  // Keys go in the low word and the wheel delta in the high word; the position is in screen
  // coordinates.
  const WPARAM w = MAKEWPARAM((WORD)Keys(s), (WORD)(short)delta);
  c->Perform(WM_MOUSEWHEEL, w, Pos(screenX, screenY));
}
void Click(TControl* c, int x, int y) {
  MouseDown(c, mbLeft, TShiftState(), x, y);
  MouseUp(c, mbLeft, TShiftState(), x, y);
}
// The messages follow the down, up, double-click, up order. The second pair is skipped if the
// first click disabled the control.
void DblClick(TControl* c, int x, int y) {
  Click(c, x, y);
  if (!c || !c->GetEnabled()) return;
  c->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, Pos(x, y));
  c->Perform(WM_LBUTTONUP, 0, Pos(x, y));
}
// The dialog keys of the class library: Enter presses the focused button, else the form's
// default button; Escape presses its cancel button.  Only buttons that could be clicked.
namespace {
// Depth first, in child order. A hidden or disabled child is skipped together with everything
// inside it.
TButton* FindDialogButton(TWinControl* parent, bool cancel) {
  for (TControl* child : parent->ChildControls()) {
    if (!child->GetVisible() || !child->GetEnabled()) continue;
    if (auto* b = dynamic_cast<TButton*>(child); b && (cancel ? b->Cancel : b->Default)) return b;
    if (auto* w = dynamic_cast<TWinControl*>(child))
      if (TButton* b = FindDialogButton(w, cancel)) return b;
  }
  return nullptr;
}
// 27 is Escape. Enter on a button presses that button; otherwise the search starts from the form
// that holds c, or from c itself if c is a form.
void DialogKey(TWinControl* c, char key) {
  TButton* target = nullptr;
  if (key == '\r') target = dynamic_cast<TButton*>(c);
  if (!target) {
    TForm* f = GetParentForm(c);
    if (!f && dynamic_cast<TForm*>(c)) f = static_cast<TForm*>(c);
    if (f) target = FindDialogButton(f, key == 27);
    // A window whose Cancel is not a button (an image) takes Escape as that Cancel.
    if (!target && key == 27 && f && f->CancelControl) {
      TControl* cancel = f->CancelControl;
      bool usable = true;
      // The cancel control counts as usable only if it and every parent up the chain are visible
      // and enabled.
      for (TControl* c = cancel; c && usable; c = c->GetParent()) usable = c->GetVisible() && c->GetEnabled();
      if (usable) cancel->Click();
      return;
    }
    // Escape is the Cancel of any window that holds the others (modal, or opened beside its
    // opener with the others disabled), also of one without a Cancel button: without a window
    // manager's close button it would otherwise trap the user.  A window with a close control
    // of its own is closed by it, so that its closing work runs the one way; a modal one
    // without ends as cancelled.
    if (!target && key == 27 && f && f->HoldsOthers() && !(f->IsModal() && f->GetModalResult() != mrNone)) {
      if (f->IsModal() && !f->CloseControl) f->SetModalResult(mrCancel);
      else CloseButton(f);
      return;
    }
  }
  if (target) target->Click();
}
}  // namespace

bool ContextMenu(TControl* c, int x, int y) {
  if (!c || !c->GetEnabled()) return false;
  return c->ContextPopup(x, y);
}
// With KeyPreview set, the parent form's own key handling runs first, and a zero result swallows
// the key. An Enter or Escape that the control leaves unchanged then goes to the dialog-key
// handling.
void KeyPress(TWinControl* c, char key) {
  if (!c || !c->GetEnabled()) return;
  if (TForm* f = GetParentForm(c); f && f != c && f->GetKeyPreview()) {
    key = f->TWinControl::KeyPress(key);
    if (!key) return;
  }
  key = c->KeyPress(key);
  if (key == '\r' || key == 27) DialogKey(c, key);
}
void Type(TEdit* e, const String& text) {
  for (char ch : text) KeyPress(e, ch);
}
// The order is: the form's own close control, then a modal form's cancel button, then the system
// close command.
void CloseButton(TForm* f) {
  if (!f || !f->GetEnabled()) return;
  if (TControl* own = f->CloseControl) {
    if (own->GetEnabled()) own->Click();
    return;
  }
  if (f->IsModal()) {
    if (TButton* cancel = FindDialogButton(f, true)) {
      cancel->Click();
      return;
    }
  }
  f->Perform(WM_SYSCOMMAND, SC_CLOSE, 0);
}
void MoveForm(TForm* f, int l, int t) {
  if (f) f->WindowPlaced(l, t);
}
// Posts the icon's callback message with the id as wParam and the mouse message as lParam. Icons
// without a callback message are skipped, and only the first match is posted.
void TrayMouse(HWND w, UINT id, UINT mouseMsg) {
  for (auto& t : S().tray)
    if (t.Wnd == w && t.ID == id && t.CallbackMessage) {
      PostMessageA(w, t.CallbackMessage, id, mouseMsg);
      return;
    }
}
void SetCursorPos(int x, int y) { S().cursor = POINT{x, y}; }
}  // namespace VclInput

// ---------------------------------------------------------------------------------------
namespace VclTest {
// An empty responder removes the entry for that class.
void OnModal(const String& cls, ModalResponder r) {
  if (r) S().modal[cls] = std::move(r);
  else S().modal.erase(cls);
}
// Message boxes are answered through the TMessageForm modal responder. The function's result
// becomes the form's modal result.
void OnMessageBox(std::function<int(const String&, const String&, UINT)> r) {
  if (!r) {
    S().modal.erase("TMessageForm");
    return;
  }
  S().modal["TMessageForm"] = [r](TForm* f) {
    auto* m = static_cast<TMessageForm*>(f);
    m->SetModalResult(r(m->Text(), m->GetText(), m->Type()));
  };
}
void OnPopup(std::function<TMenuItem*(TPopupMenu*)> r) { S().popup = std::move(r); }
void OnFileDialog(std::function<bool(TOpenDialog*)> r) { S().file = std::move(r); }
void OnFolderDialog(std::function<bool(const String&, String&)> r) { S().folder = std::move(r); }
void ClearResponders() {
  S().modal.clear();
  S().popup = nullptr;
  S().file = nullptr;
  S().folder = nullptr;
}
const std::vector<MessageBoxRecord>& MessageBoxes() { return S().boxes; }
const std::vector<String>& ModalLog() { return S().modalLog; }
const std::vector<PopupRecord>& Popups() { return S().popups; }
void SetModalTimeLimit(DWORD ms) { S().modalLimit = ms; }
int ModalDepth() { return static_cast<int>(S().modalRuns.size()); }
// The view is detached and the application reset before the state is cleared; the hooks are
// installed again at the end.
void Reset() {
  VclSetView(nullptr);
  Application->ResetForTests();
  ClearResponders();
  S().boxes.clear();
  S().modalLog.clear();
  S().popups.clear();
  S().tray.clear();
  S().hover = nullptr;
  S().active = nullptr;
  S().cursor = POINT{0, 0};
  S().modalRuns.clear();
  S().modalLimit = 10 * 60 * 1000;
  vcl_internal::InstallHooks();
}
}  // namespace VclTest
