// TApplication, TScreen and the message loops.
#include <algorithm>
#include <cstdio>

#include "vcl_internal.h"

namespace {
LRESULT AppProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_SYSCOMMAND) {
    switch (w & 0xFFF0) {
      case SC_MINIMIZE: Application->Minimize(); return 0;
      case SC_RESTORE: Application->Restore(); return 0;
      case SC_CLOSE:
        if (TForm* f = Application->GetMainForm()) f->Close();
        return 0;
    }
  }
  return DefWindowProcA(h, msg, w, l);
}
String DefaultTitle() {
  char buf[4096];
  DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
  String exe(buf, std::min<size_t>(n, sizeof buf));
  return ChangeFileExt(ExtractFileName(exe), "");
}
}  // namespace

// The two globals live as long as the process; they are built on first use so that other
// static objects may use them.
static TApplication* MakeApplication() {
  static TApplication* a = new TApplication;
  return a;
}
static TScreen* MakeScreen() {
  static TScreen* s = new TScreen;
  return s;
}
TApplication* Application = MakeApplication();
TScreen* Screen = MakeScreen();

TApplication::TApplication() : TComponent(nullptr) {
  Application = this;
  title_ = DefaultTitle();
  vcl_internal::InstallHooks();
}
TApplication::~TApplication() { DestroyForms(); }
void TApplication::Initialize() { vcl_internal::InstallHooks(); }
void TApplication::FormCreated(TForm* f) { forms_.push_back(f); }
void TApplication::FormDestroying(TForm* f) {
  forms_.erase(std::remove(forms_.begin(), forms_.end(), f), forms_.end());
  if (mainForm_ == f) mainForm_ = nullptr;
}
void TApplication::DestroyForms() { DestroyComponents(); }
int TApplication::ModalLevel() const { return static_cast<int>(vcl_internal::ModalRunsRef().size()); }
TForm* TApplication::InnermostModalForm() const {
  const auto& runs = vcl_internal::ModalRunsRef();
  return runs.empty() ? nullptr : runs.back();
}

void TApplication::SetTitle(const String& v) {
  title_ = v;
  if (handle_) VoWindow_SetCaption(handle_, v.c_str());
}
HWND TApplication::GetHandle() {
  if (!handle_) {
    handle_ = VoWindow_Create("TApplication", title_.c_str(), nullptr, &AppProc, this);
    VoWindow_SetVisible(handle_, FALSE);
  }
  return handle_;
}
String TApplication::GetExeName() const {
  char buf[4096];
  DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
  return String(buf, std::min<size_t>(n, sizeof buf));
}

