// The window group's transitions: (state, report) -> (state, what the view does).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <string>

#include "../src/QtGroup.h"

namespace {

using voqt::GroupState;
using Shows = voqt::WindowShows;
using Act = GroupState::Act;
using Step = GroupState::Step;

// Three windows of the group; `other` is outside it.
const int kMain = 1, kList = 2, kModal = 3, kOther = 4;
GroupState::Window W(const int& id) { return &id; }

const char* ActName(Act a) {
  switch (a) {
    case Act::GoesDown: return "goes down";
    case Act::ComesBack: return "comes back";
    case Act::ShownByTheDesktop: return "shown by the desktop";
    default: return "nothing";
  }
}

// The group brought to a state by the reports that lead there.
GroupState Minimised() {
  GroupState g;
  g.Reported(W(kMain), Shows::Minimised, true);
  return g;
}
GroupState HiddenByShowDesktop() {
  GroupState g;
  g.DesktopShowing(true, nullptr);
  return g;
}
GroupState OnAnotherDesktop() {
  GroupState g;
  g.Reported(W(kMain), Shows::Hidden, true);
  return g;
}
// The group the program took down with its main window: it asked the window manager to
// minimise the list (still shown).
GroupState MinimisingTheOthers() {
  GroupState g = Minimised();
  g.Asked(W(kList), Shows::Minimised, Shows::Shown, true);
  return g;
}
// The group brought back by the program: it asked for the list (minimised) to be shown.
GroupState ShowingTheOthers() {
  GroupState g = Minimised();
  g.ProgramBringsBack(W(kMain));
  g.Asked(W(kList), Shows::Shown, Shows::Minimised, true);
  return g;
}

struct Case {
  const char* what;
  std::function<GroupState()> before;
  std::function<Step(GroupState&)> report;
  Step step;
  Shows after;
  bool asking = false;  // a request of the program's still waits for its report
};

TEST(GroupState, TransitionsFollowTheReportsAndTheUsersState) {
  const auto shown = [] { return GroupState(); };
  const auto reported = [](const int& id, Shows now, bool member = true) {
    return [&id, now, member](GroupState& g) { return g.Reported(W(id), now, member); };
  };
  const auto desktop = [](bool on, const int* chosen = nullptr) {
    return [on, chosen](GroupState& g) { return g.DesktopShowing(on, chosen ? W(*chosen) : nullptr); };
  };
  const Case cases[] = {
      // The user's ways down.
      {"a member minimised takes the group down", shown, reported(kList, Shows::Minimised),
       {Act::GoesDown, W(kList), Shows::Minimised}, Shows::Minimised},
      {"a member on another desktop marks the group hidden", shown, reported(kMain, Shows::Hidden),
       {Act::GoesDown, W(kMain), Shows::Hidden}, Shows::Hidden},
      {"a window outside the group keeps its own state", shown, reported(kOther, Shows::Minimised, false), {},
       Shows::Shown},
      {"minimised while hidden, the group goes down minimised", OnAnotherDesktop, reported(kList, Shows::Minimised),
       {Act::GoesDown, W(kList), Shows::Minimised}, Shows::Minimised},
      // The user's ways back.
      {"a member shown after the user minimised the group brings it back to that one", Minimised,
       reported(kList, Shows::Shown), {Act::ComesBack, W(kList), Shows::Shown}, Shows::Shown},
      {"a member shown after another desktop and back: the desktop's own act", OnAnotherDesktop,
       reported(kMain, Shows::Shown), {Act::ShownByTheDesktop, nullptr, Shows::Shown}, Shows::Shown},
      // Show desktop.
      {"show desktop hides the group", shown, desktop(true), {Act::GoesDown, nullptr, Shows::Hidden}, Shows::Hidden},
      {"show desktop ended on its own: the desktop's own act", HiddenByShowDesktop, desktop(false),
       {Act::ShownByTheDesktop, nullptr, Shows::Shown}, Shows::Shown},
      {"show desktop ended by the user's choice of a member brings the group back to it", HiddenByShowDesktop,
       desktop(false, &kList), {Act::ComesBack, W(kList), Shows::Shown}, Shows::Shown},
      {"show desktop over a minimised group takes nothing", Minimised, desktop(true), {}, Shows::Minimised},
      {"show desktop ended gives back only what it took: the minimised group stays down",
       [] {
         GroupState g = Minimised();
         g.DesktopShowing(true, nullptr);
         return g;
       },
       desktop(false), {}, Shows::Minimised},
      {"a member minimised while the desktop shows itself is the user's: the group goes down", HiddenByShowDesktop,
       reported(kMain, Shows::Minimised), {Act::GoesDown, W(kMain), Shows::Minimised}, Shows::Minimised},
      {"while the desktop shows itself its hiding is its own", HiddenByShowDesktop, reported(kMain, Shows::Hidden), {},
       Shows::Hidden},
      {"a member minimised as the desktop ends showing itself (read after its end) is the desktop's",
       HiddenByShowDesktop, [](GroupState& g) { return g.Reported(W(kMain), Shows::Minimised, true, false); }, {},
       Shows::Hidden},
      {"show desktop ended with every member minimised (another program's window): the group is down",
       HiddenByShowDesktop, [](GroupState& g) { return g.DesktopShowing(false, nullptr, true); },
       {Act::GoesDown, nullptr, Shows::Minimised}, Shows::Minimised},
      // Quick sequences end in the state the last report names.
      {"show desktop on, off, on", shown,
       [](GroupState& g) {
         g.DesktopShowing(true, nullptr);
         g.DesktopShowing(false, nullptr);
         return g.DesktopShowing(true, nullptr);
       },
       {Act::GoesDown, nullptr, Shows::Hidden}, Shows::Hidden},
      {"show desktop on, off, on, off", shown,
       [](GroupState& g) {
         g.DesktopShowing(true, nullptr);
         g.DesktopShowing(false, nullptr);
         g.DesktopShowing(true, nullptr);
         return g.DesktopShowing(false, nullptr);
       },
       {Act::ShownByTheDesktop, nullptr, Shows::Shown}, Shows::Shown},
      {"show desktop ended by the user's choice of a member of the group that was down brings it back",
       [] {
         GroupState g = Minimised();
         g.DesktopShowing(true, nullptr);
         return g;
       },
       desktop(false, &kList), {Act::ComesBack, W(kList), Shows::Shown}, Shows::Shown},
      {"the same show desktop state read twice is one change", HiddenByShowDesktop, desktop(true), {}, Shows::Hidden},
      // The program's requests.
      {"the program's bring-up of a member of a group that is down brings it back", Minimised,
       [](GroupState& g) { return g.Asked(W(kModal), Shows::Shown, Shows::Minimised, true); },
       {Act::ComesBack, W(kModal), Shows::Shown}, Shows::Shown, true},
      {"the program brought back while the group is shown: nothing to do", shown,
       [](GroupState& g) { return g.ProgramBringsBack(W(kMain)); }, {}, Shows::Shown},
      {"the program brings the group back from show desktop", HiddenByShowDesktop,
       [](GroupState& g) { return g.ProgramBringsBack(W(kMain)); }, {Act::ComesBack, W(kMain), Shows::Shown},
       Shows::Shown},
      {"the state asked for ends the request", MinimisingTheOthers, reported(kList, Shows::Minimised), {},
       Shows::Minimised},
      {"a report still of the state before waits on", MinimisingTheOthers, reported(kList, Shows::Shown), {},
       Shows::Minimised, true},
      {"the hidden state on the way waits on", ShowingTheOthers, reported(kList, Shows::Hidden), {}, Shows::Shown,
       true},
      {"the user's minimise racing the program's bring-up is the user's", ShowingTheOthers,
       [](GroupState& g) {
         g.Reported(W(kList), Shows::Shown, true);
         return g.Reported(W(kList), Shows::Minimised, true);
       },
       {Act::GoesDown, W(kList), Shows::Minimised}, Shows::Minimised},
      {"a window withdrawn ends its request", ShowingTheOthers, reported(kList, Shows::None), {}, Shows::Shown},
      {"a window gone ends its request", ShowingTheOthers,
       [](GroupState& g) {
         g.Gone(W(kList));
         return Step();
       },
       {}, Shows::Shown},
  };
  for (const Case& c : cases) {
    GroupState g = c.before();
    const Step s = c.report(g);
    EXPECT_EQ(ActName(s.act), std::string(ActName(c.step.act))) << c.what;
    EXPECT_EQ(s.window, c.step.window) << c.what;
    if (s.act != Act::None) {
      EXPECT_STREQ(voqt::ShowsName(s.how), voqt::ShowsName(c.step.how)) << c.what;
    }
    EXPECT_STREQ(voqt::ShowsName(g.State()), voqt::ShowsName(c.after)) << c.what;
    EXPECT_EQ(g.Asking(), c.asking) << c.what;
  }
}

}  // namespace

