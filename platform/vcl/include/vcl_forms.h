// Forms, frames, the application, the screen, message boxes and file dialogs.
#pragma once

#include <deque>

#include "vcl_controls.h"

enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TPosition {
  poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
  poMainFormCenter, poOwnerFormCenter
};
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = Set<TBorderIcon>;

using TCloseEvent = TEvent<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = TEvent<void(TObject* Sender, bool& CanClose)>;
using TMessageEvent = TEvent<void(MSG& Msg, bool& Handled)>;
using TExceptionEvent = TEvent<void(TObject* Sender, Exception* E)>;

// ---------------------------------------------------------------------------------------
// TFrame: a control that holds a page
// ---------------------------------------------------------------------------------------
class TFrame : public TWinControl {
 public:
  using ThisClass = TFrame;
  explicit TFrame(TComponent* AOwner);
};

// ---------------------------------------------------------------------------------------
// TForm
// ---------------------------------------------------------------------------------------
// A form class derives from TForm, builds its components in its constructor and assigns
// its handlers there.  Application->CreateForm constructs it and then runs
// AfterConstruction: Loaded for every owned component, the window handle (class name = the
// C++ class name, published with the caption for FindWindowA), then OnCreate.  A form made
// with `new` gets AfterConstruction at its first Show/ShowModal/Handle use, or by calling it.
class TForm : public TWinControl {
 public:
  using ThisClass = TForm;
  explicit TForm(TComponent* AOwner);
  ~TForm() override;
  void AfterConstruction();
  bool Created() const { return created_; }
  TForm* AsForm() override { return this; }
  // OnDestroy (once), before the destructor chain.
  void BeforeDestruction() override;

  void SetVisible(bool v) override;
  void SetText(const String& v) override;
  // A move by the program of a shown window is a request to the window system: the form
  // marks it pending until the window system confirms the place (WindowPlaced).
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  // The window system confirms the window at Left, Top: the one way a window's place reaches
  // the form (the view reports every place it learns of).  A place that differs from the
  // form's own is a move by the desktop and reaches the window procedure as WM_MOVE, as on
  // the platform after every move; only a place the program asked for while its latest
  // request is pending (one marker per window, for at most PlaceAnswerMs) is the window
  // system catching up with the program's moves.  Returns 0 when the report is settled, else
  // the milliseconds after which the view reports the window's place again (that place may
  // then be the desktop's).
  DWORD WindowPlaced(int Left, int Top);
  static constexpr DWORD PlaceAnswerMs = 2000;
  // Whether a move by the program still waits for the window system's answer.
  bool PlacePending() const { return !placesAsked_.empty(); }
  void Show();
  void Hide();
  // Modeless: OnCloseQuery, OnClose (caHide by default) and then hide, minimise or free;
  // closing the main form terminates the application.  Modal: ModalResult becomes mrCancel.
  void Close();
  // Runs a nested message loop until ModalResult is set; returns it.  Raises
  // EInvalidOperation "Cannot make a visible window modal" when the form is visible.
  // In tests the modal responder registered for the class answers (vcl_test.h); an
  // unanswered modal form raises VclTest::EModalNotAnswered.
  virtual int ShowModal();
  // Frees the form once the current message has been handled.
  void Release();
  bool IsModal() const { return modal_; }
  // A window opened beside its opener (Show, no modal loop) that keeps the program's other
  // windows disabled while it is open holds them as a modal window does: to the view and the
  // desktop it is then the program's modal window (the dialog's hints, brought up in front
  // with whichever window is brought up, given the keyboard back when a window it holds is
  // clicked), and Escape closes it as its own close control does.  Set by whatever disables
  // the others for it, cleared when they are enabled again.
  void SetHoldsOthers(bool Holds);
  // Whether the form holds the program's other windows: modal, or marked by SetHoldsOthers.
  bool HoldsOthers() const { return modal_ || holdsOthers_; }
  // The window this form is docked to (its place is derived from that window's), set by
  // whatever keeps the relation; null when it has none.  A window that goes ends the
  // relations to it.
  void SetDockedTo(TForm* Host) { dockedTo_ = Host != this ? Host : nullptr; }
  TForm* DockedTo() const { return dockedTo_; }
  // Whether any form is docked to this one.
  bool HasDockedForms() const;
  void BringToFront() override;
  bool CloseQuery();

