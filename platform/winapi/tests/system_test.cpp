// Modules, starting programs, and the registry and service stand-in.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "winapi_ext.h"
#include "windows.h"

namespace {

// VO_BIN_DIR gives the directory of the built binaries, with the current directory as the
// fallback. The executable path, the helper program and the test library are all placed against
// it.
std::string BinDir() {
  const char* d = getenv("VO_BIN_DIR");
  return d ? d : ".";
}

// Sets the process's executable path to a name inside BinDir for each test, so bare library names
// resolve there. TearDown clears the setting so later tests see the real executable again.
class Modules : public ::testing::Test {
 protected:
  void SetUp() override { VoModule_SetExePath((BinDir() + "/Stelvon.exe").c_str()); }
  void TearDown() override { VoModule_SetExePath(nullptr); }
};

TEST_F(Modules, BareNamesComeFromTheExecutablesDirectoryOnly) {
  // A bare name is looked for next to the executable path set in SetUp.
  HMODULE m = LoadLibraryA("VoTestLib.dll");
  ASSERT_NE(m, nullptr);
  HMODULE again = LoadLibraryA("votestlib");  // other case, no extension
  EXPECT_EQ(again, m);
  using Fn = int (*)();
  auto fn = VoProcAs<Fn>(GetProcAddress(m, "VoTestLib_Answer"));
  ASSERT_NE(fn, nullptr);
  EXPECT_EQ(fn(), 42);
  EXPECT_EQ(GetProcAddress(m, "Missing"), nullptr);
  // A failed GetProcAddress leaves ERROR_PROC_NOT_FOUND as the last error.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  EXPECT_EQ(GetModuleHandleA("VOTESTLIB.DLL"), m);
  char path[MAX_PATH];
  ASSERT_GT(GetModuleFileNameA(m, path, sizeof path), 0u);
  // Only the part after the last '/' is compared, since the directory depends on BinDir.
  EXPECT_EQ(std::string(path).substr(std::string(path).rfind('/') + 1), "VoTestLib.dll");
  // The second load returned the same handle and counted a second reference. Two frees therefore
  // succeed, and a third on the same handle fails.
  EXPECT_TRUE(FreeLibrary(again));
  EXPECT_TRUE(FreeLibrary(m));
  EXPECT_FALSE(FreeLibrary(m));

  // the current directory and the search path are never used
  char cwd[MAX_PATH];
  ASSERT_TRUE(getcwd(cwd, sizeof cwd));
  ASSERT_EQ(chdir(BinDir().c_str()), 0);
  // The current directory now holds the library but the executable path does not. The load must
  // fail, which shows the current directory is not searched.
  VoModule_SetExePath("/tmp");
  EXPECT_EQ(LoadLibraryA("VoTestLib.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  // A system library given by its bare name fails too, so the system search path is not consulted
  // either.
  EXPECT_EQ(LoadLibraryA("libc.so.6"), nullptr);
  ASSERT_EQ(chdir(cwd), 0);
  // a file that is no shared object
  EXPECT_EQ(LoadLibraryA((BinDir() + "/../CMakeCache.txt").c_str()), nullptr);
}

TEST_F(Modules, ExecutablePathAndItsOverride) {
  char buf[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
  // With a file path set, the executable path is returned as given.
  EXPECT_EQ(std::string(buf, n), BinDir() + "/Stelvon.exe");
  EXPECT_EQ(GetModuleFileNameA(nullptr, buf, 5), 5u);  // cut and terminated
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // Five bytes hold four characters and the terminator, so the buffer holds the first four
  // characters of BinDir. The return value equals the buffer size.
  EXPECT_STREQ(buf, BinDir().substr(0, 4).c_str());
  VoModule_SetExePath(BinDir().c_str());  // a directory: the executable keeps its name
  n = GetModuleFileNameA(nullptr, buf, sizeof buf);
  // With a directory set, the running binary's own file name is joined to that directory.
  EXPECT_EQ(std::string(buf, n), BinDir() + "/winapi_system_test");
  VoModule_SetExePath(nullptr);
  n = GetModuleFileNameA(nullptr, buf, sizeof buf);
  // With no path set, the real path of the running test binary is reported.
  EXPECT_NE(std::string(buf, n).find("winapi_system_test"), std::string::npos);
}

TEST_F(Modules, PseudoModulesAndTheirSwitches) {
  // The name is served as a pseudo module whose exports are switched on and off through
  // VoModule_SetPseudoExport.
  HMODULE k = LoadLibraryA("kernel32.dll");
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(GetModuleHandleA("KERNEL32"), k);
  EXPECT_EQ(GetProcAddress(k, "Wow64EnableWow64FsRedirection"), nullptr);  // as on a 32-bit system
  auto isWow = VoProcAs<BOOL (*)(HANDLE, PBOOL)>(GetProcAddress(k, "IsWow64Process"));
  ASSERT_NE(isWow, nullptr);
  // wow starts TRUE, so a FALSE afterwards shows that the call wrote it.
  BOOL wow = TRUE;
  EXPECT_TRUE(isWow(GetCurrentProcess(), &wow));
  EXPECT_FALSE(wow);
  VoModule_SetPseudoExport("kernel32.dll", "Wow64EnableWow64FsRedirection", TRUE);
  auto enable = VoProcAs<BOOLEAN (*)(BOOLEAN)>(GetProcAddress(k, "Wow64EnableWow64FsRedirection"));
  ASSERT_NE(enable, nullptr);
  EXPECT_TRUE(enable(TRUE));
  // The export is switched off again so later tests see it absent.
  VoModule_SetPseudoExport("kernel32.dll", "Wow64EnableWow64FsRedirection", FALSE);

  HMODULE w = LoadLibraryA("WTSAPI32.DLL");
  ASSERT_NE(w, nullptr);
  auto active = VoProcAs<PFN_WTSGetActiveConsoleSessionId>(GetProcAddress(w, "WTSGetActiveConsoleSessionId"));
  auto reg = VoProcAs<PFN_WTSRegisterSessionNotification>(GetProcAddress(w, "WTSRegisterSessionNotification"));
  auto unreg = VoProcAs<PFN_WTSUnRegisterSessionNotification>(GetProcAddress(w, "WTSUnRegisterSessionNotification"));
  ASSERT_TRUE(active && reg && unreg);
  DWORD mine = 0;
  // The session of this process is the reference for the active console session until it is set
  // explicitly.
  ASSERT_TRUE(ProcessIdToSessionId(GetCurrentProcessId(), &mine));
  EXPECT_EQ(active(), mine);
  VoSession_SetActiveConsole(2);
  EXPECT_EQ(active(), 2u);
  // The active console session is set back to 1, the session the notification below names.
  VoSession_SetActiveConsole(1);

  // Static so the captureless window procedure can reach it.
  static std::vector<std::pair<WPARAM, LPARAM>> got;
  HWND h = VoWindow_Create("TFormMain", "s", nullptr,
                           [](HWND, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                             if (m == WM_WTSSESSION_CHANGE) got.push_back({wp, lp});
                             return 0;
                           },
                           nullptr);
  EXPECT_TRUE(reg(h, NOTIFY_FOR_THIS_SESSION));
  // The change is queued as a message and reaches the window only when the loop below pumps the
  // queue.
  VoSession_Notify(WTS_SESSION_LOCK, 1);
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  // Exactly one notification arrives, with the event in wParam and session 1 in lParam.
  EXPECT_EQ(got, (std::vector<std::pair<WPARAM, LPARAM>>{{WTS_SESSION_LOCK, 1}}));
  EXPECT_TRUE(unreg(h));
  // Switching an export off makes GetProcAddress return null even on a module handle loaded
  // earlier; it is switched back on right after.
  VoModule_SetPseudoExport("wtsapi32.dll", "WTSRegisterSessionNotification", FALSE);
  EXPECT_EQ(GetProcAddress(w, "WTSRegisterSessionNotification"), nullptr);
  VoModule_SetPseudoExport("wtsapi32.dll", "WTSRegisterSessionNotification", TRUE);
  VoWindow_Destroy(h);
}

TEST(CommandLine, WindowsQuotingRules) {
  // Each case is a raw command line and the argv it must split into. The program name, first,
  // follows different quoting rules from the arguments after it.
  struct {
    const char* line;
    std::vector<std::string> want;
  } cases[] = {
      {"\"RaZiza.exe\" OFF x Brimmar \"a b\" \"c\"", {"RaZiza.exe", "OFF", "x", "Brimmar", "a b", "c"}},
      {"RaZiza.exe ON X X \"Corvane\" \"Icon\" \"{5D62}\\VWIFIMP\"", {"RaZiza.exe", "ON", "X", "X", "Corvane", "Icon", "{5D62}\\VWIFIMP"}},
      {"\"C:\\Program Files\\a\\\" b", {"C:\\Program Files\\a\\", "b"}},  // no escapes in the program name
      {"p a\\\\\"b c\" d", {"p", "a\\b c", "d"}},                        // 2n backslashes + quote
      {"p a\\\"b", {"p", "a\"b"}},                                        // 2n+1 backslashes + quote
      {"p a\\\\b", {"p", "a\\\\b"}},                                      // backslashes alone stay
      {"p \"a\"\"b\"", {"p", "a\"b"}},                                    // "" inside quotes
      {"p \"\"", {"p", ""}},
      {"  p\t a  ", {"p", "a"}},
      {"p \"unterminated arg", {"p", "unterminated arg"}},
      {"", {}},
  };
  for (auto& c : cases) {
    char buf[512];
    char* argv[16];
    // Returns the argument count. Argument text is written into buf and argv points into it, so
    // 512 bytes and 16 slots fit every case.
    int n = VoProcess_SplitCommandLine(c.line, buf, sizeof buf, argv, 16);
    ASSERT_EQ(n, static_cast<int>(c.want.size())) << c.line;
    for (int i = 0; i < n; ++i) EXPECT_EQ(argv[i], c.want[static_cast<size_t>(i)]) << c.line;
  }
  char buf[4];
  char* argv[4];
  // "abcdef g" needs more than the 4-byte buffer, so the split fails with -1; a null line fails
  // the same way.
  EXPECT_EQ(VoProcess_SplitCommandLine("abcdef g", buf, sizeof buf, argv, 4), -1);
  EXPECT_EQ(VoProcess_SplitCommandLine(nullptr, buf, sizeof buf, argv, 4), -1);
  // Null buffers with zero sizes only count the arguments.
  EXPECT_EQ(VoProcess_SplitCommandLine("a b c", nullptr, 0, nullptr, 0), 3);
}

// One start as the recorder saw it: the resolved program path and the argument vector.
struct Started {
  std::string program;
  std::vector<std::string> argv;
};

class Starts : public ::testing::Test {
 protected:
  void SetUp() override {
    VoModule_SetExePath((BinDir() + "/Stelvon.exe").c_str());
    // The recorder is a captureless lambda and reaches the fixture's vector through ctx. It
    // returns TRUE, so each start it sees counts as successful.
    VoProcess_SetRecorder(
        [](LPCSTR program, const char* const* argv, int argc, void* ctx) -> BOOL {
          auto* s = static_cast<std::vector<Started>*>(ctx);
          s->push_back({program, std::vector<std::string>(argv, argv + argc)});
          return TRUE;
        },
        &started);
  }
  void TearDown() override {
    VoProcess_SetRecorder(nullptr, nullptr);
    VoModule_SetExePath(nullptr);
  }
  // Filled in order of the starts the recorder sees; tests clear it between phases.
  std::vector<Started> started;
};

TEST_F(Starts, ProgramsOnlyFromTheProgramDirectory) {
  // WinExec succeeds with a value above 31. The quoted program name loses its quotes, and \"
  // inside a quoted argument becomes a literal quote.
  EXPECT_GT(WinExec("\"winapi_helper\" OFF \"a \\\"q\\\" b\"", SW_MINIMIZE), 31u);
  ASSERT_EQ(started.size(), 1u);
  // The bare program name is resolved in BinDir.
  EXPECT_EQ(started[0].program, BinDir() + "/winapi_helper");
  EXPECT_EQ(started[0].argv, (std::vector<std::string>{"winapi_helper", "OFF", "a \"q\" b"}));
  EXPECT_GT(WinExec((BinDir() + "\\WINAPI_HELPER").c_str(), SW_SHOW), 31u);  // inside, any case

  started.clear();
  // A program missing from the program directory gives ERROR_FILE_NOT_FOUND. An absolute path
  // elsewhere, or a relative path leading out, gives ERROR_PATH_NOT_FOUND.
  EXPECT_EQ(WinExec("NoSuchProgram.exe ON", SW_MINIMIZE), static_cast<UINT>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(WinExec("/bin/sh -c \"echo x\"", SW_SHOW), static_cast<UINT>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(WinExec("..\\CMakeCache.txt", SW_SHOW), static_cast<UINT>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(WinExec("", SW_SHOW), static_cast<UINT>(ERROR_FILE_NOT_FOUND));
  // No refused line reached the recorder.
  EXPECT_TRUE(started.empty());

  PROCESS_INFORMATION pi{};
  // A writable array, since CreateProcessA takes a mutable command line.
  char cmd[] = "winapi_helper args x";
  EXPECT_TRUE(CreateProcessA(nullptr, cmd, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
  ASSERT_EQ(started.size(), 1u);
  // The handle of a recorded start is already signalled, so a zero timeout returns WAIT_OBJECT_0.
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
}

TEST_F(Starts, ShellExecuteOpensOnlyWebAddresses) {
  // ShellExecuteA succeeds with a value above 32.
  EXPECT_GT(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", "https://www.example.com/a?b=c;d", nullptr,
                                                     nullptr, SW_SHOW)),
            32);
  // The scheme matches in any case, and a null verb is accepted like "open".
  EXPECT_GT(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, nullptr, "HTTP://example.com", nullptr, nullptr, 1)), 32);
  ASSERT_EQ(started.size(), 2u);
  // A start goes to xdg-open with the address as its single argument, unchanged.
  EXPECT_EQ(started[0].argv, (std::vector<std::string>{"xdg-open", "https://www.example.com/a?b=c;d"}));
  // Refused are: another scheme, a bare file name, an address holding a space, one starting with
  // '-', and one holding a newline.
  for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "Stelvon.chm", "https://x.com/ $(reboot)",
                          "-https://x", "https://a\nb"}) {
    EXPECT_LE(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", bad, nullptr, nullptr, SW_SHOW)), 32) << bad;
  }
  // Any verb but "open" is refused, even for a web address.
  EXPECT_LE(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "print", "https://x.com", nullptr, nullptr, 1)), 32);
  // The count is still 2, so no refused call reached the recorder.
  EXPECT_EQ(started.size(), 2u);
}

// Runs winapi_helper MODE OUT (from the program directory) through CreateProcessA to its end;
// what it wrote to OUT.
std::string HelperWrites(const std::string& mode, const std::string& out) {
  // The command line is split by the same rules as above, so mode and out must not hold spaces.
  std::string cmd = "winapi_helper " + mode + " " + out;
  PROCESS_INFORMATION pi{};
  // EXPECT rather than ASSERT because this helper returns a value, which an ASSERT cannot do.
  EXPECT_TRUE(CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 20000), static_cast<DWORD>(WAIT_OBJECT_0));
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  // The file's whole content is returned; an unreadable file gives an empty string.
  std::ifstream in(out);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The program's trace level: traces at or below it are written, warnings always; without a
// bound level every trace is; a program started from a process with a level takes that level.
TEST(RealStart, TracesFollowTheProgramsLevelAndItsChildrenTakeIt) {
  std::vector<std::string> lines;
  // The sink collects every written trace line into lines through ctx.
  VoDebug_SetSink([](const char* l, void* ctx) { static_cast<std::vector<std::string>*>(ctx)->push_back(l); },
                  &lines);
  // The level is bound by address, so each assignment below takes effect on the next trace without
  // binding again.
  volatile int32_t level = 0;
  VoTrace_BindLevel(&level);
  // At level 0, traces 1..3 are above it and none is written.
  for (int l = 1; l <= 3; ++l) VoTraceA(l, ("at 0: " + std::to_string(l) + "\n").c_str());
  level = -5;  // whatever the level, a warning (level below 0) is written
  VoTraceA(-1, "warning at -5\n");
  // Level 0 is above -5, so this trace is not written.
  VoTraceA(0, "at -5: 0\n");
  level = 2;
  // At level 2, traces 1 and 2 are written and 3 is not.
  for (int l = 1; l <= 3; ++l) VoTraceA(l, ("at 2: " + std::to_string(l) + "\n").c_str());
  EXPECT_EQ(VoTrace_Level(), 2);

  VoModule_SetExePath((BinDir() + "/Stelvon.exe").c_str());
  char out[] = "/tmp/vo-level-XXXXXX";
  // mkstemp creates the file under a unique name; only the name is needed, so the descriptor is
  // closed at once.
  close(mkstemp(out));
  auto childLevel = [&] { return HelperWrites("level", out); };
  // The child started while level 2 is bound writes that level to out.
  EXPECT_EQ(childLevel(), "2");
  VoTrace_BindLevel(nullptr);
  // With no bound level every trace is written, so level 5 appears.
  VoTraceA(5, "unbound: 5\n");
  VoDebug_SetSink(nullptr, nullptr);
  // A child started with no level given writes VO_TRACE_ALL.
  EXPECT_EQ(childLevel(), std::to_string(VO_TRACE_ALL)) << "no level given";
  unlink(out);
  EXPECT_EQ(lines, (std::vector<std::string>{"warning at -5\n", "at 2: 1\n", "at 2: 2\n", "unbound: 5\n"}));
}

TEST(RealStart, CreateProcessRunsTheProgramWithItsArguments) {
  VoModule_SetExePath((BinDir() + "/Stelvon.exe").c_str());
  char out[] = "/tmp/vo-args-XXXXXX";
  close(mkstemp(out));
  // The arguments hold a quoted pair of words, $HOME and ;ls, which a shell would expand or split.
  std::string cmd = std::string("winapi_helper args ") + out + " \"two words\" $HOME ;ls";
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 20000), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  // The helper's args mode ends with exit code 5.
  EXPECT_EQ(code, 5u);
  std::ifstream in(out);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all, "two words\n$HOME\n;ls\n");  // no shell saw them
  unlink(out);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  VoModule_SetExePath(nullptr);
}