void TApplication::Run() {
  if (mainForm_ && showMainForm_) {
    if (mainForm_->GetWindowState() == wsMinimized) Minimize();
    mainForm_->Show();
  }
  RunLoop([this]() { return terminated_; }, nullptr);
}
void TApplication::Terminate() {
  terminated_ = true;
  PostQuitMessage(0);
}
bool TApplication::ProcessMessage() {
  MSG m;
  if (!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) return false;
  if (m.message == WM_QUIT) {
    terminated_ = true;
    return true;
  }
  bool handled = false;
  if (OnMessage) OnMessage(m, handled);
  if (!handled) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  return true;
}
void TApplication::ProcessMessages() {
  if (IVclView* v = VclView()) v->ProcessEvents();
  while (ProcessMessage()) {
  }
}
void TApplication::HandleMessage() {
  if (ProcessMessage()) return;
  MSG m;
  BOOL r = GetMessageA(&m, nullptr, 0, 0);
  if (r == 0) {
    terminated_ = true;
    return;
  }
  if (r < 0) return;
  bool handled = false;
  if (OnMessage) OnMessage(m, handled);
  if (!handled) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

void TApplication::RunLoop(const std::function<bool()>& done, TForm* modalForm) {
  if (IVclView* v = VclView())
    if (v->RunLoop(done, modalForm)) return;
  const bool test = vcl_internal::TestMode();
  uint64_t advanced = 0;
  while (!done()) {
    try {
      if (ProcessMessage()) continue;
      if (done()) break;
      if (test) {
        // Nothing is waiting.  Under the virtual clock, move to the next timer; when no
        // timer can answer, the loop has nothing to wait for.
        if (VoClock_IsVirtual()) {
          DWORD ms = VoQueue_MsUntilNextTimer();
          if (ms != INFINITE && advanced + ms <= vcl_internal::ModalTimeLimit()) {
            VoClock_Advance(ms);
            advanced += ms;
            continue;
          }
        }
        if (modalForm) throw VclTest::EModalNotAnswered(modalForm->ClassName());
        if (!VoClock_IsVirtual()) {
          // Real clock: wait for the next message as a program would.
          HandleMessage();
          continue;
        }
        // Application loop under the virtual clock with nothing left to do: stop.
        return;
      }
      HandleMessage();
    } catch (VclTest::EModalNotAnswered&) {
      throw;
    } catch (Exception& e) {
      if (OnException) OnException(this, &e);
      else ShowException(&e);
    }
  }
}

void TApplication::Minimize() {
  if (minimized_) return;
  minimized_ = true;
  for (TForm* f : forms_)
    if (f->GetVisible()) f->SetWindowState(wsMinimized);
  if (OnMinimize) OnMinimize(this);
}
// Also brings back a window that the desktop minimised on its own (the user minimised the
// program's main window with the window manager): the application as a whole was not
// minimised then, but restoring the application must still show its windows.
void TApplication::Restore() {
  const bool was = minimized_;
  minimized_ = false;
  // The view first, while the windows are still stacked as the user left them.
  if (IVclView* v = VclView()) v->ApplicationRestored();
  for (TForm* f : forms_)
    if (f->GetWindowState() == wsMinimized) f->SetWindowState(wsNormal);
  if (was && OnRestore) OnRestore(this);
}
void TApplication::BringToFront() {
  if (TForm* f = vcl_internal::ActiveFormRef()) f->BringToFront();
  else if (mainForm_ && mainForm_->GetVisible()) mainForm_->BringToFront();
}
void TApplication::ShowException(Exception* e) {
  if (!e || dynamic_cast<EAbort*>(e)) return;
  String msg = e->Message;
  if (!msg.empty() && msg.back() != '.') msg += '.';
  VclMessageBox(handle_, msg, title_, MB_OK | MB_ICONSTOP);
}
void TApplication::HandleException(TObject*) {
  try {
    throw;
  } catch (VclTest::EModalNotAnswered&) {
    throw;
  } catch (Exception& e) {
    if (OnException) OnException(this, &e);
    else ShowException(&e);
  }
}
int TApplication::MessageBox(const char* text, const char* caption, int flags) {
  return MessageBoxA(GetHandle(), text ? text : "", caption ? caption : title_.c_str(), (UINT)flags);
}
void TApplication::ResetForTests() {
  DestroyForms();
  forms_.clear();
  mainForm_ = nullptr;
  terminated_ = false;
  showMainForm_ = true;
  mainFormOnTaskBar_ = false;
  minimized_ = false;
  title_ = DefaultTitle();
  if (handle_) VoWindow_SetCaption(handle_, title_.c_str());
  OnMinimize = nullptr;
  OnRestore = nullptr;
  OnActivate = nullptr;
  OnDeactivate = nullptr;
  OnException = nullptr;
  OnMessage = nullptr;
  OnNotificationAreaChange = nullptr;
  // Drop a pending quit.
  MSG m;
  while (PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

// ---------------------------------------------------------------------------------------
TScreen::TScreen() : TComponent(nullptr) {}
int TScreen::GetWidth() const {
  int w = 0, h = 0;
  if (IVclView* v = VclView())
    if (v->ScreenSize(w, h)) return w;
  return 1920;
}
int TScreen::GetHeight() const {
  int w = 0, h = 0;
  if (IVclView* v = VclView())
    if (v->ScreenSize(w, h)) return h;
  return 1080;
}
TRect TScreen::GetWorkAreaRect() const {
  TRect r;
  if (IVclView* v = VclView())
    if (v->WorkArea(r)) return r;
  return TRect(0, 0, GetWidth(), GetHeight() - 40);
}
int TScreen::GetFormCount() const { return (int)Application->Forms().size(); }
TForm* TScreen::GetForm(int i) const {
  auto& f = Application->Forms();
  if (i < 0 || i >= (int)f.size()) throw EListError("List index out of bounds (" + IntToStr(i) + ")");
  return f[(size_t)i];
}
TForm* TScreen::GetActiveForm() const { return vcl_internal::ActiveFormRef(); }