  TBorderStyle GetBorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle v);
  TBorderIcons GetBorderIcons() const { return borderIcons_; }
  void SetBorderIcons(TBorderIcons v);
  TFormStyle GetFormStyle() const { return formStyle_; }
  void SetFormStyle(TFormStyle v);
  // A form centred by its Position (screen or desktop centre) is centred when it is first
  // shown; the Position then becomes poDesigned, so that later showings keep the place the
  // window has (the user's, or the program's).  Setting the Position again centres it at its
  // next showing.
  TPosition GetPosition() const { return position_; }
  void SetPosition(TPosition v) { position_ = v; }
  TWindowState GetWindowState() const { return windowState_; }
  void SetWindowState(TWindowState v);
  TModalResult GetModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult v) { modalResult_ = v; }
  bool GetActive() const;
  bool GetKeyPreview() const { return keyPreview_; }
  void SetKeyPreview(bool v) { keyPreview_ = v; }
  bool GetAlphaBlend() const { return alphaBlend_; }
  void SetAlphaBlend(bool v) { alphaBlend_ = v; Changed(TViewChange::Style); }
  int GetAlphaBlendValue() const { return alphaBlendValue_; }
  void SetAlphaBlendValue(int v) { alphaBlendValue_ = v; Changed(TViewChange::Style); }
  void SetAutoSize(bool v) override;
  // The window style words (WS_..., WS_EX_...), as GetWindowLong gives them.  The border
  // properties set them; SetWindowLong replaces them.
  DWORD GetWindowStyle() const { return style_; }
  void SetWindowStyle(DWORD v);
  DWORD GetExWindowStyle() const { return exStyle_; }
  void SetExWindowStyle(DWORD v);
  // The window region set with SetWindowRgn (null: rectangular).  The window system owns
  // the region; the form only remembers its handle.
  HRGN GetRegion() const;
  void SetRegion(HRGN Region);
  // The rectangles of the region (empty when none).
  std::vector<RECT> RegionRects() const;
  // A region the window takes (through SetWindowRgn) when it is first needed: asked for
  // above, or the window presented.  For an outline computed from a picture of a window that
  // may never be shown.  A SetWindowRgn before then replaces it unmade; a region that cannot
  // be made leaves the window rectangular (the fault goes to the debug output).
  void SetRegionOnDemand(std::function<HRGN()> Make);

  VCL_PROPERTY(TBorderStyle, BorderStyle, GetBorderStyle, SetBorderStyle);
  VCL_PROPERTY(TBorderIcons, BorderIcons, GetBorderIcons, SetBorderIcons);
  VCL_PROPERTY(TFormStyle, FormStyle, GetFormStyle, SetFormStyle);
  VCL_PROPERTY(TPosition, Position, GetPosition, SetPosition);
  VCL_PROPERTY(TWindowState, WindowState, GetWindowState, SetWindowState);
  VCL_PROPERTY(TModalResult, ModalResult, GetModalResult, SetModalResult);
  VCL_PROPERTY_RO(bool, Active, GetActive);
  VCL_PROPERTY(bool, KeyPreview, GetKeyPreview, SetKeyPreview);
  VCL_PROPERTY(bool, AlphaBlend, GetAlphaBlend, SetAlphaBlend);
  VCL_PROPERTY(int, AlphaBlendValue, GetAlphaBlendValue, SetAlphaBlendValue);
  // The window's own close control (a skinned window's close image): the desktop's close
  // (the title bar's close button, Alt+F4, the window manager's menu) clicks it, so that the
  // window's closing work runs the one way its own control runs it (VclInput::CloseButton).
  TControl* CloseControl = nullptr;
  // The window's own Cancel where it is not a button (a skinned window's Cancel image): Escape
  // clicks it, as it presses a Cancel button, while it is shown and enabled.
  TControl* CancelControl = nullptr;
  bool Scaled = true;
  int PixelsPerInch = 96;
  bool TransparentColor = false;
  TColor TransparentColorValue = clBlack;
  TIcon* const Icon;

  VCL_EVENT(TNotifyEvent, OnCreate);
  VCL_EVENT(TNotifyEvent, OnDestroy);
  VCL_EVENT(TNotifyEvent, OnShow);
  VCL_EVENT(TNotifyEvent, OnHide);
  VCL_EVENT(TCloseEvent, OnClose);
  VCL_EVENT(TCloseQueryEvent, OnCloseQuery);
  VCL_EVENT(TNotifyEvent, OnActivate);
  VCL_EVENT(TNotifyEvent, OnDeactivate);
  VCL_EVENT(TNotifyEvent, OnPaint);

  void DefaultHandler(TMessage& Message) override;

 protected:
  void DispatchBuiltIn(TMessage& Message) override;
  void CreateHandle() override;
  void DestroyHandle() override;
  void AdjustSize() override;
  bool FitsControls() const override { return true; }
  // A form that is not shown (and that neither the view presents nor OnResize watches) fits
  // itself to its controls when its size is first read or it is shown: what a window created
  // and not shown would measure waits until then.
  bool FitWaits() const override;
  void ChildSizeOwed() override;
  void ChildSizeSettled() override;
  void MeasurePendingSize() override;
  void DropPendingSize() override;
  // The fit itself (AdjustSize makes it at once or owes it).
  virtual void FitControls();
  void OweFit();
  virtual void DoClose(TCloseAction& Action);
  void ApplyPosition();
  void UpdateStyleFromBorder();

 private:
  friend class TApplication;
  bool created_ = false;
  bool destroyFired_ = false;
  bool fitOwed_ = false;  // AdjustSize was asked for while the fit waits
  bool modal_ = false;
  bool holdsOthers_ = false;
  TForm* dockedTo_ = nullptr;
  TBorderStyle borderStyle_ = bsSizeable;
  TBorderIcons borderIcons_{biSystemMenu, biMinimize, biMaximize};
  TFormStyle formStyle_ = fsNormal;
  TPosition position_ = poDesigned;
  TWindowState windowState_ = wsNormal;
  TModalResult modalResult_ = mrNone;
  bool keyPreview_ = false;
  bool alphaBlend_ = false;
  int alphaBlendValue_ = 255;
  DWORD style_ = 0;
  DWORD exStyle_ = 0;
  HRGN region_ = nullptr;
  std::function<HRGN()> pendingRegion_;
  // The program's pending move request (the marker): the places it asked for since the
  // window system last confirmed the form's own (oldest first, at most kPlacesAsked; empty:
  // nothing pending), and when the latest was asked.
  std::vector<TPoint> placesAsked_;
  static constexpr size_t kPlacesAsked = 256;
  DWORD placeAskedAt_ = 0;
  // The form takes a place the desktop gave it (WM_MOVE): no request.
  bool takingPlace_ = false;
  void MakePendingRegion();
};

