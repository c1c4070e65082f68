// Frames, forms, message boxes, file and folder dialogs.
#include <algorithm>
#include <unordered_map>

#include "vcl_focus.h"
#include "vcl_internal.h"

TFrame::TFrame(TComponent* AOwner) : TWinControl(AOwner) {
  width_ = 320;
  height_ = 240;
  SetTabStop(true);
}

// ---------------------------------------------------------------------------------------
TForm::TForm(TComponent* AOwner) : TWinControl(AOwner), Icon(new TIcon) {
  visible_ = false;
  width_ = 400;
  height_ = 300;
  SetParentFont(false);
  UpdateStyleFromBorder();
  Application->FormCreated(this);
}
TForm::~TForm() {
  destroying_ = true;
  vcl_internal::ForgetStartFocus(this);
  SizeNoLongerOwed();
  if (vcl_internal::ActiveFormRef() == this) vcl_internal::ActiveFormRef() = nullptr;
  for (TForm* f : Application->Forms())
    if (f->dockedTo_ == this) f->dockedTo_ = nullptr;
  Application->FormDestroying(this);
  delete Icon;
}
void TForm::BeforeDestruction() {
  TWinControl::BeforeDestruction();
  if (destroyFired_) return;
  destroyFired_ = true;
  if (visible_) {
    visible_ = false;
    if (IVclView* v = VclView()) v->FormHidden(this);
  }
  if (OnDestroy) OnDestroy(this);
}

namespace {
void LoadedTree(TComponent* c) {
  const int n = c->GetComponentCount();
  if (n == 0) return;
  std::vector<TComponent*> kids;  // as they are now: Loaded may add or free components
  kids.reserve((size_t)n);
  for (int i = 0; i < n; ++i) kids.push_back(c->GetComponent(i));
  for (TComponent* k : kids) {
    LoadedTree(k);
    k->Loaded();
  }
}
}  // namespace

void TForm::AfterConstruction() {
  if (created_) return;
  created_ = true;
  // A form designed without a name gets the designer's default: its class name without the
  // leading "T" (TFormMain is "FormMain"); a further instance of the same class under the
  // same owner is "FormMain_1", and so on.
  if (GetName().empty()) {
    const std::string cls = WindowClassName();
    const std::string base = cls.size() > 1 && cls[0] == 'T' ? cls.substr(1) : cls;
    for (int n = 0; GetName().empty() && n < 1000; ++n) {
      try {
        SetName(n == 0 ? base : base + "_" + std::to_string(n));
      } catch (Exception&) {
        // taken by a sibling: try the next number
      }
    }
  }
  LoadedTree(this);
  Loaded();
  HandleNeeded();
  if (autoSize_) AdjustSize();
  if (!OnCreate) return;
  try {
    OnCreate(this);
  } catch (VclTest::EModalNotAnswered&) {
    throw;
  } catch (Exception& e) {
    // As the class library does: an error in the creation handler is shown, not passed on.
    Application->ShowException(&e);
  }
}

void TForm::CreateHandle() {
  handle_ = VoWindow_Create(WindowClassName().c_str(), GetText().c_str(), nullptr, &TWinControl::WindowProcThunk, this);
  if (!handle_) throw EOutOfResources("Error creating window");
  vcl_internal::RegisterHandle(handle_, this);
  VoWindow_SetVisible(handle_, visible_);
}
void TForm::DestroyHandle() { TWinControl::DestroyHandle(); }

void TForm::SetText(const String& v) { TWinControl::SetText(v); }

