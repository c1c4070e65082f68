// The simulated world: the one World of a library, its scheduler and life cycle, and the
// helpers of every family.  The families live beside it, each in a file of its own: the
// scenario (scenario.cpp; the built-in one, builtinworld.cpp), persistence (state.cpp),
// information elements (ies.cpp), the link state machine (link.cpp) and the rest.
#include "world.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string_view>

#include "blockack.h"
#include "hostednet.h"
#include "lasting.h"
#include "mediaserver.h"
#include "p2p.h"
#include "winapi_ext.h"
#include "worldini.h"

namespace vosim {

void Debug(const std::string& line, int level) { VoTraceA(level, ("[VoSim] " + line + "\n").c_str()); }

std::string Fmt(const char* f, ...) {
  char b[512];
  va_list ap;
  va_start(ap, f);
  vsnprintf(b, sizeof b, f, ap);
  va_end(ap);
  return b;
}

std::string Hidden(size_t n) { return "<hidden, " + std::to_string(n) + " bytes>"; }

bool ParseMac(const std::string& text, Mac& out) {
  // The usual form, six pairs of digits joined by ':' or '-', read directly; any other as
  // sscanf reads it below (which takes the usual form alike).
  if (const std::string_view u = TrimView(text); u.size() == 17) {
    Mac m;
    bool usual = true;
    for (size_t i = 0; i < 6 && usual; ++i)
      usual = HexDecodeTo(u.substr(3 * i, 2), &m[i], 1) && (i == 5 || u[3 * i + 2] == ':' || u[3 * i + 2] == '-');
    if (usual) {
      out = m;
      return true;
    }
  }
  unsigned v[6];
  char tail;
  std::string t = Trim(text);
  for (auto& c : t) if (c == '-') c = ':';
  if (sscanf(t.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &tail) != 6) return false;
  for (int i = 0; i < 6; ++i) out[i] = (uint8_t)v[i];
  return true;
}

std::string FormatMac(const uint8_t* m) {
  char b[32];
  snprintf(b, sizeof b, "%02X:%02X:%02X:%02X:%02X:%02X", m[0], m[1], m[2], m[3], m[4], m[5]);
  return b;
}

int ChannelToKHz(int ch) {
  if (ch >= 1 && ch <= 13) return (2407 + 5 * ch) * 1000;
  if (ch == 14) return 2484000;
  if (ch >= 34 && ch <= 173) return (5000 + 5 * ch) * 1000;
  return 0;
}

int KHzToChannel(uint32_t kHz) {
  if (kHz == 2484000) return 14;
  if (kHz % 1000) return -1;
  int mhz = (int)(kHz / 1000);
  if (mhz >= 2412 && mhz <= 2472 && (mhz - 2407) % 5 == 0) return (mhz - 2407) / 5;
  if (mhz >= 5170 && mhz <= 5865 && mhz % 5 == 0) return (mhz - 5000) / 5;
  return -1;
}

int RssiToPercent(int rssi) {
  if (rssi >= -50) return 100;
  if (rssi <= -100) return 0;
  return 2 * (rssi + 100);
}
// ---------------------------------------------------------------------------------------
// World
// ---------------------------------------------------------------------------------------
namespace {
World* g_world = nullptr;
std::once_flag g_worldOnce;
// A job's key travels through the clock as its context.
void* KeyCtx(uint64_t key) { return reinterpret_cast<void*>(static_cast<uintptr_t>(key)); }

// The process ends: the world stops before the exit handlers registered ahead of it (the
// program's own objects, made before it loaded the library) destroy what a job might still
// reach.  When the library is unloaded before, the unload has already ended the world.
void StopWorldAtExit() {
  if (World* w = g_world) {
    {
      // A change that a failed write held in the process gets its last try.
      std::lock_guard<std::recursive_mutex> g(w->mu);
      w->StoreHeld();
    }
    w->Shutdown(10000);
  }
}
}  // namespace

World& World::Get() {
  // Created on first use, destroyed when the library is unloaded (see below).
  std::call_once(g_worldOnce, [] {
    g_world = new World();
    atexit(&StopWorldAtExit);  // registered for this library: an unload runs it too
  });
  return *g_world;
}

// The library is unloaded (FreeLibrary, or the end of the process): no job may run code of
// it afterwards.  Pending jobs are cancelled on the clock and a job that has started is
// waited for.  At the end of a process this runs after every C++ exit handler: what it and
// the jobs it waits for reach is kept in Lasting objects, ended here last.
__attribute__((destructor)) static void ShutdownWorldOnUnload() {
  if (World* w = g_world) {
    if (!w->Shutdown(10000)) return;  // a job is stuck: keep the world rather than free it under it
    g_world = nullptr;
    delete w;
  }
  EndLastingObjects();
}

World::World() {
  const char* test = getenv("VO_TEST");
  callLogOn = test && *test && strcmp(test, "0") != 0;
  ResetAll();
  std::lock_guard<std::recursive_mutex> g(mu);
  LoadState();
}

World::~World() {
  Shutdown(0);
  MediaServerReset(*this);
}

uint64_t World::Now() { return VoClock_Now() + offsetMs; }

void World::Advance(uint32_t ms) {
  if (VoClock_IsVirtual()) {
    VoClock_Advance(ms);
  } else {
    // Real clock: only the world's time moves; what became due is handed to the clock now.
    {
      std::lock_guard<std::mutex> g(qmu);
      offsetMs += ms;
      uint64_t now = Now();
      for (auto& [key, j] : jobs) {
        if (j.cancelled || j.due > now || !VoClock_Cancel(j.clockId)) continue;
        j.clockId = VoClock_Schedule(0, &World::RunJob, KeyCtx(key));
      }
    }
    WaitIdle(5000);
  }
  std::lock_guard<std::recursive_mutex> g(mu);
  Pump();
}

void World::SetError(const std::string& e) {
  lastError = e;
  Debug(e, 1);
}

bool World::SayOnce(const std::string& line, HANDLE* markOut) {
  const std::string mark = "VoSim.Said." + std::to_string(std::hash<std::string>{}(line));
  HANDLE h = CreateEventA(nullptr, TRUE, FALSE, mark.c_str());
  if (h && GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(h);
    return false;
  }
  // A mark handed out is the caller's to close (when what it says is over); the others go
  // with the world's reset.
  if (h && markOut) *markOut = h;
  else if (h) saidMarks.push_back(h);
  Debug(line, -1);
  return true;
}

void World::Log(const std::string& line) {
  if (!callLogOn) return;
  if (callLog.size() > (1u << 20)) callLog.erase(0, callLog.size() / 2);
  callLog += line;
  callLog += '\n';
}

bool World::Failing(const char* name, int& result) {
  if (failures.empty()) return false;  // the usual case: no export's name to look up
  auto it = failures.find(name);
  if (it == failures.end()) return false;
  result = it->second;
  return true;
}

void World::Schedule(uint32_t delayMs, std::function<void()> fn) {
  std::lock_guard<std::mutex> g(qmu);
  if (stop) return;
  uint64_t key = ++seq;
  Job& j = jobs[key];
  j.due = Now() + delayMs;
  j.fn = std::move(fn);
  // The job is recorded before the clock may run it (RunJob looks it up under qmu).
  j.clockId = VoClock_Schedule(delayMs, &World::RunJob, KeyCtx(key));
  if (!j.clockId) {
    Debug("a delayed job could not be scheduled", 1);
    jobs.erase(key);
  }
}

// On the clock's worker thread.
void World::RunJob(void* keyPtr) {
  World* w = g_world;
  if (!w) return;
  uint64_t key = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(keyPtr));
  std::function<void()> fn;
  {
    std::lock_guard<std::mutex> g(w->qmu);
    auto it = w->jobs.find(key);
    if (it == w->jobs.end()) return;
    if (w->stop || it->second.cancelled) {
      w->jobs.erase(it);  // what the job holds is released here, under the lock
      w->idlecv.notify_all();
      return;
    }
    fn = std::move(it->second.fn);
    w->jobs.erase(it);
    w->running.push_back(std::this_thread::get_id());
  }
  fn();
  fn = nullptr;  // release what the job holds before it counts as finished
  std::lock_guard<std::mutex> g(w->qmu);
  w->running.erase(std::find(w->running.begin(), w->running.end(), std::this_thread::get_id()));
  w->idlecv.notify_all();
}