using TCustomForm = TForm;

// ---------------------------------------------------------------------------------------
// The message box form (MessageBoxA, ShowMessage, Application->MessageBox)
// ---------------------------------------------------------------------------------------
// A modal form of class "TMessageForm": Caption, the text in Message, and one button per
// answer the box type offers, whose ModalResult is the answer's ID (IDOK = mrOk, ...).
class TMessageForm : public TForm {
 public:
  using ThisClass = TMessageForm;
  TMessageForm(const String& Text, const String& Caption, UINT Type);
  String Text() const { return text_; }
  UINT Type() const { return type_; }
  TLabel* Message;
  std::vector<TButton*> Buttons;
  // The button that gives Id (IDOK, IDYES ...), or null when the box has none.
  TButton* ButtonFor(int Id) const;
  // The answer to report for a ModalResult (closing a box without Cancel gives its
  // first/"no" answer as the platform does).
  int Answer(int ModalResult) const;

 private:
  String text_;
  UINT type_;
};

// Runs a message box through the modal machinery; what MessageBoxA does.
int VclMessageBox(HWND Owner, const String& Text, const String& Caption, UINT Type);
void ShowMessage(const String& Msg);

// ---------------------------------------------------------------------------------------
// TApplication, TScreen
// ---------------------------------------------------------------------------------------
class TApplication : public TComponent {
 public:
  using ThisClass = TApplication;
  TApplication();
  ~TApplication() override;
  void Initialize();