void TForm::UpdateStyleFromBorder() {
  DWORD s = 0, ex = 0;
  switch (borderStyle_) {
    case bsNone: s = WS_POPUP; break;
    case bsSingle: s = WS_CAPTION; break;
    case bsSizeable: s = WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog: s = WS_POPUP | WS_CAPTION; ex = 0x00000001L /* WS_EX_DLGMODALFRAME */; break;
    case bsToolWindow: s = WS_CAPTION; ex = WS_EX_TOOLWINDOW; break;
    case bsSizeToolWin: s = WS_CAPTION | WS_THICKFRAME; ex = WS_EX_TOOLWINDOW; break;
  }
  if (borderStyle_ != bsNone) {
    if (borderIcons_.Contains(biSystemMenu)) s |= WS_SYSMENU;
    if (borderStyle_ == bsSingle || borderStyle_ == bsSizeable) {
      if (borderIcons_.Contains(biMinimize)) s |= WS_MINIMIZEBOX;
      if (borderIcons_.Contains(biMaximize)) s |= WS_MAXIMIZEBOX;
    }
  }
  if (formStyle_ == fsStayOnTop) ex |= WS_EX_TOPMOST;
  style_ = s;
  exStyle_ = ex;
  Changed(TViewChange::Style);
}
void TForm::SetBorderStyle(TBorderStyle v) {
  borderStyle_ = v;
  UpdateStyleFromBorder();
}
void TForm::SetBorderIcons(TBorderIcons v) {
  borderIcons_ = v;
  UpdateStyleFromBorder();
}
void TForm::SetFormStyle(TFormStyle v) {
  formStyle_ = v;
  UpdateStyleFromBorder();
}
void TForm::SetWindowStyle(DWORD v) {
  style_ = v & ~(DWORD)WS_VISIBLE;
  Changed(TViewChange::Style);
}
void TForm::SetExWindowStyle(DWORD v) {
  exStyle_ = v;
  Changed(TViewChange::Style);
}
void TForm::SetRegion(HRGN r) {
  pendingRegion_ = nullptr;
  region_ = r;
  Changed(TViewChange::Region);
}
HRGN TForm::GetRegion() const {
  if (pendingRegion_) const_cast<TForm*>(this)->MakePendingRegion();
  return region_;
}
void TForm::SetRegionOnDemand(std::function<HRGN()> make) { pendingRegion_ = std::move(make); }
void TForm::MakePendingRegion() {
  std::function<HRGN()> make = std::move(pendingRegion_);
  pendingRegion_ = nullptr;
  HRGN r = nullptr;
  try {
    r = make();
  } catch (const std::exception& e) {
    OutputDebugStringA(("[vcl] the region of " + ClassName() + " cannot be made (" + e.what() + "); it stays rectangular\n").c_str());
    return;
  }
  if (r) SetWindowRgn(GetHandle(), r, TRUE);
}
std::vector<RECT> TForm::RegionRects() const {
  std::vector<RECT> out;
  if (!GetRegion()) return out;
  DWORD n = VoRegion_Rects(region_, nullptr, 0);
  out.resize(n);
  if (n) n = VoRegion_Rects(region_, out.data(), n);
  out.resize(n);
  return out;
}
void TForm::SetWindowState(TWindowState v) {
  if (v == windowState_) return;
  windowState_ = v;
  Changed(TViewChange::Style);
}
bool TForm::GetActive() const { return vcl_internal::ActiveFormRef() == this; }
void TForm::SetAutoSize(bool v) {
  SettleSize();  // a fit owed is made as it was asked for
  autoSize_ = v;
  if (v) AdjustSize();
}
bool TForm::FitWaits() const {
  if (!autoSize_ || visible_ || OnResize) return false;
  IVclView* v = VclView();
  return !(v && v->Presents(const_cast<TForm*>(this)));
}
void TForm::OweFit() {
  if (sizePending_) return;
  OweSize();
}
void TForm::ChildSizeOwed() {
  if (FitWaits()) OweFit();
}
void TForm::ChildSizeSettled() {
  if (sizePending_) fitOwed_ = true;
}
void TForm::MeasurePendingSize() {
  if (!sizePending_) return;
  SizeNoLongerOwed();
  bool fit = fitOwed_;
  fitOwed_ = false;
  // Each control's waiting measurements, then the fit that any change among them would have
  // made (a fit reads only the controls' last bounds).
  const std::vector<TControl*> controls = controls_;
  for (TControl* c : controls)
    if (c->SettleSizeChanged()) fit = true;
  if (fit && autoSize_) FitControls();
}
void TForm::DropPendingSize() {
  // All four bounds are being set: the fits owed would be replaced.  The controls' own
  // measurements are made now, so that none of them makes a fit later that the new bounds
  // came after.
  if (!sizePending_) return;
  SizeNoLongerOwed();
  fitOwed_ = false;
  const std::vector<TControl*> controls = controls_;
  for (TControl* c : controls) c->SettleSize();
}
void TForm::AdjustSize() {
  if (!autoSize_) return;
  if (FitWaits()) {
    fitOwed_ = true;
    OweFit();
    return;
  }
  FitControls();
}
void TForm::FitControls() {
  long long w = 0, h = 0;
  for (TControl* c : controls_) {
    if (!c->GetVisible()) continue;
    w = std::max(w, static_cast<long long>(c->GetLeft()) + c->GetWidth());
    h = std::max(h, static_cast<long long>(c->GetTop()) + c->GetHeight());
  }
  if (w > 0 && h > 0)
    SetBounds(left_, top_, static_cast<int>(std::min<long long>(w, kMaxCoordinate)),
              static_cast<int>(std::min<long long>(h, kMaxCoordinate)));
}