// A start that fails says why, as the file calls say it; the program itself is there each time.
TEST(RealStart, AFailedStartGivesItsCause) {
  VoModule_SetExePath((BinDir() + "/Stelvon.exe").c_str());
  char file[] = "/tmp/vo-folder-XXXXXX";
  close(mkstemp(file));
  const std::string missing = std::string(file) + ".missing";
  // SetLastError(0) comes first, so a code read after a failure comes from this start alone.
  auto start = [](const char* folder) -> DWORD {
    // A writable array, since CreateProcessA takes a mutable command line.
    char cmd[] = "winapi_helper args /dev/null";
    PROCESS_INFORMATION pi{};
    SetLastError(0);
    if (CreateProcessA(nullptr, cmd, nullptr, nullptr, FALSE, 0, nullptr, folder, nullptr, &pi)) {
      WaitForSingleObject(pi.hProcess, 20000);
      CloseHandle(pi.hProcess);
      CloseHandle(pi.hThread);
      return ERROR_SUCCESS;
    }
    return GetLastError();
  };
  // An existing folder as working folder starts normally.
  EXPECT_EQ(start("/tmp"), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(start(file), static_cast<DWORD>(ERROR_PATH_NOT_FOUND)) << "a working folder that is a file";
  EXPECT_EQ(start(missing.c_str()), static_cast<DWORD>(ERROR_PATH_NOT_FOUND)) << "a working folder that is missing";

  // No free descriptor: every number under a lowered limit taken.
  rlimit was{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &was), 0);
  rlimit low = was;
  // The soft limit is capped at 512 so the loop below fills every descriptor number quickly.
  low.rlim_cur = std::min<rlim_t>(was.rlim_cur, 512);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  std::vector<int> taken;
  // Opens until the first failure, so every number under the lowered limit is taken.
  for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken.push_back(fd);
  // errno is saved right after the failed open, before any other call can change it.
  const int openError = errno;
  // Both starts run while no descriptor is free.
  const DWORD created = start(nullptr);
  const UINT execed = WinExec("winapi_helper args /dev/null", SW_SHOW);
  // Descriptors and the limit are given back before the checks, so failing expectations can
  // report.
  for (int fd : taken) close(fd);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &was), 0);
  EXPECT_EQ(openError, EMFILE);
  EXPECT_EQ(created, static_cast<DWORD>(ERROR_TOO_MANY_OPEN_FILES));
  EXPECT_EQ(execed, 0u) << "WinExec's answer when the system is out of resources";
  unlink(file);
  VoModule_SetExePath(nullptr);
}

