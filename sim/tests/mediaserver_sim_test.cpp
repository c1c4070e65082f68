// The media server beside the simulated driver (a real child process serving a folder on
// localhost) and the Wi-Fi Direct profiles a scenario seeds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "VoWLAPI.h"
#include "local_http.h"
#include "unprivileged_thread.h"
#include "vosim.h"
#include "winapi_ext.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

const char* kScenario =
    "[World]\nWiFiDirectActiveProfile=Lounge\n"
    "[Adapter0]\nDescription=A\nHardwareID=HW\nMAC=00:0C:43:30:72:01\n"
    "[WiFiDirectProfile0]\nName=Lounge\nSSID=DIRECT-Lo-Group\nPeerName=Phone\nPeerMAC=02:11:22:33:44:01\nIntent=3\n"
    "[WiFiDirectProfile1]\nName=Own group\nSSID=DIRECT-Ow-Desk\nKey=secret-phrase\nIntent=16\nOperatingChannel=11\n";

DWORD ServiceState(const char* name, DWORD* start = nullptr) {
  SC_HANDLE m = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
  SC_HANDLE s = m ? OpenServiceA(m, name, SERVICE_QUERY_STATUS | SERVICE_QUERY_CONFIG) : nullptr;
  DWORD state = 0;
  if (s) {
    SERVICE_STATUS st{};
    if (QueryServiceStatus(s, &st)) state = st.dwCurrentState;
    if (start) {
      char buf[1024];
      DWORD need = 0;
      auto* cfg = reinterpret_cast<LPQUERY_SERVICE_CONFIGA>(buf);
      *start = QueryServiceConfigA(s, cfg, sizeof buf, &need) ? cfg->dwStartType : 0;
    }
    CloseServiceHandle(s);
  }
  if (m) CloseServiceHandle(m);
  return state;
}

std::map<std::string, std::string> StateFile(const std::string& dir) {
  std::map<std::string, std::string> kv;
  std::ifstream in(dir + "/VoMediaServer.state");
  std::string line;
  while (std::getline(in, line))
    if (const size_t eq = line.find('='); eq != std::string::npos) kv[line.substr(0, eq)] = line.substr(eq + 1);
  return kv;
}

class SimMediaServer : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vosim-media-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    state_ = dir_ + "/state";
    fs::create_directories(state_);
    setenv("VOSIM_STATE_DIR", state_.c_str(), 1);
    if (!VoClock_IsVirtual()) VoClock_UseVirtual(1000);
    unsetenv("VOSIM_SCENARIO");
    SIM_Reset();
    ASSERT_EQ(SIM_LoadScenarioText(kScenario), 1);
    ASSERT_EQ(VOWL_Initial("Corvane", nullptr), VOWL_ERROR_SUCCESS);
    // The shared folder with a file and a folder, a secret beside it, and a link out.
    share_ = dir_ + "/Media Sharing";
    fs::create_directories(share_ + "/Albums");
    std::ofstream(share_ + "/song.txt") << "la la la";
    std::ofstream(share_ + "/Albums/one.txt") << "first";
    std::ofstream(dir_ + "/secret.txt") << "keep out";
    fs::create_symlink(dir_ + "/secret.txt", share_ + "/escape.txt");
  }
  void TearDown() override {
    VOWL_StopMediaServer();
    SIM_WaitIdle(5000);
    fs::remove_all(dir_);
  }

  static int Folder(const std::string& path) {
    char buf[256] = {};
    if (path.size() >= sizeof buf) return -1;
    memcpy(buf, path.data(), path.size());
    return VOWL_StartAndSetMediaFolder(buf);
  }
  static int Name(const std::string& name) {
    char buf[64] = {};
    memcpy(buf, name.data(), std::min(name.size(), sizeof buf - 1));
    return VOWL_SetMediaServerFriendlyName(buf);
  }

  std::string dir_, state_, share_;
};