void TForm::ApplyPosition() {
  // A window centred by the screen goes on the monitor of the window it belongs to (or the
  // pointer's), into the middle of its work area.
  TRect area = Screen->WorkAreaFor(this);
  TControl* centre = nullptr;
  switch (position_) {
    case poScreenCenter:
    case poDesktopCenter:
      break;
    case poMainFormCenter:
      centre = Application->GetMainForm();
      break;
    case poOwnerFormCenter:
      centre = dynamic_cast<TForm*>(GetOwner());
      break;
    default:
      // A window that was never given a place (still at the screen's corner) goes where the
      // platform puts such a window: centred on the window it was opened from (or the main
      // window, or the screen), moved down and right past any shown window already there.  A
      // docked window has the place its relation gives it, the screen's corner too.
      if (left_ != 0 || top_ != 0 || dockedTo_) return;
      centre = vcl_internal::ActiveFormRef();
      if (centre == this || (centre && !centre->GetVisible())) centre = Application->GetMainForm();
      if (centre == this || (centre && !centre->GetVisible())) centre = nullptr;
      if (centre) area = centre->GetBoundsRect();
      int l = std::max(0, area.Left + (area.Width() - width_) / 2), t = std::max(0, area.Top + (area.Height() - height_) / 2);
      for (int step = 0; step < 16; ++step) {
        bool taken = false;
        for (TForm* f : Application->Forms())
          if (f != this && f->GetVisible() && f->left_ == l && f->top_ == t) taken = true;
        if (!taken) break;
        l += 24;
        t += 24;
      }
      SetBounds(l, t, width_, height_);
      return;
  }
  if (centre == this || (centre && !centre->GetVisible())) centre = nullptr;
  if (centre) area = centre->GetBoundsRect();
  SetBounds(area.Left + (area.Width() - width_) / 2, area.Top + (area.Height() - height_) / 2, width_, height_);
  // Centred when first shown: later showings keep the window's place.
  if (position_ == poScreenCenter || position_ == poDesktopCenter) position_ = poDesigned;
}

void TForm::SetBounds(int l, int t, int w, int h) {
  const int oldLeft = left_, oldTop = top_;
  TWinControl::SetBounds(l, t, w, h);
  if (visible_ && !takingPlace_ && (left_ != oldLeft || top_ != oldTop)) {
    const TPoint to(left_, top_);
    if (placesAsked_.empty() || placesAsked_.back().X != to.X || placesAsked_.back().Y != to.Y) {
      if (placesAsked_.size() >= kPlacesAsked) placesAsked_.erase(placesAsked_.begin());
      placesAsked_.push_back(to);
    }
    placeAskedAt_ = GetTickCount();
  }
}

