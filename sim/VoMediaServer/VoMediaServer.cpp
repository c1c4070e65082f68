// VoMediaServer.exe: the simulated media server that shares one folder with Wi-Fi Direct
// peers under a friendly name.
//
//   VoMediaServer.exe --service NAME --name FRIENDLY --folder PATH [--ready-fd N]
//
// It serves the folder read-only over HTTP on 127.0.0.1 (a port of the system's choice):
// files inside the folder and listings of the folder's own directories; nothing outside it,
// also not through links.  While it runs, its service NAME is "running" in the service store;
// when it ends (SIGTERM, SIGINT, or the program that started it ends) the service is
// "stopped" again.  Its state is the file "VoMediaServer.state" of the simulation's state
// directory (State, Pid, Port, FriendlyName, Folder).  With --ready-fd it writes "ok PORT\n"
// or "error REASON\n" to that descriptor once it serves or has failed, then closes it.
// Exit code 0 after a stop, 1 when it could not start, 2 on bad arguments.
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "MediaRequest.h"
#include "windows.h"
#include "winapi_ext.h"

namespace {

volatile sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

void Say(const std::string& line) { OutputDebugStringA(("[VoMediaServer] " + line + "\n").c_str()); }

// The state file, written whole (a temporary file of its own, then rename), mode 0600, and
// only in a state directory of the user's own.
void WriteState(const std::string& state, int port, const std::string& name, const std::string& folder) {
  std::string dir, why;
  if (!VoStateDir(&dir, &why)) {
    Say(why + "; the state file is not written");
    return;
  }
  const std::string text = "State=" + state + "\nPid=" + std::to_string(getpid()) + "\nPort=" +
                           std::to_string(port) + "\nFriendlyName=" + name + "\nFolder=" + folder + "\n";
  if (!VoFile_WriteWhole(dir + "/VoMediaServer.state", text, 0600, VOFILE_FORCE_MODE | VOFILE_REPLACE_LINK))
    Say(std::string("the state file cannot be written: ") + strerror(errno));
}

bool Printable(const std::string& s) {
  return std::none_of(s.begin(), s.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
}

std::string HtmlEscape(const std::string& s) {
  std::string o;
  for (char c : s) {
    if (c == '<') o += "&lt;";
    else if (c == '>') o += "&gt;";
    else if (c == '&') o += "&amp;";
    else if (c == '"') o += "&quot;";
    else o += c;
  }
  return o;
}

std::string UrlEscape(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string o;
  for (unsigned char c : s) {
    if (isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      o += (char)c;
    } else {
      o += '%';
      o += hex[c >> 4];
      o += hex[c & 15];
    }
  }
  return o;
}

struct Server {
  std::string root;  // the shared folder, resolved
  std::string name;  // the friendly name
};

bool SendAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += (size_t)n;
  }
  return true;
}

void Reply(int fd, int code, const char* reason, const std::string& type, const std::string& body, bool head) {
  std::string h = "HTTP/1.0 " + std::to_string(code) + " " + reason + "\r\nServer: VoMediaServer\r\n" +
                  "Content-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) +
                  "\r\nConnection: close\r\n\r\n";
  SendAll(fd, head ? h : h + body);
}

// A path inside the shared folder (the folder itself included), resolved; false for
// anything that leads outside it or does not exist.
bool Inside(const Server& s, const std::string& rel, std::string& resolved) {
  const std::string candidate = s.root + "/" + rel;
  char buf[PATH_MAX];
  if (!realpath(candidate.c_str(), buf)) return false;
  resolved = buf;
  return resolved == s.root || (resolved.size() > s.root.size() && resolved.compare(0, s.root.size(), s.root) == 0 &&
                                resolved[s.root.size()] == '/');
}

std::string Listing(const Server& s, const std::string& dir, const std::string& urlPath) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  std::string base = urlPath;
  if (base.empty() || base.back() != '/') base += '/';
  std::string body = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + HtmlEscape(s.name) +
                     "</title></head><body>\n<h1>" + HtmlEscape(s.name) + "</h1>\n<ul>\n";
  for (const std::string& n : names) {
    // The base as the request named it, the entry escaped.
    body += "<li><a href=\"" + HtmlEscape(base + UrlEscape(n)) + "\">" + HtmlEscape(n) + "</a></li>\n";
  }
  body += "</ul></body></html>\n";
  return body;
}

