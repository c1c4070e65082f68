// The window group's state and its transitions (QtGroup.h).
#include "QtGroup.h"

#include <algorithm>

namespace voqt {

const char* ShowsName(WindowShows s) {
  switch (s) {
    case WindowShows::Shown: return "shown";
    case WindowShows::Minimised: return "minimised";
    case WindowShows::Hidden: return "hidden";
    default: return "withdrawn";
  }
}

GroupState::Step GroupState::Reported(Window w, Shows now, bool member, bool stillShowing) {
  if (now == Shows::None) {
    Gone(w);
    return {};
  }
  const auto ask = std::find_if(asking_.begin(), asking_.end(), [w](const Ask& a) { return a.window == w; });
  if (ask != asking_.end()) {
    if (now == ask->want) {
      asking_.erase(ask);
      return {};
    }
    if (now == ask->from || now == Shows::Hidden) return {};
    asking_.erase(ask);
  }
  // While the desktop shows itself a member only hidden is its own act, and so is every change
  // as it ends (read once it has ended, ahead of its word); one minimised while it lasts is the
  // user's.
  if (!member || (showingDesktop_ && (now == Shows::Hidden || !stillShowing))) return {};
  Step s;
  switch (now) {
    case Shows::Minimised:
      if (state_ != Shows::Minimised) s = {Act::GoesDown, w, now};
      break;
    case Shows::Hidden:
      if (state_ == Shows::Shown) s = {Act::GoesDown, w, now};
      break;
    case Shows::Shown:
      if (state_ == Shows::Minimised) s = {Act::ComesBack, w, now};
      else if (state_ == Shows::Hidden) s = {Act::ShownByTheDesktop, nullptr, now};
      break;
    default:
      break;
  }
  if (s.act != Act::None) {
    asking_.clear();
    state_ = s.how;
  }
  return s;
}

GroupState::Step GroupState::DesktopShowing(bool on, Window chosen, bool allDown) {
  if (on == showingDesktop_) return {};
  showingDesktop_ = on;
  Step s;
  if (on && state_ == Shows::Shown) s = {Act::GoesDown, nullptr, Shows::Hidden};
  else if (!on && state_ == Shows::Hidden && allDown) s = {Act::GoesDown, nullptr, Shows::Minimised};
  // The user chose a member of the group that was down as it ended: it comes back to that one.
  else if (!on && state_ == Shows::Minimised && chosen) s = {Act::ComesBack, chosen, Shows::Shown};
  else if (!on && state_ == Shows::Hidden)
    s = chosen ? Step{Act::ComesBack, chosen, Shows::Shown} : Step{Act::ShownByTheDesktop, nullptr, Shows::Shown};
  if (s.act != Act::None) {
    asking_.clear();
    state_ = s.how;
  }
  return s;
}

GroupState::Step GroupState::Asked(Window w, Shows want, Shows now, bool member) {
  Gone(w);
  Step s;
  if (want == Shows::Shown && state_ != Shows::Shown && member) {
    asking_.clear();
    state_ = Shows::Shown;
    s = {Act::ComesBack, w, Shows::Shown};
  }
  if (now != want) asking_.push_back({w, want, now});
  return s;
}

GroupState::Step GroupState::ProgramBringsBack(Window w) {
  if (state_ == Shows::Shown) return {};
  asking_.clear();
  state_ = Shows::Shown;
  return {Act::ComesBack, w, Shows::Shown};
}

void GroupState::Gone(Window w) {
  asking_.erase(std::remove_if(asking_.begin(), asking_.end(), [w](const Ask& a) { return a.window == w; }),
                asking_.end());
}

}  // namespace voqt

