// TApplication, TScreen and the message loops.
#include <algorithm>
#include <cstdio>

#include "vcl_internal.h"

namespace {
LRESULT AppProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == CM_OPENWHENFREE) {
    Application->RunOpening();
    return 0;
  }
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
void TApplication::DestroyForms() {
  openings_.clear();  // their windows go
  DestroyComponents();
}
int TApplication::ModalLevel() const { return static_cast<int>(vcl_internal::ModalRunsRef().size()); }
TForm* TApplication::InnermostModalForm() const {
  const auto& runs = vcl_internal::ModalRunsRef();
  return runs.empty() ? nullptr : runs.back();
}

bool TApplication::PostOpening() {
  if (openingPosted_) return true;
  if (!PostMessageA(GetHandle(), CM_OPENWHENFREE, 0, 0)) return false;
  openingPosted_ = true;
  return true;
}
bool TApplication::OpenWhenLoopFree(const void* key, std::function<void()> open, std::function<bool()> ready) {
  if (OpeningWaits(key)) return true;
  openings_.push_back(Opening{key, std::move(open), std::move(ready)});
  if (PostOpening()) return true;
  openings_.pop_back();
  return false;
}
bool TApplication::OpeningWaits(const void* key) const {
  return std::any_of(openings_.begin(), openings_.end(), [key](const Opening& o) { return o.key == key; });
}
void TApplication::CancelOpening(const void* key) {
  openings_.erase(std::remove_if(openings_.begin(), openings_.end(), [key](const Opening& o) { return o.key == key; }),
                  openings_.end());
}
void TApplication::RunOpening() {
  openingPosted_ = false;
  // Never over another window that waits for the user (a modal run under way): opened inside
  // its run, the new window would hold that window's answer back (and the work bound to it,
  // its time limit) until the new one was answered.  A modal run's end tries again.
  if (ModalLevel() > 0) return;
  auto at = std::find_if(openings_.begin(), openings_.end(), [](const Opening& o) { return !o.ready || o.ready(); });
  if (at == openings_.end()) return;  // tried again when a window hides or a modal run ends
  Opening opening = std::move(*at);
  openings_.erase(at);
  // The next one is tried at the next dispatch (one that opens a modal window holds it back
  // until that window has been answered).
  if (!openings_.empty()) PostOpening();
  opening.open();
}
void TApplication::OpeningsMayBeReady() {
  if (!openings_.empty()) PostOpening();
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
  openings_.clear();
  openingPosted_ = false;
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
std::vector<TVclMonitor> TScreen::GetMonitors() const {
  std::vector<TVclMonitor> list;
  if (IVclView* v = VclView())
    if (v->Monitors(list) && !list.empty()) return list;
  list.clear();
  list.push_back(TVclMonitor{TRect(0, 0, GetWidth(), GetHeight()), GetWorkAreaRect()});
  return list;
}

namespace {
long long Overlap(const TRect& a, const TRect& b) {
  const long long w = std::min<long long>(a.Right, b.Right) - std::max<long long>(a.Left, b.Left);
  const long long h = std::min<long long>(a.Bottom, b.Bottom) - std::max<long long>(a.Top, b.Top);
  return w > 0 && h > 0 ? w * h : 0;
}
// How far apart two rectangles are (0 when they touch or overlap): the longer of the gaps
// along the two axes.
long long Gap(const TRect& a, const TRect& b) {
  using L = long long;
  const L gx = std::max<L>({0, static_cast<L>(a.Left) - b.Right, static_cast<L>(b.Left) - a.Right});
  const L gy = std::max<L>({0, static_cast<L>(a.Top) - b.Bottom, static_cast<L>(b.Top) - a.Bottom});
  return std::max(gx, gy);
}
}  // namespace

TRect TScreen::WorkAreaOfRect(const TRect& r) const {
  const std::vector<TVclMonitor> list = GetMonitors();
  // The monitor with the largest share of the rectangle; with none, the nearest (the primary
  // first among equals).  An empty rectangle counts as its corner's pixel.
  const TRect probe(r.Left, r.Top, std::max(r.Right, r.Left + 1), std::max(r.Bottom, r.Top + 1));
  const TVclMonitor* best = &list.front();
  long long bestShare = -1, bestGap = -1;
  for (const TVclMonitor& m : list) {
    const long long share = Overlap(probe, m.Bounds), gap = Gap(probe, m.Bounds);
    if (share > bestShare || (share == 0 && bestShare == 0 && gap < bestGap)) {
      best = &m;
      bestShare = share;
      bestGap = gap;
    }
  }
  return best->WorkArea;
}

TRect TScreen::WorkAreaAt(const TPoint& p) const { return WorkAreaOfRect(TRect(p.X, p.Y, p.X + 1, p.Y + 1)); }

TRect TScreen::WorkAreaFor(const TForm* form) const {
  TForm* owner = vcl_internal::ActiveFormRef();
  if (owner == form || (owner && !owner->GetVisible())) owner = Application ? Application->GetMainForm() : nullptr;
  if (owner == form || (owner && !owner->GetVisible())) owner = nullptr;
  if (owner) return WorkAreaOfRect(owner->GetBoundsRect());
  return WorkAreaAt(GetCursorPos());
}

TRect TScreen::GetDesktopWorkAreaRect() const {
  const std::vector<TVclMonitor> list = GetMonitors();
  TRect all = list.front().WorkArea;
  for (const TVclMonitor& m : list) {
    all.Left = std::min(all.Left, m.WorkArea.Left);
    all.Top = std::min(all.Top, m.WorkArea.Top);
    all.Right = std::max(all.Right, m.WorkArea.Right);
    all.Bottom = std::max(all.Bottom, m.WorkArea.Bottom);
  }
  return all;
}

TPoint TScreen::GetCursorPos() const {
  TPoint p;
  if (IVclView* v = VclView())
    if (v->PointerPos(p)) return p;
  POINT c{0, 0};
  ::GetCursorPos(&c);
  return TPoint(c.x, c.y);
}

int TScreen::GetFormCount() const { return (int)Application->Forms().size(); }
TForm* TScreen::GetForm(int i) const {
  auto& f = Application->Forms();
  if (i < 0 || i >= (int)f.size()) throw EListError("List index out of bounds (" + IntToStr(i) + ")");
  return f[(size_t)i];
}
TForm* TScreen::GetActiveForm() const { return vcl_internal::ActiveFormRef(); }
