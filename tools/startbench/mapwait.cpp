// vo_mapwait: starts a program and prints, on one line, the time from its exec until the X
// server maps its first top-level window, its resident memory once it has settled, and, when
// asked, its wake-ups and processor use while it sits idle.  Then it ends the program.
//
//   vo_mapwait [--settle MS] [--idle SECONDS] [--timeout SECONDS] [--outside] -- PROGRAM [ARGS...]
//
// Output: "map_ms=123.4 rss_kb=34567 code_kb=560 faults=2750 cpu_ms=61.2 ui_ms=48.0 wakeups_per_s=0.95
// cpu_pct=0.0123 rss_end_kb=34570" (the last three only with --idle; rss_end_kb is the resident
// memory at the end of the stretch).  faults and cpu_ms are the program's minor page faults and
// its threads' processor time up to the map, read as soon as the map event is; ui_ms is the
// main thread's share of that time (the thread that makes and shows the windows).  code_kb is the part of rss_kb that is the program file's own code: the
// kernel maps the pages around each page of code that runs, so code run at start that lies
// outside the program's start-up block shows here as much more than that block.
// With --outside, the line ends with "outside=Stelvon.exe:0,libwinapi.so:16,...": for each
// file the program has mapped that has a start-up block (the section ".text.start_order",
// cmake/VoStartupOrder.cmake), the pages of the rest of its code (".text") that are resident
// in the program once it has settled, leaving out the 64 KiB around the block's end (the
// kernel maps the pages around each page faulted in, so a fault at the end of the block makes
// some of the code after it resident).  A page counted there is one the kernel mapped because
// code near it ran: code that runs at start but was not linked into the block.  The count is
// the pages the program's own page table holds (/proc/PID/pagemap), not the page cache's.
// Wake-ups are the voluntary context switches of all the program's threads: each is one
// return to sleep after being woken.
//
// The time is what the user waits for and nothing of the tool's own: the X connection is open
// and the root window's structure events selected before the program is started; the child
// takes the start time itself, just before its exec; and the tool then sleeps in one blocking
// wait on the X connection and the child (no polling interval) and takes the time as soon as
// the map event is read.  Where it may, the tool waits at a real-time priority so that a busy
// machine does not delay its wake-up (the program starts with the ordinary one).
#include <dirent.h>
#include <elf.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

double NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

void SleepMs(long ms) {
  timespec ts{ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0) {
  }
}

long StatusField(const std::string& file, const char* name) {
  std::ifstream in(file);
  std::string line;
  size_t n = strlen(name);
  while (std::getline(in, line))
    if (line.compare(0, n, name) == 0 && line.size() > n && line[n] == ':') return atol(line.c_str() + n + 1);
  return 0;
}

// The minor page faults of every thread so far (field 10 of /proc/PID/stat).
long MinorFaults(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);
  size_t p = stat.rfind(')');  // the command's name may hold spaces
  if (p == std::string::npos) return 0;
  long v = 0;
  int field = 2;
  for (size_t i = p + 1; i < stat.size() && field < 10; ++i)
    if (stat[i] == ' ' && ++field == 10) v = atol(stat.c_str() + i + 1);
  return v;
}

struct Usage {
  long long switches = 0;  // voluntary context switches of every thread
  long long cpuNs = 0;     // time on a processor of every thread
  long long mainNs = 0;    // of it, the main thread's (the user-interface thread)
};

Usage ReadUsage(pid_t pid) {
  Usage u;
  std::string dir = "/proc/" + std::to_string(pid) + "/task";
  DIR* d = opendir(dir.c_str());
  if (!d) return u;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    std::string t = dir + "/" + e->d_name;
    u.switches += StatusField(t + "/status", "voluntary_ctxt_switches");
    std::ifstream s(t + "/schedstat");
    long long ns = 0;
    if (s >> ns) {
      u.cpuNs += ns;
      if (atol(e->d_name) == pid) u.mainNs = ns;
    }
  }
  closedir(d);
  return u;
}

int Usage_(const char* self) {
  fprintf(stderr, "usage: %s [--settle MS] [--idle SECONDS] [--timeout SECONDS] [--outside] -- PROGRAM [ARGS...]\n", self);
  return 2;
}


// The resident kilobytes of the executable mappings of the program's own file.
long OwnCodeKb(pid_t pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  char exe[4096];
  const ssize_t n = readlink((proc + "/exe").c_str(), exe, sizeof(exe) - 1);
  if (n <= 0) return 0;
  exe[n] = 0;
  std::ifstream in(proc + "/smaps");
  std::string line;
  bool own = false;
  long kb = 0;
  while (std::getline(in, line)) {
    char perms[8] = "";
    unsigned long from = 0, to = 0;
    int at = 0;
    if (sscanf(line.c_str(), "%lx-%lx %7s %*s %*s %*s %n", &from, &to, perms, &at) >= 3 && at > 0) {
      own = strchr(perms, 'x') && line.compare(static_cast<size_t>(at), std::string::npos, exe) == 0;
    } else if (own && line.compare(0, 4, "Rss:") == 0) {
      kb += atol(line.c_str() + 4);
    }
  }
  return kb;
}
// Where a file's start-up block and the rest of its code lie in it (file offsets).
struct CodeLayout {
  bool hasBlock = false;
  uint64_t blockBegin = 0, blockEnd = 0;  // ".text.start_order"
  uint64_t textBegin = 0, textEnd = 0;    // ".text"
};

