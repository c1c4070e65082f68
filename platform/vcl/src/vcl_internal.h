// Shared between the class library's own sources only.
#pragma once

#include <vector>

#include "vcl_test.h"
#include "winapi_ext.h"

namespace vcl_internal {

// Tests run with VO_TEST=1 or on the virtual clock.
bool TestMode();
// Installs the platform's presentation hooks (once; again after a reset).
void InstallHooks();
// The input layer forgets a control that goes away (hover, press).
void ForgetControl(TControl* c);
// Settles the sizes still owed (TControl::OweSize: labels whose measurements wait, forms
// whose fit waits): those of the controls on a form, or (null) every one, forms first, as
// reading each one's size would.
void SettleOwedSizes(TForm* form);
// Window handle → control registry.
void RegisterHandle(HWND h, TWinControl* c);
void UnregisterHandle(HWND h);

// Test responders (vcl_test.h); each returns whether a responder answered.
bool RunModalResponder(TForm* f);
bool RunPopupResponder(TPopupMenu* m, TMenuItem*& chosen);
bool RunFileDialogResponder(TOpenDialog* d, bool& result);
bool RunFolderResponder(const String& caption, String& dir, bool& result);
void LogModal(const String& cls);
void LogPopup(TPopupMenu* m, int x, int y);
void LogMessageBox(const String& text, const String& caption, UINT type, int result);
DWORD ModalTimeLimit();
// The forms whose modal runs are under way, the innermost last.
std::vector<TForm*>& ModalRunsRef();

// The hidden window that receives timer and menu messages.
HWND UtilWindow();

// Active (foreground) form.
TForm*& ActiveFormRef();
// Cursor position reported by GetCursorPos.
POINT& CursorRef();
// Tray model reset.
void ClearTray();

}  // namespace vcl_internal