DWORD TForm::WindowPlaced(int l, int t) {
  if (l == left_ && t == top_) {
    placesAsked_.clear();  // the window is where the form has it
    return 0;
  }
  const bool asked = std::any_of(placesAsked_.begin(), placesAsked_.end(),
                                 [&](const TPoint& p) { return p.X == l && p.Y == t; });
  if (asked) {
    const DWORD age = GetTickCount() - placeAskedAt_;
    // The window system still catches up with the program's moves (a drag asks for many
    // places before the first is confirmed).
    if (age < PlaceAnswerMs) return PlaceAnswerMs - age;
    // The request went unanswered: the window system (or the desktop) decided otherwise.
  }
  // A place the program never asked for is the desktop's, at once (the window manager moved
  // the window just after the program did): the pointer's positions on the window are taken
  // against the right place from the next event on.
  placesAsked_.clear();
  Perform(WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(static_cast<short>(l)), static_cast<WORD>(static_cast<short>(t))));
  return 0;
}

void TForm::SetVisible(bool v) {
  if (v == visible_) return;
  if (v) {
    AfterConstruction();
    SettleSize();  // the fit that waited for the form to be shown
    ApplyPosition();
    visible_ = true;
    vcl_internal::FormShowing(this, true);
    struct ShowEnds {
      TForm* form;
      ~ShowEnds() { vcl_internal::FormShowing(form, false); }
    } showEnds{this};
    if (OnShow) OnShow(this);
    if (!visible_) return;
    if (handle_) VoWindow_SetVisible(handle_, TRUE);
    vcl_internal::ActiveFormRef() = this;
    vcl_internal::SettleOwedSizes(this);
    if (IVclView* view = VclView()) view->FormShown(this, HoldsOthers());
    Changed(TViewChange::Visible);
  } else {
    if (OnHide) OnHide(this);
    visible_ = false;
    placesAsked_.clear();
    if (handle_) VoWindow_SetVisible(handle_, FALSE);
    if (vcl_internal::ActiveFormRef() == this) vcl_internal::ActiveFormRef() = nullptr;
    if (IVclView* view = VclView()) view->FormHidden(this);
    Changed(TViewChange::Visible);
    Application->OpeningsMayBeReady();
  }
}
void TForm::SetHoldsOthers(bool v) {
  if (v == holdsOthers_) return;
  holdsOthers_ = v;
  if (visible_) Changed(TViewChange::Style);
}
bool TForm::HasDockedForms() const {
  const std::vector<TForm*>& forms = Application->Forms();
  return std::any_of(forms.begin(), forms.end(), [this](const TForm* f) { return f->dockedTo_ == this; });
}
void TForm::Show() {
  SetVisible(true);
  BringToFront();
}
void TForm::Hide() { SetVisible(false); }
void TForm::BringToFront() {
  if (!visible_) return;
  vcl_internal::ActiveFormRef() = this;
  if (IVclView* v = VclView()) v->FormActivated(this);
}
bool TForm::CloseQuery() {
  bool can = true;
  if (OnCloseQuery) OnCloseQuery(this, can);
  return can;
}
void TForm::DoClose(TCloseAction& a) {
  if (OnClose) OnClose(this, a);
}
void TForm::Close() {
  if (modal_) {
    modalResult_ = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction a = caHide;
  DoClose(a);
  if (a == caNone) return;
  if (Application->GetMainForm() == this) {
    Application->Terminate();
    return;
  }
  switch (a) {
    case caHide: Hide(); break;
    case caMinimize: SetWindowState(wsMinimized); break;
    case caFree: Release(); break;
    default: break;
  }
}
void TForm::Release() { PostMessageA(GetHandle(), CM_RELEASE, 0, 0); }

int TForm::ShowModal() {
  if (visible_ || !enabled_ || modal_) throw EInvalidOperation("Cannot make a visible window modal");
  AfterConstruction();
  modalResult_ = mrNone;
  modal_ = true;
  vcl_internal::ModalRunsRef().push_back(this);
  vcl_internal::LogModal(ClassName());
  auto finish = [this] {
    modal_ = false;
    auto& runs = vcl_internal::ModalRunsRef();
    if (auto at = std::find(runs.rbegin(), runs.rend(), this); at != runs.rend()) runs.erase(std::next(at).base());
    if (visible_) SetVisible(false);
  };
  try {
    Show();
    // The program waits on the user here, maybe while it creates its windows: other
    // processes find them now (a second start brings this window up).
    VoWindow_PublishHeldList();
    vcl_internal::RunModalResponder(this);
    Application->RunLoop(
        [this]() {
          if (Application->GetTerminated()) {
            if (modalResult_ == mrNone) modalResult_ = mrCancel;
            return true;
          }
          if (modalResult_ == mrNone) return false;
          // Closing the modal form: it may refuse.
          if (!CloseQuery()) {
            modalResult_ = mrNone;
            return false;
          }
          TCloseAction a = caHide;
          DoClose(a);
          if (a == caNone) {
            modalResult_ = mrNone;
            return false;
          }
          // A modal window opened over this one (a loop inside this one's) ends first, and this
          // run returns after it: the window closed meanwhile leaves the screen now.
          if (Application->InnermostModalForm() != this && visible_) SetVisible(false);
          return true;
        },
        this);
  } catch (...) {
    finish();
    throw;
  }
  finish();
  Application->OpeningsMayBeReady();
  return modalResult_;
}

void TForm::DispatchBuiltIn(TMessage& m) {
  switch (m.Msg) {
    case WM_CLOSE:
      Close();
      return;
    case WM_SYSCOMMAND:
      switch (m.WParam & 0xFFF0) {
        case SC_CLOSE: Close(); return;
        case SC_MINIMIZE:
          if (Application->GetMainForm() == this) Application->Minimize();
          else SetWindowState(wsMinimized);
          return;
        case SC_RESTORE:
          if (Application->IsMinimized()) Application->Restore();
          SetWindowState(wsNormal);
          return;
        default: DefaultHandler(m); return;
      }
    case WM_MOVE:
      // The window system moved the window (the desktop did, not the program): the form takes
      // the place it reports.
      takingPlace_ = true;
      try {
        SetBounds(static_cast<short>(LOWORD(m.LParam)), static_cast<short>(HIWORD(m.LParam)), GetWidth(), GetHeight());
      } catch (...) {
        takingPlace_ = false;
        throw;
      }
      takingPlace_ = false;
      return;
    case CM_RELEASE:
      Free();
      return;
    default:
      TWinControl::DispatchBuiltIn(m);
  }
}
void TForm::DefaultHandler(TMessage& m) {
  if (handle_) m.Result = DefWindowProcA(handle_, m.Msg, m.WParam, m.LParam);
}

// ---------------------------------------------------------------------------------------
TMessageForm::TMessageForm(const String& text, const String& caption, UINT type)
    : TForm(nullptr), text_(text), type_(type) {
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetText(caption);
  Message = new TLabel(this);
  Message->SetName("Message");
  Message->SetParent(this);
  Message->SetBounds(16, 16, 300, 13);
  Message->SetWordWrap(true);
  Message->SetText(text);
  std::vector<std::pair<int, const char*>> answers;
  switch (type & 0xF) {
    case MB_OKCANCEL: answers = {{IDOK, "OK"}, {IDCANCEL, "Cancel"}}; break;
    case MB_ABORTRETRYIGNORE: answers = {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}}; break;
    case MB_YESNOCANCEL: answers = {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}}; break;
    case MB_YESNO: answers = {{IDYES, "&Yes"}, {IDNO, "&No"}}; break;
    case MB_RETRYCANCEL: answers = {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}}; break;
    default: answers = {{IDOK, "OK"}}; break;
  }
  int x = 16;
  for (auto& a : answers) {
    auto* b = new TButton(this);
    b->SetParent(this);
    b->SetText(a.second);
    b->SetModalResult(a.first);
    b->Default = Buttons.empty();
    // As the system's boxes: Escape answers Cancel, or OK in a box that only has OK.
    b->Cancel = a.first == IDCANCEL || answers.size() == 1;
    b->SetBounds(x, 56, 75, 25);
    x += 83;
    Buttons.push_back(b);
  }
  SetBounds(0, 0, std::max(332, x + 8), 100);
}
TButton* TMessageForm::ButtonFor(int id) const {
  for (TButton* b : Buttons)
    if (b->GetModalResult() == id) return b;
  return nullptr;
}
int TMessageForm::Answer(int mr) const {
  if (ButtonFor(mr)) return mr;
  // Closed without a matching button: the box's cancel answer if it has one, else its
  // only/last answer (OK for an OK box, No for yes/no).
  if (ButtonFor(IDCANCEL)) return IDCANCEL;
  return Buttons.empty() ? IDOK : Buttons.back()->GetModalResult();
}

