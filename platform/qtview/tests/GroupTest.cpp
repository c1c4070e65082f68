// The window group's transitions: (state, report) -> (state, what the view does).
#include <gtest/gtest.h>

#include <functional>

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
      {"while the desktop shows itself its minimising is its own", HiddenByShowDesktop,
       reported(kMain, Shows::Minimised), {}, Shows::Hidden},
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
