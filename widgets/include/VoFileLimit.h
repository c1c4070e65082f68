// The open-file limit of the two programs.  At start each raises its soft limit to the hard
// limit, as long-running desktop programs do (neither uses select(), so descriptors above
// 1023 are harmless; the programs they start get the limit they were started with back:
// VoProcess_RaiseFileLimit), and checks that enough descriptors are free to run: the window
// system, the session bus and every event loop need some, and the toolkit's libraries end the
// process with a trap, or hang, when one cannot be had.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>

#include <cerrno>
#include <string>

#include "winapi_ext.h"

// Descriptors a program needs free at start.  Measured on a virtual display with a session
// bus: the client starts with 15 free (with 13 the toolkit traps, with 11 it hangs), and
// through all the end-to-end tests each program held at most 22 open, the standard streams
// among them.  Twice that leaves room for what a full desktop adds (its accessibility bus,
// input method and theme) and for the files and pipes a moment's work opens.
constexpr int kVoDescriptorsToRun = 44;
// Descriptors the toolkit needs to show one message box on such a display (measured: with 9
// free it traps or hangs, with 12 the box shows), with room to spare.  With fewer, only the
// line on standard error says why the program does not start.
constexpr int kVoDescriptorsForABox = 20;

struct VoFileLimit {
  rlim_t limit = 0;  // the soft limit after the raise
  int free = 0;      // descriptors free below it, counted up to the number asked for
};

// Raises the soft limit to the hard limit and counts the free descriptors below it, up to
// `wanted` (so that a limit of a million costs no more than a small one).
inline VoFileLimit VoRaiseFileLimit(int wanted) {
  VoFileLimit result;
  VoProcess_RaiseFileLimit();
  rlimit rl{};
  if (getrlimit(RLIMIT_NOFILE, &rl) != 0) return {RLIM_INFINITY, wanted};
  result.limit = rl.rlim_cur;
  for (rlim_t fd = 0; fd < rl.rlim_cur && result.free < wanted; ++fd)
    if (fcntl(static_cast<int>(fd), F_GETFD) == -1 && errno == EBADF) ++result.free;
  return result;
}

// Why a program cannot run with the limit it has, as one sentence for standard error and the
// box; empty when it has enough.
inline std::string VoFileLimitRefusal(const VoFileLimit& l, const char* program) {
  if (l.free >= kVoDescriptorsToRun) return "";
  return std::string(program) + " cannot start: its open-file limit (ulimit -n) is " + std::to_string(l.limit) +
         ", which leaves " + std::to_string(l.free) + " free, and it needs " + std::to_string(kVoDescriptorsToRun) +
         ". Start it with a higher limit.";
}
