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
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "VoWLAPI.h"
#include "local_http.h"
#include "media_server_testing.h"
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

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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
  // The share served as "Den Media" through the library: the server's port, 0 when it did not
  // start.
  int ServeShare() {
    if (Name("Den Media") != VOWL_ERROR_SUCCESS || Folder(share_) != VOWL_ERROR_SUCCESS ||
        VOWL_StartMediaServer() != VOWL_ERROR_SUCCESS)
      return 0;
    return atoi(StateFile(state_)["Port"].c_str());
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
    EXPECT_TRUE(a.rfind("HTTP/1.1 403", 0) == 0 || a.rfind("HTTP/1.1 404", 0) == 0) << escape << ": " << a;
  }
  EXPECT_EQ(LocalHttpGet(port, "/missing.txt").rfind("HTTP/1.1 404", 0), 0u);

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

// A listing links each entry by its place in the share, a folder with its closing "/" (also a
// link to one inside the share, not a link out), and a folder below the share its parent
// first.  A folder is listed when asked for by a path that ends in "/", however it is spelled;
// any other spelling is sent to the folder's place (never "//name", another host to a
// browser, never the request's own spelling).
TEST_F(SimMediaServer, ListingLinksFollowTheFoldersPlaceInTheShare) {
  fs::create_directories(share_ + "/Live & Loud");
  std::ofstream(share_ + "/Live & Loud/a b.txt") << "b";
  fs::create_directory_symlink(share_ + "/Albums", share_ + "/Alias");
  fs::create_directories(share_ + "/Albums/Live/Encore");
  fs::create_directory_symlink(dir_, share_ + "/Albums/Out");
  ASSERT_EQ(Name("Den Media"), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(Folder(share_), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(VOWL_StartMediaServer(), VOWL_ERROR_SUCCESS);
  const int port = atoi(StateFile(state_)["Port"].c_str());
  ASSERT_GT(port, 0);
  const std::vector<std::string> top = {"/Albums/", "/Alias/", "/Live%20%26%20Loud/", "/escape.txt", "/song.txt"};
  const std::vector<std::string> albums = {"/", "/Albums/Live/", "/Albums/Out", "/Albums/one.txt"};
  const std::vector<std::string> live = {"/", "/Live%20%26%20Loud/a%20b.txt"};
  const std::vector<std::string> encore = {"/Albums/Live/"};
  const struct {
    const char* target;
    const std::vector<std::string>& links;
  } cases[] = {
      {"/", top},         {"//", top},          {"///.//", top},  {"//Albums//", albums},
      {"/Alias/", albums}, {"/Albums/Live/Encore/", encore}, {"/Live%20%26%20Loud/", live},
  };
  auto links = [](const std::string& answer) {
    std::vector<std::string> out;
    for (size_t at = answer.find("href=\""); at != std::string::npos; at = answer.find("href=\"", at)) {
      at += 6;
      out.push_back(answer.substr(at, answer.find('"', at) - at));
    }
    return out;
  };
  for (const auto& c : cases) {
    const std::string answer = LocalHttpGet(port, c.target);
    ASSERT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << c.target << ": " << answer;
    EXPECT_EQ(links(answer), c.links) << c.target;
  }
  // Without the closing "/": sent to the folder's place (HEAD alike), which lists it.
  const struct {
    const char* target;
    const char* place;
  } moved[] = {{"/.", "/"},          {"/./.", "/"},           {"/Albums", "/Albums/"},
               {"/Albums/.", "/Albums/"}, {"//Alias", "/Albums/"}, {"//Live%20%26%20Loud/.", "/Live%20%26%20Loud/"}};
  for (const auto& m : moved) {
    for (const char* method : {"GET", "HEAD"}) {
      const std::string answer = LocalHttpRequest(port, method, m.target);
      EXPECT_EQ(answer.rfind("HTTP/1.1 301", 0), 0u) << method << " " << m.target << ": " << answer;
      EXPECT_EQ(LocalHttpField(answer, "Location"), m.place) << method << " " << m.target;
    }
  }
  EXPECT_EQ(LocalHttpGet(port, "/Albums/Out").rfind("HTTP/1.1 404", 0), 0u) << "a link out stays unknown";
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
    ASSERT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << listing << ": " << answer;
    for (size_t at = answer.find("href=\""); at != std::string::npos; at = answer.find("href=\"", at)) {
      at += 6;
      const std::string link = answer.substr(at, answer.find('"', at) - at);
      if (link == "/escape.txt") continue;  // the link out of the share, refused below
      const std::string got = LocalHttpGet(port, link);
      if (got.rfind("HTTP/1.1 200", 0) != 0) {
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
    EXPECT_TRUE(a.rfind("HTTP/1.1 403", 0) == 0 || a.rfind("HTTP/1.1 404", 0) == 0) << climb << ": " << a;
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
  const int deaf = LocalConnect(port, 4096);
  ASSERT_GE(deaf, 0);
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

// A file answers a single byte range as HTTP/1.1 has it: 206 with the part and its
// Content-Range, 416 with the file's size when the range lies past the end, the whole file for
// several ranges or a header of another form; HEAD answers the same head without the body.
// Its type comes from the system's table by its name.
TEST_F(SimMediaServer, FilesAnswerASingleByteRangeAndTheirTypeByName) {
  std::string hundred;
  for (int i = 0; i < 100; ++i) hundred += static_cast<char>('!' + i);
  std::ofstream(share_ + "/hundred.bin", std::ios::binary) << hundred;
  std::ofstream(share_ + "/empty.bin", std::ios::binary).close();
  const struct {
    const char* type;
    std::vector<std::string> names;
  } types[] = {
      {"video/mp4", {"clip.mp4", "Clip.MP4"}},
      {"audio/mpeg", {"song.mp3"}},
      {"video/x-matroska", {"film.mkv"}},
      {"text/plain", {"notes.txt"}},
      {"application/octet-stream", {"disk.unknownkind", "README", ".mp4", "trailing."}},
  };
  for (const auto& t : types)
    for (const std::string& n : t.names) std::ofstream(share_ + "/" + n) << n;
  ASSERT_EQ(Name("Den Media"), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(Folder(share_), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(VOWL_StartMediaServer(), VOWL_ERROR_SUCCESS);
  const int port = atoi(StateFile(state_)["Port"].c_str());
  ASSERT_GT(port, 0);

  const struct {
    const char* file;
    const char* range;  // nullptr: none
    int status;
    const char* told;   // the Content-Range
    size_t first, length;
  } cases[] = {
      {"hundred.bin", nullptr, 200, "", 0, 100},
      {"hundred.bin", "bytes=0-9", 206, "bytes 0-9/100", 0, 10},
      {"hundred.bin", "bytes=90-", 206, "bytes 90-99/100", 90, 10},
      {"hundred.bin", "bytes=0-", 206, "bytes 0-99/100", 0, 100},
      {"hundred.bin", "bytes=-5", 206, "bytes 95-99/100", 95, 5},
      {"hundred.bin", "bytes=-500", 206, "bytes 0-99/100", 0, 100},
      {"hundred.bin", "bytes=95-1000", 206, "bytes 95-99/100", 95, 5},
      {"hundred.bin", "bytes=99-99", 206, "bytes 99-99/100", 99, 1},
      {"hundred.bin", "Bytes= 10-19 ,", 206, "bytes 10-19/100", 10, 10},
      {"hundred.bin", "bytes=100-", 416, "bytes */100", 0, 0},
      {"hundred.bin", "bytes=100-200", 416, "bytes */100", 0, 0},
      {"hundred.bin", "bytes=-0", 416, "bytes */100", 0, 0},
      {"hundred.bin", "bytes=99999999999999999999999-", 416, "bytes */100", 0, 0},
      {"hundred.bin", "bytes=5-3", 200, "", 0, 100},
      {"hundred.bin", "bytes=0-1,5-6", 200, "", 0, 100},
      {"hundred.bin", "bytes=+1-2", 200, "", 0, 100},
      {"hundred.bin", "items=0-5", 200, "", 0, 100},
      {"empty.bin", nullptr, 200, "", 0, 0},
      {"empty.bin", "bytes=0-", 416, "bytes */0", 0, 0},
      {"empty.bin", "bytes=-5", 200, "", 0, 0},
  };
  for (const auto& c : cases) {
    const std::string content = std::string(c.file) == "hundred.bin" ? hundred : "";
    for (const char* method : {"GET", "HEAD"}) {
      const std::string what = std::string(method) + " " + c.file + " " + (c.range ? c.range : "(no range)");
      const std::string answer =
          LocalHttpRequest(port, method, std::string("/") + c.file, c.range ? "Range: " + std::string(c.range) + "\r\n" : "");
      EXPECT_EQ(answer.rfind("HTTP/1.1 " + std::to_string(c.status) + " ", 0), 0u) << what << ": " << answer;
      EXPECT_EQ(LocalHttpField(answer, "Content-Range"), c.told) << what;
      EXPECT_EQ(LocalHttpField(answer, "Accept-Ranges"), "bytes") << what;
      if (c.status == 416) continue;
      EXPECT_EQ(LocalHttpField(answer, "Content-Length"), std::to_string(c.length)) << what;
      EXPECT_EQ(LocalHttpBody(answer), std::string(method) == "GET" ? content.substr(c.first, c.length) : "") << what;
    }
  }
  for (const auto& t : types)
    for (const std::string& n : t.names) {
      const std::string answer = LocalHttpGet(port, "/" + n);
      EXPECT_EQ(LocalHttpField(answer, "Content-Type"), t.type) << n;
      EXPECT_EQ(LocalHttpBody(answer), n);
    }
}

// What a shell command writes, and how it ended.
struct RunResult {
  int status = -1;
  std::string out;
};
RunResult Shell(const std::string& command) {
  RunResult r;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  r.status = pclose(p);
  return r;
}

// A 30 s video with sound as ffmpeg writes it by default, with its index ('moov') after the
// data: a player reads the start, asks for the end for the index, and then for the data
// again, so it plays only from a server that answers byte ranges.  Played and seeked by ffmpeg
// through the server, every frame is the one ffmpeg reads from the file itself.
TEST_F(SimMediaServer, FfmpegPlaysAndSeeksAVideoWhoseIndexFollowsItsData) {
  const std::string clip = share_ + "/clip.mp4";
  const RunResult made = Shell("ffmpeg -nostdin -v error -f lavfi -i testsrc2=duration=30:size=320x240:rate=25 "
                             "-f lavfi -i sine=duration=30 -c:v mpeg4 -c:a aac '" + clip + "' 2>&1");
  ASSERT_EQ(made.status, 0) << made.out;
  const std::string bytes = Read(clip);
  ASSERT_GT(bytes.find("moov"), bytes.find("mdat")) << "the index follows the data";
  ASSERT_EQ(Name("Den Media"), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(Folder(share_), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(VOWL_StartMediaServer(), VOWL_ERROR_SUCCESS);
  const int port = atoi(StateFile(state_)["Port"].c_str());
  ASSERT_GT(port, 0);
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/clip.mp4";
  for (const std::string seek : {"", "-ss 21.5 -t 3 "}) {
    const std::string frames = " -map 0 -f framemd5 - 2>&1";
    const RunResult local = Shell("ffmpeg -nostdin -v error " + seek + "-i '" + clip + "'" + frames);
    const RunResult served = Shell("ffmpeg -nostdin -v error " + seek + "-i " + url + frames);
    ASSERT_EQ(local.status, 0) << local.out;
    EXPECT_EQ(served.status, 0) << seek << served.out;
    EXPECT_GT(std::count(local.out.begin(), local.out.end(), '\n'), 150) << local.out;
    EXPECT_EQ(served.out, local.out) << seek;
  }
}

// A player that pauses stops reading: the server's sends stop once the buffers between them
// are full.  Its connection is kept through the pause (up to an hour), while a connection
// that says nothing is still closed after the short time (VO_MEDIA_IDLE_SECONDS, 1 s here).
TEST_F(SimMediaServer, APausedReaderGetsTheWholeFileWhileSilentConnectionsAreClosed) {
  std::string big(16 << 20, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 2654435761u) >> 13);
  std::ofstream(share_ + "/big.bin", std::ios::binary) << big;
  setenv("VO_MEDIA_IDLE_SECONDS", "1", 1);
  ASSERT_EQ(Name("Den Media"), VOWL_ERROR_SUCCESS);
  const int started = Folder(share_) == VOWL_ERROR_SUCCESS ? VOWL_StartMediaServer() : -1;
  unsetenv("VO_MEDIA_IDLE_SECONDS");
  ASSERT_EQ(started, VOWL_ERROR_SUCCESS);
  const int port = atoi(StateFile(state_)["Port"].c_str());
  ASSERT_GT(port, 0);

  const int reader = LocalConnect(port, 16384);
  ASSERT_GE(reader, 0);
  timeval limit{30, 0};
  setsockopt(reader, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  const std::string req = "GET /big.bin HTTP/1.1\r\nHost: localhost\r\n\r\n";
  ASSERT_EQ(send(reader, req.data(), req.size(), MSG_NOSIGNAL), (ssize_t)req.size());
  std::string answer;
  char buf[65536];
  ssize_t n;
  while (answer.size() < (64u << 10) && (n = recv(reader, buf, sizeof buf, 0)) > 0)
    answer.append(buf, static_cast<size_t>(n));
  ASSERT_GE(answer.size(), 64u << 10);

  // The pause: first until a connection opened now, which says nothing, has been closed by
  // the server, then as long again twice.
  const int silent = LocalConnect(port);
  ASSERT_GE(silent, 0);
  pollfd p = {silent, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 30000), 1) << "the silent connection is not closed";
  EXPECT_LE(recv(silent, buf, sizeof buf, 0), 0) << "closed without an answer";
  close(silent);
  struct timespec pause = {2, 0};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }

  while ((n = recv(reader, buf, sizeof buf, 0)) > 0) answer.append(buf, static_cast<size_t>(n));
  close(reader);
  EXPECT_EQ(answer.rfind("HTTP/1.1 200 ", 0), 0u) << answer.substr(0, 200);
  const std::string body = LocalHttpBody(answer);
  EXPECT_EQ(body.size(), big.size()) << "cut off in its pause";
  EXPECT_TRUE(body == big);
}

// The open files and sockets of a process: how many descriptors lead to path, and how many are
// sockets.
struct OpenFiles {
  int of = 0, sockets = 0;
};
OpenFiles OpenFilesOf(pid_t pid, const std::string& path) {
  OpenFiles o;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    const std::string target = fs::read_symlink(e.path(), ec).string();
    o.of += target == path;
    o.sockets += target.rfind("socket:", 0) == 0;
  }
  return o;
}

// A file cut short while it is sent (truncated once the reader has its first part): the server
// ends the connection once it reads past the new end, so the reader gets a body shorter than
// announced and the connection's end instead of a wait without end, and the server holds
// neither the file nor the connection's socket (only its listening one).  It sees the cut once
// the reader has taken what lay between them at the cut, at any pace: counted in the bytes the
// reader takes past what the file still held, never in time (a socket that holds megabytes
// keeps a reader at 50 KB/s, and the file, for minutes).  The reader fixes its receive buffer
// before it connects: the system would grow it to megabytes for a reader that reads in bursts
// (the more so on a busy machine), and what it held at the cut, sent while the file was whole,
// would count against the server.  The reader cuts the file itself, at the byte it has come to.
TEST_F(SimMediaServer, AFileCutShortWhileItIsSentEndsItsConnectionAndFreesTheFile) {
  const int port = ServeShare();
  ASSERT_GT(port, 0);
  const pid_t pid = static_cast<pid_t>(atoi(StateFile(state_)["Pid"].c_str()));
  const struct {
    const char* pace;
    long bytesPerSecond, size, cutAfter, cutTo;
  } cases[] = {{"4 MB/s", 4 << 20, 16 << 20, 1 << 20, 3000000}, {"50 KB/s", 50 << 10, 20 << 20, 100000, 60000}};
  // Far more than the sockets and the server's block hold between the file and the reader, far
  // less than megabytes.
  constexpr long kLimit = 1 << 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pace);
    const std::string file = share_ + "/big.bin";
    std::ofstream(file, std::ios::binary) << std::string(static_cast<size_t>(c.size), 'v');
    const std::string served = fs::canonical(file).string();
    const int reader = LocalConnect(port, 16 << 10);
    ASSERT_GE(reader, 0);
    timeval stall{30, 0};  // a server that waits without end
    setsockopt(reader, SOL_SOCKET, SO_RCVTIMEO, &stall, sizeof stall);
    const std::string req = "GET /big.bin HTTP/1.1\r\nHost: localhost\r\n\r\n";
    ASSERT_EQ(send(reader, req.data(), req.size(), MSG_NOSIGNAL), (ssize_t)req.size());
    // Read at the pace until the connection ends, or the reader has taken kLimit past the cut.
    std::string head;
    size_t headSize = 0;
    long got = 0, body = 0, held = -1;  // held: what the reader may still get once the file is cut
    char buf[4096];
    ssize_t n;
    const auto start = std::chrono::steady_clock::now();
    while ((held < 0 || body - held < kLimit) && (n = recv(reader, buf, sizeof buf, 0)) > 0) {
      got += n;
      if (!headSize) {
        head.append(buf, static_cast<size_t>(n));
        if (const size_t at = head.find("\r\n\r\n"); at != std::string::npos) headSize = at + 4;
      }
      body = headSize ? got - static_cast<long>(headSize) : 0;
      if (held < 0 && body >= c.cutAfter) {
        EXPECT_EQ(OpenFilesOf(pid, served).of, 1) << "the file is sent from its descriptor";
        fs::resize_file(file, static_cast<uintmax_t>(c.cutTo));
        held = std::max(body, c.cutTo);
      }
      std::this_thread::sleep_until(start + std::chrono::microseconds(got * 1000000 / c.bytesPerSecond));
    }
    const bool ended = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    ASSERT_GE(held, 0) << "never came to the cut: " << head.substr(0, head.find('\r'));
    EXPECT_EQ(LocalHttpField(head, "Content-Length"), std::to_string(c.size));
    EXPECT_TRUE(ended) << (n < 0 ? "a wait without end" : "still sending");
    EXPECT_LT(body - held, kLimit) << "taken past the cut";
    EXPECT_LT(body, c.size) << "a short body";
    // Freed as the server ends the connection, whose end may reach the reader first.
    OpenFiles left = OpenFilesOf(pid, served);
    for (int i = 0; i < 500 && (left.of != 0 || left.sockets != 1); ++i) {
      usleep(20000);
      left = OpenFilesOf(pid, served);
    }
    close(reader);
    EXPECT_EQ(left.of, 0) << "the file is still open in the server";
    EXPECT_EQ(left.sockets, 1) << "a connection is still held beside the listening socket";
  }
  EXPECT_EQ(LocalHttpBody(LocalHttpGet(port, "/song.txt")), "la la la") << "the server goes on serving";
}

// Every file carries a strong ETag and its Last-Modified date; a range under an If-Range is
// answered as asked only when the If-Range is the file's own validator, exactly: anything else
// (another or a weak tag, another date, the file changed since) gets the whole file, so that a
// reader resuming never joins two versions of a file.  Asked by curl.
TEST_F(SimMediaServer, AnIfRangeThatIsNotTheFilesValidatorGetsTheWholeFile) {
  const std::string file = share_ + "/clip.bin";
  std::string v1;
  for (int i = 0; i < 100; ++i) v1 += static_cast<char>('!' + i);
  std::ofstream(file, std::ios::binary) << v1;
  // Last changed on Tuesday 2 June 2020, 10:20:30 UTC.
  const timespec then[2] = {{1591093230, 0}, {1591093230, 250000000}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), then, 0), 0);
  ASSERT_EQ(Name("Den Media"), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(Folder(share_), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(VOWL_StartMediaServer(), VOWL_ERROR_SUCCESS);
  const int port = atoi(StateFile(state_)["Port"].c_str());
  ASSERT_GT(port, 0);
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/clip.bin";
  // curl's answer: its head and body, as one text.
  auto curl = [&url](const std::string& args) {
    const RunResult r = Shell("curl -s -i " + args + " " + url);
    EXPECT_EQ(r.status, 0) << args;
    return r.out;
  };
  const std::string whole = curl("");
  const std::string etag = LocalHttpField(whole, "ETag");
  ASSERT_GE(etag.size(), 3u);
  EXPECT_TRUE(etag.front() == '"' && etag.back() == '"') << "a strong tag: " << etag;
  const std::string date = "Tue, 02 Jun 2020 10:20:30 GMT";
  EXPECT_EQ(LocalHttpField(whole, "Last-Modified"), date);
  const struct {
    std::string ifRange;  // empty: none
    int status;
  } cases[] = {
      {"", 206},
      {etag, 206},
      {date, 206},
      {"\"another\"", 200},
      {"W/" + etag, 200},
      {"Thu, 01 Jan 1970 00:00:00 GMT", 200},
      {"Tue, 02 Jun 2020 10:20:31 GMT", 200},
      {"Tuesday, 02-Jun-20 10:20:30 GMT", 200},  // the date, but not as the field gave it
  };
  for (const auto& c : cases) {
    const std::string h = c.ifRange.empty() ? "" : "-H 'If-Range: " + c.ifRange + "' ";
    const std::string answer = curl(h + "-r 0-9");
    EXPECT_EQ(answer.rfind("HTTP/1.1 " + std::to_string(c.status) + " ", 0), 0u) << c.ifRange << ": " << answer;
    EXPECT_EQ(LocalHttpBody(answer), c.status == 206 ? v1.substr(0, 10) : v1) << c.ifRange;
    EXPECT_EQ(LocalHttpField(answer, "ETag"), etag) << c.ifRange;
  }
  EXPECT_EQ(LocalHttpBody(curl("-H 'If-Range: \"another\"'")), v1) << "no Range: the If-Range is ignored";
  EXPECT_EQ(curl("-H 'If-Range: \"another\"' -r 100-").rfind("HTTP/1.1 200 ", 0), 0u)
      << "a range past the end under another validator: the whole file";
  // The file changes (same size, same second): the tag given before no longer gets a part.
  std::string v2 = v1;
  std::reverse(v2.begin(), v2.end());
  std::ofstream(file, std::ios::binary) << v2;
  const timespec later[2] = {{1591093230, 0}, {1591093230, 750000000}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), later, 0), 0);
  const std::string resumed = curl("-H 'If-Range: " + etag + "' -r 10-19");
  EXPECT_EQ(resumed.rfind("HTTP/1.1 200 ", 0), 0u) << resumed;
  EXPECT_EQ(LocalHttpBody(resumed), v2);
  EXPECT_NE(LocalHttpField(resumed, "ETag"), etag);
}

// HTTP/1.1 asks for exactly one valid Host: a request without it, with two, or with one that is
// no host is refused (400); HTTP/1.0 may leave it out.  A target in absolute form is served
// by its path, as curl sends it through --request-target.
TEST_F(SimMediaServer, HostIsRequiredByHttp11AndTheAbsoluteFormIsServed) {
  ASSERT_EQ(Name("Den Media"), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(Folder(share_), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(VOWL_StartMediaServer(), VOWL_ERROR_SUCCESS);
  const int port = atoi(StateFile(state_)["Port"].c_str());
  ASSERT_GT(port, 0);
  const std::string at = "127.0.0.1:" + std::to_string(port);
  // curl's status and body.
  auto curl = [&at](const std::string& args, const std::string& path = "/song.txt") {
    const RunResult r = Shell("curl -s -w ' %{http_code}' " + args + " http://" + at + path);
    return r.out;
  };
  EXPECT_EQ(curl(""), "la la la 200");
  EXPECT_EQ(curl("-H 'Host:'"), "bad request: no valid Host\n 400") << "HTTP/1.1 without Host";
  EXPECT_EQ(curl("--http1.0 -H 'Host:'"), "la la la 200");
  EXPECT_EQ(curl("--request-target http://" + at + "/song.txt", "/"), "la la la 200");
  EXPECT_EQ(curl("--request-target HTTP://" + at + "/Albums/one.txt", "/"), "first 200");
  const std::string moved = Shell("curl -s -i --request-target http://" + at + "/Albums http://" + at + "/").out;
  EXPECT_EQ(moved.rfind("HTTP/1.1 301", 0), 0u) << moved;
  EXPECT_EQ(LocalHttpField(moved, "Location"), "/Albums/");
  // Written by hand: what curl does not send.
  const struct {
    std::string head;
    const char* status;
  } cases[] = {
      {"GET /song.txt HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"GET /song.txt HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"GET /song.txt HTTP/1.0\r\nHost: a\r\nHost: a\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"GET /song.txt HTTP/1.1\r\nHost: a b\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"GET /song.txt HTTP/1.1\r\nHost: user@host\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"GET /song.txt HTTP/1.1\r\nHost: host:8o\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"GET /song.txt HTTP/1.1\r\nHost: " + at + "\r\n\r\n", "HTTP/1.1 200 OK"},
      {"GET /song.txt HTTP/1.1\r\nHost: [::1]:80\r\n\r\n", "HTTP/1.1 200 OK"},
      {"GET /song.txt HTTP/1.1\r\nHost:\r\n\r\n", "HTTP/1.1 200 OK"},  // an empty host is allowed
      {"GET /song.txt HTTP/1.0\r\n\r\n", "HTTP/1.1 200 OK"},
      // The absolute form: its host, not the Host field, names the server; a host is needed.
      {"GET http://elsewhere/song.txt HTTP/1.1\r\nHost: " + at + "\r\n\r\n", "HTTP/1.1 200 OK"},
      {"GET http://" + at + " HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 200 OK"},  // no path: the folder
      {"GET http://" + at + "/song.txt HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"GET http:///song.txt HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"GET http://u@" + at + "/song.txt HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"GET ftp://" + at + "/song.txt HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"GET http://" + at + "/../secret.txt HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 403 Forbidden"},
  };
  for (const auto& c : cases) EXPECT_EQ(LocalHttpRawStatus(port, c.head), c.status) << c.head;
}

// A start with the folder and the name the running server has (the folder spelled another way
// too) keeps that server: same process, same port, and a download under way goes on to its
// end.  A new name moves it to a new server.
TEST_F(SimMediaServer, AStartWithNothingChangedKeepsTheRunningServer) {
  std::ofstream(share_ + "/big.bin", std::ios::binary) << std::string(4 << 20, 'v');
  ASSERT_EQ(Name("Den Media"), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(Folder(share_), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(VOWL_StartMediaServer(), VOWL_ERROR_SUCCESS);
  auto st = StateFile(state_);
  const std::string pid = st["Pid"], port = st["Port"];
  const std::string got = dir_ + "/got.bin";
  RunResult curl;
  std::thread reader([&] {
    curl = Shell("timeout 40 curl -s --limit-rate 1M -o '" + got + "' -w '%{size_download}' http://127.0.0.1:" + port +
                 "/big.bin; echo \" $?\"");
  });
  for (int i = 0; i < 1000; ++i) {
    std::error_code ec;
    const auto n = fs::file_size(got, ec);
    if (!ec && n >= (256u << 10)) break;
    usleep(10000);
  }
  for (const std::string& spelled : {share_, share_ + "/", share_ + "/Albums/.."}) {
    ASSERT_EQ(Name("Den Media"), VOWL_ERROR_SUCCESS);
    EXPECT_EQ(Folder(spelled), VOWL_ERROR_SUCCESS);
    EXPECT_EQ(VOWL_StartMediaServer(), VOWL_ERROR_SUCCESS);
    st = StateFile(state_);
    EXPECT_EQ(st["Pid"], pid) << spelled;
    EXPECT_EQ(st["Port"], port) << spelled;
  }
  reader.join();
  EXPECT_EQ(curl.out, std::to_string(4 << 20) + " 0\n") << "the download is cut";
  ASSERT_EQ(Name("Den Media 2"), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(Folder(share_), VOWL_ERROR_SUCCESS);
  st = StateFile(state_);
  EXPECT_NE(st["Pid"], pid) << "a new name is announced by a new server";
  EXPECT_EQ(st["FriendlyName"], "Den Media 2");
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
ServerRun StartServer(const std::string& folder, const std::string& name = "Den") {
  ServerRun run;
  const char* bin = getenv("VO_BIN_DIR");
  if (!bin) return run;
  const std::string program = std::string(bin) + "/VoMediaServer.exe";
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return run;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 3);
  std::vector<std::string> args = {program, "--service", "VoMediaServerTest", "--name", name,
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

// A server killed while the disk is full leaves the service store saying "running": the stop
// is owed.  A stop asked for then is answered as not stored (never as done), a start is refused
// with its cause (a server started then would run with nothing recorded, its state file naming
// the server before it), and the stop is recorded once the store takes writes again; the next
// start writes the state file anew.
TEST_F(SimMediaServer, AStopTheStoreCannotRecordIsOwedAndNoStartRunsUntilItIsRecorded) {
  ASSERT_EQ(Name("Den"), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(Folder(share_), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(VOWL_StartMediaServer(), VOWL_ERROR_SUCCESS);
  const pid_t first = static_cast<pid_t>(atoi(StateFile(state_)["Pid"].c_str()));
  ASSERT_GT(first, 0);
  {
    NoRoomToWrite full;
    ASSERT_TRUE(NoRoomToWrite::Fill(first));
    ASSERT_EQ(kill(first, SIGKILL), 0);
    ASSERT_TRUE(Reaped(first));
    EXPECT_EQ(VOWL_StopMediaServer(), VOWL_ERROR_NOT_STORED) << "the store still says the server runs";
    EXPECT_EQ(ServiceState("VoMediaServer"), static_cast<DWORD>(SERVICE_RUNNING));
    EXPECT_EQ(VOWL_StartMediaServer(), VOWL_ERROR_STORE_FULL);
    EXPECT_EQ(RunningServers(), 0) << "a server runs with nothing recorded";
    VoClock_Advance(5000);
    EXPECT_EQ(ServiceState("VoMediaServer"), static_cast<DWORD>(SERVICE_RUNNING));
  }
  // The disk takes writes again: the library's next try records the stop.
  for (int i = 0; i < 70 && ServiceState("VoMediaServer") != SERVICE_STOPPED; ++i) VoClock_Advance(1000);
  EXPECT_EQ(ServiceState("VoMediaServer"), static_cast<DWORD>(SERVICE_STOPPED));
  ASSERT_EQ(VOWL_StartMediaServer(), VOWL_ERROR_SUCCESS);
  auto st = StateFile(state_);
  const pid_t second = static_cast<pid_t>(atoi(st["Pid"].c_str()));
  EXPECT_NE(second, first);
  EXPECT_TRUE(ProcessState(second) != 0 && ProcessState(second) != 'Z') << "the state file names the server that runs";
  EXPECT_EQ(LocalHttpBody(LocalHttpGet(atoi(st["Port"].c_str()), "/song.txt")), "la la la");
}

// While the library gives a server its grace to stop, the world's lock is free: another call
// into the library is answered before the stop returns.  (The server is held still, so that
// the stop waits; it is let go once the other call has returned.)
TEST_F(SimMediaServer, TheWorldIsNotHeldWhileAServerIsGivenItsGraceToStop) {
  ASSERT_EQ(Name("Den"), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(Folder(share_), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(VOWL_StartMediaServer(), VOWL_ERROR_SUCCESS);
  const pid_t pid = static_cast<pid_t>(atoi(StateFile(state_)["Pid"].c_str()));
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGSTOP), 0);
  // The stop signal is delivered on its own time: a SIGTERM sent before it has taken the server
  // would end it at once, with no grace to wait out.
  for (int i = 0; i < 1000 && ProcessState(pid) != 'T'; ++i) usleep(5000);
  ASSERT_EQ(ProcessState(pid), 'T') << "the server was not held still";
  std::atomic<bool> stopped{false};
  std::thread stop([&] {
    VOWL_StopMediaServer();
    stopped = true;
  });
  // The stop has begun once the server's SIGTERM is pending.
  auto termPending = [pid] {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
      if (line.rfind("ShdPnd:", 0) == 0) return (strtoull(line.c_str() + 7, nullptr, 16) >> (SIGTERM - 1)) & 1;
    return 0ull;
  };
  for (int i = 0; i < 1000 && !termPending(); ++i) usleep(5000);
  EXPECT_TRUE(termPending());
  EXPECT_EQ(VOWL_QueryOPMode(), OP_MODE_STATION);
  EXPECT_FALSE(stopped) << "the other call waited for the stop";
  kill(pid, SIGCONT);
  stop.join();
  EXPECT_TRUE(Reaped(pid));
  EXPECT_EQ(ServiceState("VoMediaServer"), static_cast<DWORD>(SERVICE_STOPPED));
}

// A stop the server could not record (the disk full) is not answered as done: it exits 3, not 0.
TEST_F(SimMediaServer, AStopTheServerCannotRecordEndsWithItsOwnCode) {
  const ServerRun run = StartServer(share_);
  ASSERT_GT(run.pid, 0);
  ASSERT_EQ(run.report.compare(0, 3, "ok "), 0) << run.report;
  ASSERT_TRUE(NoRoomToWrite::Fill(run.pid));
  ASSERT_EQ(kill(run.pid, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(waitpid(run.pid, &status, 0), run.pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(ServiceState("VoMediaServerTest"), static_cast<DWORD>(SERVICE_RUNNING));
}

// A name the server cannot take is refused with its cause, not with the usage line alone.
TEST_F(SimMediaServer, ANameTheServerCannotTakeIsRefusedWithItsCause) {
  const struct {
    std::string name, report;
  } cases[] = {
      {"Den\x01Room", "error bad arguments: --name holds a control character (byte 0x01 at byte 4)\n"},
      {std::string(3005, 'n'), "error bad arguments: --name takes 3005 bytes, at most 63 fit\n"},
  };
  for (const auto& c : cases) {
    const ServerRun run = StartServer(share_, c.name);
    ASSERT_GT(run.pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(run.pid, &status, 0), run.pid);
    EXPECT_EQ(run.report, c.report);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
  }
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
  EXPECT_EQ(run.report.compare(0, 8, "nostore "), 0) << run.report;
  EXPECT_NE(run.report.find("the folder " + state_ + " can be written by other users; it is not used\n"),
            std::string::npos)
      << run.report;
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
  for (const char* path : {"/Albums/", "/Albums/one.txt", "/Albums/none.txt", "/Albums/deeper/one.txt"})
    EXPECT_EQ(LocalHttpGet(port, path).rfind("HTTP/1.1 403", 0), 0u) << path << ": " << LocalHttpGet(port, path);
  // Asked for without its "/", the folder is sent to its place before it is read.
  const std::string moved = LocalHttpGet(port, "/Albums");
  EXPECT_EQ(moved.rfind("HTTP/1.1 301", 0), 0u) << moved;
  EXPECT_EQ(LocalHttpField(moved, "Location"), "/Albums/");
  // Every link out answers as a missing file does, whatever lies at its target.
  // (the status line and the body: the head's date may move on between two answers)
  auto told = [port](const char* path) {
    const std::string a = LocalHttpGet(port, path);
    return a.substr(0, a.find("\r\n")) + " | " + LocalHttpBody(a);
  };
  const std::string missing = told("/missing-out.txt");
  EXPECT_EQ(missing.rfind("HTTP/1.1 404", 0), 0u) << missing;
  for (const char* path : {"/Out/secret.txt", "/Out", "/Out/", "/below-locked.txt", "/below-locked.txt/",
                           "/BelowLocked", "/BelowLocked/more.txt", "/escape.txt"})
    EXPECT_EQ(told(path), missing) << path << ": the link out tells nothing";
  EXPECT_NE(LocalHttpGet(port, "/").find("song.txt"), std::string::npos) << "the rest is still served";
  EXPECT_EQ(chmod(share_.c_str(), 0), 0);  // the shared folder itself
  EXPECT_EQ(LocalHttpGet(port, "/song.txt").rfind("HTTP/1.1 403", 0), 0u);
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

namespace {

// A raw control byte in the request line or a header (a NUL, a bare CR) is refused (400): the
// HTTP library would cut the line or the value at a NUL and serve what stands before it.  The
// same requests without it are answered.
TEST_F(SimMediaServer, ARawControlByteInTheRequestHeadIsRefusedNeverCut) {
  const int port = ServeShare();
  ASSERT_GT(port, 0);
  const std::string nul(1, '\0');
  const struct {
    std::string head;
    const char* status;
  } cases[] = {
      {"GET /song.txt" + nul + ".jpg HTTP/1.1\r\nHost: a\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"GET /song.txt" + nul + "/../../secret.txt HTTP/1.1\r\nHost: a\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"GET /song.txt?x" + nul + "y HTTP/1.1\r\nHost: a\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"GET /song.txt HTTP/1.1\r\nHost: a" + nul + "b\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"GET /song.txt HTTP/1.1\r\nHost: a\r\nRange: bytes=0-1" + nul + ",3-4\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"GET /song.txt\r.jpg HTTP/1.1\r\nHost: a\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"GET /song.txt HTTP/1.1\r\nHost: a\rb\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"GET /song.txt HTTP/1.1\r\nHost: a\r\n\rRange: bytes=0-1\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"GET /song.txt HTTP/1.1\r\nHost: a\r\nX-Tab: a\x01" "b\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"GET /song.txt HTTP/1.1\r\nHost: a\r\nRange: bytes=0-1\r\n\r\n", "HTTP/1.1 206 Partial Content"},
      {"GET /song.txt?x=1&y HTTP/1.1\r\nHost:  a \r\nX-Tab:\tb\t\r\n\r\n", "HTTP/1.1 200 OK"},
      {"GET /song.txt HTTP/1.0\n\n", "HTTP/1.1 200 OK"},
  };
  for (const auto& c : cases) EXPECT_EQ(LocalHttpRawStatus(port, c.head), c.status) << c.head;
}

// The shared folder renamed while the server runs, and a link to another folder put in its
// place (by anyone who may write the folder it lies in): the server goes on serving the folder
// chosen, under its new name, and nothing of the link's target, however it is asked for.
TEST_F(SimMediaServer, ASharedFolderReplacedByALinkServesNothingOutsideWhatWasChosen) {
  const std::string other = dir_ + "/Other";
  fs::create_directories(other);
  std::ofstream(other + "/id_key") << "private key";
  const int port = ServeShare();
  ASSERT_GT(port, 0);
  fs::rename(share_, share_ + " (moved)");
  for (const std::string& target : {other, std::string("/etc")}) {
    SCOPED_TRACE(target);
    fs::remove(share_);
    fs::create_directory_symlink(target, share_);
    for (const char* path : {"/id_key", "/passwd", "/Albums/../id_key"}) {
      const std::string a = LocalHttpGet(port, path);
      EXPECT_EQ(a.find("private key"), std::string::npos) << path;
      EXPECT_TRUE(a.rfind("HTTP/1.1 404", 0) == 0 || a.rfind("HTTP/1.1 403", 0) == 0) << path << ": " << a;
    }
    const std::string listing = LocalHttpGet(port, "/");
    EXPECT_NE(listing.find("song.txt"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("id_key"), std::string::npos) << listing;
    EXPECT_EQ(LocalHttpBody(LocalHttpGet(port, "/Albums/one.txt")), "first") << "the folder chosen, renamed";
  }
  // A link inside the share that names it by its old path leads no further than the share.
  fs::create_symlink(share_ + "/Albums/one.txt", share_ + " (moved)/old-name.txt");
  EXPECT_EQ(LocalHttpBody(LocalHttpGet(port, "/old-name.txt")), "first");
}

// Where the folder the server shares is now, as the library tells it ("" when it cannot).
std::string SharedFolderNow() {
  char folder[4096] = "";
  return VOWL_QueryMediaServerFolder(folder, sizeof folder) == VOWL_ERROR_SUCCESS ? folder : "";
}

// The library tells where the folder its server shares is now: renamed while the server runs
// (another folder put at its old name), it is shared under its new name, and a start with that
// name keeps the server.  The folder removed ends the server: nothing is left to share.
TEST_F(SimMediaServer, TheSharedFolderIsToldWhereItIsNowAndItsRemovalEndsTheServer) {
  EXPECT_EQ(SharedFolderNow(), "") << "no server runs";
  const int port = ServeShare();
  ASSERT_GT(port, 0);
  const std::string pid = StateFile(state_)["Pid"];
  EXPECT_EQ(SharedFolderNow(), fs::canonical(share_).string());
  const std::string moved = dir_ + "/Moved away";
  fs::rename(share_, moved);
  fs::create_directory(share_);
  EXPECT_EQ(SharedFolderNow(), fs::canonical(moved).string());
  char small[8];
  EXPECT_EQ(VOWL_QueryMediaServerFolder(small, sizeof small), 0) << "a path that does not fit";
  ASSERT_EQ(Folder(moved), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(VOWL_StartMediaServer(), VOWL_ERROR_SUCCESS);
  EXPECT_EQ(StateFile(state_)["Pid"], pid) << "the folder it shares, by its new name: the server goes on";
  fs::remove_all(moved);
  for (int i = 0; i < 500 && VOWL_QueryMediaServerState(nullptr) != SERVICE_STOPPED; ++i) usleep(10000);
  EXPECT_EQ(VOWL_QueryMediaServerState(nullptr), SERVICE_STOPPED);
  EXPECT_EQ(ServiceState("VoMediaServer"), static_cast<DWORD>(SERVICE_STOPPED));
  EXPECT_EQ(SharedFolderNow(), "");
  EXPECT_EQ(LocalHttpGet(port, "/song.txt"), "") << "nothing serves";
}

// A folder that another user could change (it is theirs, they may write it, or it lies in a
// folder they may write, where they could rename it and put something else in its place) is
// not shared, and the start says why.  In a folder that others may write but where only an
// entry's owner may rename it (the sticky bit, as /tmp), it is shared.  Another user in the
// open folder would otherwise read, through the server, a file of the owner's that they may
// not read themselves.
TEST_F(SimMediaServer, AFolderAnotherUserCouldChangeIsNotShared) {
  if (geteuid() != 0) GTEST_SKIP() << "another user's folder and acts are made as root";
  const std::string open = dir_ + "/Open", sticky = dir_ + "/Sticky", theirs = dir_ + "/Theirs";
  const std::string mine = dir_ + "/Mine", writable = dir_ + "/Writable";
  for (const std::string& d : {open + "/Share", sticky + "/Share", theirs, mine, writable}) fs::create_directories(d);
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  ASSERT_EQ(chmod(open.c_str(), 0777), 0);
  ASSERT_EQ(chmod(sticky.c_str(), 01777), 0);
  ASSERT_EQ(chmod(writable.c_str(), 0757), 0);
  ASSERT_EQ(chown(theirs.c_str(), UnprivilegedThread::kNobody, UnprivilegedThread::kNobody), 0);
  std::ofstream(mine + "/secret.txt") << "mine alone";
  ASSERT_EQ(chmod(mine.c_str(), 0700), 0);
  const struct {
    std::string folder, report;
  } cases[] = {
      {open + "/Share", "error the folder " + open + "/Share lies in " + open + ", which other users can write\n"},
      {writable, "error the folder " + writable + " can be written by other users\n"},
      {theirs, "error the folder " + theirs + " belongs to another user\n"},
      {sticky + "/Share", "ok "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    const ServerRun run = StartServer(c.folder);
    ASSERT_GT(run.pid, 0);
    EXPECT_EQ(run.report.substr(0, c.report.size()), c.report);
    if (run.report.rfind("ok ", 0) == 0) {
      const int port = atoi(run.report.c_str() + 3);
      // Another user replaces what it shares by a link to the owner's folder, where the files
      // may be read by the owner alone.
      if (c.folder.rfind(open, 0) == 0) {
        {
          UnprivilegedThread other;
          ASSERT_TRUE(other.ok());
          EXPECT_EQ(::open((mine + "/secret.txt").c_str(), O_RDONLY), -1) << "the other user may read it";
          EXPECT_EQ(rename(c.folder.c_str(), (c.folder + ".old").c_str()), 0) << strerror(errno);
          EXPECT_EQ(symlink(mine.c_str(), c.folder.c_str()), 0) << strerror(errno);
        }
        EXPECT_EQ(LocalHttpGet(port, "/secret.txt").find("mine alone"), std::string::npos);
      }
      kill(run.pid, SIGTERM);
    }
    int status = 0;
    ASSERT_EQ(waitpid(run.pid, &status, 0), run.pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == (c.report == "ok " ? 0 : 1)) << status;
  }
}

// A server killed (nothing written at its end) leaves a state file that says so once the
// library has seen its end: no reader takes the dead process for a server that runs.
TEST_F(SimMediaServer, TheStateFileSaysStoppedOnceAKilledServersEndIsSeen) {
  ASSERT_GT(ServeShare(), 0);
  auto st = StateFile(state_);
  const pid_t pid = static_cast<pid_t>(atoi(st["Pid"].c_str()));
  ASSERT_GT(pid, 0);
  ASSERT_EQ(st["State"], "running");
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  for (int i = 0; i < 1000 && VOWL_QueryMediaServerState(nullptr) != SERVICE_STOPPED; ++i) usleep(10000);
  ASSERT_EQ(VOWL_QueryMediaServerState(nullptr), SERVICE_STOPPED);
  st = StateFile(state_);
  EXPECT_EQ(st["State"], "stopped");
  EXPECT_EQ(st["Pid"], std::to_string(pid));
  EXPECT_EQ(st["Port"], "0");
  EXPECT_EQ(st["FriendlyName"], "Den Media");
}

}  // namespace