// A program that raised its open-file limit starts every program with the soft limit it was
// started with: through CreateProcessA, and through VoProcess_Spawn with the descriptors it
// gives.
TEST(RealStart, ProgramsStartWithTheOpenFileLimitTheProcessWasStartedWith) {
  rlimit was{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &was), 0);
  // The hard limit must leave room for a soft limit well under it.
  ASSERT_GT(was.rlim_max, 64u) << "no room to lower the soft limit under the hard one";
  rlimit low = was;
  // For example, a hard limit of 4096 gives min(4095, 1024) / 2 = 512, and a hard limit of 100
  // gives 99 / 2 = 49.
  low.rlim_cur = std::min<rlim_t>(was.rlim_max - 1, 1024) / 2;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  // Raises the soft limit to the hard one, as the next lines check.
  EXPECT_TRUE(VoProcess_RaiseFileLimit());
  rlimit raised{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &raised), 0);
  EXPECT_EQ(raised.rlim_cur, was.rlim_max);
  // The child must report the lowered limit it was started with, not the raised one.
  const std::string started = std::to_string(low.rlim_cur);

  VoModule_SetExePath((BinDir() + "/Stelvon.exe").c_str());
  char out[] = "/tmp/vo-limit-XXXXXX";
  close(mkstemp(out));
  EXPECT_EQ(HelperWrites("limit", out), started);
  VoModule_SetExePath(nullptr);
  unlink(out);

  // The program gets the pipe as its descriptor 3, and the same limit.
  int fds[2];
  // O_CLOEXEC keeps both ends out of the child; only the end handed through given reaches it.
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  // One pair: the parent's descriptor fds[1] becomes the child's 3.
  const int given[] = {fds[1], 3};
  std::string program = BinDir() + "/winapi_helper", mode = "limit", to = "/dev/fd/3";
  // The argv array ends in nullptr. The helper writes its limit to /dev/fd/3, the pipe.
  char* argv[] = {program.data(), mode.data(), to.data(), nullptr};
  pid_t pid = -1;
  ASSERT_EQ(VoProcess_Spawn(&pid, program.c_str(), argv, nullptr, nullptr, given, 1), 0);
  // The parent's write end is closed so the read loop sees end of file once the child exits.
  close(fds[1]);
  std::string text;
  char buf[64];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // The helper's limit mode ends with exit code 7.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7);
  EXPECT_EQ(text, started);
  // A program that cannot be started is answered with the system's error.
  const std::string missing = BinDir() + "/no-such-program";
  char* none[] = {program.data(), nullptr};
  // The system's error is returned as an errno value, here ENOENT.
  EXPECT_EQ(VoProcess_Spawn(&pid, missing.c_str(), none, nullptr, nullptr, nullptr, 0), ENOENT);
  setrlimit(RLIMIT_NOFILE, &was);
}