namespace {

using voqt::WindowGroup;
using Do = WindowGroup::Do;
using Requests = WindowGroup::Requests;

// The windows as a window manager keeps them: which are shown by the program, their states,
// their stacking and the one with the keyboard.
struct FakeDesk : WindowGroup::Desk {
  std::vector<GroupState::Window> shown, stacked;
  std::map<GroupState::Window, Shows> states;
  std::map<GroupState::Window, int> desktops;
  GroupState::Window keyboard = nullptr;
  bool showing = false;
  int current = 0;
  bool Reports() const override { return true; }
  bool ShowingDesktop() const override { return showing; }
  int DesktopOf(GroupState::Window w) const override {
    const auto at = desktops.find(w);
    return at == desktops.end() ? 0 : at->second;
  }
  int CurrentDesktop() const override { return current; }
  std::vector<GroupState::Window> Shown() const override { return shown; }
  Shows StateOf(GroupState::Window w) const override {
    if (std::find(shown.begin(), shown.end(), w) == shown.end()) return Shows::None;
    const auto at = states.find(w);
    return at == states.end() ? Shows::Shown : at->second;
  }
  std::vector<GroupState::Window> Stacked() const override { return stacked; }
  bool HasKeyboard(GroupState::Window w) const override { return keyboard == w; }
  void All(Shows s) {
    for (GroupState::Window w : shown) states[w] = s;
  }
};

// The program with its main window, the profile list and link information shown (stacked so),
// and a box it may open.
const int kInfo = 5, kBox = 6;
struct World {
  FakeDesk desk;
  WindowGroup g{desk};
  World() { desk.shown = desk.stacked = {W(kMain), W(kList), W(kInfo)}; }
  // The user minimised the list: the group went down, and the window manager minimised all.
  void Minimised() {
    g.Reported(W(kList), Shows::Minimised);
    desk.All(Shows::Minimised);
    for (const int* w : {&kMain, &kInfo}) g.Reported(W(*w), Shows::Minimised);
  }
  // The modal window opened from the main window, which had the keyboard.
  void ModalOpen() {
    desk.shown.push_back(W(kModal));
    desk.stacked.push_back(W(kModal));
    g.ModalOpens(W(kModal), W(kMain));
    desk.keyboard = W(kModal);
  }
  // The window manager has said where each window lies (its first word moves nothing).
  void OnDesktops() {
    for (GroupState::Window m : desk.shown) g.DesktopReported(m);
  }
  // The user chose the main window from a task bar after minimising the group: it comes back to
  // it, and the window manager shows each window and gives it the keyboard.
  void ComesBackToMain() {
    Minimised();
    desk.states[W(kMain)] = Shows::Shown;
    g.Reported(W(kMain), Shows::Shown);
  }
};

std::string Text(const Requests& rs) {
  static const char* const names[] = {"bring up", "bring up behind", "minimise", "show again", "takes input beside",
                                      "stands alone", "to desktop"};
  std::string out;
  for (const WindowGroup::Request& r : rs)
    out += std::string(names[static_cast<int>(r.what)]) + " " + std::to_string(*static_cast<const int*>(r.window)) +
           (r.what == Do::ToDesktop ? " " + std::to_string(r.desktop) : "") + "; ";
  return out;
}

// The modal runs under way and the windows they hold: "modal 3 6; held 1 2".
std::string Runs(const World& w) {
  std::string out = "modal";
  for (GroupState::Window m : w.g.ModalWindows()) out += " " + std::to_string(*static_cast<const int*>(m));
  out += "; held";
  for (GroupState::Window s : w.desk.shown)
    if (w.g.Held(s)) out += " " + std::to_string(*static_cast<const int*>(s));
  return out;
}

struct GroupCase {
  const char* what;
  std::function<void(World&)> before;
  std::function<Requests(World&)> report;
  Requests asks;
  Shows after = Shows::Shown;
  const int* comesBackTo = nullptr;  // the return still waits for this window's keyboard
  const char* runs = nullptr;        // the runs after it (Runs), where it matters
};

TEST(WindowGroup, TransitionsFollowTheModalRunsAndTheReports) {
  const auto nothing = [](World&) {};
  const auto reported = [](const int& id, Shows now) {
    return [&id, now](World& w) {
      w.desk.states[W(id)] = now;
      return w.g.Reported(W(id), now);
    };
  };
  const auto keyboard = [](const int& id) {
    return [&id](World& w) {
      w.desk.keyboard = W(id);
      return w.g.KeyboardGiven(W(id));
    };
  };
  const auto closes = [](const int& id, bool hadKeyboard) {
    return [&id, hadKeyboard](World& w) {
      std::erase(w.desk.shown, W(id));
      return w.g.ModalCloses(W(id), hadKeyboard);
    };
  };
  const auto destroyed = [](const int& id) {
    return [&id](World& w) {
      std::erase(w.desk.shown, W(id));
      std::erase(w.desk.stacked, W(id));
      return w.g.Gone(W(id), true);
    };
  };
  // A box the modal window opened: a run inside its run.
  const auto nested = [](World& w) {
    w.ModalOpen();
    w.desk.shown.push_back(W(kBox));
    w.desk.stacked.push_back(W(kBox));
    w.g.ModalOpens(W(kBox), W(kModal));
    w.desk.keyboard = W(kBox);
  };
  // A window shown during the modal run by something else than the modal window (outside the
  // run), which the user minimised; then the modal window opened a box: the box's run sets it
  // aside.
  const auto setAside = [nested](World& w) {
    w.ModalOpen();
    w.desk.shown.push_back(W(kOther));
    w.desk.states[W(kOther)] = Shows::Minimised;
    w.g.Reported(W(kOther), Shows::Minimised);
    w.desk.shown.push_back(W(kBox));
    w.g.ModalOpens(W(kBox), W(kModal));
  };
  const GroupCase cases[] = {
      // Down and back without a modal window.
      {"a member the user minimised takes the others down", nothing, reported(kList, Shows::Minimised),
       {{Do::Minimise, W(kMain)}, {Do::Minimise, W(kInfo)}}, Shows::Minimised},
      {"the member chosen comes back in front, the others shown again",
       [](World& w) { w.Minimised(); }, reported(kMain, Shows::Shown),
       {{Do::ShowAgain, W(kList)}, {Do::ShowAgain, W(kInfo)}, {Do::BringUp, W(kMain)}}, Shows::Shown, &kMain},
      {"the keyboard given to another member on the way goes on to the chosen one",
       [](World& w) { w.ComesBackToMain(); }, keyboard(kList), {{Do::BringUp, W(kMain)}}, Shows::Shown, &kMain},
      {"the return ends when every member is shown and the chosen one has the keyboard",
       [](World& w) {
         w.ComesBackToMain();
         w.desk.All(Shows::Shown);
         for (const int* m : {&kList, &kInfo}) {
           w.g.Reported(W(*m), Shows::Shown);
           w.desk.keyboard = W(*m);
           w.g.KeyboardGiven(W(*m));
         }
       },
       keyboard(kMain), {}},
      {"a member that goes on the way is waited for no more: the return ends without it",
       [](World& w) {
         w.ComesBackToMain();
         w.desk.states[W(kList)] = Shows::Shown;
         w.g.Reported(W(kList), Shows::Shown);
         w.desk.keyboard = W(kList);
         w.g.KeyboardGiven(W(kList));
         w.desk.shown = {W(kMain), W(kList)};
         w.g.Gone(W(kInfo), false);
         w.desk.keyboard = W(kMain);
         w.g.KeyboardGiven(W(kMain));
       },
       // Alt+Tab to the list (no press reaches the program): the keyboard stays there.
       keyboard(kList), {}},
      {"a press of the user's ends the return", [](World& w) { w.ComesBackToMain(); },
       [](World& w) {
         w.g.UserPresses(W(kList));
         w.desk.keyboard = W(kList);
         return w.g.KeyboardGiven(W(kList));
       },
       {}},
      // The program making a window the foreground one (before its tray menu opens).
      {"the foreground window of a group the user minimised stays down", [](World& w) { w.Minimised(); },
       [](World& w) { return w.g.Foreground(W(kMain), "the main window"); }, {}, Shows::Minimised},
      {"the foreground window of a group the desktop hid stays down", [](World& w) { w.g.DesktopShowing(true); },
       [](World& w) { return w.g.Foreground(W(kMain), "the main window"); }, {}, Shows::Hidden},
      {"the foreground window of a shown group comes up, the modal window in front", [](World& w) { w.ModalOpen(); },
       [](World& w) { return w.g.Foreground(W(kMain), "the main window"); },
       {{Do::BringUp, W(kMain)}, {Do::BringUp, W(kModal)}}},
      // The desktop's own acts.
      {"show desktop ended on its own asks for nothing, whoever has the keyboard",
       [](World& w) {
         w.g.DesktopShowing(true);
         w.desk.All(Shows::Hidden);
         w.desk.keyboard = nullptr;
       },
       [](World& w) {
         w.desk.All(Shows::Shown);
         return w.g.DesktopShowing(false);
       },
       {}},
      {"show desktop ended leaves a group the user minimised down", [](World& w) { w.Minimised(); },
       [](World& w) {
         w.g.DesktopShowing(true);
         return w.g.DesktopShowing(false);
       },
       {}, Shows::Minimised},
      // Another program's window ended "show desktop": the window manager minimised every
      // member, and the group is down; a task bar's choice of one brings every member back.
      {"show desktop ended by another program's window, a member chosen brings the whole group back",
       [](World& w) {
         w.desk.showing = true;
         w.g.DesktopShowing(true);
         w.desk.All(Shows::Minimised);
         w.desk.showing = false;
         w.g.Reported(W(kMain), Shows::Minimised);
         w.g.DesktopShowing(false);
       },
       reported(kList, Shows::Shown), {{Do::ShowAgain, W(kMain)}, {Do::ShowAgain, W(kInfo)}, {Do::BringUp, W(kList)}},
       Shows::Shown, &kList},
      // Other desktops.
      {"a member the user moved to another desktop takes the group there, down or shown",
       [](World& w) {
         w.OnDesktops();
         w.Minimised();
       },
       [](World& w) {
         w.desk.desktops[W(kMain)] = 1;
         return w.g.DesktopReported(W(kMain));
       },
       {{Do::ToDesktop, W(kList), nullptr, {}, 1}, {Do::ToDesktop, W(kInfo), nullptr, {}, 1}}, Shows::Minimised},
      {"the group's own moves take nobody further",
       [](World& w) {
         w.OnDesktops();
         w.desk.desktops[W(kMain)] = 1;
         w.g.DesktopReported(W(kMain));
       },
       [](World& w) {
         w.desk.desktops[W(kList)] = 1;
         return w.g.DesktopReported(W(kList));
       },
       {}},
      {"a window's first word on its desktop moves nobody", nothing,
       [](World& w) {
         w.desk.desktops[W(kMain)] = 1;
         return w.g.DesktopReported(W(kMain));
       },
       {}},
      {"the minimised main window brought up on another desktop brings the group there",
       [](World& w) {
         w.OnDesktops();
         w.Minimised();
         w.desk.desktops[W(kMain)] = 1;
         w.desk.current = 1;
       },
       reported(kMain, Shows::Shown),
       {{Do::BringUpBehind, W(kList)}, {Do::BringUpBehind, W(kInfo)}, {Do::BringUp, W(kMain)}}, Shows::Shown, &kMain},
      // Modal runs.
      {"the user minimising the modal window takes the windows it holds with it", [](World& w) { w.ModalOpen(); },
       reported(kModal, Shows::Minimised),
       {{Do::Minimise, W(kMain)}, {Do::Minimise, W(kList)}, {Do::Minimise, W(kInfo)}}, Shows::Minimised},
      {"a modal run's group comes back behind its modal window, which takes the keyboard",
       [](World& w) {
         w.ModalOpen();
         w.g.Reported(W(kMain), Shows::Minimised);
         w.desk.All(Shows::Minimised);
       },
       [](World& w) {
         w.desk.All(Shows::Shown);
         return w.g.ProgramBringsBack(W(kMain));
       },
       {{Do::BringUpBehind, W(kMain)}, {Do::BringUpBehind, W(kList)}, {Do::BringUpBehind, W(kInfo)},
        {Do::BringUp, W(kModal)}},
       Shows::Shown, &kModal},
      {"a held window brought up brings the modal window up in front", [](World& w) { w.ModalOpen(); },
       [](World& w) { return w.g.Activated(W(kList), "the list"); }, {{Do::BringUp, W(kList)}, {Do::BringUp, W(kModal)}}},
      {"a modal window that closes hands the keyboard back to its opener", [](World& w) { w.ModalOpen(); },
       closes(kModal, true), {{Do::BringUp, W(kMain)}}},
      {"one that closes while the user is in another program takes nothing", [](World& w) { w.ModalOpen(); },
       closes(kModal, false), {}},
      {"a box right after the modal window closed was opened from the window handed the keyboard",
       [&closes](World& w) {
         w.ModalOpen();
         closes(kModal, true)(w);
         w.desk.shown.push_back(W(kBox));
         w.g.ModalOpens(W(kBox), nullptr);
       },
       closes(kBox, true), {{Do::BringUp, W(kMain)}}},
      {"a window the modal window opens takes input beside it, and stands alone when it closes",
       [](World& w) {
         w.ModalOpen();
         w.g.Joins(W(kInfo));
       },
       [](World& w) {
         w.desk.shown = {W(kMain), W(kList), W(kInfo)};
         return w.g.ModalCloses(W(kModal), false);
       },
       {{Do::StandsAlone, W(kInfo)}}},
      {"the keyboard given to a held window goes on to the run's own window the user was in",
       [](World& w) {
         w.ModalOpen();
         w.g.Joins(W(kInfo));
         w.g.UserPresses(W(kInfo));
       },
       [](World& w) {
         Requests out;
         EXPECT_TRUE(w.g.KeyboardOnHeld(W(kList), true, out));
         return out;
       },
       {{Do::BringUp, W(kInfo)}}},
      {"the program bringing the run up: the keyboard the window manager gives the modal window and a held "
       "window on the way goes on to the run's own window the user was in",
       [](World& w) {
         w.ModalOpen();
         w.g.Joins(W(kInfo));
         w.g.UserPresses(W(kInfo));
         w.g.Activated(W(kMain), "the main window");
       },
       [](World& w) {
         w.desk.keyboard = W(kModal);
         Requests out = w.g.KeyboardGiven(W(kModal));
         EXPECT_TRUE(w.g.KeyboardOnHeld(W(kList), true, out));
         return out;
       },
       {{Do::BringUp, W(kInfo)}, {Do::BringUp, W(kInfo)}}, Shows::Shown, &kInfo},
      // A modal window destroyed (never hidden through the program's close).
      {"a modal window destroyed ends its run: nothing is held, its own windows stand alone",
       [](World& w) {
         w.ModalOpen();
         w.g.Joins(W(kInfo));
       },
       destroyed(kModal), {{Do::StandsAlone, W(kInfo)}}, Shows::Shown, nullptr, "modal; held"},
      {"a modal window the window manager withdrew keeps its run until the program closes it",
       [](World& w) { w.ModalOpen(); }, reported(kModal, Shows::None), {}, Shows::Shown, nullptr, "modal 3; held 1 2 5"},
      {"the group going down after a destroyed modal window takes no window it held for held",
       [&destroyed](World& w) {
         w.ModalOpen();
         destroyed(kModal)(w);
       },
       reported(kMain, Shows::Minimised), {{Do::Minimise, W(kList)}, {Do::Minimise, W(kInfo)}}, Shows::Minimised,
       nullptr, "modal; held"},
      // Nested runs.
      {"a box the modal window opened holds it with the others", nothing,
       [nested](World& w) {
         nested(w);
         return Requests{};
       },
       {}, Shows::Shown, nullptr, "modal 3 6; held 1 2 5 3"},
      {"the box closed hands the keyboard back to the modal window, whose run goes on", nested, closes(kBox, true),
       {{Do::BringUp, W(kModal)}}, Shows::Shown, nullptr, "modal 3; held 1 2 5"},
      {"the box destroyed ends its run alone", nested, destroyed(kBox), {}, Shows::Shown, nullptr, "modal 3; held 1 2 5"},
      {"the modal window destroyed under its box: the box's run goes on", nested, destroyed(kModal), {}, Shows::Shown,
       nullptr, "modal 6; held 1 2 5"},
      {"a nested group minimised goes down whole, the box too", nested, reported(kMain, Shows::Minimised),
       {{Do::Minimise, W(kList)}, {Do::Minimise, W(kInfo)}, {Do::Minimise, W(kModal)}, {Do::Minimise, W(kBox)}},
       Shows::Minimised, nullptr, "modal 3 6; held 1 2 5 3"},
      // Windows set aside.
      {"a window set aside stays down as the group goes down", setAside, reported(kMain, Shows::Minimised),
       {{Do::Minimise, W(kList)}, {Do::Minimise, W(kInfo)}, {Do::Minimise, W(kModal)}, {Do::Minimise, W(kBox)}},
       Shows::Minimised, nullptr, "modal 3 6; held 1 2 5 3 4"},
      {"a window set aside that the desktop shows again is held from then on", setAside,
       [](World& w) {
         w.desk.states[W(kOther)] = Shows::Shown;
         return w.g.Reported(W(kOther), Shows::Shown);
       },
       {}, Shows::Shown, nullptr, "modal 3 6; held 1 2 5 3 4"},
      {"a window set aside stays out of the group once both runs end", 
       [setAside, closes](World& w) {
         setAside(w);
         closes(kBox, false)(w);
         closes(kModal, false)(w);
       },
       reported(kMain, Shows::Minimised), {{Do::Minimise, W(kList)}, {Do::Minimise, W(kInfo)}}, Shows::Minimised,
       nullptr, "modal; held"},
  };
  for (const GroupCase& c : cases) {
    World w;
    c.before(w);
    const Requests asks = c.report(w);
    EXPECT_EQ(Text(asks), Text(c.asks)) << c.what;
    EXPECT_STREQ(voqt::ShowsName(w.g.State()), voqt::ShowsName(c.after)) << c.what;
    EXPECT_EQ(w.g.ComesBackTo(), c.comesBackTo ? W(*c.comesBackTo) : nullptr) << c.what;
    if (c.runs) {
      EXPECT_EQ(Runs(w), c.runs) << c.what;
    }
  }
}

}  // namespace