bool World::InJobLocked() const {
  return std::find(running.begin(), running.end(), std::this_thread::get_id()) != running.end();
}

bool World::DueJobLocked(uint64_t now) const {
  for (auto& [key, j] : jobs)
    if (!j.cancelled && j.due <= now) return true;
  return false;
}

bool World::WaitIdle(uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lk(qmu);
  const size_t self = InJobLocked() ? 1 : 0;
  auto idle = [&] { return running.size() <= self && !DueJobLocked(Now()); };
  if (!VoClock_IsVirtual()) return idlecv.wait_for(lk, std::chrono::milliseconds(timeoutMs), idle);
  // Due jobs run only when the clock moves; moving it by nothing runs them (and returns when
  // they have run).  A job another thread schedules meanwhile is run the same way, rather
  // than waited for until the time-out.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (idle()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    if (!self && running.empty()) {
      lk.unlock();
      VoClock_Advance(0);
      lk.lock();
      if (idle()) return true;
    }
    idlecv.wait_for(lk, std::chrono::milliseconds(5));
  }
}

void World::CancelPendingLocked() {
  for (auto it = jobs.begin(); it != jobs.end();) {
    if (VoClock_Cancel(it->second.clockId)) {
      it = jobs.erase(it);
    } else {
      it->second.cancelled = true;  // on its way to the worker: RunJob drops it
      ++it;
    }
  }
}

