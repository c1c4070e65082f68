// RaZiza.exe: the simulated mode switcher that hands the adapter from one utility to the
// other.
//
//   RaZiza.exe WORD CLIENT SECOND "FOLDER" "SHORTCUT" "ADAPTER"
//
// WORD is ON, OFF or OFFON; CLIENT is the client's file name without extension; SECOND is
// the access-point utility's name (a hand-over to the access point), the client's name
// again (the client's own hosted network) or X.  The switcher waits for the program that
// started it to end (at most VO_RAZIZA_WAIT_MS milliseconds, default 10000):
//   - the caller ended, WORD ON or OFFON and SECOND names the access-point utility: the
//     adapter goes to access-point mode and the utility "SECOND.exe" of this directory is
//     started; while it does not exist the hand-over is recorded in "RaZiza.log" of the
//     simulation's state directory;
//   - the caller ended, WORD OFF: the adapter goes to station mode and "CLIENT.exe" is
//     started;
//   - SECOND is the client's own name (the client switched between its own modes and keeps
//     running): the mode it wrote stays, nothing is started, and the switcher does not wait;
//   - the caller keeps running past the time limit: nothing is handed over or started;
//   - CLIENT and SECOND both X, WORD ON or OFF: the station link's connection sharing is
//     switched on or off for the Wi-Fi Direct group at once; the operation mode stays and
//     nothing is started.
// Program names are plain file names; anything else is refused.  Exit code 0 on success,
// 2 on bad arguments, 1 when the program to start could not be started.
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "VoWLAPI.h"
#include "windows.h"
#include "winapi_ext.h"

namespace {

// A line at a trace level of the starting program's DebugMode (see VoTraceA): 1 failures, 3
// traces; a level below 0 for what the user must act on, always written.
void Say(const std::string& line, int level = 3) { VoTraceA(level, ("[RaZiza] " + line + "\n").c_str()); }

std::string ProgramDir() {
  char path[MAX_PATH + 1];
  memset(path, 0, sizeof(path));
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::string(path, VoPath_AfterLastSeparator(path));
}

bool PlainName(const std::string& s) {
  if (s.empty() || s.size() > 127 || s == "." || s == "..") return false;
  return s.find_first_of("/\\\"\t \r\n") == std::string::npos;
}

bool FileExists(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The hand-over's record: appended to "RaZiza.log" of the state directory, never through a
// link, and only in a state directory of the user's own.
void Record(const std::string& line) {
  std::string dir, why;
  if (!VoStateDir(&dir, &why)) {
    Say(why + "; the hand-over is not recorded", -1);
    return;
  }
  const std::string text = line + "\n";
  if (!VoFile_Append((dir + "/RaZiza.log").c_str(), text.data(), text.size(), 0600))
    Say(std::string("RaZiza.log cannot be written: ") + strerror(errno), 1);
}

// Waits until the process that started this one has ended; false after the time limit.
bool WaitForCaller(pid_t caller, long limitMs) {
  if (caller <= 1) return true;  // already ended before this program looked
  for (long waited = 0; waited <= limitMs; waited += 50) {
    if (getppid() != caller) return true;
    struct timespec ts = {0, 50 * 1000 * 1000};
    nanosleep(&ts, nullptr);
  }
  return getppid() != caller;
}

// Stores the operation mode through the simulated driver library of this directory.
void SetMode(ULONG mode) {
  HMODULE lib = LoadLibraryA("VoWLAPI.dll");
  if (!lib) {
    Say("VoWLAPI.dll not found; the adapter's mode is left as it is", 1);
    return;
  }
  auto set = VoProcAs<PFN_VOWL_SetAndWriteOPMode>(GetProcAddress(lib, "VOWL_SetAndWriteOPMode"));
  if (set && set(mode) == 1)
    Say("operation mode " + std::to_string(mode));
  else
    Say("the operation mode could not be stored", 1);
  FreeLibrary(lib);
}

// Switches the system's connection sharing through the simulated driver library.
int SetSharing(bool on) {
  HMODULE lib = LoadLibraryA("VoWLAPI.dll");
  if (!lib) {
    Say("VoWLAPI.dll not found; connection sharing is left as it is", 1);
    return 1;
  }
  using SetFn = BOOL (*)(BOOL);
  auto set = VoProcAs<SetFn>(GetProcAddress(lib, "SIM_SetConnectionSharing"));
  const bool ok = set && set(on ? TRUE : FALSE);
  Say(std::string("connection sharing ") + (on ? "on" : "off") + (ok ? "" : ": could not be stored"));
  FreeLibrary(lib);
  return ok ? 0 : 1;
}

bool Start(const std::string& name) {
  const std::string command = "\"" + name + ".exe\"";
  const UINT r = WinExec(command.c_str(), SW_SHOWNORMAL);
  Say("start " + name + ".exe: " + (r > 31 ? "done" : "failed"));
  return r > 31;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    Say("usage: RaZiza.exe ON|OFF|OFFON CLIENT SECOND \"FOLDER\" \"SHORTCUT\" \"ADAPTER\"", 1);
    return 2;
  }
  const std::string word = argv[1], client = argv[2], second = argv[3];
  if ((word != "ON" && word != "OFF" && word != "OFFON") || !PlainName(client) || !PlainName(second)) {
    Say("refused: bad arguments", 1);
    return 2;
  }
  if (client == "X" && second == "X") {
    if (word == "OFFON") {
      Say("refused: connection sharing is ON or OFF", 1);
      return 2;
    }
    return SetSharing(word == "ON");
  }
  // The client's own name as the second: the client switched between its own modes (its
  // hosted network on or off) and keeps running.  The mode it wrote stays; there is nothing
  // to hand over, nothing to start and no end of the caller to wait for (a quit that follows
  // is the user's and stays a quit).
  if (second == client) {
    Say(word + " " + client + ": the client's own hosted network; nothing to hand over");
    return 0;
  }
  const pid_t caller = getppid();
  long limit = 10000;
  if (const char* w = getenv("VO_RAZIZA_WAIT_MS"); w && *w) limit = strtol(w, nullptr, 10);
  if (!WaitForCaller(caller, limit)) {
    Say(word + ": the caller keeps the adapter; nothing to hand over");
    return 0;
  }
  const std::string dir = ProgramDir();
  const bool toAccessPoint = (word == "ON" || word == "OFFON") && second != "X" && second != client;
  if (toAccessPoint) {
    SetMode(OP_MODE_AP);
    if (!FileExists(dir + second + ".exe")) {
      Say(second + ".exe is not installed; hand-over recorded");
      Record(word + " " + client + " -> " + second + " (not installed)");
      return 0;
    }
    Record(word + " " + client + " -> " + second);
    return Start(second) ? 0 : 1;
  }
  if (word == "OFF") {
    SetMode(OP_MODE_STATION);
    Record(word + " " + second + " -> " + client);
    if (!FileExists(dir + client + ".exe")) {
      Say(client + ".exe is not installed", 1);
      return 1;
    }
    return Start(client) ? 0 : 1;
  }
  Say(word + ": nothing to start");
  return 0;
}
