// The window group's state on the desktop and its transitions, apart from the windows
// themselves: every report of the window manager and every request of the program goes
// through it, and each step says what the view is to do, so that the transitions can be read
// (and tested) as a table of (state, report) -> (state, what to do).
#pragma once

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
  // While the desktop shows itself, its hiding and minimising of members are its own (it
  // minimises all but the window chosen as it ends): the group follows DesktopShowing.
  Step Reported(Window w, Shows now, bool member);
  // The desktop began or ended showing itself; `chosen`: the member it left shown while it
  // minimised the others (the user chose it), null when it chose none.  It gives back only what
  // it took: a group that was down before stays down.
  Step DesktopShowing(bool on, Window chosen);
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
  void SetDesktopShowing(bool on) { showingDesktop_ = on; }

 private:
  struct Ask {
    Window window;
    Shows want, from;
  };
  Shows state_ = Shows::Shown;
  bool showingDesktop_ = false;
  std::vector<Ask> asking_;
};

}  // namespace voqt