namespace voqt {

namespace {
using Window = WindowGroup::Window;
bool Has(const std::vector<Window>& list, Window w) { return std::find(list.begin(), list.end(), w) != list.end(); }
void Drop(std::vector<Window>& list, Window w) { list.erase(std::remove(list.begin(), list.end(), w), list.end()); }
void Add(std::vector<Window>& list, Window w) {
  if (!Has(list, w)) list.push_back(w);
}
}  // namespace

void WindowGroup::Run::Enters(Window w, bool unasked) {
  if (front != w) before = front;
  front = w;
  frontUnasked = unasked;
}

bool WindowGroup::Run::TakesInput(Window w) const { return w == modal || Has(own, w); }

bool WindowGroup::IsModal(Window w) const {
  return std::any_of(runs_.begin(), runs_.end(), [w](const Run& r) { return r.modal == w; });
}

bool WindowGroup::IsShown(Window w) const { return w && Has(desk_.Shown(), w); }

bool WindowGroup::IsMember(Window w) const { return Has(Members(), w); }

bool WindowGroup::Held(Window w) const {
  const Run* run = Innermost();
  return run && !run->TakesInput(w);
}

std::vector<Window> WindowGroup::Members() const {
  const std::vector<Window> shown = desk_.Shown();
  std::vector<Window> out;
  auto add = [&](Window w) {
    if (Has(shown, w)) Add(out, w);
  };
  const Run* run = Innermost();
  if (!run) {
    for (Window w : shown)
      if (!Has(alone_, w)) add(w);
    return out;
  }
  for (Window w : run->held) add(w);
  for (Window w : run->own) add(w);
  add(run->modal);
  return out;
}

std::vector<Window> WindowGroup::ModalWindows() const {
  std::vector<Window> out;
  for (const Run& r : runs_) out.push_back(r.modal);
  return out;
}

void WindowGroup::ModalOpens(Window modal, Window active) {
  if (!modal || IsModal(modal)) return;
  const std::vector<Window> outerGroup = Members(), shown = desk_.Shown();
  Run run;
  run.modal = modal;
  if ((!active || !Has(shown, active)) && handedBack_ && Has(shown, handedBack_)) active = handedBack_;
  if (active != modal) run.opener = active;
  for (Window w : shown) {
    if (w == modal) continue;
    if (!Has(outerGroup, w) && desk_.StateOf(w) == Shows::Minimised) run.aside.push_back(w);
    else run.held.push_back(w);
  }
  runs_.push_back(std::move(run));
  // The modal window takes the keyboard: a return under way to a window it now holds ends.
  if (comesBackTo_ && Held(comesBackTo_)) {
    comesBackTo_ = nullptr;
    keyboardDue_.clear();
  }
}

WindowGroup::Requests WindowGroup::RunEnds(Window modal) {
  const auto at = std::find_if(runs_.begin(), runs_.end(), [modal](const Run& r) { return r.modal == modal; });
  if (at == runs_.end()) return {};
  const Run run = std::move(*at);
  Run* outer = at == runs_.begin() ? nullptr : &*(at - 1);
  runs_.erase(at);
  Requests out;
  for (Window w : run.own) {
    out.push_back({Do::StandsAlone, w, run.modal});
    // The run around it (a modal window still open) holds it now.
    if (outer && IsShown(w)) Add(outer->held, w);
  }
  for (Window w : run.aside)
    if (IsShown(w) && desk_.StateOf(w) == Shows::Minimised) Add(outer ? outer->aside : alone_, w);
  return out;
}

WindowGroup::Requests WindowGroup::ModalCloses(Window modal, bool hadKeyboard) {
  Window opener = nullptr;
  for (const Run& r : runs_)
    if (r.modal == modal) opener = r.opener;
  Forget(modal, false);
  Requests out = RunEnds(modal);
  handedBack_ = nullptr;
  // Only while the user is in the program: a modal window that closed by itself while the
  // user works in another program takes nothing from it.
  if (!hadKeyboard || !IsShown(opener) || desk_.StateOf(opener) != Shows::Shown || Held(opener)) return out;
  BringUp(opener, false, "the keyboard's return from the modal window it opened", out);
  handedBack_ = opener;
  return out;
}

WindowGroup::Requests WindowGroup::Joins(Window w) {
  Run* run = Innermost();
  if (!run || !w || run->modal == w) return {};
  Drop(run->held, w);
  Drop(run->aside, w);
  Add(run->own, w);
  return {{Do::TakesInputBeside, w, run->modal}};
}

WindowGroup::Requests WindowGroup::Activated(Window w, const std::string& with) {
  Requests out;
  if (comesBackTo_ && runs_.empty() && IsMember(w)) comesBackTo_ = w;
  BringUp(w, false, {}, out);
  // A window of the modal run's own comes up in front of the modal window.
  if (Held(w) || IsModal(w)) {
    Requests modal = ModalWindowsComeUp(w, with);
    out.insert(out.end(), modal.begin(), modal.end());
  }
  return out;
}

WindowGroup::Requests WindowGroup::Foreground(Window w, const std::string& with) {
  const Shows shows = IsMember(w) ? state_.State() : desk_.StateOf(w);
  const bool down = shows == Shows::Minimised || shows == Shows::Hidden;
  return down ? Requests{} : Activated(w, with);
}

WindowGroup::Requests WindowGroup::ProgramBringsBack(Window main) {
  Requests out;
  // The windows the user minimised alone come back too: the group is whole and shown again.
  alone_.clear();
  const std::vector<Window> shown = desk_.Shown();
  if (const Shows was = state_.State(); was != Shows::Shown && desk_.Reports()) {
    // The windows outside the group (those a modal window's group left aside) come up behind.
    const std::vector<Window> members = Members();
    for (Window w : shown)
      if (!IsModal(w) && !Has(members, w)) BringUp(w, true, "the program", out);
    Take(state_.ProgramBringsBack(main), was, out);
    return out;
  }
  wentDown_.clear();
  // Every shown window but the modal ones comes up, each in turn from the lowest to the highest
  // as they are stacked now, so that they end in the same order; a window the stacking does not
  // list yet first.
  std::vector<Window> open;
  for (Window w : shown)
    if (!IsModal(w)) open.push_back(w);
  const std::vector<Window> stacked = desk_.Stacked();
  auto level = [&stacked](Window w) {
    const auto at = std::find(stacked.begin(), stacked.end(), w);
    return at == stacked.end() ? -1 : at - stacked.begin();
  };
  std::stable_sort(open.begin(), open.end(), [&](Window a, Window b) { return level(a) < level(b); });
  for (Window w : open) BringUp(w, true, "the program", out);
  Requests modal = ModalWindowsComeUp(nullptr, "the program brought back");
  out.insert(out.end(), modal.begin(), modal.end());
  return out;
}

WindowGroup::Requests WindowGroup::ModalWindowsComeUp(Window except, const std::string& with, bool behind) {
  Requests out;
  // The one the program waits on: the innermost run's modal window on the screen.
  Window top = nullptr;
  for (const Run& r : runs_)
    if (IsShown(r.modal)) top = r.modal;
  if (!top || top == except) return out;
  Window front = behind ? nullptr : RunFront();
  if (front == top || front == except) front = nullptr;
  for (const Run& r : runs_)
    if (r.modal != except && r.modal != top) BringUp(r.modal, behind || front, with, out);
  BringUp(top, behind || front, with, out);
  if (front) {
    BringUp(front, false, with + ", the modal window's own in front of it", out);
    // The window manager gives the keyboard to the windows asked for on the way (to the modal
    // window for one it holds) as it handles each request: that is no choice of the user's,
    // and the keyboard goes on to the window in front until it has it (KeyboardGiven).
    comesBackTo_ = front;
  }
  return out;
}

void WindowGroup::Asked(Window w, Shows want, Requests& out) {
  if (!desk_.Reports()) return;
  // The program brings back a member of the group that is down (the tray, its menu, a window
  // it brings up): the whole group comes back with it.
  const Shows was = state_.State();
  Take(state_.Asked(w, want, desk_.StateOf(w), IsMember(w)), was, out);
}

void WindowGroup::BringUp(Window w, bool behind, const std::string& with, Requests& out) {
  if (!IsShown(w)) return;
  Asked(w, Shows::Shown, out);
  out.push_back({behind ? Do::BringUpBehind : Do::BringUp, w, nullptr, with});
}

WindowGroup::Requests WindowGroup::Reported(Window w, Shows now) {
  Requests out;
  if (now == Shows::None) {
    Forget(w, false);
    return out;
  }
  // A window the user had minimised on its own, shown again by the desktop (the user chose
  // it): a member of the group from now on (held by the modal window, when one is open).
  if (Run* run = Innermost(); now == Shows::Shown && run && Has(run->aside, w)) {
    Drop(run->aside, w);
    run->held.push_back(w);
  }
  if (now == Shows::Shown) Drop(alone_, w);
  const bool asking = state_.Asking();
  const Shows was = state_.State();
  const bool stillShowing = state_.DesktopShowsItself() && desk_.ShowingDesktop();
  Take(state_.Reported(w, now, IsMember(w), stillShowing), was, out);
  if (asking && !state_.Asking()) ReturnMayEnd();
  return out;
}

WindowGroup::Requests WindowGroup::DesktopShowing(bool on) {
  Requests out;
  if (on == state_.DesktopShowsItself()) return out;
  const Shows was = state_.State();
  const std::vector<Window> members = Members();
  // Ended with every member minimised: another program's window ended it (the window manager
  // minimised all but that one), and the group is down.
  const bool allDown = !on && !members.empty() && std::all_of(members.begin(), members.end(), [this](Window m) {
    return desk_.StateOf(m) == Shows::Minimised;
  });
  Take(state_.DesktopShowing(on, on ? nullptr : DesktopsChoice(members), allDown), was, out);
  return out;
}

namespace {
// The value a list of pairs keeps for a window (null: none).
int* Find(std::vector<std::pair<Window, int>>& list, Window w) {
  for (auto& [x, v] : list)
    if (x == w) return &v;
  return nullptr;
}
void Erase(std::vector<std::pair<Window, int>>& list, Window w) {
  std::erase_if(list, [w](const std::pair<Window, int>& x) { return x.first == w; });
}
}  // namespace

WindowGroup::Requests WindowGroup::DesktopReported(Window w) {
  Requests out;
  const int now = desk_.DesktopOf(w);
  int* known = Find(desktops_, w);
  const int was = known ? *known : -1;
  if (known) *known = now;
  else desktops_.emplace_back(w, now);
  if (int* asked = Find(movesAsked_, w)) {
    // The group's own request, carried out (or overtaken by the user's move, which counts).
    const bool ours = *asked == now;
    Erase(movesAsked_, w);
    if (ours) return out;
  }
  if (!known || was == now || now < 0 || !IsMember(w)) return out;
  for (Window m : Members()) {
    const int there = desk_.DesktopOf(m);
    if (m == w || there < 0 || there == now) continue;
    Erase(movesAsked_, m);
    movesAsked_.emplace_back(m, now);
    out.push_back({Do::ToDesktop, m, nullptr, {}, now});
  }
  return out;
}

void WindowGroup::Take(const GroupState::Step& s, Shows was, Requests& out) {
  switch (s.act) {
    case GroupState::Act::GoesDown: GoesDown(s.window, s.how, was, out); break;
    case GroupState::Act::ComesBack: ComesBack(s.window, out); break;
    case GroupState::Act::ShownByTheDesktop:
      // The keyboard stays where the window manager puts it.
      comesBackTo_ = nullptr;
      keyboardDue_.clear();
      wentDown_.clear();
      break;
    default: break;
  }
}

void WindowGroup::GoesDown(Window from, Shows how, Shows was, Requests& out) {
  comesBackTo_ = nullptr;
  keyboardDue_.clear();
  const std::vector<Window> members = Members();
  // The order they go down in, bottom to top.
  if (was == Shows::Shown) {
    wentDown_.clear();
    for (Window w : desk_.Stacked())
      if (Has(members, w)) wentDown_.push_back(w);
  }
  if (how != Shows::Minimised) return;
  for (Window m : members)
    if (const Shows now = desk_.StateOf(m); m != from && now != Shows::Minimised) {
      state_.Asked(m, Shows::Minimised, now, true);
      out.push_back({Do::Minimise, m});
    }
}

// The window of the group the user chose as the desktop ended showing itself: the one the window
// manager left shown while it minimised the others (openbox, when a window is chosen); null when
// it chose none.  (The window it names active says nothing: ending on its own it gives the
// keyboard to the window that had it last, a member or not, and names it only a while later.)
Window WindowGroup::DesktopsChoice(const std::vector<Window>& members) const {
  std::vector<Window> shown;
  for (Window m : members)
    if (desk_.StateOf(m) == Shows::Shown) shown.push_back(m);
  return !shown.empty() && shown.size() < members.size() ? shown.back() : nullptr;
}

void WindowGroup::ComesBack(Window chosen, Requests& out) {
  // Stacked as they went down; a member the order does not hold first.
  const std::vector<Window> members = Members();
  std::vector<Window> order;
  for (Window m : members)
    if (!Has(wentDown_, m)) order.push_back(m);
  for (Window m : wentDown_)
    if (Has(members, m)) order.push_back(m);
  wentDown_.clear();
  keyboardDue_.clear();
  const Run* run = Innermost();
  if (!run) {
    // The window chosen comes in front with the keyboard (else the one that was in front).
    Window front = chosen && Has(order, chosen) ? chosen : DesktopsChoice(order);
    if (!front && !order.empty()) front = order.back();
    comesBackTo_ = front;
    // The others are only shown again: the window manager gives each the keyboard as it shows
    // it, and that goes on to the window chosen (KeyboardGiven).
    const int here = desk_.CurrentDesktop();
    for (Window m : order) {
      if (m == front) continue;
      const Shows was = desk_.StateOf(m);
      const bool elsewhere = here >= 0 && desk_.DesktopOf(m) >= 0 && desk_.DesktopOf(m) != here;
      if (was == Shows::Hidden || state_.DesktopShowsItself() || elsewhere) {
        // Still hidden by "show desktop" (the program brings the group back), or on another
        // desktop than the one it comes back on: the window manager is asked to show it here,
        // which ends that.
        BringUp(m, true, {}, out);
        keyboardDue_.push_back(m);
        continue;
      }
      Asked(m, Shows::Shown, out);
      if (was != Shows::Shown) {
        out.push_back({Do::ShowAgain, m});
        keyboardDue_.push_back(m);
      }
    }
    if (front) BringUp(front, false, {}, out);
    ReturnMayEnd();
    return;
  }
  // The held windows behind the modal windows, and in front of them the run's own windows that
  // were in front of the modal window, the one in front with the keyboard.  Only the window
  // manager is asked for all but that one: Qt's activation of a window not mapped yet waits
  // until it maps, and would then take the keyboard from it.  The keyboard the window manager
  // gives the others on the way goes on to it (KeyboardOnHeld, KeyboardGiven) until the return
  // ends (ReturnMayEnd).
  const auto modalAt = std::find(order.begin(), order.end(), run->modal);
  std::vector<Window> inFront, behind;
  for (auto m = order.begin(); m != order.end(); ++m) {
    if (IsModal(*m)) continue;
    if (modalAt != order.end() && m > modalAt && Has(run->own, *m)) inFront.push_back(*m);
    else behind.push_back(*m);
  }
  comesBackTo_ = inFront.empty() ? run->modal : inFront.back();
  // Every window asked for but that one is given the keyboard on the way.
  keyboardDue_ = behind;
  for (const Run& r : runs_)
    if (r.modal != comesBackTo_ && IsShown(r.modal)) keyboardDue_.push_back(r.modal);
  for (Window m : inFront)
    if (m != comesBackTo_) keyboardDue_.push_back(m);
  for (Window m : behind) BringUp(m, true, {}, out);
  Requests modal = ModalWindowsComeUp(nullptr, "its group brought back", !inFront.empty());
  out.insert(out.end(), modal.begin(), modal.end());
  for (Window m : inFront) BringUp(m, m != inFront.back(), "its group brought back, the modal window's own", out);
  ReturnMayEnd();
}

// While the group comes back, the keyboard the window manager gives another member as it shows
// it (openbox activates every window it de-iconifies) goes on to the window the group comes back
// to; a window the modal window holds is passed on by KeyboardOnHeld.
WindowGroup::Requests WindowGroup::KeyboardGiven(Window w) {
  Requests out;
  Run* run = Innermost();
  const bool runs = run && run->TakesInput(w);
  // A window gone, or held by a modal run that began since, never gets the keyboard: the
  // return waits for it no more.
  if (comesBackTo_ && (!IsShown(comesBackTo_) || Held(comesBackTo_))) comesBackTo_ = nullptr;
  if (!comesBackTo_) {
    // The user is in it now (a click, a task bar's choice, Alt+Tab, a window opened), unless
    // it is the window manager's hand-over to the modal window of a window the user clicked.
    if (!runs || w == run->front) return out;
    if (w == run->modal && run->handOver) {
      run->handOver = false;
      return out;
    }
    run->Enters(w, true);
    return out;
  }
  Drop(keyboardDue_, w);
  if (w == comesBackTo_) {
    ReturnMayEnd();
    return out;
  }
  if ((run && !runs) || !IsMember(w)) return out;
  BringUp(comesBackTo_, false, "the group's return", out);
  return out;
}

// (A window manager that shows a window without giving it the keyboard leaves the return on
// until the user acts.)
void WindowGroup::ReturnMayEnd() {
  if (!comesBackTo_ || state_.Asking() || !keyboardDue_.empty()) return;
  for (Window m : Members())
    if (desk_.StateOf(m) != Shows::Shown) return;
  if (!desk_.HasKeyboard(comesBackTo_)) return;
  if (Run* run = Innermost(); run && run->TakesInput(comesBackTo_)) run->Enters(comesBackTo_, false);
  comesBackTo_ = nullptr;
}

// The user acts, and where the keyboard goes from now on is the user's choice, also while the
// group comes back.  A click on a window a modal window holds leaves the user in the run's
// window they were in: the window manager hands the keyboard to the modal window in its place
// (openbox), before or after the press comes.
void WindowGroup::UserPresses(Window on) {
  if (Run* run = Innermost(); run && on) {
    if (run->TakesInput(on)) {
      // A press in it: the user is in it.
      run->Enters(on, false);
      run->handOver = false;
    } else if (Has(run->held, on)) {
      const bool handedOver = run->frontUnasked && run->front == run->modal;
      run->Enters(handedOver ? run->before : run->front, false);
      run->handOver = !handedOver;
    } else {
      run->frontUnasked = false;
    }
  }
  comesBackTo_ = nullptr;
  keyboardDue_.clear();
}

Window WindowGroup::RunFront() const {
  const Run* run = Innermost();
  if (!run) return nullptr;
  if (IsShown(comesBackTo_)) return comesBackTo_;
  // The one the user was last in while it is on the screen, else the one in front as they are
  // stacked.
  auto onScreen = [this](Window w) { return IsShown(w) && desk_.StateOf(w) != Shows::Minimised; };
  if (run->front && onScreen(run->front) && run->TakesInput(run->front)) return run->front;
  std::vector<Window> inputs = {run->modal};
  for (Window w : run->own)
    if (onScreen(w)) inputs.push_back(w);
  Window front = run->modal;
  if (inputs.size() > 1)
    for (Window w : desk_.Stacked())
      if (Has(inputs, w)) front = w;
  return front;
}

// Qt passes the keyboard a held window was given, or lost, on to the modal window, which comes
// in front.  That is the group's way too while the modal window is the run's window in front
// (RunFront).  While its own window is (the user was in it, or the group comes back to it), the
// keyboard goes on to that one instead, when it is on the screen (else the group's coming back
// gives it the keyboard as it comes).
bool WindowGroup::KeyboardOnHeld(Window w, bool given, Requests& out) {
  const Run* run = Innermost();
  const Window front = RunFront();
  if (!run || !front || front == run->modal || front == w) return false;
  if (given && desk_.StateOf(front) == Shows::Shown) BringUp(front, false, "the keyboard given to a held window", out);
  return true;
}

WindowGroup::Requests WindowGroup::Gone(Window w, bool destroyed) {
  Forget(w, destroyed);
  return destroyed ? RunEnds(w) : Requests{};
}

void WindowGroup::Forget(Window w, bool destroyed) {
  state_.Gone(w);
  Drop(keyboardDue_, w);
  if (comesBackTo_ == w) comesBackTo_ = nullptr;
  if (handedBack_ == w) handedBack_ = nullptr;
  // A member that goes may be the last the return waited for.
  ReturnMayEnd();
  // Shown again, it maps anew: the window manager's first word on its desktop moves nothing.
  Erase(desktops_, w);
  Erase(movesAsked_, w);
  if (!destroyed) return;
  Drop(alone_, w);
  Drop(wentDown_, w);
  for (Run& r : runs_) {
    Drop(r.held, w);
    Drop(r.aside, w);
    Drop(r.own, w);
    if (r.opener == w) r.opener = nullptr;
    if (r.front == w) r.front = nullptr;
    if (r.before == w) r.before = nullptr;
  }
}

}  // namespace voqt