void Serve(const Server& s, int fd) {
  // One request per connection: the request head within 8 KiB and 5 seconds.
  std::string req;
  char buf[1024];
  while (req.find("\r\n\r\n") == std::string::npos && req.find("\n\n") == std::string::npos) {
    if (req.size() > 8192) return Reply(fd, 431, "Request Header Fields Too Large", "text/plain", "too large\n", false);
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 5000) <= 0) return;
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    req.append(buf, (size_t)n);
  }
  const MediaRequest r = ParseMediaRequest(req);
  const bool head = r.head;
  if (r.status == 400) return Reply(fd, 400, "Bad Request", "text/plain", "bad request\n", false);
  if (r.status == 405) return Reply(fd, 405, "Method Not Allowed", "text/plain", "read only\n", false);
  if (r.status != 0) return Reply(fd, 403, "Forbidden", "text/plain", "outside the shared folder\n", head);
  const std::string& target = r.target;
  std::string resolved;
  if (!Inside(s, r.path, resolved)) return Reply(fd, 404, "Not Found", "text/plain", "not found\n", head);
  struct stat st;
  if (stat(resolved.c_str(), &st) != 0) return Reply(fd, 404, "Not Found", "text/plain", "not found\n", head);
  if (S_ISDIR(st.st_mode)) return Reply(fd, 200, "OK", "text/html; charset=utf-8", Listing(s, resolved, target), head);
  if (!S_ISREG(st.st_mode)) return Reply(fd, 404, "Not Found", "text/plain", "not found\n", head);
  const int f = open(resolved.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (f < 0) return Reply(fd, 403, "Forbidden", "text/plain", "cannot read\n", head);
  std::string h = "HTTP/1.0 200 OK\r\nServer: VoMediaServer\r\nContent-Type: application/octet-stream\r\n"
                  "Content-Length: " + std::to_string((long long)st.st_size) + "\r\nConnection: close\r\n\r\n";
  if (SendAll(fd, h) && !head) {
    ssize_t n;
    while ((n = read(f, buf, sizeof buf)) > 0)
      if (!SendAll(fd, std::string(buf, (size_t)n))) break;
  }
  close(f);
}

void Ready(int fd, const std::string& text) {
  if (fd < 0) return;
  const ssize_t ignored = write(fd, text.data(), text.size());
  (void)ignored;
  close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  std::string service, name, folder;
  int readyFd = -1;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string k = argv[i], v = argv[i + 1];
    if (k == "--service") service = v;
    else if (k == "--name") name = v;
    else if (k == "--folder") folder = v;
    else if (k == "--ready-fd") readyFd = atoi(v.c_str());
    else readyFd = -2;
  }
  if (argc % 2 == 0 || readyFd == -2 || service.empty() || service.size() > 255 || name.empty() || name.size() > 63 ||
      !Printable(name) || !Printable(service) || folder.empty() || folder.size() > 255) {
    fprintf(stderr, "usage: VoMediaServer.exe --service NAME --name FRIENDLY --folder PATH [--ready-fd N]\n");
    if (readyFd >= 0) Ready(readyFd, "error bad arguments\n");
    return 2;
  }
  Server s;
  s.name = name;
  char buf[PATH_MAX];
  struct stat st;
  if (!realpath(folder.c_str(), buf) || stat(buf, &st) != 0 || !S_ISDIR(st.st_mode)) {
    Say("the folder " + folder + " is no folder");
    Ready(readyFd, "error no folder\n");
    return 1;
  }
  s.root = buf;

  const int ls = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // this machine only
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (ls < 0 || bind(ls, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(ls, 16) != 0 ||
      getsockname(ls, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    Say(std::string("cannot listen: ") + strerror(errno));
    Ready(readyFd, "error cannot listen\n");
    return 1;
  }
  const int port = ntohs(addr.sin_port);

  struct sigaction sa{};
  sa.sa_handler = OnSignal;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);
  const pid_t parent = getppid();

  VoService_Set(service.c_str(), SERVICE_RUNNING, SERVICE_NO_CHANGE);
  WriteState("running", port, s.name, s.root);
  Say("sharing " + s.root + " as \"" + s.name + "\" on 127.0.0.1:" + std::to_string(port));
  Ready(readyFd, "ok " + std::to_string(port) + "\n");

  // Serves until stopped, or until the program that started it is gone.
  while (!g_stop && getppid() == parent) {
    pollfd p = {ls, POLLIN, 0};
    const int r = poll(&p, 1, 250);
    if (r <= 0) continue;
    const int c = accept4(ls, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) continue;
    Serve(s, c);
    close(c);
  }
  close(ls);
  VoService_Set(service.c_str(), SERVICE_STOPPED, SERVICE_NO_CHANGE);
  WriteState("stopped", 0, s.name, s.root);
  Say("stopped");
  return 0;
}