// Each test gets a fresh temporary folder. The state folder is pointed at a state subfolder that
// does not exist yet, so the code under test creates it.
class Store : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vo-state-XXXXXX";
    dir = mkdtemp(tmpl);
    setenv("VOSIM_STATE_DIR", (dir + "/state").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("VOSIM_STATE_DIR");
    // Removes the temporary folder with all it holds.
    std::system(("rm -rf '" + dir + "'").c_str());
  }
  std::string dir;
};

TEST_F(Store, RegistryValuesRoundTrip) {
  const char* path = "SOFTWARE\\Microsoft\\WZCSVC\\Parameters\\Interfaces\\{ABC}";
  HKEY k;
  // The key does not exist yet, so opening it fails.
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, &k),
            static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  DWORD disp = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, &disp), ERROR_SUCCESS);
  EXPECT_EQ(disp, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  DWORD flags = 0x1234;
  EXPECT_EQ(RegSetValueExA(k, "ControlFlags", 0, REG_DWORD, reinterpret_cast<BYTE*>(&flags), 4), ERROR_SUCCESS);
  RegCloseKey(k);

  // Key paths match in any case.
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software\\MICROSOFT\\wzcsvc\\Parameters\\Interfaces\\{abc}", 0,
                          KEY_READ, &k),
            ERROR_SUCCESS);
  DWORD type = 0, value = 0, size = 4;
  // Value names match in any case too.
  EXPECT_EQ(RegQueryValueExA(k, "controlflags", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(value, 0x1234u);
  BYTE one;
  size = 1;
  // A 1-byte buffer gives ERROR_MORE_DATA and size is set to the 4 bytes needed.
  EXPECT_EQ(RegQueryValueExA(k, "ControlFlags", nullptr, &type, &one, &size), static_cast<LONG>(ERROR_MORE_DATA));
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(RegQueryValueExA(k, "Other", nullptr, &type, &one, &size), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(RegSetValueExA(k, "ControlFlags", 0, REG_DWORD, reinterpret_cast<BYTE*>(&flags), 4),
            static_cast<LONG>(ERROR_ACCESS_DENIED));  // opened for reading
  EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
  // A second close of the same handle is refused.
  EXPECT_EQ(RegCloseKey(k), static_cast<LONG>(ERROR_INVALID_HANDLE));

  struct stat st;
  ASSERT_EQ(stat((dir + "/state/winreg").c_str(), &st), 0);
  // The store file is 0600 and its folder 0700.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat((dir + "/state").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // a damaged line does not cost the rest
  std::ofstream(dir + "/state/winreg", std::ios::app) << "V\tbroken\n\x01\x02garbage\n";
  // After the damaged line and stray bytes are appended, ControlFlags still reads back.
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &k), ERROR_SUCCESS);
  size = 4;
  EXPECT_EQ(RegQueryValueExA(k, "ControlFlags", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
  RegCloseKey(k);
}

TEST_F(Store, ServicesStartStopAndConfigure) {
  SC_HANDLE mgr = OpenSCManagerA(nullptr, nullptr, 4);
  ASSERT_NE(mgr, nullptr);
  // An unknown service name fails with ERROR_SERVICE_DOES_NOT_EXIST.
  EXPECT_EQ(OpenServiceA(mgr, "NoSuchService", 4), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
  SC_HANDLE q = OpenServiceA(mgr, "wlansvc", 4);
  ASSERT_NE(q, nullptr);
  SERVICE_STATUS st;
  ASSERT_TRUE(QueryServiceStatus(q, &st));
  // wlansvc is reported running without having been set here.
  EXPECT_EQ(st.dwCurrentState, static_cast<DWORD>(SERVICE_RUNNING));
  EXPECT_FALSE(ControlService(q, SERVICE_CONTROL_STOP, &st));  // opened to query only
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseServiceHandle(q);

  SC_HANDLE s = OpenServiceA(mgr, "WZCSVC", SERVICE_ALL_ACCESS);
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(QueryServiceStatus(s, &st));
  // WZCSVC is reported stopped without having been set here, so stopping it fails with
  // ERROR_SERVICE_NOT_ACTIVE.
  EXPECT_EQ(st.dwCurrentState, static_cast<DWORD>(SERVICE_STOPPED));
  EXPECT_FALSE(ControlService(s, SERVICE_CONTROL_STOP, &st));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_NOT_ACTIVE));
  EXPECT_TRUE(StartServiceA(s, 0, nullptr));
  // A second start fails while the service runs.
  EXPECT_FALSE(StartServiceA(s, 0, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_ALREADY_RUNNING));
  // Only the start type is changed; each other field is SERVICE_NO_CHANGE or null.
  EXPECT_TRUE(ChangeServiceConfigA(s, SERVICE_NO_CHANGE, SERVICE_AUTO_START, SERVICE_NO_CHANGE, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr));
  std::vector<char> buf(1024);
  DWORD need = 0;
  auto* cfg = reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buf.data());
  ASSERT_TRUE(QueryServiceConfigA(s, cfg, static_cast<DWORD>(buf.size()), &need));
  EXPECT_EQ(cfg->dwStartType, static_cast<DWORD>(SERVICE_AUTO_START));
  // The display name reads back as the service name.
  EXPECT_STREQ(cfg->lpDisplayName, "WZCSVC");
  EXPECT_TRUE(ControlService(s, SERVICE_CONTROL_STOP, &st));
  EXPECT_EQ(st.dwCurrentState, static_cast<DWORD>(SERVICE_STOPPED));
  EXPECT_TRUE(ChangeServiceConfigA(s, SERVICE_NO_CHANGE, SERVICE_DISABLED, SERVICE_NO_CHANGE, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr));
  // A disabled service cannot be started.
  EXPECT_FALSE(StartServiceA(s, 0, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_DISABLED));
  CloseServiceHandle(s);

  // the simulated programs install, change and remove services
  EXPECT_TRUE(VoService_Set("VoMediaServer", SERVICE_RUNNING, SERVICE_AUTO_START, nullptr, 0));
  s = OpenServiceA(mgr, "VoMediaServer", 4);
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(QueryServiceStatus(s, &st));
  EXPECT_EQ(st.dwCurrentState, static_cast<DWORD>(SERVICE_RUNNING));
  CloseServiceHandle(s);
  // A state of 0 takes the service out, so opening it afterwards fails; the name is given in
  // another case than before.
  EXPECT_TRUE(VoService_Set("Wlansvc", 0, SERVICE_NO_CHANGE, nullptr, 0));
  EXPECT_EQ(OpenServiceA(mgr, "Wlansvc", 4), nullptr);
  EXPECT_TRUE(CloseServiceHandle(mgr));
  // Closing the manager a second time fails.
  EXPECT_FALSE(CloseServiceHandle(mgr));
  // A remote machine name is refused.
  EXPECT_EQ(OpenSCManagerA("\\\\remote", nullptr, 4), nullptr);
}

