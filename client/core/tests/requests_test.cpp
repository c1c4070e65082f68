// The rule of a connection request, as a property over seeded random sequences of the user's
// and the world's acts, against the real main window, its action queue and timers, and the
// simulated library with its delays on the virtual clock (the one-time-password world of an
// older system: PeapOTP, FastOTP and ExpOTP ask at each connection, CorvaneHome does not).
//
// After each act has settled, the request the user made last (the start's own activation
// until the user makes one) is in exactly one state: its question is open or waits to open,
// its attempt is under way, its link stands, or it has ended in a way the user saw (the
// user's cancel, a box, the link shown falling; with the hardware radio off it waits and no
// question or attempt of it is live).  Besides, no profile is applied over a link that stands
// for it, and no time-out notice is shown for an attempt the user cancelled.
//
// The acts: activate one of the three one-time profiles from the profile list (only while no
// credential window holds the others, as a user can), answer the window on top (rightly or
// wrongly), cancel it with Escape or with the window's own close (what the window manager's
// close runs), a rescan tick, a retry tick, a server slower than the retry timer, a server
// that never answers (a time-out), the hardware radio off and on, the link dropped, and time
// passing.  A window that opens runs the next acts from inside its modal run.
//
// VO_REQUEST_SEEDS=N runs N seeds (default 200); VO_REQUEST_SEED=S runs seed S alone.  A
// failing seed is reduced (acts left out while it still fails) and printed as a row for
// kReduced below.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "timers_window_fixture.h"
#include "vosim.h"

