// Internal parts of the Qt presentation: the view object, the widget kinds and the loop.
#pragma once

#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "QtGroup.h"
#include "vcl.h"

class QAbstractNativeEventFilter;
struct xcb_connection_t;
class QEventLoop;
class QSystemTrayIcon;
class QTimer;
class QMessageBox;

namespace voqt {

// The font configuration is read on a thread of its own while the program starts, and
// once the application object exists (ContinueFontWarmup) Qt's font database is filled there
// too: the largest single steps before the first window.  The first text measured and the
// first window built wait for its work (AwaitFontWarmup; without a warm-up it returns at
// once); EndFontWarmup also waits for the thread to end, before the application object goes.
// `first`, when given, is run on that thread before the fonts (the program's own work ahead).
void StartFontWarmup(std::function<void()> first = {});
// Makes this thread's font engine of the font most windows use, and so Qt's list of fall-back
// faces of its family, which Qt keeps for all threads (the warm-up's last step, after the
// waiters have gone on).
void WarmSansFallbacks();
void ContinueFontWarmup();
void AwaitFontWarmup();
void EndFontWarmup();

// Qt connects to the session bus (for its accessibility support) the first time a control is
// shown, which for a window with controls is before the window maps, and the showing waits
// for the connection.  Once the application object exists the connection is made ahead
// instead, when a bus is running (SessionBusRunning): with none, connecting would start one,
// which is left to the moment Qt needs it.  Asked before ContinueFontWarmup, the font
// warm-up thread connects once it is done with the fonts (EndFontWarmup waits for it);
// without a warm-up still waiting, a thread of its own does, which AwaitSessionBus waits for
// (both before the application object goes).
bool SessionBusRunning(const char* busAddress, const char* runtimeDir);
void ConnectSessionBusAhead();
void AwaitSessionBus();

// ---------------------------------------------------------------------------------------
// Conversions
// ---------------------------------------------------------------------------------------
// A TColor (system colours resolved) as a Qt colour; clNone/clDefault give an invalid one.
QColor ToQColor(TColor c);
// The font a TFont stands for.  Faces that the desktop lacks (Tahoma, MS Sans Serif ...)
// fall back to a similar sans font with the same character height in pixels.
QFont ToQFont(const TFont* f);
// Whether the desktop has the face that stands in for the skins' sans faces (Liberation Sans).
bool MetricFaceInstalled();
// Pixels 0xAABBGGRR, row by row (in memory R, G, B, A), as an image without a copy: the
// image reads them where they are and holds them while it (or a copy of it) lives.  A write
// to the image (scanLine, bits) gives it a copy first.
QImage ToSharedQImage(std::shared_ptr<const TPixelImage> img);
// The same pixels as a pixmap (icons), converted once straight from them.
QPixmap ToQPixmap(const TPixelImage& img);
// Region rectangles as a Qt region.
QRegion ToQRegion(const std::vector<RECT>& rects);
QString ToQString(const String& s);
String FromQString(const QString& s);
// The colour a control shows: its own, or with ParentColor the parent's.
TColor EffectiveColor(const TControl* c);
Qt::CursorShape ToCursorShape(TCursor c);

// File dialogs.  The filter "Text files (*.txt)|*.txt|All (*.*)|*.*" as Qt's name filters
// "Text files (*.txt)", "All (*.*)".
QStringList ToQtFilters(const String& filter);
// Whether a file name is a pattern (holds * or ?): as the platform has it, such a name
// (the initial one, or one typed into the name box) filters the listing instead of naming
// a file.
bool IsWildcardName(const QString& name);
// What the dialog starts with: its name filters, the one selected, and the text of its
// name box.  A pattern as the initial name comes first among the filters, selected, and
// leaves the name box empty.
struct FileDialogStart {
  QStringList filters;
  int selected = -1;   // index into filters, -1: none
  QString name;        // for the name box
  bool patternFirst = false;  // filters[0] is the initial name's pattern
};
FileDialogStart PlanFileDialog(const String& filter, int filterIndex, const String& fileName);

// The input sweep (tools/snap --sweep): tries every control of every form with real input,
// writes what falls short to the file at path, and ends the program.
void StartInputSweep(const std::string& path);

// Every call from Qt into the model goes through Guard: an exception that escapes a
// handler goes to the application's exception handling instead of through Qt; afterwards
// the loop is asked to look at the message queue and its end conditions.
void Guard(const std::function<void()>& fn);
// Writes a line to the debugger channel ("[qtview] ...").  Log and LogAt are the view's
// traces: they follow the program's DebugMode (VoTraceA; Log is level 3, a trace).  Warn is
// for what a user must act on (no notification area): it is always written.
void Log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void LogAt(int level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void Warn(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// ---------------------------------------------------------------------------------------
// The desktop's coordinates
// ---------------------------------------------------------------------------------------
// Qt gives each monitor logical coordinates of its own: its logical origin is its origin in
// device pixels, and inside it one logical pixel is devicePixelRatio device pixels.  At a
// scale other than 1 the monitors' logical areas then leave gaps where they meet in device
// pixels (or overlap).  The model has one plane for the whole desktop, in which monitors that
// meet in device pixels meet too: along each axis, device pixels over the scale of the
// monitors they cross; inside a monitor a unit of the plane is one logical pixel of Qt's.
// Every place that goes between the model and Qt (windows, the pointer, menus, monitors) and
// every device position (for the X server's tools) is converted here.
struct MonitorPlace {
  QRect logical;    // QScreen::geometry
  QRect available;  // QScreen::availableGeometry
  qreal ratio = 1;  // QScreen::devicePixelRatio
  QRect device = {};  // the monitor in device pixels as the X server has it (empty: not known)
};
class DesktopPlane {
 public:
  // The monitors, the primary first.
  explicit DesktopPlane(std::vector<MonitorPlace> monitors);
  // The monitors as Qt has them now.
  static DesktopPlane Current();
  // Between Qt's logical coordinates and the plane: a point goes by the monitor that holds
  // it (or the nearest one).
  QPoint ToDesktop(const QPointF& logical) const;
  // A point in the logical coordinates of this monitor (which need not hold it).
  QPoint ToDesktop(const QPoint& logical, size_t monitor) const;
  QPoint FromDesktop(const QPoint& desktop) const;
  // Between Qt's logical coordinates and the device pixels of the X server (xdotool's).
  QPoint ToDevice(const QPointF& logical) const;
  QPointF FromDevice(const QPoint& device) const;
  size_t Count() const { return m_.size(); }
  // A monitor's bounds and work area in the plane.
  TRect Bounds(size_t monitor) const;
  TRect WorkArea(size_t monitor) const;
  // A monitor's work area in device pixels: at a fractional scale Qt's logical work area may
  // stand for either of two device edges, and this one is the edge on its inner side (a
  // window inside it is inside the real one).  The work area in the plane holds the logical
  // pixels that lie inside it whole.
  QRect DeviceWorkArea(size_t monitor) const;
  // The monitor whose work area in the plane holds the rectangle whole, Count() when none does.
  size_t WorkAreaHolding(const TRect& r) const;
  // The monitor Qt has at this logical geometry, and the one that holds a device point;
  // Count() when none does.
  size_t MonitorWithLogical(const QRect& geometry) const;
  size_t MonitorWithDevice(const QPoint& device) const;
  // A monitor's bounds in device pixels, its logical origin and its scale.
  QRect DeviceBounds(size_t monitor) const { return device_[monitor]; }
  QPoint LogicalOrigin(size_t monitor) const { return m_[monitor].logical.topLeft(); }
  qreal Ratio(size_t monitor) const { return m_[monitor].ratio; }

 private:
  struct Axis {
    std::vector<int> cuts;       // device coordinates where a monitor starts or ends, sorted
    std::vector<double> ratios;  // the scale of each stretch between two cuts
  };
  static double Along(const Axis& a, double device);
  size_t OfLogical(const QPointF& p) const;
  QRect ToDesktop(const QRect& logical, size_t monitor) const;
  std::vector<MonitorPlace> m_;
  std::vector<QRect> device_, desktop_, deviceArea_;
  std::vector<QPoint> origin_;
  Axis columns_, rows_;
};

// ---------------------------------------------------------------------------------------
// Widgets
// ---------------------------------------------------------------------------------------
// The display may report one press of a button more than once: the input extension by the
// physical (slave) device that made it and by the master pointer that device drives, and the
// core protocol once more.  Each report says which it is: the extension's carries the device
// it is reported for and the device it came from (the master's report names the slave as its
// source; the slave's own report names itself), a core report is the master's in the old
// form.  Counted is the one report every press has: the master's through the extension, or,
// where the extension reports no presses to this program (it never sent one), the core one.
class PressOnce {
 public:
  struct Report {
    bool extension;           // from the input extension (else the core protocol)
    uint16_t device, source;  // the extension's device and source ids
  };
  bool Count(const Report& r) {
    if (!r.extension) return !extensionReports_;
    extensionReports_ = true;
    return r.device != r.source;
  }

 private:
  bool extensionReports_ = false;
};

class View;
class WindowSystemReports;

// The part every presenting widget shares: the control it shows.  The control pointer is
// cleared when the control goes away; a widget without a control ignores input.
class ControlWidget {
 public:
  explicit ControlWidget(TControl* c) : control_(c) {}
  virtual ~ControlWidget() = default;
  TControl* control() const { return control_; }
  void detach() { control_ = nullptr; }
  virtual QWidget* widget() = 0;
  // Takes over the model's state.  What tells what changed; Other means everything.
  virtual void sync(TViewChange what);
  // The widget forwards plain mouse input (press, release, move, double click) to the
  // control; list-like widgets report their own choices instead.
  virtual bool forwardsMouse() const { return true; }
  // Sync in progress: signals from model-driven changes are not user input.
  bool syncing() const { return syncing_ > 0; }
  // What the widget shows of its caption, for checking a window's display: the caption as
  // the user reads it (the caption rule applied: marks are not characters), where its text
  // lands at the widget's font (widget coordinates), and the room the text has there (the
  // text fits when the room holds it).  A widget that shows no caption gives an empty text.
  // Widgets with several texts (the items of a drop-down, the headers of a list) name each
  // (part).
  struct Caption {
    QString text;
    QRect extent;
    QRect room;
    QString part;
  };
  virtual Caption shownCaption() { return Caption(); }
  virtual std::vector<Caption> shownCaptions() {
    Caption c = shownCaption();
    if (c.text.isEmpty()) return {};
    return {c};
  }

 protected:
  void syncCommon(TViewChange what);
  virtual void syncSpecific(TViewChange what) {}
  TControl* control_;
  int syncing_ = 0;
};

// The caption rule of every control that shows a caption: "&&" shows "&", "&x" marks x
// (drawn underlined, Qt::TextShowMnemonic) and is not itself shown.  The text as read:
QString CaptionAsShown(const QString& caption);

// While the view lets go of widgets (their controls are going), Qt's synthetic enter and
// leave events for the widgets that come to lie under the pointer reach no control: those
// may belong to the same form, half destroyed.
struct QuietPointer {
  QuietPointer() { ++depth; }
  ~QuietPointer() { --depth; }
  static inline int depth = 0;
};

// Builds the widget for a control (not a form) under a parent widget.
ControlWidget* CreateControlWidget(TControl* c, QWidget* parent);
// The presenting part of a widget, or null.
ControlWidget* AsControlWidget(QWidget* w);
// Whether a label lets the mouse through to what lies beneath (it does nothing with it).
void UpdateMouseThrough(ControlWidget* cw);

// Mouse input shared by the widget kinds.
struct MouseInput {
  // Returns false when the widget should not handle the event further (control gone).
  static void Press(ControlWidget* cw, QWidget* w, QMouseEvent* e);
  static void Release(ControlWidget* cw, QWidget* w, QMouseEvent* e);
  static void Move(ControlWidget* cw, QWidget* w, QMouseEvent* e);
  static void DoubleClick(ControlWidget* cw, QWidget* w, QMouseEvent* e);
  // The right button pressed on a control with a popup menu of the model's: the menu opens on
  // the press, as menus do on this desktop (the model hears the button's release at once, and
  // that opens it), so that the button held can be dragged onto an item and released there.
  // The release that follows is the menu's; should it reach the control, it is dropped
  // (RightReleaseTaken).
  static void RightPressOpensMenu(ControlWidget* cw, QWidget* w, QMouseEvent* e);
  static bool RightReleaseTaken(QMouseEvent* e);
  static void Enter(ControlWidget* cw);
  static void Leave(ControlWidget* cw);
  // The wheel over the control: WM_MOUSEWHEEL with the delta and the pointer in the model's
  // screen coordinates (the model hands it on to the parents).
  static void Wheel(ControlWidget* cw, QWidget* w, QWheelEvent* e);
  // The point of a global position relative to the control (model geometry).
  static TPoint Local(ControlWidget* cw, QWidget* w, const QPointF& global, const QPointF& local);
  // A window moved under the pointer: the control the pointer rests on (or, with a button
  // held, the control it was pressed on) hears a mouse move at the pointer's last place, as
  // the platform sends one after a window moves.  Only for the window given.
  static void WindowMovedUnderPointer(QWidget* window);
};

// A press the keyboard repeats while its key is held (every 40 ms or so, for as long as it
// stays down).  Qt marks a repeat only when it finds the repeat's release and press side by
// side; on a busy desktop one often reaches the program apart, as a release and a fresh press
// with the same time: those are told apart by the time of the key's last release.
bool KeyRepeats(const QKeyEvent* press);

// A form's window.
class FormWindow : public QWidget, public ControlWidget {
 public:
  explicit FormWindow(TForm* f);
  QWidget* widget() override { return this; }
  TForm* form() const { return static_cast<TForm*>(control_); }
  void applyFlags(bool modal);
  void applyRegion();
  // Moves the window to the model's position (without reporting the move back).
  void applyGeometry();
  // Reports the window's place as the window system has it to the model (which tells a move
  // by the desktop from its own requests), and again later while the model waits for its own
  // request to be answered.
  void reportPlace();
  void sync(TViewChange what) override;
  // At a fractional scale, where a logical place falls between device pixels, the window is
  // placed in device pixels: against the main window (an edge of the model's place on one of
  // its edges) from where the main window stands, in line with it where the model has it so,
  // and on an edge of the work area on its device edge, never past it.  A window that touches
  // no main window is placed so only at the model's own place (placedByModel), not where the
  // desktop put it.
  void placeInDevicePixels(bool placedByModel);
  // The window system placed the window at this device position (its configure notice).
  void placedInDevicePixels(QPoint device);
  // The window's device position once the window system has answered every place the view
  // asked of it (the last one asked), else as the window system last said.
  std::optional<QPoint> devicePlace() const;
  // The mouse move owed to the pointer's control for a move of the window under it
  // (pointerFollows), now when one is owed: the pointer's next move comes after it, as the
  // platform's does.
  void pointerFollowsNow();
  // The window region as last applied (empty: rectangular).
  const QRegion& region() const { return region_; }
  // Whether the window is drawn transparent outside its region, where the window system does
  // not cut windows to their regions.
  bool cutsOut() const;

 protected:
  void syncSpecific(TViewChange what) override;
  void closeEvent(QCloseEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void changeEvent(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  bool placing_ = false;
  QRegion region_;
  // Reports the place again once the model's pending request may have been answered.
  QTimer* reportAgain_ = nullptr;
  // The model's place last applied to the window, and whether the window shows there (it was
  // shown at it, or shown when it was applied): a change of a shown window's place moves the
  // window under the pointer, and the pointer's control then hears a mouse move
  // (pointerFollows).
  QPoint applied_;
  bool appliedShown_ = false;
  // The device position the window system last said (or, before it said one, the one Qt
  // gives the window).
  std::optional<QPoint> device_;
  // The device positions asked of the window system (by Qt's move, or in device pixels) that
  // it has not answered yet, oldest first.  Its answers come in the order asked, each a while
  // after its request: an answer to an earlier one is not where the window ends.
  std::vector<QPoint> asked_;
  void ask(QPoint device);
  // The logical places Qt has for the places the view gave the window (by Qt's move or in
  // device pixels), latest last, each with the model's place it stands for: a move report of
  // one of them is the model's own place, not a move by the desktop.
  std::vector<std::pair<QPoint, QPoint>> ownPlaces_;
  void ownPlace(QPoint logical, QPoint model);
  // The view gave the window this device place for the model's: the logical places Qt may
  // report for it.
  void ownDevicePlace(QPoint device, QPoint model, const DesktopPlane& plane);
  bool pointerQueued_ = false;
  void pointerFollows();
};

// A form without a title bar (by its border style, or its window style lost the caption): the
// model alone places it, and the pointer's positions on it are taken against the model's place.
bool IsFramelessForm(TForm* f);

// Tests: a notification area is assumed to exist.
void AssumeTray(bool v);

// Whether windows are real (not Qt's offscreen platform, which has no stacking or shapes).
bool OnScreen();
// The connection to the X server, null off X.
xcb_connection_t* X11Connection();
// Whether the window system cuts a window to its region (X11; on Wayland a mask only limits
// the input).
bool ShapesWindows();

// Whether a window manager runs on the X server: the window the root window names as the
// window manager's (_NET_SUPPORTING_WM_CHECK) exists and names itself.  False off X.
bool WindowManagerAnswers();

// Whether the program's losing the keyboard leaves the open popup menu open (Qt would close
// every popup menu): one is open and follows the window manager's reports, and no other
// program's window has the keyboard.
bool PopupMenuStaysOpenAsTheProgramLosesTheKeyboard();

// Whether the form's window is the one of a tray icon (the program's main window).
bool OwnsTrayIcon(TForm* f);

// ---------------------------------------------------------------------------------------
// The view
// ---------------------------------------------------------------------------------------
class Loop;

class View : public IVclView {
  friend class WindowSystemReports;

 public:
  View();
  ~View() override;
  static View* Instance();

  void ControlParented(TControl* Control) override;
  void ControlDestroyed(TControl* Control) override;
  void ControlChanged(TControl* Control, TViewChange What) override;
  bool Presents(TControl* Control) override { return WidgetOf(Control) != nullptr; }
  void FormShown(TForm* Form, bool Modal) override;
  // After a showing, the widgets' active window follows the focus window (see QtView.cpp).
  static void KeepActiveAfterShowing(QWidget* fw);
  void FormHidden(TForm* Form) override;
  void FormActivated(TForm* Form) override;
  void FormForeground(TForm* Form) override;
  void ApplicationRestored() override;
  bool HandlesPopups() override { return true; }
  TMenuItem* PopupMenu(TPopupMenu* Menu, int X, int Y) override;
  void TrayChanged(const TTrayIconState& Icon, bool Removed) override;
  bool NotificationArea() override;
  bool RunLoop(const std::function<bool()>& done, TForm* ModalForm) override;
  void ProcessEvents() override;
  bool HandlesDialogs() override { return true; }
  bool FileDialog(TOpenDialog* Dialog) override;
  bool FolderDialog(const String& Caption, String& Directory) override;
  bool MeasureText(const TFont* Font, const String& Text, int& Width, int& Height) override;
  bool MeasureWrappedText(const TFont* Font, const String& Text, int WrapWidth, int& Width, int& Height) override;
  bool ScreenSize(int& Width, int& Height) override;
  bool WorkArea(TRect& Area) override;
  bool Monitors(std::vector<TVclMonitor>& List) override;
  bool PointerPos(TPoint& P) override;
  // The model reports to another view now: every window lets go of its form (the view would
  // not hear of the form's end) and goes.
  void Detached() override;

  // The widget of a control (built on demand for forms), or null.
  QWidget* WidgetOf(TControl* c) const;
  // A form's window, made (synchronised, with its children built) when it has none yet;
  // *made tells which.
  FormWindow* EnsureForm(TForm* f, bool* made = nullptr);
  // Places the widgets of a parent's children in the model's z-order: graphic controls
  // (labels, images) below windowed controls, each group in the parent's order.
  void Restack(TWinControl* parent);
  bool PlaceDecidesStacking(TControl* c) const;
  QSystemTrayIcon* TrayIcon(HWND wnd, UINT id) const;
  bool TrayAvailable() const;
  Loop* loop() const { return loop_.get(); }
  // Lets go of every control and removes the windows, tray icons and message boxes: at once,
  // or (later) once Qt's loop gets to them, for a call that may come from inside a handler.
  void RemoveAll(bool later = false);

 private:
  void BuildChildren(TWinControl* parent, QWidget* parentWidget);
  QWidget* Build(TControl* c, QWidget* parentWidget);
  void Forget(QWidget* w);
  void ShowMessageForm(TMessageForm* f);

  std::map<TControl*, QPointer<QWidget>> widgets_;
  struct Tray {
    HWND wnd;
    UINT id;
    QSystemTrayIcon* icon;  // null while the desktop has no notification area
    int balloons;
    // What the icon shows now, so that an unchanged state is not handed to Qt again.
    HICON shownHandle = nullptr;
    std::vector<TPixelImage> shownImages;
    String shownTip;
    int shownVisible = -1;  // what the platform's icon was last given: 1 shown, 0 hidden, -1 nothing
    bool shown = false;
  };
  QSystemTrayIcon* MakeTrayIcon(HWND wnd, UINT id);
  void WatchWindowSystem();
  bool PressOnHeldWindow(QWidget* w, QPoint at, int button);
 public:
  using Shows = WindowShows;
  // The window manager reported a window's state (the one place its reports are read).
  void WindowSystemShows(QWidget* w, Shows now);
  // A modal window opens (a run begins; nothing when its run is under way already): the
  // window the user was in opened it, and it holds the program's windows shown now.
  void ModalOpens(QWidget* modal);
  // A modal window closes: its run ends, and the keyboard goes back to the window that opened it.
  void ModalCloses(QWidget* modal);
  // A modal window stops holding the others and stays shown: its run ends.  (One destroyed
  // ends its run as the group hears that it went.)
  void ModalStops(QWidget* modal);
  // A window shown or brought up during a modal run.  One that a modal window holding the
  // others opened (enabled by the program) belongs to that run and takes input beside it; any
  // other stays out of the run's group.
  void JoinsModalRun(QWidget* w);

 private:
  // A form's window brought up as the group decides (`how`: Activated or Foreground).
  void FormComesUp(TForm* f, WindowGroup::Requests (WindowGroup::*how)(WindowGroup::Window, const std::string&));
  // The program's windows as one group to the desktop (QtGroup.h): it owns the modal runs and
  // the group's state, reads the windows through desk_, and the view carries out what it asks
  // (Carry).  It knows windows by identity alone: known_ keeps a guarded pointer to each window
  // the view named to it (Id), so that one deleted meanwhile is never touched.
  class Desk;
  static std::unique_ptr<WindowGroup::Desk> MakeDesk(View& v);
  std::unique_ptr<WindowGroup::Desk> desk_;
  WindowGroup group_;
  std::map<WindowGroup::Window, QPointer<QWidget>> known_;
  WindowGroup::Window Id(QWidget* w);
  QWidget* Live(WindowGroup::Window w) const;
  void Carry(const WindowGroup::Requests& requests);
  void DesktopShowing(bool on);
  // The window manager said which virtual desktop a window lies on.
  void WindowOnDesktop(QWidget* w);
  void WindowGotKeyboard(QWidget* w);
  void UserActs(QWidget* on);
  // The window manager gave the keyboard to a window that a modal window holds (or took it
  // from one: `given` false): true when the view takes the report from Qt (the group passes it
  // on to the run's own window in front).
  bool FocusOnHeldWindow(QWidget* w, bool given);
  void ShowTray(Tray& t, const TTrayIconState& s, bool balloon);
  // Whether the desktop has a notification area is asked once, after the event loop has
  // started (the question is a round trip to the display server), and then followed through
  // the platform's change signal.
  void AskTrayLater();
  void TrayAreaChanged();
  // The monitors are followed through Qt's signals (a screen added or removed, its geometry
  // or available geometry changed): a burst of them becomes one WM_DISPLAYCHANGE to every
  // form, sent once the event loop has taken the whole burst (the next turn of the loop).
  void WatchScreens();
  void WatchScreen(QScreen* s);
  void ScreensChanged();
  bool displayChangeQueued_ = false;
  std::vector<Tray> trays_;
  int trayArea_ = -1;  // -1: not asked yet; 0: none; 1: there is one
  bool trayAsking_ = false;
  QObject* trayCtx_ = nullptr;
  // The X server's reports read beside Qt (WindowSystemReports; made with the first window or
  // icon).
  std::unique_ptr<QAbstractNativeEventFilter> reports_;
  std::map<TForm*, QPointer<QMessageBox>> boxes_;
  // Texts measured so far, by font (name, height, style), wrap width and text: labels sized
  // automatically are measured again at each step of their set-up.
  std::map<std::string, std::pair<int, int>> measured_;
  bool Measure(const TFont* Font, const String& Text, int WrapWidth, int& Width, int& Height);
  std::unique_ptr<Loop> loop_;
};

// ---------------------------------------------------------------------------------------
// The event loop: the platform's message queue and timers pumped inside Qt's loop.
// ---------------------------------------------------------------------------------------
class Loop {
 public:
  Loop();
  ~Loop();
  // Safe from any thread: the queue is looked at soon on the user-interface thread.
  void RequestPump();
  bool Run(const std::function<bool()>& done);
  void Pump();
  // Ends the loops whose condition holds.
  void CheckLoops();

 private:
  static void Wake(void* ctx);
  void ScheduleTimer();
  struct Running;
  bool Finished(Running& r);
  std::mutex m_;
  QObject* ctx_ = nullptr;
  QTimer* timer_ = nullptr;
  std::atomic<bool> pending_{false};
  struct Running {
    QEventLoop* loop;
    const std::function<bool()>* done;
    bool exited;
  };
  std::vector<Running> running_;
};

}  // namespace voqt