// A change that leaves the store as the file holds it does not write the file again; every
// real change is written (a new file put in place, as always).
TEST_F(Store, OnlyChangesAreWritten) {
  HKEY k;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vo\\Test", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                            nullptr),
            ERROR_SUCCESS);
  DWORD one = 1, two = 2;
  ASSERT_EQ(RegSetValueExA(k, "V", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), ERROR_SUCCESS);
  ASSERT_TRUE(VoService_Set("VoMediaServer", SERVICE_RUNNING, SERVICE_AUTO_START, nullptr, 0));
  SC_HANDLE mgr = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  SC_HANDLE svc = OpenServiceA(mgr, "VoMediaServer", SERVICE_ALL_ACCESS);
  ASSERT_NE(svc, nullptr);
  // Changes only the start type of VoMediaServer, leaving every other field as it is.
  auto startType = [&](DWORD t) {
    return ChangeServiceConfigA(svc, SERVICE_NO_CHANGE, t, SERVICE_NO_CHANGE, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr) != FALSE;
  };
  const std::string file = dir + "/state/winreg";
  // writes says whether the operation must put a new file in place of the store.
  struct Case {
    const char* what;
    std::function<bool()> op;
    bool writes;
  };
  // The first five cases leave the store as it is: the same values, or names differing only in
  // case. The last five change it.
  const Case cases[] = {
      {"service set as it is", [] { return VoService_Set("VoMediaServer", SERVICE_RUNNING, SERVICE_AUTO_START, nullptr, 0) != 0; },
       false},
      {"start type as it is", [&] { return startType(SERVICE_AUTO_START); }, false},
      {"no start type", [&] { return startType(SERVICE_NO_CHANGE); }, false},
      {"value as it is", [&] { return RegSetValueExA(k, "v", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4) == 0; },
       false},
      {"existing key", [&] {
         HKEY again;
         bool ok = RegCreateKeyExA(HKEY_LOCAL_MACHINE, "software\\vo\\test", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                   &again, nullptr) == ERROR_SUCCESS;
         RegCloseKey(again);
         return ok;
       }, false},
      {"start type", [&] { return startType(SERVICE_DEMAND_START); }, true},
      {"service state", [] { return VoService_Set("VoMediaServer", SERVICE_STOPPED, SERVICE_NO_CHANGE, nullptr, 0) != 0; }, true},
      {"value", [&] { return RegSetValueExA(k, "V", 0, REG_DWORD, reinterpret_cast<BYTE*>(&two), 4) == 0; }, true},
      {"value type", [&] { return RegSetValueExA(k, "V", 0, REG_BINARY, reinterpret_cast<BYTE*>(&two), 4) == 0; },
       true},
      {"default service stored", [&] { return VoService_Set("Wlansvc", SERVICE_RUNNING, SERVICE_AUTO_START, nullptr, 0) != 0; },
       true},
  };
  for (const Case& c : cases) {
    struct stat before, after;
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    std::string was;
    ASSERT_TRUE(VoFile_ReadRegular(file.c_str(), 1 << 20, &was));
    EXPECT_TRUE(c.op()) << c.what;
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    std::string now;
    ASSERT_TRUE(VoFile_ReadRegular(file.c_str(), 1 << 20, &now));
    // A new inode means a new file was renamed into place; an unchanged inode and content mean no
    // write.
    EXPECT_EQ(after.st_ino != before.st_ino, c.writes) << c.what;
    EXPECT_EQ(now != was, c.writes) << c.what;
    if (!c.writes) {
      // For cases that must not write, the modification time must also match to the nanosecond.
      EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec) << c.what;
      EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec) << c.what;
    }
  }

  // A damaged line is taken out of the file and kept beside it, even when nothing else
  // changes.
  std::ofstream(file, std::ios::app) << "V\tbroken\n";
  // VoMediaServer is already stopped by the case list, so only the damaged line makes this a
  // change.
  ASSERT_TRUE(VoService_Set("VoMediaServer", SERVICE_STOPPED, SERVICE_NO_CHANGE, nullptr, 0));
  std::string text;
  ASSERT_TRUE(VoFile_ReadRegular(file.c_str(), 1 << 20, &text));
  EXPECT_EQ(text.find("broken"), std::string::npos);
  ASSERT_TRUE(VoFile_ReadRegular((file + ".bad").c_str(), 1 << 20, &text));
  // The damaged line is kept in the .bad file beside the store.
  EXPECT_NE(text.find("\nV\tbroken\n"), std::string::npos) << text;
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  // The rewritten store is still 0600.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  CloseServiceHandle(svc);
  CloseServiceHandle(mgr);
  RegCloseKey(k);
}

