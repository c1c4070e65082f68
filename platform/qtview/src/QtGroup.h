// The window group's state on the desktop and its transitions, apart from the windows
// themselves: every report of the window manager and every request of the program goes
// through it, and each step says what the view is to do, so that the transitions can be read
// (and tested) as a table of (state, report) -> (state, what to do).
#pragma once

#include <string>
#include <vector>

namespace voqt {

// The desktop's state of a window as the window manager reports it (WM_STATE and
// _NET_WM_STATE): shown, minimised, or only hidden (by "show desktop", or on another desktop);
// None while it has no state (withdrawn, or off X).
enum class WindowShows { None, Shown, Minimised, Hidden };
const char* ShowsName(WindowShows s);

class GroupState {
 public:
  // A window, by its identity alone (the state never looks at it).
  using Window = const void*;
  using Shows = WindowShows;

  // What the view does on a step.
  enum class Act {
    None,
    // The group goes down with `window` (null: the desktop hid them all), as `how` says: every
    // other member minimised with it (Minimised), or only its order kept (Hidden: the desktop
    // hides the others itself).
    GoesDown,
    // The group comes back to `window`, the user's or the program's choice: every other member
    // is brought back with it, the modal window in front with the keyboard.
    ComesBack,
    // The desktop showed the group again on its own ("show desktop" ended, the user came back
    // from another desktop): it shows the members itself, and the keyboard stays where the
    // window manager puts it (maybe with another program's window).  Nothing is asked for.
    ShownByTheDesktop,
  };
  struct Step {
    Act act = Act::None;
    Window window = nullptr;
    Shows how = Shows::None;
    bool operator==(const Step& o) const { return act == o.act && window == o.window && how == o.how; }
  };

  Shows State() const { return state_; }
  bool DesktopShowsItself() const { return showingDesktop_; }

  // The window manager reported a window's state; `member`: the window is in the group.  A
  // report of a window the program asked for a state ends the request (Asked): the state asked
  // for is the program's own; a report still of the state it had when asked, or of a hidden
  // one (the window manager's way between shown and minimised), is on the way to it; any other
  // is the user's.
  //  - a member minimised (the user, a task bar) takes the group down with it;
  //  - a member hidden without minimising marks the group hidden (the desktop hides the others);
  //  - a member shown again brings the group back to it when the user had minimised the group,
  //    and only takes the group as shown when the desktop had hidden it (another desktop and
  //    back: the desktop's own act).
  // While the desktop shows itself, its hiding of members is its own, and so is what it does as
  // it ends (it minimises all but the window chosen, or all for another program's window, and
  // shows the one chosen): the group follows DesktopShowing.  A member minimised while it still shows itself (`stillShowing`: the
  // window manager says so as the report is read) is the user's act, and takes the group down.
  Step Reported(Window w, Shows now, bool member, bool stillShowing = true);
  // The desktop began or ended showing itself; `chosen`: the member it left shown while it
  // minimised the others (the user chose it), null when it chose none; `allDown`: it ended
  // with every member minimised (another program's window ended it: the window manager
  // minimised all but that one), and the group is then down as if the user had minimised it,
  // to come back whole with any member brought up.  It gives back only what it took: a group
  // that was down before stays down, unless the user chose one of its members as it ended.  The first reading of the desktop's state (a program
  // started while the desktop shows itself) is such a step too.
  Step DesktopShowing(bool on, Window chosen, bool allDown = false);
  // The program asks the window manager for a window's state (`now`: what it reads now).  Its
  // bring-up of a member of a group that is down brings the group back to that one.
  // A step that takes the group down or back ends every request before it (the view asks
  // for what the step needs).
  Step Asked(Window w, Shows want, Shows now, bool member);
  // The program brings the whole group back to `w` (the user brought the program back: a second
  // start, the tray): a step only while the group is down.
  Step ProgramBringsBack(Window w);
  // The window went (closed, hidden, destroyed): its request ends.
  void Gone(Window w);
  // Whether the program waits for the window manager's report on a window.
  bool Asking() const { return !asking_.empty(); }

