// Running outside programs from the end-to-end tests: whether a tool is installed, and a
// shell command run to its end with its output and exit code.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

// An executable of that name is on PATH.
inline bool OnPath(const std::string& name) {
  std::stringstream path(getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
  for (std::string dir; std::getline(path, dir, ':');)
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
  return false;
}

// Runs a shell command; its output (with errors) and exit code.
inline std::string RunCommand(const std::string& cmd, int* code) {
  std::string out;
  if (FILE* p = popen((cmd + " 2>&1").c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int st = pclose(p);
    *code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  return out;
}

// xvfb-run and its arguments for a virtual screen: -a looks upwards for a free display from a
// number of this process's own instead of 99, so that tests started at the same moment (CTest
// runs them side by side) do not race for one display.
inline std::vector<std::string> XvfbRunArgs(const std::string& screen) {
  return {"xvfb-run", "-a", "-n", std::to_string(1000 + getpid() % 2000), "-s", "-screen 0 " + screen};
}
