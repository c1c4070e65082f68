// Helpers of the media-server tests: a full disk for this process (and the servers it names),
// and the state of the servers this process started.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// While it lives, no file of this process or of those it starts may grow (its size limit is
// 0), as on a full disk: every write of the service store and of the state files fails
// (EFBIG).  Fill gives the limit to a server that runs already.
struct NoRoomToWrite {
  rlimit old{};
  void (*oldSignal)(int) = nullptr;
  NoRoomToWrite() {
    oldSignal = signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit none = old;
    none.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &none);
  }
  ~NoRoomToWrite() {
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldSignal);
  }
  NoRoomToWrite(const NoRoomToWrite&) = delete;
  NoRoomToWrite& operator=(const NoRoomToWrite&) = delete;
  static bool Fill(pid_t pid) {
    rlimit none{0, 0};
    return prlimit(pid, RLIMIT_FSIZE, &none, nullptr) == 0;
  }
};

// A home folder of the test's own ($HOME, in dir) and the media server installed beside the
// library in dir, as the driver installs it.  Install answers false when the server's program
// folder is not known (VO_BIN_DIR); Remove undoes both.
struct MediaServerBesideLibrary {
  std::filesystem::path dir, home;
  std::string oldHome;
  bool Install(const std::filesystem::path& libraryDir) {
    namespace fs = std::filesystem;
    dir = libraryDir;
    home = dir / "home";
    fs::remove_all(home);
    fs::create_directories(home);
    if (const char* h = getenv("HOME")) oldHome = h;
    setenv("HOME", home.c_str(), 1);
    const char* bin = getenv("VO_BIN_DIR");
    if (!bin) return false;
    fs::remove(dir / "VoMediaServer.exe");
    fs::create_symlink(fs::path(bin) / "VoMediaServer.exe", dir / "VoMediaServer.exe");
    return true;
  }
  void Remove() {
    namespace fs = std::filesystem;
    fs::remove(dir / "VoMediaServer.exe");
    fs::remove(dir / "VoMediaServer.ini");
    fs::remove_all(home);
    if (oldHome.empty()) unsetenv("HOME");
    else setenv("HOME", oldHome.c_str(), 1);
  }
};

// The process's state letter from /proc ('Z' a zombie, not reaped yet), 0 when it is gone.
inline char ProcessState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return 0;
  const size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() ? 0 : line[close + 2];
}

// Waits (at most 10 s of real time) until the process is gone, reaped by whoever waits for
// it; false when it is not.
inline bool Reaped(pid_t pid) {
  for (int i = 0; i < 1000 && ProcessState(pid) != 0; ++i) usleep(10000);
  return ProcessState(pid) == 0;
}

// The media servers this process has started that still run.
inline int RunningServers() {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    std::ifstream in(e.path() / "stat");
    std::string pid, comm, state, ppid;
    if (!(in >> pid >> comm >> state >> ppid)) continue;
    n += comm == "(VoMediaServer.e)" && ppid == std::to_string(getpid()) && state != "Z";
  }
  return n;
}