 private:
  struct Ask {
    Window window;
    Shows want, from;
  };
  Shows state_ = Shows::Shown;
  bool showingDesktop_ = false;
  std::vector<Ask> asking_;
};

// The program's windows as one group to the desktop, and the modal runs that decide it: the
// one owner of the group's state.  While a modal window is open the group is its run's: the
// modal window, the windows it holds and the windows it opened; a window outside the run
// (minimised by the user before the run began, or shown during it by something other than the
// modal window) keeps a state of its own.  With no modal window open the group is every shown
// window of the program but those a modal run left minimised as it ended (the user had
// minimised them before it began).  Every report of the window manager (a window's state, the
// keyboard given), every press of the user's, every modal window's opening and the end of its
// run (closed, destroyed, or holding the others no more: the view tells it as it happens) and
// every request of the program goes through it; each returns what the view is to do with the
// windows (Requests), which the view carries out with Qt and the X server.
//  - the group going down with a member the user minimised minimises every other member, and
//    keeps the order they were stacked in;
//  - the group coming back to the user's or the program's choice (a task bar, Alt+Tab, the
//    tray, its menu) brings every other member back, stacked as they went down, with the modal
//    window the program waits on in front, restored and with the keyboard (and in front of that
//    one its own windows that were in front of it);
//  - the desktop showing the group again on its own ("show desktop" ended, another desktop and
//    back) asks for nothing: the window manager shows the windows in their order and leaves the
//    keyboard where it will, with another program's window maybe.
// The rule, whatever the desktop does: after every act the group is shown together on one
// virtual desktop (the main window's), or down (minimised) together.  So:
//  - any member minimised by the user (also one the desktop hides while it shows itself) takes
//    the group down, and it stays down until the user or the program brings a member up;
//  - "show desktop" ended by another program's window (the window manager minimises every
//    window but that one) leaves the group down, as if the user had minimised it: any member
//    brought up brings it back whole;
//  - a member moved to another desktop (a task bar's "move to desktop", shown or minimised)
//    takes the group with it: no window of the group stays apart on a desktop of its own;
//  - the group comes back on the desktop it is brought up on: a member that lies elsewhere is
//    brought there;
//  - a member on another desktop than the current one that the window manager does not
//    minimise (openbox refuses it) leaves the group as it is: the group follows the window
//    manager's word, never a request it turned down.
// A window outside the group (minimised by the user before a modal window opened) keeps its
// own state and desktop.
class WindowGroup {
 public:
  using Window = GroupState::Window;
  using Shows = WindowShows;

  // What the group reads of the windows as it decides (the view answers from Qt and the X
  // server).
  class Desk {
   public:
    virtual ~Desk() = default;
    // Whether a window manager reports the windows' states (on an X screen).
    virtual bool Reports() const = 0;
    // The program's windows shown now (forms' windows and modal windows; no menus or tips).
    virtual std::vector<Window> Shown() const = 0;
    // A window's state on the desktop (off the screen: minimised or shown, as the program has
    // it).
    virtual Shows StateOf(Window w) const = 0;
    // The program's windows as the desktop stacks them, bottom to top (those it lists).
    virtual std::vector<Window> Stacked() const = 0;
    // Whether the window has the keyboard now.
    virtual bool HasKeyboard(Window w) const = 0;
    // The virtual desktop the window lies on, and the one the user is on (-1: on every
    // desktop, or a desktop without virtual desktops).
    virtual int DesktopOf(Window) const { return -1; }
    virtual int CurrentDesktop() const { return -1; }
    // Whether the desktop shows itself now, as the window manager says on the screen (read
    // now, ahead of its report): a window's state read while that has ended already was set
    // as it ended.
    virtual bool ShowingDesktop() const = 0;
  };

  // What the view does with a window.
  enum class Do {
    // Brings it up whatever hid it (restored, raised, activated, the window manager asked).
    BringUp,
    // Only asks the window manager to bring it up (it shows and raises it): a window brought up
    // after it takes the keyboard.
    BringUpBehind,
    // Asks the window manager to minimise it.
    Minimise,
    // Restores it, or asks the window manager to map it again (iconic to the window manager
    // alone).
    ShowAgain,
    // It takes input beside `modal`, its opener: the modal window's own.
    TakesInputBeside,
    // It is `modal`'s own no longer.
    StandsAlone,
    // Asks the window manager to move it to virtual desktop `desktop` (its group follows a
    // member the user moved there).
    ToDesktop,
  };
  struct Request {
    Do what;
    Window window;
    Window modal = nullptr;
    // What brought the window up, for the log (empty: said already).
    std::string with = {};
    // The desktop it moves to (ToDesktop).
    int desktop = -1;
    bool operator==(const Request& o) const {
      return what == o.what && window == o.window && modal == o.modal && desktop == o.desktop;
    }
  };
  using Requests = std::vector<Request>;