int VclMessageBox(HWND, const String& text, const String& caption, UINT type) {
  TMessageForm* f = new TMessageForm(text, caption, type);
  int answer = 0;
  try {
    int mr = f->ShowModal();
    answer = f->Answer(mr);
  } catch (...) {
    vcl_internal::LogMessageBox(text, caption, type, 0);
    f->Free();
    throw;
  }
  vcl_internal::LogMessageBox(text, caption, type, answer);
  f->Free();
  return answer;
}
void ShowMessage(const String& msg) { VclMessageBox(nullptr, msg, Application->GetTitle(), MB_OK); }

// ---------------------------------------------------------------------------------------
TOpenDialog::TOpenDialog(TComponent* AOwner) : TComponent(AOwner), Files(new TStringList) {}
TOpenDialog::~TOpenDialog() { delete Files; }
bool TOpenDialog::Execute() {
  bool ok = false;
  IVclView* v = VclView();
  if (v && v->HandlesDialogs()) ok = v->FileDialog(this);
  else if (!vcl_internal::RunFileDialogResponder(this, ok)) {
    if (vcl_internal::TestMode()) throw VclTest::EModalNotAnswered(ClassName());
    ok = false;
  }
  if (!ok) return false;
  if (!DefaultExt.empty() && !FileName.empty() && ExtractFileExt(FileName).empty()) {
    String ext = DefaultExt[0] == '.' ? DefaultExt.substr(1) : DefaultExt;
    FileName += "." + ext;
  }
  Files->Clear();
  Files->Add(FileName);
  return true;
}

