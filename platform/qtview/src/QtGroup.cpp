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

GroupState::Step GroupState::Reported(Window w, Shows now, bool member) {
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
  if (!member || (showingDesktop_ && now != Shows::Shown)) return {};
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

GroupState::Step GroupState::DesktopShowing(bool on, Window chosen) {
  if (on == showingDesktop_) return {};
  showingDesktop_ = on;
  Step s;
  if (on && state_ == Shows::Shown) s = {Act::GoesDown, nullptr, Shows::Hidden};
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