  explicit WindowGroup(const Desk& desk) : desk_(desk) {}

  Shows State() const { return state_.State(); }
  bool DesktopShowsItself() const { return state_.DesktopShowsItself(); }
  // Whether the program waits for the window manager's report on a window.
  bool Asking() const { return state_.Asking(); }
  // Whether the group waits for the window manager to give its window the keyboard as it comes
  // back (the window it comes back to; null: it does not).
  Window ComesBackTo() const { return comesBackTo_; }

  // The members now.
  std::vector<Window> Members() const;
  // The modal windows of the runs under way, outermost first.
  std::vector<Window> ModalWindows() const;
  // The modal window of the innermost run under way (null: none).
  Window Modal() const { return runs_.empty() ? nullptr : runs_.back().modal; }
  // Whether a modal run holds the window (it takes no input): one is under way, and the window
  // is neither its modal window nor one of its own.
  bool Held(Window w) const;

  // A modal window opens (a run begins; nothing when its run is under way already): `active`,
  // the window the user was in, opened it, and it holds the program's windows shown now but
  // those the user minimised (inside another run: that run's group and what it left aside).
  // One that opens just as another closed, before the window system said where the keyboard
  // went, was opened from the window the closed one handed the keyboard back to.
  void ModalOpens(Window modal, Window active);
  // A modal window closed (hidden by now): its run ends, and, when the program had the keyboard
  // (`hadKeyboard`), it goes back to the window that opened it where that one still takes
  // input.
  Requests ModalCloses(Window modal, bool hadKeyboard);
  // The modal window's run ended (it stopped holding the others, or it went: ModalCloses,
  // Gone): the windows it opened stand alone again (held by the run around it, if any), and the
  // windows the user had minimised when it began stay out of the group around it.  Only that
  // run ends: a run inside it (a modal window it opened, still open) goes on.
  Requests RunEnds(Window modal);
  // A window that the innermost run's modal window opened while holding the others (the
  // program enabled it): the run's own from now on, taking input beside it.
  Requests Joins(Window w);
  // The program brings a window up (activates its form): the group comes back with it while it
  // is down, to it while it comes back with no modal window open; a held or modal window
  // brings the modal windows up with it.  `with` names it in the log.
  Requests Activated(Window w, const std::string& with);
  // The program makes a window the foreground one: brought up as by Activated while its group
  // is shown, left alone while the group (or the window, outside it) is down: a minimised
  // window made the foreground one stays minimised until the user or a bring-up brings it back.
  Requests Foreground(Window w, const std::string& with);
  // The user brought the program back (a second start, the tray): every window the user had
  // open comes back, the windows outside the group behind and the group as it went, to `main`
  // (to the run's window in front while a modal window is open).
  Requests ProgramBringsBack(Window main);
  // The modal windows open come up in front, the one the program waits on last, and the run's
  // window in front (RunFront) last of all, with the keyboard (unless `behind`: only the window
  // manager is asked, and a window brought up after them takes it); `except` is left alone.
  // When the run's window in front is one of the modal window's own, the group waits for it to
  // get the keyboard (ComesBackTo) as it does when it comes back.
  Requests ModalWindowsComeUp(Window except, const std::string& with, bool behind = false);

  // The window manager reported a window's state (None: it has none).  A member minimised while
  // "show desktop" lasts is the user's own act, which takes the group down; one minimised as it
  // ends (the report read once the window manager says it has ended, ahead of that word) is the
  // desktop's, which DesktopShowing reads.
  Requests Reported(Window w, Shows now);
  // The desktop began or ended showing itself.
  Requests DesktopShowing(bool on);
  // The window manager said which virtual desktop a window lies on (DesktopOf).  A member
  // moved from one desktop to another (a task bar's "move to desktop", the window manager's
  // menu) takes the group with it: every other member is asked to move there, shown or down,
  // so that the group lies on one desktop and comes back there whole.  The first word on a
  // window (as it maps) moves nothing, and neither does the report of a move the group asked
  // for.
  Requests DesktopReported(Window w);
  // The window manager gave a window of the program the keyboard.
  Requests KeyboardGiven(Window w);
  // The window manager gave a window that the modal run holds the keyboard (or took it:
  // `given` false).  True when the keyboard goes on to the run's own window in front (the view
  // takes the report from Qt, which would pass it on to the modal window).
  bool KeyboardOnHeld(Window w, bool given, Requests& out);
  // The window system said where the keyboard is: no hand-back waits for its word any more.
  void KeyboardPlaced() { handedBack_ = nullptr; }
  // A key or a button pressed on a window of the program's (null: elsewhere).
  void UserPresses(Window on);
  // The window was hidden (`destroyed`: it is no more): nothing waits for it.  A modal window
  // destroyed ends its run (RunEnds): the program waits on it no longer.
  Requests Gone(Window w, bool destroyed);