namespace {

enum class Act {
  kActivatePeap,
  kActivateFast,
  kActivateExp,
  kAnswer,
  kAnswerWrong,
  kEscape,
  kClose,
  kRescanTick,
  kRetryTick,
  kSlowServer,
  kTimeOut,
  kRadioOff,
  kRadioOn,
  kLinkDropped,
  kWait,
};

const char* ActName(Act a) {
  switch (a) {
    case Act::kActivatePeap: return "kActivatePeap";
    case Act::kActivateFast: return "kActivateFast";
    case Act::kActivateExp: return "kActivateExp";
    case Act::kAnswer: return "kAnswer";
    case Act::kAnswerWrong: return "kAnswerWrong";
    case Act::kEscape: return "kEscape";
    case Act::kClose: return "kClose";
    case Act::kRescanTick: return "kRescanTick";
    case Act::kRetryTick: return "kRetryTick";
    case Act::kSlowServer: return "kSlowServer";
    case Act::kTimeOut: return "kTimeOut";
    case Act::kRadioOff: return "kRadioOff";
    case Act::kRadioOn: return "kRadioOn";
    case Act::kLinkDropped: return "kLinkDropped";
    case Act::kWait: return "kWait";
  }
  return "?";
}

struct Profile {
  const char* name;
  const char* network;
  const char* identity;
  const char* password;
  int rssi;
};
constexpr Profile kProfiles[] = {
    {"PeapOTP", "PeapNet", "alice", "token123", -50},
    {"FastOTP", "FastNet", "bob", "fast-otp", -52},
    {"ExpOTP", "ExpiredNet", "carol", "old-pass", -45},
    {"CorvaneHome", "CorvaneHome", "", "", -40},
};

const Profile* Find(const std::string& name) {
  for (const Profile& p : kProfiles)
    if (name == p.name) return &p;
  return nullptr;
}

// One sequence: the stored active profile at start and the acts.
struct Sequence {
  std::string start;
  std::vector<Act> acts;
};

std::string Describe(const Sequence& s) {
  std::ostringstream o;
  o << "{\"" << s.start << "\", {";
  for (size_t i = 0; i < s.acts.size(); ++i) o << (i ? ", " : "") << "Act::" << ActName(s.acts[i]);
  o << "}}";
  return o.str();
}

Sequence Generate(uint32_t seed) {
  std::mt19937 rng(seed);
  Sequence s;
  s.start = kProfiles[rng() % 4].name;
  // The user's acts more often than the world's.
  const std::pair<Act, int> weights[] = {
      {Act::kActivatePeap, 3}, {Act::kActivateFast, 3}, {Act::kActivateExp, 3}, {Act::kAnswer, 6},
      {Act::kAnswerWrong, 2},  {Act::kEscape, 2},       {Act::kClose, 2},       {Act::kRescanTick, 2},
      {Act::kRetryTick, 2},    {Act::kSlowServer, 1},   {Act::kTimeOut, 1},     {Act::kRadioOff, 1},
      {Act::kRadioOn, 2},      {Act::kLinkDropped, 1},  {Act::kWait, 2},
  };
  int total = 0;
  for (const auto& w : weights) total += w.second;
  const size_t length = 6 + rng() % 9;
  for (size_t i = 0; i < length; ++i) {
    int r = static_cast<int>(rng() % static_cast<uint32_t>(total));
    for (const auto& w : weights) {
      if (r < w.second) {
        s.acts.push_back(w.first);
        break;
      }
      r -= w.second;
    }
  }
  return s;
}

// Sequences that broke the rule once, reduced.
const Sequence kReduced[] = {
    // A cancelled question left a rescan queued that held the next activation for ever.
    {"ExpOTP", {Act::kRescanTick, Act::kEscape, Act::kActivatePeap}},
    // A server slower than the retry timer: the retry asked again while the attempt was under
    // way, and the answer dropped the link that had come up meanwhile.
    {"CorvaneHome", {Act::kSlowServer, Act::kActivatePeap, Act::kAnswer, Act::kRetryTick, Act::kWait, Act::kAnswer}},
    // The profile activated again while its link stood asked again (and its answer would drop
    // the link).
    {"FastOTP", {Act::kAnswer, Act::kActivateFast}},
    // Questions stayed open with the hardware radio off: the one-time question, and the dialog
    // after a wrong answer.
    {"PeapOTP", {Act::kActivatePeap, Act::kRadioOff}},
    {"PeapOTP", {Act::kAnswerWrong, Act::kRadioOff}},
    // The new password declined: its attempt was left to the server's time-out, whose notice
    // came a minute later.
    {"ExpOTP", {Act::kAnswer, Act::kEscape, Act::kWait, Act::kWait, Act::kWait, Act::kWait, Act::kWait, Act::kWait}},
    // A slow server refused a wrong answer: the start of the attempt that parks the adapter
    // after a refusal was taken for the start of the dialog's attempt, whose own start then
    // read as the library's, and a retry or an activation asked over the dialog's attempt.
    {"FastOTP", {Act::kActivateExp, Act::kSlowServer, Act::kAnswerWrong, Act::kAnswerWrong, Act::kRescanTick}},
    {"ExpOTP", {Act::kSlowServer, Act::kAnswerWrong, Act::kAnswer, Act::kActivateExp}},
};

class RequestRuleTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // The program's trace is not read here: its hundreds of lines a run are left out, unless
    // VO_REQUEST_TRACE asks for them (written to standard error after each run).
    trace_ = getenv("VO_REQUEST_TRACE") != nullptr;
    std::ofstream(std::filesystem::path(dir_) / "Stelvon.ini")
        << "[Settings]\nDebugMode=" << (trace_ ? 3 : 0) << "\n[Advance]\nRetryConnectTimer=45\n";
    GetLinkState = Export<decltype(&SIM_GetLinkState)>("SIM_GetLinkState");
    SetConnectDelay = Export<decltype(&SIM_SetConnectDelay)>("SIM_SetConnectDelay");
    SetNetworkSilent = Export<decltype(&SIM_SetNetworkSilent)>("SIM_SetNetworkSilent");
    SetNetworkSignal = Export<decltype(&SIM_SetNetworkSignal)>("SIM_SetNetworkSignal");
    ASSERT_NE(GetLinkState, nullptr);
  }

  // Runs the sequence from a fresh start; "" when the rule held after every act, else what
  // broke it.
  std::string Run(const Sequence& s) {
    TearDownRun();
    seq_ = s;
    next_ = 0;
    failure_.clear();
    request_ = s.start;
    ended_ = false;
    radioOff_ = false;
    slow_ = false;
    cancelledLink_ = 0;
    preLinked_ = false;
    preNetwork_.clear();
    lastAct_ = Act::kWait;
    silent_.clear();
    const std::string world = CredentialsWorld(s.start);
    sim.LoadScenarioText(world.c_str());
    std::filesystem::remove(std::filesystem::path(dir_) / "state" / "vowlapi.state");
    Export<int (*)()>("SIM_ReloadState")();
    VclTest::OnModal("TFormPeapIdPwd", [this](TForm* f) { Nested(f); });
    VclTest::OnModal("TFormInvalidIdPwd", [this](TForm* f) { Nested(f); });
    try {
      StartWith(world);
      FormProfile->Show();
      Settle(nullptr);
      Check("the start");
      while (next_ < seq_.acts.size() && failure_.empty()) Step(nullptr);
    } catch (const std::exception& e) {
      if (failure_.empty()) failure_ = std::string("an exception: ") + e.what();
    }
    if (trace_) {
      for (const std::string& line : DebugSnapshot()) fprintf(stderr, "%s", line.c_str());
      fprintf(stderr, "== %s: %s\n", Describe(s).c_str(), failure_.empty() ? "held" : failure_.c_str());
    }
    return failure_;
  }

  // The windows of the run end, for the next one.
  void TearDownRun() {
    if (!FormMain) return;
    VclTest::Reset();
    FormResource = nullptr, FormNadirel = nullptr, FormAdvanced = nullptr, FormProfile = nullptr;
    FormSiteSurvey = nullptr, FormProfileEdit = nullptr, FormPeapIdPwd = nullptr, FormExtendedAP = nullptr;
    FormInvalidIdPwd = nullptr, FormLinkInfo = nullptr, FormAbout = nullptr, FormWiFiDirectSetting = nullptr;
    FormWiFiDirectProfile = nullptr, FormWiFiDirectMediaSharing = nullptr, FormExtendedAPIdPwd = nullptr;
    FormMain = nullptr;
    sim.WaitIdle(2000);
    sim.Reset();
    ClearDebug();
  }

  // Runs the sequence; when it fails, leaves acts out while it still fails and returns the
  // failure with the reduced sequence.
  std::string RunAndReduce(const Sequence& s) {
    std::string failure = Run(s);
    if (failure.empty()) return "";
    Sequence reduced = s;
    for (size_t i = reduced.acts.size(); i-- > 0;) {
      Sequence shorter = reduced;
      shorter.acts.erase(shorter.acts.begin() + static_cast<std::ptrdiff_t>(i));
      if (!Run(shorter).empty()) reduced = shorter;
    }
    const std::string last = Run(reduced);
    return failure + "\n  reduced: " + Describe(reduced) + "\n  which fails with: " + last;
  }

 private:
  // The virtual clock moves; the library's work and the messages it brings are handled.
  void Tick(DWORD ms) {
    VoClock_Advance(ms);
    Pump();
  }
  // The world's link: 0 idle, 1 an attempt under way, 2 linked, 3 the server waits for a new
  // password; and its network.
  int Link(std::string& network) {
    char name[40] = {};
    const int state = GetLinkState(name, sizeof name);
    network = name;
    return state;
  }

  // Ticks until the events have settled: at least 6 s (the reconnection after the radio comes
  // back waits 4), then until no attempt is under way in the world, at most 90 s of
  // the virtual clock (a slow server's attempt takes 70).  A modal window that the act's
  // window ends returns at once.
  void Settle(TForm* modal) {
    for (int t = 2000; t <= 90000; t += 2000) {
      Tick(2000);
      if (modal && modal->GetModalResult() != mrNone) return;
      std::string net;
      if (t >= 6000 && Link(net) != 1) break;
    }
  }

  // The window a modal act works on: the prompt or the dialog on the screen.
  static TForm* OnTop() {
    if (FormPeapIdPwd && FormPeapIdPwd->GetVisible()) return FormPeapIdPwd;
    if (FormInvalidIdPwd && FormInvalidIdPwd->GetVisible()) return FormInvalidIdPwd;
    return nullptr;
  }
  // Whose question the window on top asks.
  static std::string Whose(TForm* f) {
    if (f == FormPeapIdPwd) return FormPeapIdPwd->m_pProfile->strProfileName;
    if (f == FormInvalidIdPwd) return FormInvalidIdPwd->m_pProfile->strProfileName;
    return "";
  }

  void Step(TForm* modal) {
    const Act act = seq_.acts[next_++];
    current_ = std::to_string(next_) + " (" + ActName(act) + ")";
    preNetwork_.clear();
    preLinked_ = Link(preNetwork_) == 2;
    lastAct_ = act;
    ClearLog();
    Perform(act);
    if (modal && modal->GetModalResult() != mrNone) return;  // the modal run's end settles it
    Settle(modal);
    if (modal && modal->GetModalResult() != mrNone) return;
    Check(current_);
  }

  // A modal window's run: the next acts run from inside it until one of them (or the
  // program) ends it; at the end of the sequence the user cancels it.
  void Nested(TForm* f) {
    while (f->GetModalResult() == mrNone) {
      if (next_ >= seq_.acts.size() || !failure_.empty()) {
        if (failure_.empty()) Check("the last act");
        Cancel(f, false);
        return;
      }
      Step(f);
    }
  }

  // The user cancels the window: with Escape or with its own close.
  void Cancel(TForm* f, bool close) {
    if (Whose(f) == request_) {
      ended_ = true;
      if (f == FormPeapIdPwd && FormPeapIdPwd->m_bNewPassword) cancelledLink_ = FormMain->m_nLinkApply;
    }
    if (close) {
      VclInput::CloseButton(f);
    } else if (f == FormPeapIdPwd) {
      VclInput::KeyPress(FormPeapIdPwd->editTunnelPassword, 27);
    } else {
      VclInput::KeyPress(f, 27);
    }
  }

  void Answer(TForm* f, bool right) {
    if (f == FormPeapIdPwd) {
      const Profile* p = Find(Whose(f));
      // A new password keeps the account's (the server takes it, proven by the current one).
      const std::string password =
          FormPeapIdPwd->m_bNewPassword ? "old-pass" : (right && p ? p->password : "wrong-otp");
      VclInput::Type(FormPeapIdPwd->editTunnelPassword, password);
      VclInput::Click(FormPeapIdPwd->BtnOK);
    } else {
      TFormInvalidIdPwd* d = FormInvalidIdPwd;
      const Profile* p = Find(Whose(f));
      if (d->editTunnelID->GetVisible()) VclInput::Type(d->editTunnelID, p ? p->identity : "x");
      if (d->editTunnelPassword->GetVisible())
        VclInput::Type(d->editTunnelPassword, right && p ? p->password : "wrong-otp");
      VclInput::Click(d->BtnOK);
    }
  }

  void Perform(Act act) {
    switch (act) {
      case Act::kActivatePeap:
      case Act::kActivateFast:
      case Act::kActivateExp: {
        // The profile list can be reached only while no credential window holds the others.
        if (OnTop()) return;
        const Profile& p = kProfiles[static_cast<int>(act) - static_cast<int>(Act::kActivatePeap)];
        TListItems* rows = FormProfile->lvProfileList->GetItems();
        for (int i = 0; i < rows->GetCount(); ++i)
          if (static_cast<const _PROFILE_LIST_EX*>(rows->GetItem(i)->GetData())->strName == p.name)
            rows->GetItem(i)->SetSelected(true);
        request_ = p.name;
        ended_ = false;
        cancelledLink_ = 0;
        VclInput::Click(FormProfile->BtnProfileActivate);
        return;
      }
      case Act::kAnswer:
      case Act::kAnswerWrong:
        if (TForm* f = OnTop()) Answer(f, act == Act::kAnswer);
        return;
      case Act::kEscape:
      case Act::kClose:
        if (TForm* f = OnTop()) Cancel(f, act == Act::kClose);
        return;
      case Act::kRescanTick:
        FormMain->TimerRescanTimer(FormMain->TimerRescan);
        return;
      case Act::kRetryTick:
        if (FormMain->TimerRetryOn->GetEnabled()) FormMain->TimerRetryOnTimer(FormMain->TimerRetryOn);
        return;
      case Act::kSlowServer:
        slow_ = !slow_;
        SetConnectDelay(slow_ ? 70000 : 2000);
        return;
      case Act::kTimeOut:
        // The 802.1X server of the request's network stops answering (or answers again).
        if (const Profile* p = Find(request_); p && *p->identity) {
          const bool silent = silent_.insert(p->network).second;
          if (!silent) silent_.erase(p->network);
          SetNetworkSilent(p->network, silent);
        }
        return;
      case Act::kRadioOff:
        SetHardwareRadio(FALSE);
        radioOff_ = true;
        return;
      case Act::kRadioOn:
        SetHardwareRadio(TRUE);
        radioOff_ = false;
        return;
      case Act::kLinkDropped: {
        std::string net;
        if (Link(net) != 2) return;
        // The network goes out of range for a moment: the link falls, and the main window
        // shows it down.
        if (const Profile* p = Find(request_); p && net == p->network) ended_ = true;
        for (const Profile& p : kProfiles)
          if (net == p.network) {
            SetNetworkSignal(p.network, -100);
            SetNetworkSignal(p.network, p.rssi);
          }
        return;
      }
      case Act::kWait:
        Tick(5000);
        return;
    }
  }

  void Fail(const std::string& where, const std::string& what) {
    if (!failure_.empty()) return;
    std::string net;
    const int link = Link(net);
    std::ostringstream o;
    o << "after " << where << ": " << what << " [request " << request_ << "; link " << link << " " << net
      << "; question " << FormMain->ConnectionQuestionFor() << "; change " << FormMain->PasswordChangeFor()
      << "; dialog " << FormMain->RejectionFor() << "; queue " << FormMain->ActionQueue().size() << "]";
    failure_ = o.str();
  }

  void Check(const std::string& where) {
    const Profile* r = Find(request_);
    if (!r) return;
    std::string net;
    const int link = Link(net);
    const bool mine = net == r->network;
    int questions = 0;
    if (FormMain->ConnectionQuestionFor() == r->name) ++questions;
    if (FormMain->PasswordChangeFor() == r->name) ++questions;
    if (FormMain->RejectionFor() == r->name) ++questions;
    if (questions > 1) return Fail(where, "two questions for the request");
    // The server that waits for the new password waits for the change's question.
    const bool waitsForChange = mine && link == 3 && FormMain->PasswordChangeFor() == r->name;
    const int attempts = mine && (link == 1 || (link == 3 && !waitsForChange)) ? 1 : 0;
    const int linked = mine && link == 2 ? 1 : 0;
    const int live = questions + attempts + linked;
    if (live > 1) return Fail(where, "the request is in two states at once");
    if (radioOff_ && live > 0) return Fail(where, "a question or an attempt is live with the radio off");
    if (live == 0 && !ended_ && !radioOff_)
      return Fail(where, "the request is in no state: nothing asks, attempts or stands");
    // No profile is applied over the link that stands for it.
    if (preLinked_ && lastAct_ != Act::kLinkDropped && lastAct_ != Act::kRadioOff)
      for (const Profile& p : kProfiles)
        if (preNetwork_ == p.network)
          for (const std::string& c : CallsOf("VOWL_SetWLANProfile"))
            if (c.find(std::string("name=") + p.name + ",") != std::string::npos)
              return Fail(where, std::string("the link of ") + p.name + " was dropped by applying it again");
    // No time-out notice for an attempt the user cancelled.
    if (cancelledLink_ && FormInvalidIdPwd->GetVisible() && FormInvalidIdPwd->m_nVerdict == 0 &&
        FormMain->m_nLinkApply == cancelledLink_)
      return Fail(where, "a time-out notice for the attempt the user cancelled");
  }

  Sequence seq_;
  bool trace_ = false;
  size_t next_ = 0;
  std::string failure_, request_, current_, preNetwork_;
  bool ended_ = false, radioOff_ = false, slow_ = false, preLinked_ = false;
  Act lastAct_ = Act::kWait;
  uint32_t cancelledLink_ = 0;
  std::set<std::string> silent_;

 protected:
  decltype(&SIM_GetLinkState) GetLinkState = nullptr;
  decltype(&SIM_SetConnectDelay) SetConnectDelay = nullptr;
  decltype(&SIM_SetNetworkSilent) SetNetworkSilent = nullptr;
  decltype(&SIM_SetNetworkSignal) SetNetworkSignal = nullptr;
};