namespace {

using voqt::WindowGroup;
using Window = GroupState::Window;

// A window manager of the desktops' conventions as the group meets it (openbox's ways, as the
// end-to-end runs on openbox show them): it carries out what the group asks and reports each
// window's state, the desktop it lies on, the keyboard and the desktop's "show desktop" state as
// events, read when they are handled.  A window's state follows from what it keeps of the
// window (minimised, its desktop) and of the screen (the current desktop, "show desktop"):
//  - "show desktop" hides the windows and keeps their state; a window activated while it is on
//    ends it, minimising every other window of the current desktop, and so does another
//    program's window that opens (it takes the keyboard); each minimised window is reported
//    before the desktop's end;
//  - a window on another desktop than the current one is hidden (iconic, not minimised) unless
//    it is minimised, and it is not minimised there (a task bar's minimise is refused); a move to
//    another desktop (a task bar's "move to desktop") takes it there;
//  - activating a window de-minimises it, raises it and gives the keyboard to it, or to the
//    modal window for a window that one holds: the program's bring-up moves it to the current
//    desktop first (and waits until that is done), a task bar's choice switches to the
//    window's desktop;
//  - a window on another desktop than the current one is not brought up by a request that
//    does not move it first (a map request, the program's showing again, or an activation that
//    overtook the move): it stays as it was, only marked as asking for attention.
struct Openbox : WindowGroup::Desk {
  struct Win {
    bool minimised = false;
    int desktop = 0;
  };
  std::vector<Window> shown, stacked;
  std::map<Window, Win> wins;
  // The program's window with the keyboard (null: none of the program's has it).
  Window keyboard = nullptr;
  // Another program's window has the keyboard the user gave it.
  bool otherHasKeyboard = false;
  bool showing = false;
  int current = 0;
  std::vector<std::function<void()>> events;
  WindowGroup g{*this};