 private:
  // A modal run: its modal window with the window the user was in when it opened, the windows
  // it holds and the windows it opened itself.
  struct Run {
    Window modal = nullptr, opener = nullptr;
    // Shown and not minimised when the run began (an outer modal window and the windows of an
    // outer run among them): the run holds them.
    std::vector<Window> held;
    // Shown but minimised by the user when the run began: not held.  One that the desktop
    // shows again while the run lasts (the user chose it) is held from then on.
    std::vector<Window> aside;
    // Opened by the modal window during its run: they take input beside it.
    std::vector<Window> own;
    // The window of the run (the modal window or its own) the window manager last gave the
    // keyboard, outside the group's return: the one the user is in; the one before it, whether
    // no press of the user's has come since it changed, and whether a focus-in of the modal
    // window is the window manager's hand-over for a click on a window it holds.
    Window front = nullptr, before = nullptr;
    bool frontUnasked = false, handOver = false;
    // The user is in w now; `unasked`: the window manager put them there, with no press of
    // theirs since.
    void Enters(Window w, bool unasked);
    // Whether the window takes input during the run: the modal window or one of its own.
    bool TakesInput(Window w) const;
  };
  Run* Innermost() { return runs_.empty() ? nullptr : &runs_.back(); }
  const Run* Innermost() const { return runs_.empty() ? nullptr : &runs_.back(); }
  bool IsModal(Window w) const;
  bool IsShown(Window w) const;
  bool IsMember(Window w) const;
  // The program asks for a window's state; `out` takes what its bring-up of the group asks.
  void Asked(Window w, Shows want, Requests& out);
  void BringUp(Window w, bool behind, const std::string& with, Requests& out);
  void Take(const GroupState::Step& s, Shows was, Requests& out);
  void GoesDown(Window from, Shows how, Shows was, Requests& out);
  void ComesBack(Window chosen, Requests& out);
  Window DesktopsChoice(const std::vector<Window>& members) const;
  // What Gone does but for the run's end: the window leaves every list (a window withdrawn by
  // the window manager only ends what waits for it).
  void Forget(Window w, bool destroyed);
  // The window of the innermost run that the keyboard belongs to: the one the group comes back
  // to while it comes back, else the one of the run's windows that take input the user was
  // last in, else the one in front of them as the desktop stacks them.  Null with no run.
  Window RunFront() const;
  // The group's return ends when the window manager has shown every member, has given each
  // window it was asked to show the keyboard on the way, and the window the group comes back
  // to has it.
  void ReturnMayEnd();

  const Desk& desk_;
  GroupState state_;
  // The modal runs under way, outermost first.
  std::vector<Run> runs_;
  // The windows a modal run left minimised as it ended (out of the group until shown again).
  std::vector<Window> alone_;
  // The members bottom to top as the group went down: it comes back in this order.
  std::vector<Window> wentDown_;
  // The window the group comes back to, in front with the keyboard, until the window manager
  // has shown every member and given that one the keyboard, or the user acts; and the members
  // the window manager was asked to show on the way, each to get the keyboard from it once (it
  // goes on to comesBackTo_).
  Window comesBackTo_ = nullptr;
  std::vector<Window> keyboardDue_;
  // The window a modal window that closed handed the keyboard back to, until the window system
  // reports a window with the keyboard.
  Window handedBack_ = nullptr;
  // The desktop each window was last said to lie on, and the moves the group asked for that
  // the window manager has not reported yet.
  std::vector<std::pair<Window, int>> desktops_, movesAsked_;
};

}  // namespace voqt