TEST_F(Store, SystemDirectoryLivesInTheState) {
  char buf[MAX_PATH];
  DWORD n = GetSystemDirectoryA(buf, sizeof buf);
  // The system directory is the system32 folder inside the state folder, created 0700.
  EXPECT_EQ(std::string(buf, n), dir + "/state/system32");
  struct stat st;
  ASSERT_EQ(stat(buf, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat((dir + "/state").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // A folder that is there is used as it is; one taken away meanwhile is made again.
  ASSERT_EQ(chmod(buf, 0750), 0);
  // A folder that exists keeps the mode it has; here 0750.
  EXPECT_EQ(GetSystemDirectoryA(buf, sizeof buf), n);
  ASSERT_EQ(stat(buf, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0750u);
  ASSERT_EQ(rmdir(buf), 0);
  ASSERT_EQ(rmdir((dir + "/state").c_str()), 0);
  // Both folders were removed; the call makes them again with 0700.
  EXPECT_EQ(GetSystemDirectoryA(buf, sizeof buf), n);
  ASSERT_EQ(stat(buf, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// A change that would grow the store over the size its reader keeps to is refused, and the
// store stays as it was: a store written over it would be set aside whole at the next read.
TEST_F(Store, AChangeThatWouldGrowTheStoreOverItsLimitIsRefused) {
  HKEY k;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Corvane", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(k, "keep", 0, REG_SZ, reinterpret_cast<const BYTE*>("yes"), 4), ERROR_SUCCESS);
  const std::string file = dir + "/state/winreg";
  std::string text;
  ASSERT_TRUE(VoFile_ReadRegular(file.c_str(), 1 << 20, &text));
  // A value that leaves the store 16 bytes under its limit (made small here: the rule is the
  // same at the real 64 MB).
  const size_t limit = 4096;
  // A small limit for this test; it is set back with 0 at the end.
  VoRegistry_SetStoreLimitForTests(limit);
  const std::string head = "V\tHKCU\\Software\\Corvane\tbig\t3\t";
  // Bytes left for the value's text: the limit less a 16-byte margin, the current store, the
  // line's head and its newline.
  const size_t room = limit - 16 - text.size() - head.size() - 1;
  // Rounded down to an even count. For example, a 100-byte store gives 4096-16-100-30-1 = 3949 and
  // 3948 a's, for a file of 4079 bytes, 17 under the limit.
  text += head + std::string(room - room % 2, 'a') + "\n";
  // Written directly into the store file, outside the registry calls.
  ASSERT_TRUE(VoFile_WriteAtomic(file.c_str(), text.data(), text.size(), 0600, 0));

  // The new line would take the store over the limit, so the change fails with
  // ERROR_NOT_ENOUGH_QUOTA.
  EXPECT_EQ(RegSetValueExA(k, "more", 0, REG_SZ, reinterpret_cast<const BYTE*>("0123456789abcdef"), 17),
            static_cast<LONG>(ERROR_NOT_ENOUGH_QUOTA));
  char why[256];
  // A service line this long is over the limit too. The refusal's text goes into why, and the last
  // error is ERROR_NOT_ENOUGH_QUOTA.
  EXPECT_FALSE(VoService_Set("A service with a long enough name to be over", SERVICE_RUNNING, SERVICE_AUTO_START, why,
                             sizeof why));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA));
  EXPECT_STREQ(why, "the stored system settings would grow over 4096 bytes");
  std::string after;
  // The store reads back byte for byte unchanged.
  ASSERT_TRUE(VoFile_ReadRegular(file.c_str(), limit, &after));
  EXPECT_TRUE(after == text) << "the store is as it was";
  char value[8] = {};
  DWORD cb = sizeof value;
  EXPECT_EQ(RegQueryValueExA(k, "keep", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &cb), ERROR_SUCCESS);
  EXPECT_STREQ(value, "yes");
  EXPECT_EQ(RegQueryValueExA(k, "more", nullptr, nullptr, nullptr, &cb), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  // No file named with the ".winreg." prefix is left in the state folder.
  for (const auto& e : std::filesystem::directory_iterator(dir + "/state"))
    EXPECT_NE(e.path().filename().string().rfind(".winreg.", 0), 0u) << "no temporary left: " << e.path();

  // With room made, the change is stored.
  EXPECT_EQ(RegDeleteValueA(k, "big"), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExA(k, "more", 0, REG_SZ, reinterpret_cast<const BYTE*>("0123456789abcdef"), 17),
            ERROR_SUCCESS);
  RegCloseKey(k);
  VoRegistry_SetStoreLimitForTests(0);
}

// The registry store is neither read nor written in a state folder that is not the user's
// own; the home comes from the password database when HOME is unset, never from /tmp.
TEST_F(Store, StoreOnlyInAStateFolderOfTheUsersOwn) {
  const std::string state = dir + "/state";
  ASSERT_EQ(mkdir(state.c_str(), 0700), 0);
  // chmod is not affected by the umask, so the folder ends up world-writable.
  ASSERT_EQ(chmod(state.c_str(), 0777), 0);
  HKEY k;
  DWORD disp = 0;
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Corvane", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, &disp),
            static_cast<LONG>(ERROR_ACCESS_DENIED));
  struct stat st;
  EXPECT_NE(lstat((state + "/winreg").c_str(), &st), 0) << "nothing written into a world-writable folder";
  EXPECT_NE(lstat((state + "/winreg.lock").c_str(), &st), 0);
  // The refusal says why, though no system call failed.
  char why[1024];
  // errno is preset to an unrelated code; the message must give the refusal's own reason, not this
  // code.
  errno = ENOSPC;
  EXPECT_FALSE(VoService_Set("VoMediaServer", SERVICE_RUNNING, SERVICE_NO_CHANGE, why, sizeof why));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(std::string(why), "the folder " + state + " can be written by other users; it is not used");
  char d[512];
  // The call fails but still fills d with the folder it refused.
  EXPECT_FALSE(VoState_Directory(d, sizeof d, why, sizeof why));
  EXPECT_EQ(std::string(d), state);
  EXPECT_NE(strstr(why, "can be written by other users"), nullptr) << why;

  // No VOSIM_STATE_DIR, no XDG_STATE_HOME, no HOME: the user's home from the password database.
  const char* home = getenv("HOME");
  const std::string savedHome = home ? home : "";
  const char* xdg = getenv("XDG_STATE_HOME");
  const std::string savedXdg = xdg ? xdg : "";
  unsetenv("VOSIM_STATE_DIR");
  unsetenv("XDG_STATE_HOME");
  unsetenv("HOME");
  char* fromDb = nullptr;
  if (struct passwd* pw = getpwuid(getuid())) fromDb = pw->pw_dir;
  ASSERT_NE(fromDb, nullptr);
  const std::string expected = std::string(fromDb) + "/.local/state/vosim";
  // Called while all three are unset; the variables are restored right after.
  const DWORD n = VoState_Path(d, sizeof d);
  if (!savedHome.empty()) setenv("HOME", savedHome.c_str(), 1);
  if (!savedXdg.empty()) setenv("XDG_STATE_HOME", savedXdg.c_str(), 1);
  EXPECT_EQ(std::string(d, n), expected);
  // The path does not start with /tmp/.
  EXPECT_EQ(std::string(d).rfind("/tmp/", 0), std::string::npos);
}

// Whole-file writes never go through a link planted at a temporary name, and appends never
// through a link at the file itself.
TEST_F(Store, WritesAndAppendsFollowNoPlantedLink) {
  const std::string victim = dir + "/notes.txt";
  { std::ofstream(victim) << "mine\n"; }
  chmod(victim.c_str(), 0644);
  const std::string target = dir + "/out.txt";
  // A link at the target's name plus ".tmp" points at the victim file.
  ASSERT_EQ(symlink(victim.c_str(), (target + ".tmp").c_str()), 0);
  const std::string text = "new text\n";
  // The write succeeds and puts the new text at target; the victim is checked unchanged at the
  // end.
  ASSERT_TRUE(VoFile_WriteAtomic(target.c_str(), text.data(), text.size(), 0600, 0));
  std::ifstream in(target);
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, text);

  const std::string log = dir + "/app.log";
  ASSERT_EQ(symlink(victim.c_str(), log.c_str()), 0);
  // An append to a name that is a symbolic link is refused.
  EXPECT_FALSE(VoFile_Append(log.c_str(), text.data(), text.size(), 0600));
  const std::string fifo = dir + "/fifo.log";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(VoFile_Append(fifo.c_str(), text.data(), text.size(), 0600)) << "refused at once, not blocked on";
  const std::string own = dir + "/own.log";
  // Appends to the user's own regular file add to it in order.
  ASSERT_TRUE(VoFile_Append(own.c_str(), "a\n", 2, 0600));
  ASSERT_TRUE(VoFile_Append(own.c_str(), "b\n", 2, 0600));
  std::ifstream o(own);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(o)), std::istreambuf_iterator<char>()), "a\nb\n");
  // The owner override makes own.log count as another user's file.
  VoFile_SetOwnerForTests(static_cast<long>(getuid()) + 1);
  EXPECT_FALSE(VoFile_Append(own.c_str(), "c\n", 2, 0600)) << "another user's file is not appended to";
  VoFile_SetOwnerForTests(-1);

  std::ifstream v(victim);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(v)), std::istreambuf_iterator<char>()), "mine\n");
  struct stat st;
  ASSERT_EQ(stat(victim.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// A file a stored record names is deleted only when it is a regular file of the user's own,
// named exactly (its folders found as every file function finds them); a link is neither
// followed nor removed.
TEST_F(Store, DeletesOnlyTheUsersOwnRegularFilesNeverThroughALink) {
  const std::string sub = dir + "/Pacs";
  ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
  // Creates a regular file holding one byte.
  auto make = [](const std::string& p) { std::ofstream(p) << "x"; };
  const std::string victim = dir + "/victim.pac";
  make(victim);
  ASSERT_EQ(symlink(victim.c_str(), (sub + "/link.pac").c_str()), 0);
  ASSERT_EQ(mkdir((sub + "/folder.pac").c_str(), 0700), 0);
  ASSERT_EQ(mkfifo((sub + "/fifo.pac").c_str(), 0600), 0);
  make(sub + "/lower.pac");
  make(sub + "/own.pac");
  make(sub + "/theirs.pac");
  struct Case {
    std::string path;
    int err;  // 0: deleted
    // An owner for the override, given for one call; -1 means none.
    long owner = -1;
  } cases[] = {
      {sub + "/link.pac", ELOOP},
      {sub + "/folder.pac", EISDIR},
      {sub + "/fifo.pac", EINVAL},
      {sub + "/missing.pac", ENOENT},
      {sub + "/LOWER.pac", ENOENT},  // another name here, not lower.pac
      {sub + "/theirs.pac", EPERM, static_cast<long>(getuid()) + 1},
      {dir + "\\PACS\\own.pac", 0},  // either separator; the folder in other case
  };
  for (const Case& c : cases) {
    VoFile_SetOwnerForTests(c.owner);
    // errno is cleared so a value left from before cannot pass the check.
    errno = 0;
    const BOOL ok = VoFile_DeleteOwn(c.path.c_str());
    VoFile_SetOwnerForTests(-1);
    // Each delete must return TRUE exactly when the case expects success, and otherwise leave the
    // expected errno.
    EXPECT_EQ(ok, c.err == 0 ? TRUE : FALSE) << c.path;
    if (c.err) {
      EXPECT_EQ(errno, c.err) << c.path;
    }
  }
  struct stat st;
  // Everything but own.pac is still there, and the link itself is not removed.
  for (const char* stays : {"/link.pac", "/folder.pac", "/fifo.pac", "/lower.pac", "/theirs.pac"})
    EXPECT_EQ(lstat((sub + stays).c_str(), &st), 0) << stays;
  EXPECT_EQ(lstat((sub + "/own.pac").c_str(), &st), -1);
  EXPECT_EQ(lstat(victim.c_str(), &st), 0) << "a link's target stays";
}

// Temporaries left by writers killed before their rename are removed once they are stale;
// a fresh one (a live writer's), a link, a folder, another user's file and other names stay.
TEST_F(Store, StaleTemporariesOfKilledWritersAreSwept) {
  const std::string target = dir + "/data.state";
  // Creates a file in dir and sets both its times ageSeconds into the past, without following a
  // link.
  auto make = [&](const std::string& name, int ageSeconds) {
    const std::string p = dir + "/" + name;
    { std::ofstream(p) << "half written"; }
    const struct timespec t[2] = {{time(nullptr) - ageSeconds, 0}, {time(nullptr) - ageSeconds, 0}};
    utimensat(AT_FDCWD, p.c_str(), t, AT_SYMLINK_NOFOLLOW);
    return p;
  };
  const int hour = 3600;
  // stale and fresh share the target's temporary form and differ only in age: an hour against 5
  // seconds.
  const std::string stale = make(".data.state.Ab12Cd", hour);
  const std::string fresh = make(".data.state.Xy34Zw", 5);
  // otherName and notOurs are backdated an hour like stale but must stay, told apart by name only.
  const std::string otherName = make(".data.statex.Ab12Cd", hour);
  const std::string notOurs = make(".data.state.bak", hour);
  const std::string victim = make("victim.txt", hour);
  const std::string link = dir + "/.data.state.Lk56Mn";
  ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
  const std::string folder = dir + "/.data.state.Dr78Er";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  // The folder and the link are backdated too, so they stay because of what they are, not because
  // of their age.
  const struct timespec old[2] = {{time(nullptr) - hour, 0}, {time(nullptr) - hour, 0}};
  utimensat(AT_FDCWD, folder.c_str(), old, 0);
  utimensat(AT_FDCWD, link.c_str(), old, AT_SYMLINK_NOFOLLOW);
  struct stat st;
  auto exists = [&](const std::string& p) { return lstat(p.c_str(), &st) == 0; };

  // Another user's stale temporary is not touched (the owner check, as the user sees it).
  const char* names[] = {"data.state"};
  // Owner override: with every file counted as another user's, the sweep removes none.
  VoFile_SetOwnerForTests(static_cast<long>(getuid()) + 1);
  EXPECT_EQ(VoFile_SweepTemporaries(dir.c_str(), names, 1, VOFILE_STALE_SECONDS), 0);
  VoFile_SetOwnerForTests(-1);
  EXPECT_TRUE(exists(stale));

  // The writer sweeps its own target's stale temporaries when it writes.
  ASSERT_TRUE(VoFile_WriteAtomic(target.c_str(), "x", 1, 0600, VOFILE_NOT_DURABLE));
  EXPECT_FALSE(exists(stale));
  for (const std::string& p : {fresh, otherName, notOurs, link, folder, victim}) EXPECT_TRUE(exists(p)) << p;
  std::ifstream v(victim);
  // The victim still holds its own text, so the link was not followed.
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(v)), std::istreambuf_iterator<char>()), "half written");

  // A folder given as a link is not followed.
  const std::string again = make(".data.state.Qq11Rr", hour);
  const std::string dirLink = dir + "-link";
  ASSERT_EQ(symlink(dir.c_str(), dirLink.c_str()), 0);
  // Through a folder given as a link the sweep removes nothing; given directly, it removes the one
  // stale file.
  EXPECT_EQ(VoFile_SweepTemporaries(dirLink.c_str(), names, 1, VOFILE_STALE_SECONDS), 0);
  EXPECT_TRUE(exists(again));
  EXPECT_EQ(VoFile_SweepTemporaries(dir.c_str(), names, 1, VOFILE_STALE_SECONDS), 1);
  EXPECT_FALSE(exists(again));
  unlink(dirLink.c_str());
}

}  // namespace