  bool Has(Window w) const { return std::find(shown.begin(), shown.end(), w) != shown.end(); }
  bool Reports() const override { return true; }
  std::vector<Window> Shown() const override { return shown; }
  Shows StateOf(Window w) const override {
    if (!Has(w)) return Shows::None;
    const Win& x = wins.at(w);
    if (x.minimised) return Shows::Minimised;
    return x.desktop != current || showing ? Shows::Hidden : Shows::Shown;
  }
  std::vector<Window> Stacked() const override { return stacked; }
  bool HasKeyboard(Window w) const override { return keyboard == w; }
  int DesktopOf(Window w) const override { return Has(w) ? wins.at(w).desktop : -1; }
  int CurrentDesktop() const override { return current; }
  bool ShowingDesktop() const override { return showing; }

  void Open(Window w) {
    shown.push_back(w);
    stacked.push_back(w);
    wins[w] = {false, current};
    events.push_back([this, w] { Carry(g.DesktopReported(w)); });
  }
  void Close(Window w) {
    std::erase(shown, w);
    std::erase(stacked, w);
    wins.erase(w);
    if (keyboard == w) keyboard = nullptr;
  }
  void Report(Window w) {
    events.push_back([this, w] { Carry(g.Reported(w, StateOf(w))); });
  }
  // A change of the window manager's, reported as it reports it: each window's desktop and
  // state that changed, then the desktop's "show desktop" state.
  void Change(const std::function<void()>& change) {
    std::map<Window, std::pair<Shows, int>> before;
    for (Window w : shown) before[w] = {StateOf(w), wins[w].desktop};
    const bool wasShowing = showing;
    change();
    for (Window w : shown) {
      if (!before.count(w)) continue;
      if (wins[w].desktop != before[w].second) events.push_back([this, w] { Carry(g.DesktopReported(w)); });
      if (StateOf(w) != before[w].first) Report(w);
    }
    if (showing != wasShowing) events.push_back([this] { Carry(g.DesktopShowing(showing)); });
    if (keyboard && StateOf(keyboard) != Shows::Shown) keyboard = nullptr;
  }
  // "Show desktop" ends for a window that comes (`w`, null: another program's): every other
  // window of the current desktop is minimised.
  void EndShowingFor(Window w) {
    if (!showing) return;
    showing = false;
    for (Window o : shown)
      if (o != w && wins[o].desktop == current) wins[o].minimised = true;
  }
  // (A window on another desktop than the current one is not minimised.)
  void Minimise(Window w) {
    Change([&] { wins[w].minimised = wins[w].minimised || wins[w].desktop == current; });
  }
  // How a window is brought up: by the program's bring-up (moved here first), a task bar's
  // choice, or a request that does not move it (a map request).
  enum How { kMovedHere, kChosen, kWhereItIs };
  void Activate(Window w, bool focus, How how) {
    if (how == kWhereItIs && wins[w].desktop != current) return;
    Change([&] {
      Win& x = wins[w];
      if (x.desktop != current) {
        if (how == kChosen) current = x.desktop;
        else x.desktop = current;
      }
      EndShowingFor(w);
      x.minimised = false;
    });
    std::erase(stacked, w);
    stacked.push_back(w);
    if (!focus) return;
    const Window target = g.Held(w) && g.Modal() && StateOf(g.Modal()) == Shows::Shown ? g.Modal() : w;
    keyboard = target;
    otherHasKeyboard = false;
    events.push_back([this, target] {
      if (keyboard == target) Carry(g.KeyboardGiven(target));
    });
  }
  void Carry(const WindowGroup::Requests& rs) {
    for (const WindowGroup::Request& r : rs) {
      if (!Has(r.window)) continue;
      switch (r.what) {
        case Do::Minimise: Minimise(r.window); break;
        case Do::BringUp:
        case Do::BringUpBehind: Activate(r.window, true, kMovedHere); break;
        case Do::ShowAgain: Activate(r.window, true, kWhereItIs); break;
        case Do::ToDesktop: Change([&] { wins[r.window].desktop = r.desktop; }); break;
        default: break;
      }
    }
  }
  // Handles the events as they come, each perhaps leading to more; whether they ended.
  bool Settle() {
    for (int n = 0; n < 2000; ++n) {
      if (events.empty()) return true;
      const auto e = events.front();
      events.erase(events.begin());
      e();
    }
    return false;
  }
  // The desktop's and the user's acts.
  void ShowDesktop(bool on) {
    if (on == showing) return;
    Change([&] { showing = on; });
    if (on) keyboard = nullptr;
  }
  void SwitchTo(int desktop) {
    Change([&] { current = desktop; });
  }
  void OtherDesktopAndBack() {
    const int here = current;
    SwitchTo(here == 0 ? 1 : 0);
    Settle();
    SwitchTo(here);
  }
  void MoveToDesktop(Window w, int desktop) {
    Change([&] { wins[w].desktop = desktop; });
  }
  // Another program's window opens and takes the keyboard.
  void OtherProgramsWindow() {
    Change([&] { EndShowingFor(nullptr); });
    keyboard = nullptr;
    otherHasKeyboard = true;
  }
};

// The acts of the random sequences.
enum RandomAct {
  kShowDesktopOn, kShowDesktopOff, kOtherDesktopAndBack, kMinimise, kChoose, kTray, kModalOpens, kModalCloses,
  kOtherProgram, kMoveToDesktop, kSwitchDesktop, kActs
};
const char* const kActNames[] = {"show desktop on", "show desktop off", "another desktop and back", "minimise",
                                 "choose", "the tray", "the modal window opens", "the modal window closes",
                                 "another program's window", "move to desktop", "switch to desktop"};

// One sequence over the fake window manager; the first shortfall of the group's properties
// after an act settles (empty: none), with the acts that led there:
//  - no shown window is ever held by a modal window that is not shown;
//  - the group is whole: every member on one desktop, all of them down (minimised) or none;
//  - after the user's ways back (a choice of a window, the tray) every member is shown, the
//    modal window (when one is open) with the keyboard;
//  - the desktop's own acts ("show desktop" on and off, desktops switched, a window moved)
//    leave another program's window the keyboard the user gave it.
// `acts` lists the acts (with the window and desktop they take) to run; empty: `steps` random
// ones from `seed`.
struct SeqAct {
  RandomAct act;
  int window = 0, desktop = 0;
};
std::string RunSequence(unsigned seed, int steps, std::vector<SeqAct> acts = {}) {
  const int kMainW = 1, kListW = 2, kInfoW = 5, kModalW = 3;
  const int* ids[] = {&kMainW, &kListW, &kInfoW, &kModalW};
  const Window main = &kMainW, modal = &kModalW;
  const auto name = [](Window w) { return std::to_string(*static_cast<const int*>(w)); };
  std::mt19937 rnd(seed);
  Openbox ob;
  for (const int* w : {&kMainW, &kListW, &kInfoW}) ob.Open(w);
  ob.Settle();
  ob.keyboard = &kInfoW;
  std::string trail;
  const bool given = !acts.empty();
  for (int step = 0; step < (given ? static_cast<int>(acts.size()) : steps); ++step) {
    SeqAct a = given ? acts[step] : SeqAct{};
    if (!given) {
      a.act = static_cast<RandomAct>(std::uniform_int_distribution<int>(0, kActs - 1)(rnd));
      a.window = *static_cast<const int*>(ob.shown[std::uniform_int_distribution<size_t>(0, ob.shown.size() - 1)(rnd)]);
      a.desktop = std::uniform_int_distribution<int>(0, 2)(rnd);
    }
    Window any = nullptr;
    for (const int* w : ids)
      if (*w == a.window && ob.Has(w)) any = w;
    const bool otherHad = ob.otherHasKeyboard;
    bool wayBack = false, desktopsOwn = false;
    switch (a.act) {
      case kShowDesktopOn: ob.ShowDesktop(true); desktopsOwn = true; break;
      case kShowDesktopOff: ob.ShowDesktop(false); desktopsOwn = true; break;
      case kOtherDesktopAndBack: ob.OtherDesktopAndBack(); desktopsOwn = true; break;
      case kMinimise:
        if (!any || ob.StateOf(any) == Shows::Minimised) continue;
        ob.Minimise(any);
        break;
      case kChoose:
        if (!any) continue;
        ob.Activate(any, true, Openbox::kChosen);
        wayBack = true;
        break;
      case kTray:
        ob.Carry(ob.g.ProgramBringsBack(main));
        wayBack = true;
        break;
      case kModalOpens:
        // The user opens it from a window of the group that is shown.
        if (ob.g.Modal() || ob.StateOf(main) != Shows::Shown || ob.keyboard != main) continue;
        ob.Open(modal);
        ob.g.ModalOpens(modal, main);
        ob.Activate(modal, true, Openbox::kMovedHere);
        break;
      case kModalCloses:
        if (!ob.g.Modal() || ob.StateOf(modal) != Shows::Shown) continue;
        ob.Close(modal);
        ob.Carry(ob.g.ModalCloses(modal, true));
        break;
      case kOtherProgram: ob.OtherProgramsWindow(); break;
      case kMoveToDesktop:
        if (!any || ob.wins[any].desktop == a.desktop) continue;
        ob.MoveToDesktop(any, a.desktop);
        desktopsOwn = true;
        break;
      case kSwitchDesktop:
        if (ob.current == a.desktop) continue;
        ob.SwitchTo(a.desktop);
        desktopsOwn = true;
        break;
      default: break;
    }
    trail += std::string(kActNames[a.act]) + (any && (a.act == kMinimise || a.act == kChoose || a.act == kMoveToDesktop)
                                                  ? " " + name(any) : "") +
             (a.act == kMoveToDesktop || a.act == kSwitchDesktop ? " " + std::to_string(a.desktop) : "") + "; ";
    if (!ob.Settle()) return "the events never ended: " + trail;
    std::string states;
    for (Window w : ob.shown)
      states += name(w) + " " + voqt::ShowsName(ob.StateOf(w)) + " on " + std::to_string(ob.wins[w].desktop) + "; ";
    states += "current " + std::to_string(ob.current) + (ob.showing ? ", show desktop; " : "; ");
    for (Window w : ob.shown)
      if (ob.StateOf(w) == Shows::Shown && ob.g.Held(w) && ob.StateOf(ob.g.Modal()) != Shows::Shown)
        return "a shown window held by a modal window that is not: " + states + "after " + trail;
    const std::vector<Window> members = ob.g.Members();
    for (Window w : members) {
      if (ob.wins[w].desktop != ob.wins[members.front()].desktop)
        return "the group lies on two desktops: " + states + "after " + trail;
      if ((ob.StateOf(w) == Shows::Minimised) != (ob.StateOf(members.front()) == Shows::Minimised))
        return "the group is split, some down: " + states + "after " + trail;
    }
    if (otherHad && desktopsOwn && ob.keyboard)
      return "the desktop's own act took the keyboard from another program: " + states + "after " + trail;
    if (!wayBack) continue;
    for (Window w : members)
      if (ob.StateOf(w) != Shows::Shown) return "the group did not come back whole: " + states + "after " + trail;
    if (ob.g.Modal() && ob.keyboard != ob.g.Modal())
      return "the modal window has not the keyboard: " + states + "after " + trail;
  }
  return "";
}

// The group over seeded random sequences of the desktop's and the user's acts (show desktop on
// and off, another desktop and back, desktops switched, a window moved to another desktop,
// another program's window, a window minimised, a task bar's choice or Alt+Tab, the tray or a
// second start) with a modal window opening and closing between them (RunSequence's
// properties).
TEST(WindowGroup, ComesBackWholeAfterAnySequenceOfTheDesktopsActs) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    const std::string failed = RunSequence(seed, 40);
    ASSERT_EQ(failed, "") << "seed " << seed;
  }
}