  // Constructs a form (or other component) owned by the application, stores it in
  // Reference before its constructor runs (as the class library does), runs the form's
  // AfterConstruction (OnCreate), and then makes it the main form when there is none yet.
  template <class T>
  void CreateForm(T*& Reference) {
    void* mem = ::operator new(sizeof(T));
    Reference = static_cast<T*>(mem);
    T* obj;
    try {
      obj = new (mem) T(this);
    } catch (...) {
      Reference = nullptr;
      ::operator delete(mem);
      throw;
    }
    Reference = obj;
    if constexpr (std::is_base_of_v<TForm, T>) {
      obj->AfterConstruction();
      MainFormCandidate(obj);
    }
  }
  template <class T>
  void CreateForm(T** Reference) { CreateForm(*Reference); }

  // Shows the main form (unless ShowMainForm is false) and runs the message loop until
  // Terminate.  Exceptions that reach the loop go to OnException or ShowException.
  void Run();
  // Ends the loop after the current message; the code after the call still runs.
  void Terminate();
  bool GetTerminated() const { return terminated_; }
  // Handles every message waiting in the queue (timers due included), then returns.
  void ProcessMessages();
  // Handles one message, waiting for it when the queue is empty.
  void HandleMessage();
  void Minimize();
  void Restore();
  void BringToFront();
  // The error box: text of the exception, caption the application's title.
  void ShowException(Exception* E);
  void HandleException(TObject* Sender);
  int MessageBox(const char* Text, const char* Caption, int Flags = MB_OK);
  // Destroys every form, last created first (what the end of the program does).
  void DestroyForms();

  String GetTitle() const { return title_; }
  void SetTitle(const String& v);
  HWND GetHandle();
  HWND GetHandleIfAllocated() const { return handle_; }
  String GetExeName() const;
  TForm* GetMainForm() const { return mainForm_; }
  bool GetShowMainForm() const { return showMainForm_; }
  void SetShowMainForm(bool v) { showMainForm_ = v; }
  bool GetMainFormOnTaskBar() const { return mainFormOnTaskBar_; }
  void SetMainFormOnTaskBar(bool v) { mainFormOnTaskBar_ = v; }
  bool IsMinimized() const { return minimized_; }
  const std::vector<TForm*>& Forms() const { return forms_; }
  // Modal runs under way (ShowModal's nested loops): how many, and the form of the innermost
  // (null: none).  Work that holds something back for its own run is measured against the
  // run it started in: a modal run started inside it is the user's, not that work's.
  int ModalLevel() const;
  TForm* InnermostModalForm() const;

  // Windows that wait for the user (a prompt, a request's page) open from the message loop,
  // never inside the work that asks for them (a driver event's handler, a queue's run): the
  // asker records its request, calls OpenWhenLoopFree and returns.  The loop runs Open once
  // it dispatches again outside every modal run (never over another window that waits for
  // the user) and Ready (when given: what the asker needs besides) says yes; an opening that
  // is not ready waits and is tried again whenever a window hides or a modal run ends.  Openings run one a
  // dispatch, in the order asked.  Key (an address the asker owns, say its request) names
  // the opening: asking again while one with that key waits keeps the one that waits.
  // Returns false when the loop cannot be told: nothing waits then, and the asker settles its
  // request itself.
  bool OpenWhenLoopFree(const void* Key, std::function<void()> Open, std::function<bool()> Ready = nullptr);
  // An opening with this key waits.
  bool OpeningWaits(const void* Key) const;
  // Drops the opening with this key (its request ended before its window opened).
  void CancelOpening(const void* Key);
  // Internal: the loop runs the first opening that is ready.
  void RunOpening();
  // Internal: openings that wait may be ready now (a window hid, a modal run ended).
  void OpeningsMayBeReady();