CodeLayout ReadLayout(const std::string& path) {
  CodeLayout l;
  std::ifstream in(path, std::ios::binary);
  Elf64_Ehdr eh{};
  if (!in.read(reinterpret_cast<char*>(&eh), sizeof eh) || memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 ||
      eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shstrndx >= eh.e_shnum)
    return l;
  std::vector<Elf64_Shdr> sh(eh.e_shnum);
  in.seekg(static_cast<std::streamoff>(eh.e_shoff));
  if (!in.read(reinterpret_cast<char*>(sh.data()), static_cast<std::streamsize>(sh.size() * sizeof(Elf64_Shdr))))
    return l;
  const Elf64_Shdr& names = sh[eh.e_shstrndx];
  std::string strtab(names.sh_size, '\0');
  in.seekg(static_cast<std::streamoff>(names.sh_offset));
  if (!in.read(strtab.data(), static_cast<std::streamsize>(strtab.size()))) return l;
  for (const Elf64_Shdr& s : sh) {
    if (s.sh_name >= strtab.size()) continue;
    const char* name = strtab.c_str() + s.sh_name;
    if (strcmp(name, ".text.start_order") == 0) {
      l.hasBlock = true;
      l.blockBegin = s.sh_offset;
      l.blockEnd = s.sh_offset + s.sh_size;
    } else if (strcmp(name, ".text") == 0) {
      l.textBegin = s.sh_offset;
      l.textEnd = s.sh_offset + s.sh_size;
    }
  }
  return l;
}

// "outside=FILE:PAGES,..." (see --outside above), in the order the files are mapped.
std::string OutsideStartBlocks(pid_t pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  const long page = sysconf(_SC_PAGESIZE);
  constexpr uint64_t kAround = 64 * 1024;  // the kernel's fault-around window
  const int pagemap = open((proc + "/pagemap").c_str(), O_RDONLY | O_CLOEXEC);
  if (pagemap < 0) return "outside=unreadable";
  std::map<std::string, CodeLayout> layouts;
  std::vector<std::string> order;
  std::map<std::string, long> outside;
  std::ifstream in(proc + "/maps");
  std::string line;
  while (std::getline(in, line)) {
    unsigned long from = 0, to = 0, offset = 0;
    char perms[8] = "";
    int at = 0;
    if (sscanf(line.c_str(), "%lx-%lx %7s %lx %*s %*s %n", &from, &to, perms, &offset, &at) < 4 || at <= 0 ||
        !strchr(perms, 'x') || line[static_cast<size_t>(at)] != '/')
      continue;
    const std::string path = line.substr(static_cast<size_t>(at));
    auto it = layouts.find(path);
    if (it == layouts.end()) it = layouts.emplace(path, ReadLayout(path)).first;
    const CodeLayout& l = it->second;
    if (!l.hasBlock) continue;
    const std::string name = path.substr(path.rfind('/') + 1);
    if (!outside.count(name)) {
      order.push_back(name);
      outside[name] = 0;
    }
    // The address of the block's last byte, and the window around it.
    const uint64_t lastByte = l.blockEnd > l.blockBegin ? l.blockEnd - 1 : l.blockBegin;
    const bool blockHere = lastByte >= offset && lastByte < offset + (to - from);
    const uint64_t spill = (from + (lastByte - offset)) & ~(kAround - 1);
    for (unsigned long a = from; a < to; a += static_cast<unsigned long>(page)) {
      const uint64_t off = offset + (a - from);
      if (off < l.textBegin || off >= l.textEnd) continue;
      if (blockHere && a >= spill && a < spill + kAround) continue;
      uint64_t entry = 0;
      if (pread(pagemap, &entry, sizeof entry, static_cast<off_t>(a / static_cast<unsigned long>(page) * sizeof entry)) ==
              static_cast<ssize_t>(sizeof entry) &&
          (entry >> 63) & 1)
        ++outside[name];
    }
  }
  close(pagemap);
  std::string out = "outside=";
  for (size_t k = 0; k < order.size(); ++k)
    out += (k ? "," : "") + order[k] + ":" + std::to_string(outside[order[k]]);
  return out;
}
}  // namespace