size_t EnvCount(const char* name, size_t fallback) {
  const char* v = getenv(name);
  if (!v || !*v) return fallback;
  char* end = nullptr;
  const unsigned long n = strtoul(v, &end, 10);
  return end && !*end ? n : fallback;
}

}  // namespace

// The sequences kept from earlier failures.
TEST_F(RequestRuleTest, ReducedSequences) {
  for (const Sequence& s : kReduced) {
    SCOPED_TRACE(Describe(s));
    EXPECT_EQ(Run(s), "");
  }
  TearDownRun();
}

// Seeded random sequences, in blocks that the suite's shards share; a failure prints its
// seed and its reduced sequence.
constexpr size_t kBlocks = 8;

class SeededRequestRuleTest : public RequestRuleTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(SeededRequestRuleTest, Block) {
  std::vector<uint32_t> seeds;
  if (const char* one = getenv("VO_REQUEST_SEED"); one && *one) {
    if (GetParam() == 0) seeds.push_back(static_cast<uint32_t>(strtoul(one, nullptr, 10)));
  } else {
    // VO_REQUEST_SEEDS in all, 200 by default: block b runs every kBlocks-th from b.
    const size_t count = EnvCount("VO_REQUEST_SEEDS", 200);
    for (size_t i = GetParam(); i < count; i += kBlocks) seeds.push_back(static_cast<uint32_t>(1000 + i));
  }
  int failures = 0;
  for (uint32_t seed : seeds) {
    const Sequence s = Generate(seed);
    const std::string failure = failures < 3 ? RunAndReduce(s) : Run(s);
    if (!failure.empty()) {
      ++failures;
      ADD_FAILURE() << "seed " << seed << " " << Describe(s) << "\n  " << failure;
    }
  }
  TearDownRun();
}

INSTANTIATE_TEST_SUITE_P(Seeds, SeededRequestRuleTest, ::testing::Range<size_t>(0, kBlocks));