TEST_F(SimMediaServer, StartsAsAProcessServesTheFolderOnlyAndStops) {
  // Installed with the driver: known to the service store, stopped.
  EXPECT_EQ(ServiceState("VoMediaServer"), (DWORD)SERVICE_STOPPED);
  EXPECT_EQ(VOWL_StartMediaServer(), 0) << "no name and folder yet";

  ASSERT_EQ(Name("Den Media"), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(Folder(share_), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(VOWL_StartMediaServer(), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(VOWL_SetMediaServerStartupType(TRUE), VOWL_ERROR_SUCCESS);
  DWORD start = 0;
  EXPECT_EQ(ServiceState("VoMediaServer", &start), (DWORD)SERVICE_RUNNING);
  EXPECT_EQ(start, (DWORD)SERVICE_AUTO_START);

  auto st = StateFile(state_);
  EXPECT_EQ(st["State"], "running");
  EXPECT_EQ(st["FriendlyName"], "Den Media");
  EXPECT_EQ(st["Folder"], fs::canonical(share_).string());
  const pid_t pid = (pid_t)atoi(st["Pid"].c_str());
  const int port = atoi(st["Port"].c_str());
  ASSERT_GT(pid, 0);
  ASSERT_GT(port, 0);
  EXPECT_NE(pid, getpid());
  EXPECT_EQ(kill(pid, 0), 0) << "a process of its own";

  EXPECT_EQ(LocalHttpBody(LocalHttpGet(port, "/song.txt")), "la la la");
  EXPECT_EQ(LocalHttpBody(LocalHttpGet(port, "/Albums/one.txt")), "first");
  const std::string root = LocalHttpGet(port, "/");
  EXPECT_NE(root.find("<h1>Den Media</h1>"), std::string::npos);
  EXPECT_NE(root.find("song.txt"), std::string::npos);
  // Nothing outside the folder, however the path is written.
  for (const char* escape : {"/../secret.txt", "/%2e%2e/secret.txt", "/Albums/../../secret.txt", "/escape.txt",
                             "/%2E%2E%2Fsecret.txt", "/..", "/Albums/%2e%2e/%2e%2e/"}) {
    const std::string a = LocalHttpGet(port, escape);
    EXPECT_EQ(a.find("keep out"), std::string::npos) << escape;
    EXPECT_TRUE(a.rfind("HTTP/1.0 403", 0) == 0 || a.rfind("HTTP/1.0 404", 0) == 0) << escape << ": " << a;
  }
  EXPECT_EQ(LocalHttpGet(port, "/missing.txt").rfind("HTTP/1.0 404", 0), 0u);

  // A new folder moves the running server.
  const std::string other = dir_ + "/Other";
  fs::create_directories(other);
  std::ofstream(other + "/two.txt") << "second";
  ASSERT_EQ(Folder(other), VOWL_ERROR_SUCCESS);
  st = StateFile(state_);
  EXPECT_EQ(LocalHttpBody(LocalHttpGet(atoi(st["Port"].c_str()), "/two.txt")), "second");
  EXPECT_EQ(kill(pid, 0), -1) << "the first server has ended";

  const pid_t second = (pid_t)atoi(st["Pid"].c_str());
  ASSERT_EQ(VOWL_StopMediaServer(), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(VOWL_SetMediaServerStartupType(FALSE), VOWL_ERROR_SUCCESS);
  EXPECT_EQ(ServiceState("VoMediaServer", &start), (DWORD)SERVICE_STOPPED);
  EXPECT_EQ(start, (DWORD)SERVICE_DEMAND_START);
  EXPECT_EQ(kill(second, 0), -1);
  EXPECT_EQ(errno, ESRCH) << "ended and reaped";
  EXPECT_EQ(StateFile(state_)["State"], "stopped");
}

// A listing links each entry by its place in the share, however the folder was asked for:
// never "//name" (another host to a browser), never through the request's own spelling.
TEST_F(SimMediaServer, ListingLinksFollowTheFoldersPlaceInTheShare) {
  fs::create_directories(share_ + "/Live & Loud");
  std::ofstream(share_ + "/Live & Loud/a b.txt") << "b";
  fs::create_directory_symlink(share_ + "/Albums", share_ + "/Alias");
  ASSERT_EQ(Name("Den Media"), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(Folder(share_), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(VOWL_StartMediaServer(), VOWL_ERROR_SUCCESS);
  const int port = atoi(StateFile(state_)["Port"].c_str());
  ASSERT_GT(port, 0);
  const std::vector<std::string> top = {"/Albums", "/Alias", "/Live%20%26%20Loud", "/escape.txt", "/song.txt"};
  const std::vector<std::string> albums = {"/Albums/one.txt"};
  const std::vector<std::string> live = {"/Live%20%26%20Loud/a%20b.txt"};
  const struct {
    const char* target;
    const std::vector<std::string>& links;
  } cases[] = {
      {"/", top},         {"//", top},           {"/.", top},           {"/./", top},
      {"///.//", top},    {"/Albums", albums},   {"//Albums//", albums}, {"/Albums/.", albums},
      {"/Alias/", albums}, {"//Alias", albums},  {"//Live%20%26%20Loud/.", live},
  };
  for (const auto& c : cases) {
    const std::string answer = LocalHttpGet(port, c.target);
    ASSERT_EQ(answer.rfind("HTTP/1.0 200", 0), 0u) << c.target << ": " << answer;
    std::vector<std::string> links;
    for (size_t at = answer.find("href=\""); at != std::string::npos; at = answer.find("href=\"", at)) {
      at += 6;
      links.push_back(answer.substr(at, answer.find('"', at) - at));
    }
    EXPECT_EQ(links, c.links) << c.target;
  }
}

// Every name a folder can hold (only '/' and NUL cannot stand in one) is served by the link
// its listing gives, in the share and in a folder below it; a path that climbs out of the
// share stays refused however it is written, also beside names that look like climbing.
TEST_F(SimMediaServer, EveryNameIsServedByItsLinkAndClimbingStaysRefused) {
  const std::vector<std::string> names = {
      "back\\slash.txt", "100%.txt",  "50%25.txt",       " spaced  out .txt", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x98\x83.txt",
      "not utf8 \xFF\xFE",  "a..b",      "end..",           "x\\..\\y.txt",      "x%2F..%2Fy.txt",
      "q?x#y&z=1;+.txt", "<b>\"it's\" & co", "tab\there", "line\nbreak"};
  const std::string folder = share_ + "/dir..x";
  fs::create_directories(folder);
  for (const std::string& n : names) {
    std::ofstream(share_ + "/" + n, std::ios::binary) << "top " << n;
    std::ofstream(folder + "/" + n, std::ios::binary) << "below " << n;
  }
  ASSERT_EQ(Name("Den Media"), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(Folder(share_), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(VOWL_StartMediaServer(), VOWL_ERROR_SUCCESS);
  const int port = atoi(StateFile(state_)["Port"].c_str());
  ASSERT_GT(port, 0);
  // What each listing links, fetched by that link.
  std::map<std::string, std::string> served;
  for (const std::string& listing : {std::string("/"), std::string("/dir..x/")}) {
    const std::string answer = LocalHttpGet(port, listing);
    ASSERT_EQ(answer.rfind("HTTP/1.0 200", 0), 0u) << listing << ": " << answer;
    for (size_t at = answer.find("href=\""); at != std::string::npos; at = answer.find("href=\"", at)) {
      at += 6;
      const std::string link = answer.substr(at, answer.find('"', at) - at);
      if (link == "/escape.txt") continue;  // the link out of the share, refused below
      const std::string got = LocalHttpGet(port, link);
      if (got.rfind("HTTP/1.0 200", 0) != 0) {
        ADD_FAILURE() << link << ": " << got.substr(0, got.find('\r'));
        continue;
      }
      if (got.find("text/html") == std::string::npos) served[LocalHttpBody(got)] = link;
    }
  }
  for (const std::string& n : names) {
    EXPECT_EQ(served.count("top " + n), 1u) << n;
    EXPECT_EQ(served.count("below " + n), 1u) << n;
  }
  // Climbing out stays refused (403 before the file system is asked, or 404 for a name that is
  // not there), and tells nothing of what lies outside.
  for (const char* climb :
       {"/..", "/../secret.txt", "/%2e%2e/secret.txt", "/%2E%2E%2Fsecret.txt", "/..%2Fsecret.txt",
        "/dir..x/../../secret.txt", "/dir..x/%2e%2e%2f%2e%2e%2fsecret.txt", "/a..b/../../secret.txt",
        "/..\\secret.txt", "/%5C..%5Csecret.txt", "/dir..x/..%5C..%5Csecret.txt", "/escape.txt"}) {
    const std::string a = LocalHttpGet(port, climb);
    EXPECT_EQ(a.find("keep out"), std::string::npos) << climb;
    EXPECT_TRUE(a.rfind("HTTP/1.0 403", 0) == 0 || a.rfind("HTTP/1.0 404", 0) == 0) << climb << ": " << a;
  }
}

TEST_F(SimMediaServer, SlowAndSilentClientsDelayNobodyElse) {
  const std::string big(4 << 20, 'x');
  std::ofstream(share_ + "/big.bin", std::ios::binary) << big;
  ASSERT_EQ(Name("Den Media"), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(Folder(share_), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(VOWL_StartMediaServer(), VOWL_ERROR_SUCCESS);
  const int port = atoi(StateFile(state_)["Port"].c_str());
  ASSERT_GT(port, 0);

  std::vector<int> held;
  // A client that sends its request head a little at a time and never ends it.
  const int slow = LocalConnect(port);
  ASSERT_GE(slow, 0);
  ASSERT_EQ(send(slow, "GET /song.txt HTTP/1.0\r\nHo", 27, MSG_NOSIGNAL), 27);
  held.push_back(slow);
  // Ten connections that say nothing.
  for (int i = 0; i < 10; ++i) {
    const int c = LocalConnect(port);
    ASSERT_GE(c, 0);
    held.push_back(c);
  }
  // A client that asks for the large file and never reads it.
  const int deaf = socket(AF_INET, SOCK_STREAM, 0);
  const int small = 4096;
  setsockopt(deaf, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(deaf, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  const std::string req = "GET /big.bin HTTP/1.0\r\n\r\n";
  ASSERT_EQ(send(deaf, req.data(), req.size(), MSG_NOSIGNAL), (ssize_t)req.size());
  held.push_back(deaf);

  // Served while all of them are held open: answered whole (a server that took one
  // connection at a time would still be waiting on the first of them when the limit ends
  // this wait, far beyond any normal answer's time).
  EXPECT_EQ(LocalHttpBody(LocalHttpGet(port, "/song.txt", 20)), "la la la");
  EXPECT_EQ(LocalHttpBody(LocalHttpGet(port, "/big.bin", 20)).size(), big.size());
  for (int fd : held) close(fd);
}

TEST_F(SimMediaServer, RefusesWhatItCannotShare) {
  // Names and folders must end inside their buffers.
  char name[64];
  memset(name, 'n', sizeof name);
  EXPECT_EQ(VOWL_SetMediaServerFriendlyName(name), 0);
  char folder[256];
  memset(folder, 'f', sizeof folder);
  folder[0] = '/';
  EXPECT_EQ(VOWL_StartAndSetMediaFolder(folder), 0);
  EXPECT_EQ(Name(""), 0);
  EXPECT_EQ(Name("tab\there"), 0);
  EXPECT_EQ(Folder("relative/path"), 0);
  EXPECT_EQ(Folder(dir_ + "/missing"), 0);
  EXPECT_EQ(Folder(share_ + "/song.txt"), 0) << "a file is no folder";
  // Without its service the server cannot start.
  ASSERT_EQ(Name("Den"), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(Folder(share_), VOWL_ERROR_SUCCESS);
  ASSERT_TRUE(VoService_Set("VoMediaServer", 0, SERVICE_NO_CHANGE, nullptr, 0));
  EXPECT_EQ(VOWL_StartMediaServer(), 0);
  EXPECT_EQ(ServiceState("VoMediaServer"), 0u);
}

// The server program started as the library starts it, for a service of the test's own; its
// first report ("ok PORT" or "error REASON") is read.
struct ServerRun {
  pid_t pid = -1;
  std::string report;
};
ServerRun StartServer(const std::string& folder) {
  ServerRun run;
  const char* bin = getenv("VO_BIN_DIR");
  if (!bin) return run;
  const std::string program = std::string(bin) + "/VoMediaServer.exe";
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return run;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 3);
  std::vector<std::string> args = {program, "--service", "VoMediaServerTest", "--name", "Den",
                                   "--folder", folder, "--ready-fd", "3"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (posix_spawn(&run.pid, program.c_str(), &fa, nullptr, argv.data(), environ) != 0) run.pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  close(fds[1]);
  char buf[256];
  pollfd p = {fds[0], POLLIN, 0};
  while (run.pid > 0 && run.report.find('\n') == std::string::npos && poll(&p, 1, 20000) > 0) {
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    run.report.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  return run;
}

// A start the service store refuses though no system call failed (a state folder others may
// write) is refused with the store's own reason, not an error left over from another call.
TEST_F(SimMediaServer, AStartTheStoreRefusesNamesTheStoresReason) {
  ASSERT_EQ(chmod(state_.c_str(), 0777), 0);
  const ServerRun run = StartServer(share_);
  ASSERT_GT(run.pid, 0);
  int status = 0;
  ASSERT_EQ(waitpid(run.pid, &status, 0), run.pid);
  chmod(state_.c_str(), 0700);
  EXPECT_EQ(run.report, "error the service state cannot be stored: the folder " + state_ +
                            " can be written by other users; it is not used\n");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
}

// A folder the server may not read is refused at its start with the reason, and a folder
// that cannot be read while it serves is answered with 403, never listed as empty, and so is
// what lies below it; a link out of the share to a folder nobody may read still tells
// nothing (404).  Root reads every folder, so a run as root starts the server as the user
// nobody.
TEST_F(SimMediaServer, RefusesAFolderItMayNotReadAndNeverListsOneAsEmpty) {
  const std::string locked = dir_ + "/Locked", albums = share_ + "/Albums";
  ASSERT_EQ(mkdir(locked.c_str(), 0), 0);
  struct Unlock {  // so that the folders can be removed, however the test ends
    std::string a, b, c;
    ~Unlock() {
      chmod(a.c_str(), 0700);
      chmod(b.c_str(), 0700);
      chmod(c.c_str(), 0700);
    }
  } unlock{locked, albums, share_};
  for (const std::string& d : {dir_, share_, albums}) ASSERT_EQ(chmod(d.c_str(), 0755), 0);
  fs::create_directory_symlink(locked, share_ + "/Out");
  // Links out: to what lies below a folder nobody may search, and to what does not exist.
  fs::create_symlink(locked + "/secret.txt", share_ + "/below-locked.txt");
  fs::create_symlink(locked + "/inner/deeper", share_ + "/BelowLocked");
  fs::create_symlink(dir_ + "/missing.txt", share_ + "/missing-out.txt");
  ServerRun refused, serving;
  bool asUser = false;
  // A server run as nobody records its service in a state folder of nobody's own (it may not
  // use root's, and a start it cannot record is no start).
  const std::string nobodysState = dir_ + "/state-of-nobody";
  if (geteuid() == 0) {
    ASSERT_EQ(mkdir(nobodysState.c_str(), 0700), 0);
    ASSERT_EQ(chown(nobodysState.c_str(), UnprivilegedThread::kNobody, UnprivilegedThread::kNobody), 0);
    setenv("VOSIM_STATE_DIR", nobodysState.c_str(), 1);
  }
  {
    UnprivilegedThread user;
    asUser = user.ok();
    if (asUser) {
      refused = StartServer(locked);
      serving = StartServer(share_);
    }
  }
  setenv("VOSIM_STATE_DIR", state_.c_str(), 1);
  if (!asUser) GTEST_SKIP() << "run as root, and root could not act as the user nobody";
  int status = 0;
  ASSERT_GT(refused.pid, 0);
  EXPECT_EQ(refused.report, "error the folder cannot be read: Permission denied\n");
  if (refused.report.rfind("error ", 0) != 0) kill(refused.pid, SIGTERM);  // it serves: stop it
  ASSERT_EQ(waitpid(refused.pid, &status, 0), refused.pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;

  ASSERT_GT(serving.pid, 0);
  ASSERT_EQ(serving.report.rfind("ok ", 0), 0u) << serving.report;
  const int port = atoi(serving.report.c_str() + 3);
  EXPECT_NE(LocalHttpGet(port, "/Albums/").find("one.txt"), std::string::npos);
  EXPECT_EQ(chmod(albums.c_str(), 0), 0);
  for (const char* path : {"/Albums/", "/Albums", "/Albums/one.txt", "/Albums/none.txt", "/Albums/deeper/one.txt"})
    EXPECT_EQ(LocalHttpGet(port, path).rfind("HTTP/1.0 403", 0), 0u) << path << ": " << LocalHttpGet(port, path);
  // Every link out answers as a missing file does, whatever lies at its target.
  // (the status line and the body: the head's date may move on between two answers)
  auto told = [port](const char* path) {
    const std::string a = LocalHttpGet(port, path);
    return a.substr(0, a.find("\r\n")) + " | " + LocalHttpBody(a);
  };
  const std::string missing = told("/missing-out.txt");
  EXPECT_EQ(missing.rfind("HTTP/1.0 404", 0), 0u) << missing;
  for (const char* path : {"/Out/secret.txt", "/Out", "/Out/", "/below-locked.txt", "/below-locked.txt/",
                           "/BelowLocked", "/BelowLocked/more.txt", "/escape.txt"})
    EXPECT_EQ(told(path), missing) << path << ": the link out tells nothing";
  EXPECT_NE(LocalHttpGet(port, "/").find("song.txt"), std::string::npos) << "the rest is still served";
  EXPECT_EQ(chmod(share_.c_str(), 0), 0);  // the shared folder itself
  EXPECT_EQ(LocalHttpGet(port, "/song.txt").rfind("HTTP/1.0 403", 0), 0u);
  EXPECT_EQ(chmod(share_.c_str(), 0755), 0);
  kill(serving.pid, SIGTERM);
  ASSERT_EQ(waitpid(serving.pid, &status, 0), serving.pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(SimMediaServer, ScenarioSeedsTheWiFiDirectProfiles) {
  fs::remove(state_ + "/vowlapi.state");
  ASSERT_EQ(SIM_ReloadState(), 2) << "a fresh state";
  int count = 0;
  ASSERT_EQ(VOWL_ReadWifiDirectWpseProfileList(nullptr, &count), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(count, 2);
  std::vector<WIFIDIRECT_WPSE_PROFILE> list(2);
  ASSERT_EQ(VOWL_ReadWifiDirectWpseProfileList(list.data(), &count), VOWL_ERROR_SUCCESS);
  EXPECT_STREQ(list[0].ProfileName, "Lounge");
  EXPECT_EQ(std::string((const char*)list[0].SSID.Ssid, list[0].SSID.SsidLength), "DIRECT-Lo-Group");
  EXPECT_EQ(list[0].GoIntentIdx, 3u);
  EXPECT_EQ(list[0].nNumOfMacAddr, 1u);
  EXPECT_EQ(list[0].MacAddrList[0][5], 0x01);
  EXPECT_EQ(list[0].ConfigMode, (ULONG)CONFIG_MODE_APPLY_PROFILE);
  EXPECT_STREQ(list[1].ProfileName, "Own group");
  EXPECT_EQ(list[1].GoIntentIdx, 16u);
  EXPECT_EQ(std::string(list[1].Key, list[1].KeyLength), "secret-phrase");
  EXPECT_EQ(list[1].ulOperatingChannel, 11u);
  char active[128];
  ASSERT_EQ(VOWL_ReadActiveWifiDirectWpseProfileName(active), VOWL_ERROR_SUCCESS);
  EXPECT_STREQ(active, "Lounge");

  // Bad sections are refused with the line.
  struct { const char* text; } bad[] = {
      {"[WiFiDirectProfile0]\nSSID=x\n"},
      {"[WiFiDirectProfile0]\nName=A\nKey=short\n"},
      {"[WiFiDirectProfile0]\nName=A\nIntent=17\n"},
      {"[WiFiDirectProfile0]\nName=A\n[WiFiDirectProfile1]\nName=A\n"},
      {"[World]\nWiFiDirectActiveProfile=B\n[WiFiDirectProfile0]\nName=A\n"},
  };
  for (auto& b : bad) EXPECT_EQ(SIM_LoadScenarioText(b.text), 0) << b.text;
  // An unknown key is named on stderr and left out.
  EXPECT_EQ(SIM_LoadScenarioText("[WiFiDirectProfile0]\nName=A\nColour=blue\n"), 1);
}

// The server's state file follows the rule of every stored file: a folder (or a FIFO, or
// another user's file) at its name is set aside whole and the user is told on standard error;
// the state is written anew beside it.
TEST_F(SimMediaServer, WhatIsNotTheUsersOwnFileAtTheStateNameIsSetAside) {
  const std::string state = state_ + "/VoMediaServer.state", said = dir_ + "/said.txt";
  fs::create_directories(state);
  std::ofstream(state + "/inside") << "kept";
  ASSERT_EQ(Name("Den Media"), VOWL_ERROR_SUCCESS);
  // What the server writes to standard error (it inherits the caller's).
  fflush(stderr);
  const int saved = dup(2), to = open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(to, 0);
  dup2(to, 2);
  close(to);
  const int started = Folder(share_) == VOWL_ERROR_SUCCESS ? VOWL_StartMediaServer() : -1;
  const std::string running = StateFile(state_)["State"];
  VOWL_StopMediaServer();
  fflush(stderr);
  dup2(saved, 2);
  close(saved);
  ASSERT_EQ(started, VOWL_ERROR_SUCCESS);
  std::ifstream in(said);
  const std::string told((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(told.find(state + " could not be read (a folder); it was kept as " + state + ".bad"), std::string::npos)
      << told;
  std::ifstream kept(state + ".bad/inside");
  std::string inside;
  kept >> inside;
  EXPECT_EQ(inside, "kept");
  EXPECT_EQ(running, "running");
  EXPECT_EQ(StateFile(state_)["State"], "stopped");
}

}  // namespace

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The server's state file keeps the user's damaged lines beside it (never drops them when it
// writes the file whole), and a folder whose name holds a line break stays on its one line.
TEST_F(SimMediaServer, TheStateFileKeepsDamagedLinesAndOneLineAValue) {
  const std::string state = state_ + "/VoMediaServer.state";
  std::ofstream(state) << "State=stopped\nnot a state line\n";
  chmod(state.c_str(), 0600);
  const std::string odd = dir_ + "/Shared\nState=hijacked";
  fs::create_directories(odd);
  std::ofstream(odd + "/a.txt") << "a";
  ASSERT_EQ(Name("Den Media"), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(Folder(odd), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(VOWL_StartMediaServer(), VOWL_ERROR_SUCCESS);
  const std::string running = Read(state);
  VOWL_StopMediaServer();
  SIM_WaitIdle(5000);
  for (const std::string& text : {running, Read(state)}) {
    size_t states = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) states += line.rfind("State=", 0) == 0;
    EXPECT_EQ(states, 1u) << text;
    EXPECT_NE(text.find("Folder=" + dir_ + "/Shared\\nState=hijacked\n"), std::string::npos) << text;
  }
  const std::string kept = Read(state + ".bad") + Read(state);
  EXPECT_NE(kept.find("not a state line\n"), std::string::npos) << "the damaged line is lost";
}

}  // namespace