// The sequences that once broke the group (from the seeded runs here and on openbox), each
// reduced to its shortest.
TEST(WindowGroup, ReducedSequencesKeepTheGroupWhole) {
  const struct {
    const char* what;
    std::vector<SeqAct> acts;
  } rows[] = {
      {"show desktop ended by another program's window, then a docked window chosen",
       {{kShowDesktopOn}, {kOtherProgram}, {kChoose, 2}}},
      {"the minimised main window moved to another desktop and chosen there",
       {{kMinimise, 1}, {kMoveToDesktop, 1, 1}, {kSwitchDesktop, 0, 1}, {kChoose, 1}}},
      {"a window minimised while the desktop shows itself", {{kShowDesktopOn}, {kMinimise, 2}, {kShowDesktopOff}}},
      {"a docked window moved alone to another desktop, then the group minimised and chosen",
       {{kMoveToDesktop, 2, 1}, {kMinimise, 1}, {kChoose, 2}}},
      {"a window moved to another desktop, minimised there", {{kMoveToDesktop, 5, 2}, {kSwitchDesktop, 0, 2}, {kMinimise, 5}, {kTray}}},
      {"the group minimised, show desktop on, a member chosen", {{kMinimise, 1}, {kShowDesktopOn}, {kChoose, 1}}},
      {"show desktop on, then the tray (a second start)", {{kChoose, 2}, {kShowDesktopOn}, {kTray}}},
      {"a window on another desktop minimised (refused)", {{kMoveToDesktop, 5, 2}, {kMinimise, 5}, {kChoose, 1}}},
      {"the group minimised with its modal window, another desktop, then the tray",
       {{kChoose, 1}, {kModalOpens}, {kMinimise, 1}, {kSwitchDesktop, 0, 1}, {kTray}}},
  };
  for (const auto& r : rows) EXPECT_EQ(RunSequence(0, 0, r.acts), "") << r.what;
}

}  // namespace
