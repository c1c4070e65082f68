// Two processes: windows found and reached across processes, and the named mutex.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "winapi_ext.h"
#include "windows.h"

namespace {

std::string BinDir() {
  const char* d = getenv("VO_BIN_DIR");
  return d ? d : ".";
}

std::string ReadText(const std::string& p) {
  std::ifstream in(p);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Other processes run in real time: wait for what they do, at most 15 s.
bool WaitFor(const std::function<bool()>& pred) {
  for (int i = 0; i < 1500; ++i) {
    if (pred()) return true;
    usleep(10000);
  }
  return false;
}

// Environment variables set for a test and given back afterwards.
class ScopedEnv {
 public:
  explicit ScopedEnv(std::initializer_list<const char*> names) {
    for (const char* n : names) {
      const char* v = getenv(n);
      saved_.push_back({n, v ? v : "", v != nullptr});
    }
  }
  ~ScopedEnv() {
    for (const Saved& s : saved_) {
      if (s.had) setenv(s.name, s.value.c_str(), 1);
      else unsetenv(s.name);
    }
  }
  // value null unsets name.
  static void Set(const char* name, const char* value) {
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }

 private:
  struct Saved {
    const char* name;
    std::string value;
    bool had;
  };
  std::vector<Saved> saved_;
};

class TwoProcesses : public ::testing::Test {
 protected:
  void SetUp() override {
    VoModule_SetExePath((BinDir() + "/Stelvon.exe").c_str());
    char tmpl[] = "/tmp/vo-ipc-XXXXXX";
    dir = mkdtemp(tmpl);
  }
  void TearDown() override {
    for (HANDLE p : procs) {
      TerminateProcess(p, 1);
      WaitForSingleObject(p, 10000);
      CloseHandle(p);
    }
    VoModule_SetExePath(nullptr);
    std::system(("rm -rf '" + dir + "'").c_str());
  }
  HANDLE Start(std::string cmd, DWORD* pid = nullptr) {
    PROCESS_INFORMATION pi{};
    EXPECT_TRUE(CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi)) << cmd;
    CloseHandle(pi.hThread);
    if (pid) *pid = pi.dwProcessId;
    return pi.hProcess;
  }
  // Starts the helper's mutex mode (command, its answer written to file) with the runtime
  // folder in xdg and the home in home, no folder of the tests' own named; the helper's answer
  // ("created" or "exists"), once written.
  std::string MutexAnswerWith(const std::string& xdg, const std::string& home, const std::string& command,
                              const std::string& file) {
    ScopedEnv env({"XDG_RUNTIME_DIR", "HOME", "VO_RUNTIME_DIR", "VO_TEST"});
    unsetenv("VO_RUNTIME_DIR");
    unsetenv("VO_TEST");
    setenv("XDG_RUNTIME_DIR", xdg.c_str(), 1);
    setenv("HOME", home.c_str(), 1);
    StartKept(command + " " + file);
    EXPECT_TRUE(WaitFor([&] { return !ReadText(file).empty(); }));
    return ReadText(file);
  }
  HANDLE StartKept(const std::string& cmd, DWORD* pid = nullptr) {
    HANDLE h = Start(cmd, pid);
    procs.push_back(h);
    return h;
  }
  DWORD Run(const std::string& cmd) {
    HANDLE h = Start(cmd);
    EXPECT_EQ(WaitForSingleObject(h, 15000), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD code = 99;
    GetExitCodeProcess(h, &code);
    CloseHandle(h);
    return code;
  }
  // This process's published window list, its inode (0 while there is none), whether another
  // process finds (and posts to) a window of it, and a window procedure that does nothing.
  static std::string OwnList() { return std::string(VoRuntime_Dir()) + "/win-" + std::to_string(getpid()) + ".lst"; }
  static ino_t ListInode() {
    struct stat st;
    return stat(OwnList().c_str(), &st) == 0 ? st.st_ino : 0;
  }
  bool FoundElsewhere(const std::string& cls, const std::string& caption) {
    return Run("winapi_helper post " + cls + " \"" + caption + "\" 1124 1") == 0;
  }
  static LRESULT CALLBACK NoProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
  std::string dir;
  std::vector<HANDLE> procs;
};

TEST_F(TwoProcesses, FindWindowAndPostMessageAcrossProcesses) {
  std::string ready = dir + "/ready", out = dir + "/out";
  DWORD pid = 0;
  HANDLE p = StartKept("winapi_helper window TFormMainX \"Wireless Client Utility\" " + ready + " " + out, &pid);
  ASSERT_TRUE(WaitFor([&] { return access(ready.c_str(), F_OK) == 0; }));

  HWND h = FindWindowA("TFormMainX", "Wireless Client Utility");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(FindWindowA("tformmainx", nullptr), h);
  EXPECT_EQ(FindWindowA(nullptr, "Wireless Client Utility"), h);
  EXPECT_EQ(FindWindowA("TFormMainX", "Other title"), nullptr);
  EXPECT_EQ(FindWindowA("TFormMainX", ""), nullptr);
  EXPECT_TRUE(IsWindow(h));
  DWORD owner = 0;
  GetWindowThreadProcessId(h, &owner);
  EXPECT_EQ(owner, pid);

  ASSERT_TRUE(PostMessageA(h, WM_USER + 100, 0x203, 0));
  ASSERT_TRUE(WaitFor([&] { return ReadText(out) == "1124 515 0\n"; })) << ReadText(out);
  // a third process finds and wakes it as a second program start would
  EXPECT_EQ(Run("winapi_helper post TFormMainX \"Wireless Client Utility\" 1124 9"), 0u);
  ASSERT_TRUE(WaitFor([&] { return ReadText(out) == "1124 515 0\n1124 9 7\n"; })) << ReadText(out);
  EXPECT_EQ(Run("winapi_helper post TFormMainX Nobody 1124 9"), 3u);

  ASSERT_TRUE(PostMessageA(h, WM_USER + 101, 0, 0));  // it quits and unpublishes
  EXPECT_EQ(WaitForSingleObject(p, 15000), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(FindWindowA("TFormMainX", nullptr), nullptr);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_FALSE(PostMessageA(h, WM_USER + 100, 0, 0));
}

// The published list follows each change at once, in its format (handle, class and caption
// in handle order, with '%', tab and line ends escaped), and other processes find what it
// says; a change that leaves the list as it is does not write it again.
TEST_F(TwoProcesses, PublishedListFollowsEachChangeAtOnce) {
  const std::string list = OwnList();
  auto line = [](HWND h, const std::string& rest) {
    char b[32];
    snprintf(b, sizeof b, "%llx\t", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(h)));
    return b + rest + "\n";
  };
  const std::string base = ReadText(list);

  HWND a = VoWindow_Create("TFormListA", "First", nullptr, NoProc, nullptr);
  EXPECT_EQ(ReadText(list), base + line(a, "TFormListA\tFirst"));
  EXPECT_TRUE(FoundElsewhere("TFormListA", "First"));
  struct stat st;
  ASSERT_EQ(stat(list.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  // Nothing listed changes: the file stays as it is.
  const ino_t kept = ListInode();
  HWND child = VoWindow_Create("TFormChild", "Child", a, NoProc, nullptr);
  HWND unnamed = VoWindow_Create("", "Unnamed", nullptr, NoProc, nullptr);
  VoWindow_SetCaption(a, "First");
  VoWindow_SetCaption(child, "Other");
  VoWindow_SetCaption(unnamed, "Other");
  VoWindow_Destroy(child);
  VoWindow_Destroy(unnamed);
  EXPECT_EQ(ListInode(), kept);

  VoWindow_SetCaption(a, "Tab\there 100%");
  EXPECT_EQ(ReadText(list), base + line(a, "TFormListA\tTab%09here 100%25"));
  EXPECT_NE(ListInode(), kept);
  VoWindow_SetCaption(a, "Second 100%");
  HWND b = VoWindow_Create("TFormListB", nullptr, nullptr, NoProc, nullptr);
  EXPECT_EQ(ReadText(list), base + line(a, "TFormListA\tSecond 100%25") + line(b, "TFormListB\t"));
  EXPECT_TRUE(FoundElsewhere("TFormListA", "Second 100%"));
  EXPECT_FALSE(FoundElsewhere("TFormListA", "First"));

  VoWindow_Destroy(a);
  EXPECT_EQ(ReadText(list), base + line(b, "TFormListB\t"));
  EXPECT_FALSE(FoundElsewhere("TFormListA", "Second 100%"));
  VoWindow_Destroy(b);
  EXPECT_EQ(ReadText(list), base);
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
  }
}

// A held list is written once, at the last release, and only when a window changed meanwhile;
// this process finds its windows at once all the same.
TEST_F(TwoProcesses, HeldListIsWrittenOnceAtTheLastRelease) {
  const std::string list = OwnList();
  HWND first = VoWindow_Create("TFormHeldFirst", "First", nullptr, NoProc, nullptr);  // the list exists
  const std::string base = ReadText(list);
  const ino_t kept = ListInode();

  VoWindow_HoldList(TRUE);
  VoWindow_HoldList(TRUE);
  HWND a = VoWindow_Create("TFormHeldA", "A", nullptr, NoProc, nullptr);
  VoWindow_SetCaption(first, "Renamed");
  EXPECT_EQ(FindWindowA("TFormHeldA", "A"), a);
  EXPECT_EQ(FindWindowA("TFormHeldFirst", "Renamed"), first);
  EXPECT_EQ(ListInode(), kept);
  EXPECT_FALSE(FoundElsewhere("TFormHeldA", "A"));
  VoWindow_HoldList(FALSE);
  EXPECT_EQ(ListInode(), kept);
  VoWindow_HoldList(FALSE);
  EXPECT_NE(ReadText(list), base);
  EXPECT_TRUE(FoundElsewhere("TFormHeldA", "A"));
  EXPECT_TRUE(FoundElsewhere("TFormHeldFirst", "Renamed"));

  // Nothing changed while held: nothing is written.
  const ino_t after = ListInode();
  {
    const VoWindowListHold hold;
  }
  EXPECT_EQ(ListInode(), after);
  VoWindow_HoldList(FALSE);  // a release without a hold changes nothing

  // Written on demand while held (a modal window waits on the user during the creation); the
  // hold stays: a later change waits for the release.
  VoWindow_HoldList(TRUE);
  HWND c = VoWindow_Create("TFormHeldC", "C", nullptr, NoProc, nullptr);
  EXPECT_FALSE(FoundElsewhere("TFormHeldC", "C"));
  VoWindow_PublishHeldList();
  EXPECT_TRUE(FoundElsewhere("TFormHeldC", "C"));
  VoWindow_SetCaption(c, "C2");
  EXPECT_FALSE(FoundElsewhere("TFormHeldC", "C2"));
  VoWindow_HoldList(FALSE);
  EXPECT_TRUE(FoundElsewhere("TFormHeldC", "C2"));
  VoWindow_Destroy(c);
  VoWindow_Destroy(a);
  VoWindow_Destroy(first);
  EXPECT_FALSE(FoundElsewhere("TFormHeldA", "A"));
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
  }
}

TEST_F(TwoProcesses, WindowsOfAKilledProcessDisappear) {
  std::string ready = dir + "/ready";
  DWORD pid = 0;
  HANDLE p = StartKept("winapi_helper window TFormGone Gone " + ready + " " + dir + "/out", &pid);
  ASSERT_TRUE(WaitFor([&] { return access(ready.c_str(), F_OK) == 0; }));
  ASSERT_NE(FindWindowA("TFormGone", "Gone"), nullptr);
  ASSERT_TRUE(TerminateProcess(p, 9));
  EXPECT_EQ(WaitForSingleObject(p, 15000), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(FindWindowA("TFormGone", "Gone"), nullptr);
  std::string listFile = std::string(VoRuntime_Dir()) + "/win-" + std::to_string(pid) + ".lst";
  EXPECT_NE(access(listFile.c_str(), F_OK), 0);  // the stale publication was removed
}

TEST_F(TwoProcesses, NamedMutexMarksTheSingleInstance) {
  HANDLE mine = CreateMutexA(nullptr, FALSE, "VI47V98-test");
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  HANDLE again = CreateMutexA(nullptr, FALSE, "VI47V98-test");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  std::string r1 = dir + "/r1";
  StartKept("winapi_helper mutex VI47V98-test " + r1);
  ASSERT_TRUE(WaitFor([&] { return !ReadText(r1).empty(); }));
  EXPECT_EQ(ReadText(r1), "exists");
  CloseHandle(again);
  CloseHandle(mine);

  std::string r2 = dir + "/r2";
  HANDLE holder = StartKept("winapi_helper mutex VI47V98-test " + r2);
  ASSERT_TRUE(WaitFor([&] { return !ReadText(r2).empty(); }));
  EXPECT_EQ(ReadText(r2), "created");
  HANDLE second = CreateMutexA(nullptr, FALSE, "VI47V98-test");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  CloseHandle(second);
  // a holder that is killed releases it
  ASSERT_TRUE(TerminateProcess(holder, 9));
  EXPECT_EQ(WaitForSingleObject(holder, 15000), static_cast<DWORD>(WAIT_OBJECT_0));
  HANDLE after = CreateMutexA(nullptr, FALSE, "VI47V98-test");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  CloseHandle(after);
  // names cannot reach outside the runtime directory
  HANDLE odd = CreateMutexA(nullptr, FALSE, "..\\..\\x/y");
  EXPECT_NE(odd, nullptr);
  CloseHandle(odd);
}

// A runtime folder that is not safe (here a link to another folder) is not used: the
// programs fall back to a private folder in the user's home, where the single-instance rule
// still holds.  With no safe folder at all the named mutex fails instead of going unlocked.
TEST_F(TwoProcesses, UnsafeRuntimeFolderFallsBackToAPrivateOne) {
  const std::string xdg = dir + "/xdg", elsewhere = dir + "/elsewhere", home = dir + "/home";
  for (const std::string& d : {xdg, elsewhere, home}) ASSERT_EQ(mkdir(d.c_str(), 0700), 0);
  ASSERT_EQ(symlink(elsewhere.c_str(), (xdg + "/corvane-wlan").c_str()), 0);
  // The helpers run as programs of that user: no test isolation, the user's folders.
  std::string first, second, third;
  {
    ScopedEnv env({"XDG_RUNTIME_DIR", "HOME", "VO_RUNTIME_DIR", "VO_TEST"});
    unsetenv("VO_RUNTIME_DIR");
    unsetenv("VO_TEST");
    setenv("XDG_RUNTIME_DIR", xdg.c_str(), 1);
    setenv("HOME", home.c_str(), 1);
    auto result = [&](const std::string& file) {
      StartKept("winapi_helper mutex VI-fallback-test " + file);
      EXPECT_TRUE(WaitFor([&] { return !ReadText(file).empty(); }));
      return ReadText(file);
    };
    first = result(dir + "/r1");
    second = result(dir + "/r2");
    ASSERT_EQ(chmod(home.c_str(), 0777), 0);  // a home that others may write in is not safe either
    third = result(dir + "/r3");
  }
  EXPECT_EQ(first, "created");
  EXPECT_EQ(second, "exists");
  EXPECT_EQ(third, "failed");
  // Each refusal names the folder and says why.
  const std::string link = "the folder " + xdg + "/corvane-wlan is a symbolic link; it is not used";
  EXPECT_EQ(ReadText(dir + "/r1.why"), link);
  EXPECT_EQ(ReadText(dir + "/r3.why"),
            link + "; and no private one can be made: the home folder " + home + " can be written by other users");
  struct stat st;
  ASSERT_EQ(lstat((home + "/.cache/corvane-wlan").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(std::system(("test -z \"$(ls -A '" + elsewhere + "')\"").c_str()), 0) << "the link's target was used";
}

// The folder the runtime folder is made in ($XDG_RUNTIME_DIR) is looked at too: one that
// others may write in without the sticky bit, or that another user owns, is refused with its
// reason, nothing is made in it, and the private folder serves.
TEST_F(TwoProcesses, UnsafeXdgRuntimeDirIsRefusedWithItsReason) {
  struct Case {
    const char* what;
    mode_t mode;
    bool otherOwner;
    const char* why;  // empty: used
  } cases[] = {
      {"writable by all, not sticky", 0777, false, "can be written by other users and is not sticky; it is not used"},
      {"another user's", 0700, true, "belongs to another user; it is not used"},
      {"writable by all, sticky", 01777, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.otherOwner && geteuid() != 0) continue;  // only root can hand a folder over
    const std::string base = dir + "/" + std::to_string(&c - cases), xdg = base + "/xdg", home = base + "/home";
    for (const std::string& d : {base, xdg, home}) ASSERT_EQ(mkdir(d.c_str(), 0700), 0);
    ASSERT_EQ(chmod(xdg.c_str(), c.mode), 0);
    if (c.otherOwner) {
      ASSERT_EQ(chown(xdg.c_str(), 65534, 65534), 0);
    }
    EXPECT_EQ(MutexAnswerWith(xdg, home, "winapi_helper mutex VI-xdg-test", base + "/r"), "created");
    struct stat st;
    if (*c.why) {
      EXPECT_EQ(ReadText(base + "/r.why"), "the folder " + xdg + " " + c.why);
      EXPECT_NE(lstat((xdg + "/corvane-wlan").c_str(), &st), 0) << "made in a folder that was refused";
      EXPECT_EQ(lstat((home + "/.cache/corvane-wlan").c_str(), &st), 0);
    } else {
      EXPECT_EQ(ReadText(base + "/r.why"), "");
      EXPECT_EQ(lstat((xdg + "/corvane-wlan").c_str(), &st), 0);
    }
  }
}

// A folder for the runtime folder that the user cannot write in (the system's, as root's
// folders of mode 0755 are to everyone else): the runtime folder cannot be made there, and
// the refusal says so, not that the folder is missing; the private folder serves.
TEST_F(TwoProcesses, ARuntimeFolderThatCannotBeMadeIsRefusedForThatCause) {
  const std::string xdg = dir + "/xdg", home = dir + "/home", out = dir + "/out";
  for (const std::string& d : {xdg, home, out}) ASSERT_EQ(mkdir(d.c_str(), 0700), 0);
  // Root writes anywhere: the helper then runs as another user, for whom the folder is root's.
  const bool root = geteuid() == 0;
  const uid_t user = root ? 65534 : getuid();
  ASSERT_EQ(chmod(dir.c_str(), 0711), 0);
  ASSERT_EQ(chmod(xdg.c_str(), root ? 0755 : 0555), 0);
  if (root) {
    ASSERT_EQ(chown(home.c_str(), user, user), 0);
    ASSERT_EQ(chown(out.c_str(), user, user), 0);
  }
  EXPECT_EQ(MutexAnswerWith(xdg, home, "winapi_helper as " + std::to_string(user) + " mutex VI-unmade-test", out + "/r"),
            "created");
  EXPECT_EQ(ReadText(out + "/r.why"), "the folder " + xdg + "/corvane-wlan cannot be made there: Permission denied");
  struct stat st;
  EXPECT_EQ(lstat((home + "/.cache/corvane-wlan").c_str(), &st), 0) << "the private folder was not made";
}

// A name of the runtime folder that is not the user's own file (a link, a folder, a FIFO) is
// never opened through: the named mutex fails, says why, and a link's target is untouched.
TEST_F(TwoProcesses, ALockFileThatIsNotAFileIsRefused) {
  const std::string victim = dir + "/notes.txt";
  { std::ofstream(victim) << "mine\n"; }
  const std::string runtime = VoRuntime_Dir();
  struct Case {
    const char* what;
    std::function<int(const std::string&)> make;
    const char* why;
  } cases[] = {
      {"a link", [&](const std::string& p) { return symlink(victim.c_str(), p.c_str()); }, "is a symbolic link"},
      {"a folder", [](const std::string& p) { return mkdir(p.c_str(), 0700); }, "is a folder"},
      {"a FIFO", [](const std::string& p) { return mkfifo(p.c_str(), 0600); }, "is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = std::string("VI-refused-") + (c.what + 2);
    const std::string path = runtime + "/mutex-" + name + ".lock";
    ASSERT_EQ(c.make(path), 0);
    EXPECT_EQ(CreateMutexA(nullptr, FALSE, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(std::string(VoRuntime_Refusal()), "the lock file " + path + " " + c.why + "; it is not used");
    std::system(("rm -rf '" + path + "'").c_str());
  }
  EXPECT_EQ(ReadText(victim), "mine\n");
}

// Named mutexes belong to one desktop session, as on the platform: a second X session of
// the same user has its own.  The session is the display (without its screen number), else
// the Wayland display, else the login session; without any, the user's folder serves.
TEST_F(TwoProcesses, NamedMutexesArePerDesktopSession) {
  const std::string xdg = dir + "/xdg";
  ASSERT_EQ(mkdir(xdg.c_str(), 0700), 0);
  const struct {
    const char *display, *wayland, *session, *expected, *folder;
  } cases[] = {
      {":71", "wayland-3", "4", "created", "display-%3A71"},
      {":71.1", nullptr, "9", "exists", "display-%3A71"},  // another screen of that display
      {":72", nullptr, "4", "created", "display-%3A72"},  // another X session of that user
      {"../72", nullptr, nullptr, "created", "display-..%2F72"},  // a separator stays in the name
      {nullptr, "wayland-3", "4", "created", "wayland-wayland-3"},
      {nullptr, "wayland-3", nullptr, "exists", "wayland-wayland-3"},
      {nullptr, nullptr, "4", "created", "session-4"},
      {"", "", "4", "exists", "session-4"},
      {nullptr, nullptr, nullptr, "created", ""},
  };
  std::vector<std::string> results;
  {
    // The helpers run as programs of that user: no test isolation.
    ScopedEnv env({"XDG_RUNTIME_DIR", "VO_RUNTIME_DIR", "VO_TEST", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_ID"});
    unsetenv("VO_RUNTIME_DIR");
    unsetenv("VO_TEST");
    setenv("XDG_RUNTIME_DIR", xdg.c_str(), 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
      ScopedEnv::Set("DISPLAY", cases[i].display);
      ScopedEnv::Set("WAYLAND_DISPLAY", cases[i].wayland);
      ScopedEnv::Set("XDG_SESSION_ID", cases[i].session);
      const std::string file = dir + "/s" + std::to_string(i);
      StartKept("winapi_helper mutex VI-session-test " + file);
      EXPECT_TRUE(WaitFor([&] { return !ReadText(file).empty(); })) << i;
      results.push_back(ReadText(file));
    }
  }
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(results[i], cases[i].expected);
    const std::string lock = xdg + "/corvane-wlan/" + cases[i].folder + (*cases[i].folder ? "/" : "") +
                             "mutex-VI-session-test.lock";
    EXPECT_EQ(access(lock.c_str(), F_OK), 0) << lock;
    struct stat st;
    ASSERT_EQ(lstat((xdg + "/corvane-wlan/" + cases[i].folder).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
}

TEST_F(TwoProcesses, MessagesFromAnotherUserAreDropped) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  static std::vector<WPARAM> got;
  got.clear();
  HWND h = VoWindow_Create("TFormUid", "uid", nullptr,
                           [](HWND, UINT m, WPARAM w, LPARAM) -> LRESULT {
                             if (m == WM_USER + 100) got.push_back(w);
                             return 0;
                           },
                           nullptr);
  std::string rt = VoRuntime_Dir();
  std::string sock = rt + "/win-" + std::to_string(getpid()) + ".sock";
  // let the other user reach the socket so that only the peer check stands in the way: every
  // folder on its path that others cannot pass is made passable for the try
  std::vector<std::pair<std::string, mode_t>> opened;
  for (std::string d = rt; d.size() > 1; d = d.substr(0, d.rfind('/'))) {
    struct stat st;
    ASSERT_EQ(stat(d.c_str(), &st), 0);
    if ((st.st_mode & 0011) == 0011) continue;
    opened.emplace_back(d, st.st_mode & 07777);
    chmod(d.c_str(), (st.st_mode & 07777) | 0011);
  }
  chmod(sock.c_str(), 0666);
  pid_t child = fork();
  if (child == 0) {
    if (setuid(65534) != 0) _exit(2);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    strncpy(a.sun_path, sock.c_str(), sizeof a.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) _exit(3);
    struct {
      uint32_t magic, msg;
      uint64_t hwnd, w;
      int64_t l;
    } wire{0x564F4D31, WM_USER + 100, reinterpret_cast<uintptr_t>(h), 666, 0};
    send(fd, &wire, sizeof wire, MSG_NOSIGNAL);  // the receiver may already have hung up
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  for (const auto& [d, mode] : opened) chmod(d.c_str(), mode);
  chmod(sock.c_str(), 0600);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  // a message of our own user follows; the listener serves in order
  EXPECT_EQ(Run("winapi_helper post TFormUid uid 1124 1"), 0u);
  ASSERT_TRUE(WaitFor([&] {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    return !got.empty();
  }));
  EXPECT_EQ(got, std::vector<WPARAM>{1});
  VoWindow_Destroy(h);
}

}  // namespace