int main(int argc, char** argv) {
  long settleMs = 1000, idleS = 0, timeoutS = 30;
  bool outsideBlocks = false;
  int i = 1;
  for (; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--") {
      ++i;
      break;
    }
    if (a == "--outside") {
      outsideBlocks = true;
      continue;
    }
    if (i + 1 >= argc) return Usage_(argv[0]);
    if (a == "--settle") settleMs = atol(argv[++i]);
    else if (a == "--idle") idleS = atol(argv[++i]);
    else if (a == "--timeout") timeoutS = atol(argv[++i]);
    else return Usage_(argv[0]);
  }
  if (i >= argc) return Usage_(argv[0]);

  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    fprintf(stderr, "vo_mapwait: cannot open the display\n");
    return 1;
  }
  xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
  free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // the mask holds from here
  fcntl(xcb_get_file_descriptor(c), F_SETFD, FD_CLOEXEC);  // not the program's

  // The start time lives in a page shared with the child, which writes it just before exec.
  auto* startAt = static_cast<volatile double*>(
      mmap(nullptr, sizeof(double), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  if (startAt == MAP_FAILED) {
    perror("vo_mapwait: mmap");
    return 1;
  }
  *startAt = -1;
  // Waiting at a real-time priority keeps the tool's wake-up out of the figure on a busy
  // machine; the program must not inherit it (reset in the child), and without the right to
  // it the tool waits as it is.
  sched_param rt{};
  rt.sched_priority = 1;
  const bool realtime = sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &rt) == 0;
  (void)realtime;

  pid_t pid = fork();
  if (pid < 0) {
    perror("vo_mapwait: fork");
    return 1;
  }
  if (pid == 0) {
    *startAt = NowMs();
    execv(argv[i], argv + i);
    fprintf(stderr, "vo_mapwait: cannot start %s: %s\n", argv[i], strerror(errno));
    _exit(127);
  }
  int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  double mapped = -1;
  double deadline = NowMs() + timeoutS * 1000.0;
  pollfd pfd[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {pidfd, POLLIN, 0}};
  bool ended = false;
  for (;;) {
    while (xcb_generic_event_t* ev = xcb_poll_for_event(c)) {
      if ((ev->response_type & 0x7F) == XCB_MAP_NOTIFY && mapped < 0) {
        auto* m = reinterpret_cast<xcb_map_notify_event_t*>(ev);
        if (m->event == root && !m->override_redirect) mapped = NowMs();
      }
      free(ev);
    }
    // After the child's end, the events it caused before it were read just now.
    if (mapped >= 0 || ended || xcb_connection_has_error(c)) break;
    double left = deadline - NowMs();
    if (left <= 0) break;
    // Without a process descriptor, the child's end is noticed within 20 ms.
    int wait = pidfd >= 0 ? static_cast<int>(left) + 1 : std::min(20, static_cast<int>(left) + 1);
    if (poll(pfd, pidfd >= 0 ? 2 : 1, wait) < 0 && errno != EINTR) break;
    ended = pidfd >= 0 ? (pfd[1].revents & POLLIN) != 0 : waitpid(pid, nullptr, WNOHANG) == pid;
  }
  // Back to the ordinary priority for the rest (reading /proc, idling).
  sched_param normal{};
  sched_setscheduler(0, SCHED_OTHER, &normal);
  if (ended && mapped < 0) {
    fprintf(stderr, "vo_mapwait: %s ended before showing a window\n", argv[i]);
    waitpid(pid, nullptr, 0);
    return 1;
  }
  // What the program did up to the map, read at once: its page faults and its threads' time on
  // a processor (both far less moved by a busy machine than the wall-clock time).
  const long faultsAtMap = MinorFaults(pid);
  const Usage atMap = ReadUsage(pid);
  const double start = *startAt;
  int rc = 0;
  if (mapped < 0) {
    fprintf(stderr, "vo_mapwait: %s showed no window within %ld s\n", argv[i], timeoutS);
    rc = 1;
  } else {
    SleepMs(settleMs);
    long rss = StatusField("/proc/" + std::to_string(pid) + "/status", "VmRSS");
    printf("map_ms=%.2f rss_kb=%ld code_kb=%ld faults=%ld cpu_ms=%.2f ui_ms=%.2f", mapped - start, rss,
           OwnCodeKb(pid), faultsAtMap, atMap.cpuNs / 1e6, atMap.mainNs / 1e6);
    if (outsideBlocks) printf(" %s", OutsideStartBlocks(pid).c_str());
    if (idleS > 0) {
      Usage a = ReadUsage(pid);
      SleepMs(idleS * 1000);
      Usage b = ReadUsage(pid);
      long rssEnd = StatusField("/proc/" + std::to_string(pid) + "/status", "VmRSS");
      printf(" wakeups_per_s=%.2f cpu_pct=%.4f rss_end_kb=%ld", double(b.switches - a.switches) / idleS,
             double(b.cpuNs - a.cpuNs) / (idleS * 1e9) * 100.0, rssEnd);
    }
    printf("\n");
    fflush(stdout);
  }
  kill(pid, SIGTERM);
  for (int k = 0; k < 100; ++k) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      pid = 0;
      break;
    }
    SleepMs(20);
  }
  if (pid) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  xcb_disconnect(c);
  return rc;
}