  VCL_PROPERTY(String, Title, GetTitle, SetTitle);
  VCL_PROPERTY_RO_MUTABLE(HWND, Handle, GetHandle);
  VCL_PROPERTY_RO(String, ExeName, GetExeName);
  VCL_PROPERTY_RO(TForm*, MainForm, GetMainForm);
  VCL_PROPERTY_RO(bool, Terminated, GetTerminated);
  VCL_PROPERTY(bool, ShowMainForm, GetShowMainForm, SetShowMainForm);
  VCL_PROPERTY(bool, MainFormOnTaskBar, GetMainFormOnTaskBar, SetMainFormOnTaskBar);
  String HelpFile;
  VCL_EVENT(TNotifyEvent, OnMinimize);
  VCL_EVENT(TNotifyEvent, OnRestore);
  VCL_EVENT(TNotifyEvent, OnActivate);
  VCL_EVENT(TNotifyEvent, OnDeactivate);
  VCL_EVENT(TExceptionEvent, OnException);
  VCL_EVENT(TMessageEvent, OnMessage);
  // The desktop's notification area appeared or went away (VclNotificationArea tells which
  // now): a program whose windows wait behind its tray icon keeps them reachable.
  VCL_EVENT(TNotifyEvent, OnNotificationAreaChange);

  // Internal: the loop runs until done() (used by Run and ShowModal).
  void RunLoop(const std::function<bool()>& done, TForm* modalForm);
  // Internal: dispatches one message (OnMessage first); false when none was waiting.
  bool ProcessMessage();
  // Internal: reset to the state at program start (tests).
  void ResetForTests();
  // Internal: forms register themselves while they live.
  void FormCreated(TForm* f);
  void FormDestroying(TForm* f);
  // Internal: the main form becomes f when there is none yet.
  void MainFormCandidate(TForm* f) { if (!mainForm_) mainForm_ = f; }

 private:
  friend class TForm;
  String title_;
  HWND handle_ = nullptr;
  TForm* mainForm_ = nullptr;
  bool terminated_ = false;
  bool showMainForm_ = true;
  bool mainFormOnTaskBar_ = false;
  bool minimized_ = false;
  std::vector<TForm*> forms_;
  struct Opening {
    const void* key;
    std::function<void()> open;
    std::function<bool()> ready;
  };
  std::deque<Opening> openings_;
  bool openingPosted_ = false;
  bool PostOpening();
};

// A monitor of the desktop: its bounds and its work area (less the panels), in the
// desktop's coordinates.
struct TVclMonitor {
  TRect Bounds;
  TRect WorkArea;
};