void World::CancelPending() {
  std::lock_guard<std::mutex> g(qmu);
  CancelPendingLocked();
}

bool World::Shutdown(uint32_t timeoutMs) {
  ForgetStateReport();
  std::unique_lock<std::mutex> lk(qmu);
  stop = true;
  CancelPendingLocked();
  size_t self = InJobLocked() ? 1 : 0;
  auto done = [&] { return jobs.empty() && running.size() <= self; };
  if (done()) {
    if (self) return true;
    // A job may have just finished and still be returning through RunJob.
    lk.unlock();
    return VoClock_WaitOutOf(&World::RunJob, timeoutMs) != FALSE;
  }
  if (self) {
    // Unloaded from inside one of its own jobs: the jobs behind it cannot be waited for.
    Debug("unloaded from one of its own jobs");
    return false;
  }
  Debug("unloading: waiting for " + std::to_string(jobs.size() + running.size()) +
        " job(s) that already started");
  if (!idlecv.wait_for(lk, std::chrono::milliseconds(timeoutMs), done)) {
    Debug("unloading: a job did not finish", 2);
    return false;
  }
  // The last job has finished its work, but the worker is still returning through RunJob,
  // which is this library's code: wait until it has left it before the code goes away.
  lk.unlock();
  if (VoClock_WaitOutOf(&World::RunJob, timeoutMs)) return true;
  Debug("unloading: the clock's worker did not leave a job", 2);
  return false;
}

void World::Post(UINT msg, WPARAM w, LPARAM l) {
  if (hWnd) PostMessageA(hWnd, msg, w, l);
}

void World::Callback(DWORD code, const void* data) { Callback(code, data, nullptr); }

void World::Callback(DWORD code, const void* data, std::function<void(const std::string&)> answer) {
  PFN_VOWL_CALLBACK cb = callback;
  if (!cb) return;
  (void)data;  // events of the simulated supplicant carry no data yet
  Schedule(0, [this, cb, code, answer = std::move(answer)]() {
    {
      // The program may have withdrawn the callback meanwhile (VOWL_DeInitial, a reset):
      // it is not called after that.
      std::lock_guard<std::recursive_mutex> g(mu);
      if (callback != cb) return;
    }
    char out[256] = {0};
    cb(code, nullptr, out);
    if (!answer) return;
    // The buffer's text, read no further than the buffer.
    const std::string text(out, strnlen(out, sizeof out));
    memset(out, 0, sizeof out);
    std::lock_guard<std::recursive_mutex> g(mu);
    answer(text);
  });
}

void World::ResetAll() {
  std::lock_guard<std::recursive_mutex> g(mu);
  // Work of the previous run is dropped, so that it cannot reach the next one.
  CancelPending();
  lastError.clear();
  for (HANDLE h : saidMarks) CloseHandle(h);
  saidMarks.clear();
  if (stateFailureMark) CloseHandle(stateFailureMark);
  stateFailureMark = nullptr;
  stateFailureReported = false;
  heldRetryAt = heldRetryMs = 0;
  ForgetStateReport();
  setAsideSeen.clear();
  setAsideTold.clear();
  heldText.clear();
  basePath.clear();
  SetBase(std::string());
  stateUnread = false;
  stateKnown = true;  // the state set here is what a save stores, over whatever the file holds
  unreadRefused = false;
  unkeptState.clear();
  std::string path = ScenarioSource();
  if (path.empty() || !LoadScenarioFile(path)) {
    std::string e;
    ParseScenario(BuiltInScenarioText(), scenario, e);
  }
  DefaultStored(stored);
  radio = RadioSetting{};
  scanFlushedUntil = 0;
  hwRadio = true;
  link = LinkState::Idle;
  targetNetwork = -1;
  selectedAdapter = -1;
  callback = nullptr;
  supplicantAttached = false;
  initialized = false;
  hWnd = nullptr;
  failures.clear();
  callLog.clear();
  currentAuth = Ndis802_11AuthModeOpen;
  linkProfile.clear();
  linkConnectMode = 0;
  memset(&temporaryProfile, 0, sizeof temporaryProfile);
  temporaryProfileName.clear();
  failState = 0;
  passwordChangeAsked = false;
  passwordChangeCurrent.reset();
  passwordChangeNew.reset();
  clientRun = ClientRun{};
  traffic = Traffic();
  ApReset(*this);
  WpsReset(*this);
  hosted = HostedRun();
  ccxRun = CcxRun();
  ba = BlockAckRun();
  p2p = P2pRun{};
  MediaServerReset(*this);
  memset(&currentKeys, 0, sizeof currentKeys);
  currentKeys.enumEncryStatus = Ndis802_11EncryptionDisabled;
  currentKeys.wepDefaultKey = 1;
}

}  // namespace vosim