bool SelectDirectory(const String& caption, const String&, String& dir) {
  bool ok = false;
  String d = dir;
  IVclView* v = VclView();
  if (v && v->HandlesDialogs()) ok = v->FolderDialog(caption, d);
  else if (!vcl_internal::RunFolderResponder(caption, d, ok)) {
    if (vcl_internal::TestMode()) throw VclTest::EModalNotAnswered("SelectDirectory");
    ok = false;
  }
  if (ok) dir = d;
  return ok;
}

// ---------------------------------------------------------------------------------------
// Where the keyboard starts at a showing
namespace {
struct StartFocus {
  TWinControl* control = nullptr;
  bool showing = false;  // the form's OnShow runs
};
std::unordered_map<TForm*, StartFocus>& StartFocuses() {
  static std::unordered_map<TForm*, StartFocus> map;
  return map;
}
}  // namespace

TWinControl* VclStartFocus(TForm* form) {
  auto it = StartFocuses().find(form);
  return it == StartFocuses().end() ? nullptr : it->second.control;
}

namespace vcl_internal {
void FormShowing(TForm* form, bool begins) {
  StartFocus& s = StartFocuses()[form];
  if (begins) s.control = nullptr;
  s.showing = begins;
}
void ForgetStartFocus(TForm* form) { StartFocuses().erase(form); }
}  // namespace vcl_internal

void VclFocusAtShowing(TWinControl* control) {
  TForm* form = control ? GetParentForm(control) : nullptr;
  if (!form || form == static_cast<TControl*>(control)) return;
  auto it = StartFocuses().find(form);
  if (it != StartFocuses().end() && it->second.showing) it->second.control = control;
}