class TScreen : public TComponent {
 public:
  using ThisClass = TScreen;
  TScreen();
  // The primary monitor's size and work area.
  int GetWidth() const;
  int GetHeight() const;
  TRect GetWorkAreaRect() const;
  // The monitors, the primary first (at least one).
  std::vector<TVclMonitor> GetMonitors() const;
  // The work area of the monitor that holds the largest part of R (the nearest one when R
  // lies on none).
  TRect WorkAreaOfRect(const TRect& R) const;
  // The work area of the monitor under P (the nearest one when P lies on none).
  TRect WorkAreaAt(const TPoint& P) const;
  // The work area in which the screen places Form (centres it, fits it): that of the monitor
  // of the window it belongs to (the active window, else the main window, when shown and
  // not Form itself), else that of the pointer's monitor.
  TRect WorkAreaFor(const TForm* Form) const;
  // The whole desktop's work area: the smallest rectangle that holds every monitor's.
  TRect GetDesktopWorkAreaRect() const;
  // Where the pointer is.
  TPoint GetCursorPos() const;
  int GetWorkAreaLeft() const { return GetWorkAreaRect().Left; }
  int GetWorkAreaTop() const { return GetWorkAreaRect().Top; }
  int GetWorkAreaWidth() const { return GetWorkAreaRect().Width(); }
  int GetWorkAreaHeight() const { return GetWorkAreaRect().Height(); }
  int GetFormCount() const;
  TForm* GetForm(int Index) const;
  TForm* GetActiveForm() const;
  TCursor GetCursor() const { return cursor_; }
  void SetCursor(TCursor v) { cursor_ = v; }
  VCL_PROPERTY_RO(int, Width, GetWidth);
  VCL_PROPERTY_RO(int, Height, GetHeight);
  VCL_PROPERTY_RO(int, DesktopLeft, zero);
  VCL_PROPERTY_RO(int, DesktopTop, zero);
  VCL_PROPERTY_RO(int, DesktopWidth, GetWidth);
  VCL_PROPERTY_RO(int, DesktopHeight, GetHeight);
  VCL_PROPERTY_RO(TRect, WorkAreaRect, GetWorkAreaRect);
  VCL_PROPERTY_RO(int, WorkAreaLeft, GetWorkAreaLeft);
  VCL_PROPERTY_RO(int, WorkAreaTop, GetWorkAreaTop);
  VCL_PROPERTY_RO(int, WorkAreaWidth, GetWorkAreaWidth);
  VCL_PROPERTY_RO(int, WorkAreaHeight, GetWorkAreaHeight);
  VCL_PROPERTY_RO(int, FormCount, GetFormCount);
  VCL_INDEXED_RO(TForm*, Forms, GetForm);
  VCL_PROPERTY_RO(TForm*, ActiveForm, GetActiveForm);
  VCL_PROPERTY(TCursor, Cursor, GetCursor, SetCursor);

 private:
  int zero() const { return 0; }
  TCursor cursor_ = crDefault;
};

extern TApplication* Application;
extern TScreen* Screen;

// ---------------------------------------------------------------------------------------
// File and folder dialogs
// ---------------------------------------------------------------------------------------
enum TOpenOption {
  ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp, ofNoValidate,
  ofAllowMultiSelect, ofExtensionDifferent, ofPathMustExist, ofFileMustExist, ofCreatePrompt,
  ofShareAware, ofNoReadOnlyReturn, ofNoTestFileCreate, ofNoNetworkButton, ofNoLongNames,
  ofOldStyleDialog, ofNoDereferenceLinks, ofEnableIncludeNotify, ofEnableSizing,
  ofDontAddToRecent, ofForceShowHidden
};
using TOpenOptions = Set<TOpenOption>;

class TOpenDialog : public TComponent {
 public:
  explicit TOpenDialog(TComponent* AOwner);
  ~TOpenDialog() override;
  // Asks the user (the view, or in tests the file-dialog responder).  On confirmation
  // FileName holds the chosen path; a name without extension gets "." + DefaultExt.
  // Returns false when cancelled.
  virtual bool Execute();
  bool IsSave() const { return save_; }
  String DefaultExt;
  String Filter;
  int FilterIndex = 1;
  String FileName;
  String InitialDir;
  String Title;
  TOpenOptions Options{ofHideReadOnly, ofEnableSizing};
  TStrings* const Files;

 protected:
  bool save_ = false;
};

class TSaveDialog : public TOpenDialog {
 public:
  explicit TSaveDialog(TComponent* AOwner) : TOpenDialog(AOwner) { save_ = true; }
};

// The folder dialog: asks for a folder, starting at Directory.  True and the chosen folder
// in Directory on confirmation.
bool SelectDirectory(const String& Caption, const String& Root, String& Directory);