namespace {

// Every descriptor number below the soft limit is taken for the life of the object (the limit
// lowered to the first free one): the next open of the process fails with EMFILE.
class NoFreeDescriptors {
 public:
  NoFreeDescriptors() {
    // The old limit is kept so the destructor can restore it.
    getrlimit(RLIMIT_NOFILE, &old_);
    int highest = 0;
    // Finds the highest open descriptor number by listing /proc/self/fd.
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd"))
      highest = std::max(highest, atoi(e.path().filename().c_str()));
    // Each open takes the lowest free number: the holes below the highest are filled first.
    for (int fd = open("/dev/null", O_RDONLY | O_CLOEXEC); fd >= 0; fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) {
      taken_.push_back(fd);
      // Stops once a number above the highest is taken. For example, with 0, 1, 2 and 5 open the
      // highest is 5; opens then get 3, 4 and 6, and 6 stops the loop.
      if (fd >= highest + 1) break;
    }
    rlimit low = old_;
    // The soft limit becomes the last number plus one: 7 in the example, with 0..6 all in use.
    low.rlim_cur = static_cast<rlim_t>(taken_.empty() ? 0 : taken_.back() + 1);
    setrlimit(RLIMIT_NOFILE, &low);
  }
  ~NoFreeDescriptors() {
    // The limit is restored before the descriptors are closed.
    setrlimit(RLIMIT_NOFILE, &old_);
    for (int fd : taken_) close(fd);
  }

 private:
  rlimit old_{};
  std::vector<int> taken_;
};

// A load that fails says why, and the code tells the causes apart: a missing file, one that is
// no library, and one that could not be opened for want of a descriptor.
TEST_F(Modules, AFailedLoadSaysWhy) {
  const std::string cache = BinDir() + "/../CMakeCache.txt";
  const struct {
    const char* what;
    std::string name;
    bool noDescriptors;
    DWORD code;
    std::string reasonEnd;
  } cases[] = {
      {"missing", "NoSuchLib.dll", false, ERROR_MOD_NOT_FOUND, strerror(ENOENT)},
      {"a folder", BinDir() + "/..", false, ERROR_MOD_NOT_FOUND, strerror(EISDIR)},
      {"no library", cache, false, ERROR_BAD_FORMAT, ""},
      {"no descriptor free", "VoTestLib.dll", true, ERROR_TOO_MANY_OPEN_FILES, strerror(EMFILE)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DWORD code = 0;
    std::string why;
    {
      // optional, so the guard exists only for the case that needs it, and ends with the block
      // before any expectation reports.
      std::optional<NoFreeDescriptors> none;
      if (c.noDescriptors) none.emplace();
      EXPECT_EQ(LoadLibraryA(c.name.c_str()), nullptr);
      code = GetLastError();
      // The reason is read inside the block, while the failure's state is still current.
      why = VoModule_LoadFailure();
    }
    EXPECT_EQ(code, c.code);
    ASSERT_FALSE(why.empty());
    EXPECT_EQ(why.find(c.name), std::string::npos) << why;  // the path is the caller's to name
    if (!c.reasonEnd.empty()) {
      // Only the end of the reason is compared; min keeps substr in range when the reason is
      // shorter than the expected end.
      EXPECT_EQ(why.substr(why.size() - std::min(why.size(), c.reasonEnd.size())), c.reasonEnd) << why;
    }
  }
  // A load that succeeds leaves no reason behind.
  HMODULE m = LoadLibraryA("VoTestLib.dll");
  ASSERT_NE(m, nullptr);
  // After a successful load, the failure reason reads as an empty string.
  EXPECT_STREQ(VoModule_LoadFailure(), "");
  FreeLibrary(m);
}

// A stored file is read only when it is the user's own regular file within its size;
// anything else at its name is set aside whole as it is, beside what was set aside before,
// never read, followed or blocked on.  The user's own file that cannot be read for a passing
// reason (no descriptor free) stays where it is, unread.
TEST(StoredFiles, OnlyTheUsersOwnFilesAreReadAndTheRestIsSetAside) {
  char tmpl[] = "/tmp/vo_store_XXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl));
  const std::string dir = tmpl, victim = dir + "/outside.txt";
  { std::ofstream(victim) << "mine\n"; }
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    // Expected return of VoStore_ReadText, one of the VOSTORE_ values.
    int result;
    const char* why;
    // File type of what was set aside; 0 when nothing is.
    mode_t keptType;
    bool noDescriptors = false;
  } cases[] = {
      {"a file of the user's", [](const std::string& p) { std::ofstream(p) << "a\rb\n"; }, VOSTORE_READ, "", 0},
      {"nothing", [](const std::string&) {}, VOSTORE_NONE, "", 0},
      {"a link", [&](const std::string& p) { ASSERT_EQ(symlink(victim.c_str(), p.c_str()), 0); }, VOSTORE_SET_ASIDE,
       "a symbolic link", S_IFLNK},
      {"a folder", [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0700), 0); }, VOSTORE_SET_ASIDE, "a folder",
       S_IFDIR},
      {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, VOSTORE_SET_ASIDE,
       "not a regular file", S_IFIFO},
      {"another user's file",
       [](const std::string& p) {
         std::ofstream(p) << "theirs\n";
         // The owner override is set here, inside make, and cleared after the read.
         VoFile_SetOwnerForTests(static_cast<long>(getuid()) + 1);
       },
       VOSTORE_SET_ASIDE, "another user's file", S_IFREG},
      {"a file too large", [](const std::string& p) { std::ofstream(p) << std::string(65, 'x'); }, VOSTORE_SET_ASIDE,
       "too large", S_IFREG},
      {"a file of the user's, no descriptor free", [](const std::string& p) { std::ofstream(p) << "a\rb\n"; },
       VOSTORE_FAILED, strerror(EMFILE), 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir + "/stored";
    { std::ofstream(path + ".bad") << "set aside before\n"; }
    c.make(path);
    std::string text, why, kept;
    int result = -1;
    {
      // Nothing else (a test's report) opens a file meanwhile.
      std::optional<NoFreeDescriptors> none;
      if (c.noDescriptors) none.emplace();
      // The size limit is 64 bytes, so the 65-byte file is too large.
      result = VoStore_ReadText(path, 64, &text, &why, &kept);
    }
    EXPECT_EQ(result, c.result);
    VoFile_SetOwnerForTests(-1);
    EXPECT_EQ(why, c.why);
    EXPECT_EQ(text, c.result == VOSTORE_READ ? "a\rb\n" : "");
    struct stat st;
    if (c.result == VOSTORE_FAILED) {
      // A passing failure sets nothing aside, and the file stays at its name with its content.
      EXPECT_EQ(kept, "");
      std::string still;
      ASSERT_TRUE(VoFile_ReadRegular(path.c_str(), 64, &still)) << "left where it was";
      EXPECT_EQ(still, "a\rb\n");
      EXPECT_NE(lstat((path + ".bad.2").c_str(), &st), 0);
    }
    if (c.result == VOSTORE_SET_ASIDE) {
      EXPECT_EQ(kept, path + ".bad.2");
      ASSERT_EQ(lstat(kept.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & S_IFMT, c.keptType);
      EXPECT_NE(lstat(path.c_str(), &st), 0) << "the name is free for a file of the user's own";
    }
    std::string first;
    ASSERT_TRUE(VoFile_ReadRegular((path + ".bad").c_str(), 64, &first));
    EXPECT_EQ(first, "set aside before\n");
    // Removes the file and both set-aside names before the next case.
    std::system(("rm -rf '" + path + "' '" + path + ".bad' '" + path + ".bad.2'").c_str());
  }
  std::string mine;
  ASSERT_TRUE(VoFile_ReadRegular(victim.c_str(), 64, &mine));
  // The link case never wrote through to the file it pointed at.
  EXPECT_EQ(mine, "mine\n");
  std::system(("rm -rf '" + dir + "'").c_str());
}

// Outside files are read only when they are regular files within the limit: a FIFO nobody
// writes to, a device without end or a directory is refused at once, never read.
TEST(OutsideFiles, OnlyRegularFilesWithinTheLimit) {
  char tmpl[] = "/tmp/vo_files_XXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl));
  std::string dir = tmpl;
  { std::ofstream(dir + "/small.ini") << "[A]\nk=v\n"; }
  { std::ofstream(dir + "/big.ini") << std::string(4097, 'x'); }
  ASSERT_EQ(mkfifo((dir + "/fifo.ini").c_str(), 0600), 0);
  // A link to /dev/zero must be refused like /dev/zero itself.
  ASSERT_EQ(symlink("/dev/zero", (dir + "/zero.ini").c_str()), 0);

  struct Case {
    std::string path;
    bool ok;
    std::string why;
  } cases[] = {
      {dir + "/small.ini", true, ""},
      {dir + "\\SMALL.INI", true, ""},  // Windows separators and case, as the other file functions
      {dir + "/big.ini", false, "too large"},
      {dir + "/fifo.ini", false, "not a regular file"},
      {"/dev/zero", false, "not a regular file"},
      {dir + "/zero.ini", false, "not a regular file"},
      {dir, false, "a folder"},
      {dir + "/missing.ini", false, "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // data starts non-empty, to show that a refusal clears it.
    std::string data = "stale", why;
    EXPECT_EQ(VoFile_ReadRegular(c.path.c_str(), 4096, &data, &why), c.ok);
    EXPECT_EQ(why, c.why);
    if (c.ok) EXPECT_EQ(data, "[A]\nk=v\n");
    else EXPECT_EQ(data, "");
  }
  for (const char* f : {"/small.ini", "/big.ini", "/fifo.ini", "/zero.ini"}) unlink((dir + f).c_str());
  rmdir(dir.c_str());
}

}  // namespace

TEST(ComputerName, HostNameBoundedToItsFieldAndBufferSizeReported) {
  DWORD size = 0;
  EXPECT_FALSE(GetComputerNameA(nullptr, &size));  // the size needed, with the terminator
  ASSERT_GE(size, 2u);
  // The name needs at least one character plus the terminator, and fits the
  // MAX_COMPUTERNAME_LENGTH field.
  ASSERT_LE(size, (DWORD)MAX_COMPUTERNAME_LENGTH + 1);
  char small[1] = {'x'};
  DWORD one = 1;
  // A 1-byte buffer is too small; the size needed is reported back in one.
  EXPECT_FALSE(GetComputerNameA(small, &one));
  EXPECT_EQ(one, size);
  EXPECT_EQ(small[0], 'x');  // nothing written
  char buf[64];
  DWORD n = sizeof buf;
  ASSERT_TRUE(GetComputerNameA(buf, &n));
  // On success the length is reported without the terminator.
  EXPECT_EQ(n, size - 1);
  EXPECT_EQ(strlen(buf), n);
  // No dot: the name holds no domain part.
  EXPECT_EQ(strchr(buf, '.'), nullptr);
}
