// VoMediaServer.exe: the simulated media server that shares one folder with Wi-Fi Direct
// peers under a friendly name.
//
//   VoMediaServer.exe --service NAME --name FRIENDLY --folder PATH [--ready-fd N]
//
// It serves the folder read-only over HTTP on 127.0.0.1 (a port of the system's choice):
// files inside the folder and listings of the folder's own directories; nothing outside it,
// also not through links.  The folder is opened once at the start and every name is found
// below that descriptor, so the folder renamed or replaced by a link while it runs serves
// nothing else; a folder that another user could change (theirs, writable by others, or in a
// folder where others could rename it) is refused at the start ("error WHY").  Its working
// folder is the shared folder, so its path now (/proc/PID/cwd) is where the folder has been
// renamed or moved to; a folder removed while it runs ends it.  While it runs,
// its service NAME is "running" in the service store; when it ends (SIGTERM, SIGINT, or the
// program that started it ends) the service is "stopped" again.  A start the service store
// cannot record is refused: it does not serve.
// Its state is the file "VoMediaServer.state" of the simulation's state directory (State,
// Pid, Port, FriendlyName, Folder: the shared folder's path at the start).  With --ready-fd
// it writes "ok PORT\n" or "error REASON\n" to that descriptor once it serves or has failed,
// then closes it.
// Connections are served side by side by the HTTP library's threads, up to 4096 at a time
// (fewer when the system allows fewer open files), so slow or silent clients delay nobody
// else until they hold all of them; one idle for 10 seconds (VO_MEDIA_IDLE_SECONDS) is
// closed, except that a connection sending a file waits an hour for a reader that pauses.  A
// folder it may not read is refused at the start ("error the folder cannot be read: REASON");
// a folder that becomes unreadable while it serves is answered with 403, never listed as
// empty, and so is every path below it.
// A file is answered whole or in a single byte range (206, 416 past its end), with its type
// from the system's table by its name (/etc/mime.types) and its validators (a strong ETag,
// Last-Modified); a range under an If-Range that is not the file's validator is answered with
// the whole file.  A file that ends before the length announced (cut short while it is sent)
// closes its connection once the reader has taken what its socket holds (kSendQueue).  A
// request line or header with a raw control byte (a NUL, a bare CR) is refused (400), never
// cut at it.  A request of HTTP/1.1 needs one valid Host (else 400); a
// target in absolute form ("http://host/path") is served by its path.  A folder's listing
// links its folders with a closing "/" and its parent, and a folder asked for without the "/"
// is sent there (301) before it is read.
// Its state file is written anew at every start; a start that cannot write it, or cannot mark
// the service running, answers "nostore ERRNO REASON" and serves nothing.
// Exit code 0 after a stop, 1 when it could not start, 2 on bad arguments, 3 after a stop the
// service store could not record (it still says "running").
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <strings.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <microhttpd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "MediaRequest.h"
#include "MediaTypes.h"
#include "windows.h"
#include "winapi_ext.h"

namespace {

constexpr int kBacklog = 256;
constexpr unsigned kThreads = 4, kMaxConnections = 4096, kIdleSeconds = 10;
// How long a connection that sends a file waits for its reader: a player that pauses stops
// reading, and the file would be cut while the user is not looking.
constexpr unsigned kFileIdleSeconds = 3600;
constexpr const char* kMediaTypesTable = "/etc/mime.types";
constexpr rlim_t kSpareFiles = 64;  // open files beside the connections (the library's own, the log)

volatile sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

// A line at a trace level of the starting program's DebugMode (see VoTraceA): 1 failures, 3
// traces; a level below 0 for what the user must act on, always written.
void Say(const std::string& line, int level = 3) { VoTraceA(level, ("[VoMediaServer] " + line + "\n").c_str()); }

// A value of the state file on one line: a backslash and every control character (a line
// break in a folder's name) written as an escape ("\\", "\n", "\r", "\xHH").
std::string StateValue(const std::string& v) {
  std::string o;
  for (unsigned char c : v) {
    if (c == '\\') o += "\\\\";
    else if (c == '\n') o += "\\n";
    else if (c == '\r') o += "\\r";
    else if (c < 0x20 || c == 0x7F) {
      char b[8];
      snprintf(b, sizeof b, "\\x%02X", c);
      o += b;
    } else o += static_cast<char>(c);
  }
  return o;
}

// The lines of a state file that are none of its keys ("State", "Pid", "Port",
// "FriendlyName", "Folder"), or hold a NUL byte: damaged.
std::vector<int> DamagedStateLines(const std::string& text, std::string* lines) {
  static const char* const kKeys[] = {"State=", "Pid=", "Port=", "FriendlyName=", "Folder="};
  std::vector<int> out;
  VoForEachLine(text, [&](const std::string& line, int n, size_t, size_t) {
    if (line.empty()) return;
    bool good = line.find('\0') == std::string::npos &&
                std::any_of(std::begin(kKeys), std::end(kKeys), [&](const char* k) { return line.rfind(k, 0) == 0; });
    if (good) return;
    out.push_back(n);
    *lines += line + "\n";
  });
  return out;
}

// The state file, written whole (a temporary file of its own, then rename), mode 0600, and
// only in a state directory of the user's own.  It follows the rule of every stored file (see
// VoStore_Read), under the folder's lock: anything but the user's own file at its name (a
// folder, a FIFO, another user's file) is set aside whole and told, the user's own file that
// cannot be read now is left as it is, not written over, and a damaged line is kept beside it
// ("VoMediaServer.state.bad") and told, or, when no name there takes it, written back.
// Why a write of the server's state was refused: the error's code (as GetLastError gives it)
// and its cause in words.
struct Refusal {
  DWORD code = 0;
  std::string why;
};

// False when the file was not written, *refusal (when given) naming the cause.
bool WriteState(const std::string& state, int port, const std::string& name, const std::string& folder,
                Refusal* refusal = nullptr) {
  auto refuse = [refusal](int e, const std::string& why) {
    if (refusal) *refusal = Refusal{VoError_FromErrno(e), why};
    return false;
  };
  std::string dir, why;
  if (!VoStateDir(&dir, &why)) {
    const int e = errno ? errno : EACCES;
    Say(why + "; the state file is not written", -1);
    return refuse(e, why);
  }
  const std::string path = dir + "/VoMediaServer.state";
  std::string text = "State=" + StateValue(state) + "\nPid=" + std::to_string(getpid()) + "\nPort=" +
                     std::to_string(port) + "\nFriendlyName=" + StateValue(name) + "\nFolder=" + StateValue(folder) +
                     "\n";
  VoStoreLock lock(dir);
  std::string old, kept;
  const int r = VoStore_ReadText(path, 64u << 10, &old, &why, &kept);
  if (r == VOSTORE_SET_ASIDE) {
    Say("the state file " + path + " could not be read (" + why + "); it was kept as " + kept +
            " and is written anew",
        -1);
  } else if (r == VOSTORE_FAILED) {
    const int e = errno ? errno : EIO;
    Say("the state file " + path + " cannot be read now (" + why + "); it is left as it is and not written", -1);
    return refuse(e, "it cannot be read now (" + why + ")");
  } else if (r == VOSTORE_READ) {
    static bool told = false;  // once a run: a line that stays is written back at every write
    std::string lines;
    if (!DamagedStateLines(old, &lines).empty()) {
      char at[4352] = "";
      if (VoStore_KeepLines(path.c_str(), lines.data(), lines.size(), at, sizeof at)) {
        if (!told) Say("damaged lines of the state file " + path + " were kept in " + at, -1);
      } else {
        if (!told)
          Say("damaged lines of the state file " + path + " could not be kept beside it (" + strerror(errno) +
                  "), so they stay in it",
              -1);
        text += lines;
      }
      told = true;
    }
  }
  if (VoFile_WriteWhole(path, text, 0600, VOFILE_FORCE_MODE)) return true;
  const int e = errno ? errno : EIO;
  Say("the state file " + path + " cannot be written: " + strerror(e), -1);
  return refuse(e, strerror(e));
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

// A descriptor closed when it goes out of scope.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  Fd& operator=(Fd&& o) noexcept {
    if (this != &o) {
      Reset();
      fd_ = o.fd_;
      o.fd_ = -1;
    }
    return *this;
  }
  ~Fd() { Reset(); }
  int get() const { return fd_; }

 private:
  void Reset() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  int fd_ = -1;
};

struct Server {
  Fd folder;          // the shared folder, opened once at the start: every name is found below it
  std::string root;   // its path at the start (resolved), as the state file and the log give it
  std::string name;   // the friendly name
  MediaTypes types;   // a file's type by its name
};

// One answer: the connection closed after it (so the long wait of a file's connection never
// carries over to a next request), HEAD without the body.
MHD_Result Queue(MHD_Connection* c, unsigned code, MHD_Response* r, const std::string& type) {
  if (!r) return MHD_NO;
  MHD_add_response_header(r, "Server", "VoMediaServer");
  MHD_add_response_header(r, "Content-Type", type.c_str());
  MHD_add_response_header(r, "Connection", "close");
  const MHD_Result ok = MHD_queue_response(c, code, r);
  MHD_destroy_response(r);
  return ok;
}

MHD_Result Reply(MHD_Connection* c, unsigned code, const std::string& type, const std::string& body) {
  return Queue(c, code, MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()),
                                                        MHD_RESPMEM_MUST_COPY),
               type);
}

// Where a request's path leads.
enum class Place { Inside, Unreadable, Nowhere };

// What a path inside the share leads to: the folder that holds it (open, a descriptor that
// only names it) and its name there ("." for a folder itself, which dir then is), and its
// names below the shared folder, links resolved.
struct Found {
  Fd dir;
  std::string name = ".";
  std::vector<std::string> names;
  bool IsFolder() const { return name == "."; }
};

// The folder at names below the shared folder, each name a folder of its own (no link
// followed): opened, or -1.
Fd OpenBelow(const Server& s, const std::vector<std::string>& names) {
  Fd at(fcntl(s.folder.get(), F_DUPFD_CLOEXEC, 0));
  for (const std::string& n : names) {
    if (at.get() < 0) break;
    at = Fd(openat(at.get(), n.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  }
  return at;
}

// A path inside the shared folder (the folder itself included), resolved: Inside; Nowhere
// for anything that leads outside it or does not exist; Unreadable when a folder inside the
// shared folder may not be searched on the way, so that what lies below cannot be known.
// Every name is looked up in the folder the walk stands in, from the shared folder's own
// descriptor, one name at a time, none followed by the system: the shared folder renamed or
// replaced by a link while the server runs, a link swapped in on the way, lead nowhere else.
// A link is followed by its text: a relative one from where it stands, an absolute one only
// when it names a place in the shared folder by the folder's path at the start.  A link out,
// however it leads there, is Nowhere like a missing target, so nothing about what lies
// outside is told.
Place Locate(const Server& s, const std::string& rel, Found& found) {
  constexpr int kMaxLinks = 40;  // as the kernel follows at most
  std::vector<std::string> todo;  // the names still to follow, the next one last
  // A path's names; one that ends in '/' names a folder, as "." after its last name says.
  auto push = [&todo](const std::string& path) {
    std::vector<std::string> names;
    size_t i = 0;
    while (i <= path.size()) {
      size_t j = path.find('/', i);
      if (j == std::string::npos) j = path.size();
      if (j > i) names.push_back(path.substr(i, j - i));
      i = j + 1;
    }
    if (!names.empty() && path.back() == '/') names.push_back(".");
    todo.insert(todo.end(), names.rbegin(), names.rend());
  };
  found = Found{};
  found.dir = OpenBelow(s, {});
  push(rel);
  int links = 0;
  while (!todo.empty()) {
    const std::string name = todo.back();
    todo.pop_back();
    if (found.dir.get() < 0) return Place::Nowhere;
    if (!found.IsFolder()) return Place::Nowhere;  // a name below a file
    if (name == ".") continue;
    if (name == "..") {
      if (found.names.empty()) return Place::Nowhere;  // out of the share
      found.names.pop_back();
      found.dir = OpenBelow(s, found.names);
      continue;
    }
    Fd next(openat(found.dir.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (next.get() < 0 || fstat(next.get(), &st) != 0) {
      // EACCES: the folder the walk stands in may not be searched.
      return errno == EACCES ? Place::Unreadable : Place::Nowhere;
    }
    if (S_ISLNK(st.st_mode)) {
      if (++links > kMaxLinks) return Place::Nowhere;
      char target[PATH_MAX];
      const ssize_t n = readlinkat(next.get(), "", target, sizeof target);
      if (n <= 0 || n >= (ssize_t)sizeof target) return Place::Nowhere;
      std::string t(target, static_cast<size_t>(n));
      if (t[0] == '/') {
        if (t != s.root && t.compare(0, s.root.size() + 1, s.root + "/") != 0) return Place::Nowhere;
        t.erase(0, s.root.size());
        found.names.clear();
        found.dir = OpenBelow(s, {});
      }
      push(t);
      continue;
    }
    found.names.push_back(name);
    if (S_ISDIR(st.st_mode)) found.dir = std::move(next);
    else found.name = name;
  }
  return found.dir.get() < 0 ? Place::Nowhere : Place::Inside;
}

// Where a folder inside the share lies for a client: "/" for the shared folder, else "/" and
// its names below the shared folder, each escaped, ending in "/".
std::string SharePlace(const std::vector<std::string>& names) {
  std::string place = "/";
  for (const std::string& n : names) place += UrlEscape(n) + "/";
  return place;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string path;
  for (const std::string& n : names) path += n + "/";
  return path;
}

// Whether the entry `name` of the folder dir is a folder of the share: a folder, or a
// link that leads to one inside the share (a link out is listed as a file is, so that its
// listing tells nothing of what lies outside).
bool FolderEntry(const Server& s, const Found& dir, const std::string& name) {
  struct stat st;
  if (fstatat(dir.dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (!S_ISLNK(st.st_mode)) return S_ISDIR(st.st_mode);
  Found f;
  return Locate(s, Joined(dir.names) + name, f) == Place::Inside && f.IsFolder();
}

// The listing of a folder; false when the folder cannot be read (never shown as empty).  A
// folder's link ends in "/", and a folder below the shared one links to its parent first.
bool Listing(const Server& s, const Found& dir, std::string& body) {
  std::vector<std::string> names;
  const int fd = openat(dir.dir.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* d = fd < 0 ? nullptr : fdopendir(fd);
  if (!d) {
    if (fd >= 0) close(fd);
    return false;
  }
  while (dirent* e = readdir(d))
    if (e->d_name[0] != '.') names.push_back(e->d_name);
  closedir(d);
  std::sort(names.begin(), names.end());
  // Links from the folder's place in the share, never from the request as it was written
  // ("//" would make "//name", another host to a browser).
  const std::string base = SharePlace(dir.names);
  body = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + HtmlEscape(s.name) +
         "</title></head><body>\n<h1>" + HtmlEscape(s.name) + "</h1>\n<ul>\n";
  if (!dir.names.empty()) {
    const std::string parent = base.substr(0, base.find_last_of('/', base.size() - 2) + 1);
    body += "<li><a href=\"" + HtmlEscape(parent) + "\">..</a></li>\n";
  }
  for (const std::string& n : names) {
    const std::string slash = FolderEntry(s, dir, n) ? "/" : "";
    body += "<li><a href=\"" + HtmlEscape(base + UrlEscape(n) + slash) + "\">" + HtmlEscape(n + slash) +
            "</a></li>\n";
  }
  body += "</ul></body></html>\n";
  return true;
}

// The body of a file's answer: `length` bytes of the open file from `first` on, read as the
// client takes them.  A file that ends before them (cut short while it is sent) ends the
// answer with an error, so that the library closes the connection at once: the reader sees a
// body shorter than announced, and the connection's place and the file are freed.
struct FileBody {
  int fd;
  uint64_t first, length;
};

constexpr size_t kFileBlock = 32 << 10;  // read at a time, held by each answer that sends a file
// What the socket of a connection that sends a file may hold (the system doubles it for its
// own use).  The system would grow it to megabytes for a reader that reads fast once: a
// reader that then reads slowly, or stops, holds no more than this beside the block read last,
// so a file cut short while it is sent is seen (its connection ended, the file let go) once
// the reader has taken about this much more, at whatever pace it reads.
constexpr int kSendQueue = 64 << 10;

ssize_t ReadFileBody(void* cls, uint64_t pos, char* buf, size_t max) {
  const FileBody& b = *static_cast<const FileBody*>(cls);
  if (pos >= b.length) return MHD_CONTENT_READER_END_OF_STREAM;
  const size_t want = static_cast<size_t>(std::min<uint64_t>(max, b.length - pos));
  for (;;) {
    const ssize_t n = pread(b.fd, buf, want, static_cast<off_t>(b.first + pos));
    if (n > 0) return n;
    if (n < 0 && errno == EINTR) continue;
    return MHD_CONTENT_READER_END_WITH_ERROR;  // ended early (0), or cannot be read
  }
}

void FreeFileBody(void* cls) {
  const FileBody* b = static_cast<const FileBody*>(cls);
  close(b->fd);
  delete b;
}

// A file's validators: a strong entity tag that changes with every change of the file (its
// inode, size and modification time to the nanosecond), and its modification time as an HTTP
// date.  The date is given only once the second it names is over: a file changed twice within
// that second would give two contents one date, which could then not tell them apart
// (empty then).
struct Validators {
  std::string etag, lastModified;
};

Validators FileValidators(const struct stat& st) {
  Validators v;
  char tag[96];
  snprintf(tag, sizeof tag, "\"%llx-%llx-%llx.%lx\"", static_cast<unsigned long long>(st.st_ino),
           static_cast<unsigned long long>(st.st_size), static_cast<unsigned long long>(st.st_mtim.tv_sec),
           static_cast<unsigned long>(st.st_mtim.tv_nsec));
  v.etag = tag;
  if (st.st_mtim.tv_sec < time(nullptr)) {
    tm t{};
    char date[64];
    if (gmtime_r(&st.st_mtim.tv_sec, &t) && strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S GMT", &t))
      v.lastModified = date;
  }
  return v;
}

// Whether a Range may be answered as asked: true without If-Range; with it, only when its
// validator is the file's own, by exact match (an entity tag, or the date the file's
// Last-Modified gives).  A weak tag, another tag or another date: the file may have changed
// since the client's part of it, and the whole file is sent.
bool RangeStillValid(MHD_Connection* c, const Validators& v) {
  const char* given = MHD_lookup_connection_value(c, MHD_HEADER_KIND, MHD_HTTP_HEADER_IF_RANGE);
  if (!given) return true;
  std::string value = given;
  const size_t a = value.find_first_not_of(" \t"), b = value.find_last_not_of(" \t");
  value = a == std::string::npos ? std::string() : value.substr(a, b - a + 1);
  if (!value.empty() && value[0] == '"') return value == v.etag;
  if (value.rfind("W/", 0) == 0) return false;
  return !v.lastModified.empty() && value == v.lastModified;
}

// The answer for the file asked for as name, from its open descriptor f (owned from here on:
// closed here or once its answer ends): the whole file (200), the part a single byte range
// asks for (206), or 416 for a range that lies past its end; a range under an If-Range that
// does not match is ignored (the whole file).  Every answer carries the file's validators.
// Its type follows the name asked for (a link's own name, as the listing shows it).  Sent as
// fast as the client reads, and waited for while the client pauses.
MHD_Result SendFile(const Server& s, MHD_Connection* c, const std::string& name, int f, const struct stat& st) {
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  const Validators v = FileValidators(st);
  auto validators = [&v](MHD_Response* r) {
    MHD_add_response_header(r, MHD_HTTP_HEADER_ACCEPT_RANGES, "bytes");
    MHD_add_response_header(r, MHD_HTTP_HEADER_ETAG, v.etag.c_str());
    if (!v.lastModified.empty()) MHD_add_response_header(r, MHD_HTTP_HEADER_LAST_MODIFIED, v.lastModified.c_str());
  };
  const char* rangeHeader = MHD_lookup_connection_value(c, MHD_HEADER_KIND, MHD_HTTP_HEADER_RANGE);
  const ByteRange range = ParseByteRange(rangeHeader && RangeStillValid(c, v) ? rangeHeader : nullptr, size);
  if (range.kind == ByteRange::Unsatisfiable) {
    close(f);
    const std::string body = "range not satisfiable\n";
    MHD_Response* r =
        MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
    if (!r) return MHD_NO;
    validators(r);
    MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_RANGE, ("bytes */" + std::to_string(size)).c_str());
    return Queue(c, MHD_HTTP_RANGE_NOT_SATISFIABLE, r, "text/plain");
  }
  const bool part = range.kind == ByteRange::Part;
  const uint64_t first = part ? range.first : 0, length = part ? range.last - range.first + 1 : size;
  auto* body = new FileBody{f, first, length};
  MHD_Response* r = MHD_create_response_from_callback(length, kFileBlock, &ReadFileBody, body, &FreeFileBody);
  if (!r) {
    FreeFileBody(body);
    return MHD_NO;
  }
  validators(r);
  if (part) {
    const std::string told =
        "bytes " + std::to_string(range.first) + "-" + std::to_string(range.last) + "/" + std::to_string(size);
    MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_RANGE, told.c_str());
  }
  const MHD_Result ok = Queue(c, part ? MHD_HTTP_PARTIAL_CONTENT : MHD_HTTP_OK, r, s.types.Of(name));
  if (ok != MHD_YES) return ok;
  MHD_set_connection_option(c, MHD_CONNECTION_OPTION_TIMEOUT, kFileIdleSeconds);
  if (const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD))
    setsockopt(info->connect_fd, SOL_SOCKET, SO_SNDBUF, &kSendQueue, sizeof kSendQueue);
  return ok;
}

// The library hands the request's path over as it came (the escapes are decoded by
// ParseMediaRequest, which refuses what climbs out of the folder before decoding matters).
size_t KeepEscapes(void*, MHD_Connection*, char* s) { return strlen(s); }

MHD_Result CountHost(void* cls, MHD_ValueKind, const char* key, const char*) {
  if (strcasecmp(key, MHD_HTTP_HEADER_HOST) == 0) ++*static_cast<int*>(cls);
  return MHD_YES;
}

// HTTP/1.1's rule for Host: a request of HTTP/1.1 without it, one with more than one, and one
// whose Host is no host are refused (400).  HTTP/1.0 may leave it out.
bool HostAsRequired(MHD_Connection* c, const char* version) {
  int hosts = 0;
  MHD_get_connection_values(c, MHD_HEADER_KIND, &CountHost, &hosts);
  if (hosts > 1) return false;
  if (hosts == 0) return version && strcmp(version, MHD_HTTP_VERSION_1_0) == 0;
  return ValidHost(MHD_lookup_connection_value(c, MHD_HEADER_KIND, MHD_HTTP_HEADER_HOST));
}

MHD_Result CollectField(void* cls, MHD_ValueKind, const char* key, size_t keySize, const char* value, size_t valueSize) {
  auto& fields = *static_cast<std::vector<std::string_view>*>(cls);
  fields.emplace_back(key, keySize);
  if (value) fields.emplace_back(value, valueSize);
  return MHD_YES;
}

// Whether the library took the request head whole (see HeadTakenWhole): it cuts a field at a
// raw NUL byte without a word, and a bare CR stays inside one.  The head lies in the
// library's buffer from the method on, its fields (the method, the target and its query, the
// version, every header's name and value) cut in place.
bool TakenWhole(MHD_Connection* c, const char* url, const char* method, const char* version) {
  const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_REQUEST_HEADER_SIZE);
  if (!info) return false;
  std::vector<std::string_view> fields = {method, url, version};
  MHD_get_connection_values_n(c, static_cast<MHD_ValueKind>(MHD_HEADER_KIND | MHD_GET_ARGUMENT_KIND), &CollectField,
                              &fields);
  return HeadTakenWhole(std::string_view(method, info->header_size), std::move(fields));
}

MHD_Result Serve(void* cls, MHD_Connection* c, const char* url, const char* method, const char* version,
                 const char*, size_t* uploadSize, void**) {
  const Server& s = *static_cast<const Server*>(cls);
  if (*uploadSize != 0) return MHD_NO;  // nothing is uploaded to a read-only share
  if (!TakenWhole(c, url, method, version)) return Reply(c, 400, "text/plain", "bad request: a control byte\n");
  if (!HostAsRequired(c, version)) return Reply(c, 400, "text/plain", "bad request: no valid Host\n");
  const MediaRequest r = ParseMediaRequest(std::string(method) + " " + url + " HTTP/1.0\r\n\r\n");
  if (r.status == 400) return Reply(c, 400, "text/plain", "bad request\n");
  if (r.status == 405) return Reply(c, 405, "text/plain", "read only\n");
  if (r.status != 0) return Reply(c, 403, "text/plain", "outside the shared folder\n");
  Found found;
  switch (Locate(s, r.path, found)) {
    case Place::Inside: break;
    case Place::Unreadable: return Reply(c, 403, "text/plain", "cannot read\n");
    case Place::Nowhere: return Reply(c, 404, "text/plain", "not found\n");
  }
  if (found.IsFolder()) {
    // A folder is asked for by its place ending in "/", which relative links in it start
    // from; any other spelling is sent there, before the folder is read.
    if (r.target.back() != '/') {
      MHD_Response* moved = MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
      if (moved) MHD_add_response_header(moved, MHD_HTTP_HEADER_LOCATION, SharePlace(found.names).c_str());
      return Queue(c, MHD_HTTP_MOVED_PERMANENTLY, moved, "text/plain");
    }
    std::string body;
    if (!Listing(s, found, body)) return Reply(c, 403, "text/plain", "cannot read\n");
    return Reply(c, 200, "text/html; charset=utf-8", body);
  }
  const int f = openat(found.dir.get(), found.name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  struct stat st;
  if (f < 0) {
    const bool denied = errno == EACCES;
    return Reply(c, denied ? 403 : 404, "text/plain", denied ? "cannot read\n" : "not found\n");
  }
  if (fstat(f, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(f);
    return Reply(c, 404, "text/plain", "not found\n");
  }
  return SendFile(s, c, r.path, f, st);
}

// How many connections may be open at a time.  Each one takes its socket and, while it sends
// a file, the open file: the soft limit of open files is raised as far as that needs and the
// hard limit allows, and where it stays below, the connections are fewer.
unsigned ConnectionLimit() {
  constexpr rlim_t want = 2 * rlim_t{kMaxConnections} + kSpareFiles;
  rlimit rl{};
  if (getrlimit(RLIMIT_NOFILE, &rl) != 0) return kThreads;
  if (rl.rlim_cur != RLIM_INFINITY && rl.rlim_cur < want) {
    rlimit up = rl;
    up.rlim_cur = rl.rlim_max == RLIM_INFINITY || rl.rlim_max >= want ? want : rl.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &up) == 0) rl = up;
  }
  if (rl.rlim_cur == RLIM_INFINITY || rl.rlim_cur >= want) return kMaxConnections;
  const rlim_t fit = rl.rlim_cur > kSpareFiles ? (rl.rlim_cur - kSpareFiles) / 2 : 0;
  return std::max(kThreads, static_cast<unsigned>(fit));
}

// The time a connection may make no progress before it is closed while it sends no file: its
// request head, an answer that is not a file.  VO_MEDIA_IDLE_SECONDS (1 to 3600) changes it.
unsigned IdleSeconds() {
  const char* v = getenv("VO_MEDIA_IDLE_SECONDS");
  char* end = nullptr;
  const long n = v ? strtol(v, &end, 10) : 0;
  return v && *v && !*end && n >= 1 && n <= 3600 ? static_cast<unsigned>(n) : kIdleSeconds;
}

// The service's state in the service store; false, with the store's refusal, when the store
// cannot be written now.  The server's only write of the store.
bool MarkService(const std::string& service, DWORD state, Refusal* refusal) {
  char text[512] = "";
  if (VoService_Set(service.c_str(), state, SERVICE_NO_CHANGE, text, sizeof text)) return true;
  refusal->code = GetLastError();
  refusal->why = text[0] ? text : "the store refused it";
  return false;
}

// The service marked stopped; a store that cannot be written is told (it shows the service
// running until the driver library marks it stopped after the server has ended), and false.
bool StopService(const std::string& service) {
  Refusal refusal;
  if (MarkService(service, SERVICE_STOPPED, &refusal)) return true;
  Say("the service " + service + " cannot be marked stopped in the service store (" + refusal.why + ")", -1);
  return false;
}

// The answer of a start whose state could not be recorded: "nostore CODE REASON", CODE the
// error's code as GetLastError gives it.
std::string NoStore(const Refusal& refusal, const std::string& what) {
  return "nostore " + std::to_string(refusal.code) + " " + what + ": " + refusal.why + "\n";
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
    // What is wrong with a value given, before the usage line.
    std::string why;
    auto check = [&](const char* option, const std::string& v, size_t most) {
      if (!why.empty()) return;
      if (v.size() > most) why = std::string(option) + " takes " + std::to_string(v.size()) + " bytes, at most " +
                                 std::to_string(most) + " fit";
      for (size_t i = 0; why.empty() && i < v.size(); ++i)
        if (const unsigned char c = static_cast<unsigned char>(v[i]); c < 0x20 || c == 0x7F) {
          char b[96];
          snprintf(b, sizeof b, "%s holds a control character (byte 0x%02X at byte %zu)", option, c, i + 1);
          why = b;
        }
    };
    check("--name", name, 63);
    check("--service", service, 255);
    if (!why.empty()) fprintf(stderr, "VoMediaServer.exe: %s\n", why.c_str());
    fprintf(stderr, "usage: VoMediaServer.exe --service NAME --name FRIENDLY --folder PATH [--ready-fd N]\n");
    if (readyFd >= 0) Ready(readyFd, "error bad arguments" + (why.empty() ? std::string() : ": " + why) + "\n");
    return 2;
  }
  Server s;
  s.name = name;
  char buf[PATH_MAX];
  struct stat st;
  if (realpath(folder.c_str(), buf)) s.folder = Fd(open(buf, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (s.folder.get() < 0 || fstat(s.folder.get(), &st) != 0) {
    Say("the folder " + folder + " is no folder", 1);
    Ready(readyFd, "error no folder\n");
    return 1;
  }
  s.root = buf;
  // A folder it may not list, or not open what lies in it, would be served as an empty one.
  if (faccessat(s.folder.get(), ".", R_OK | X_OK, 0) != 0) {
    const std::string why = strerror(errno);
    Say("the folder " + folder + " cannot be read: " + why, 1);
    Ready(readyFd, "error the folder cannot be read: " + why + "\n");
    return 1;
  }
  if (const std::string why = VoFolderOpenToOthers(s.root); !why.empty()) {
    Say("the folder " + s.root + " " + why + ", so it is not shared", -1);
    Ready(readyFd, "error the folder " + s.root + " " + why + "\n");
    return 1;
  }
  // Its working folder is the shared folder: whoever asks where that is now (the library,
  // for the sharing window) finds it there, renamed or moved as it may be.
  if (fchdir(s.folder.get()) != 0) {
    const std::string why = strerror(errno);
    Say("the folder " + folder + " cannot be entered: " + why, 1);
    Ready(readyFd, "error the folder cannot be entered: " + why + "\n");
    return 1;
  }
  if (std::string why; !s.types.Load(kMediaTypesTable, &why))
    Say("the table of media types " + std::string(kMediaTypesTable) + " cannot be read (" + why +
            "); every file is sent as application/octet-stream",
        1);

  const int ls = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // this machine only
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (ls < 0 || bind(ls, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(ls, kBacklog) != 0 ||
      getsockname(ls, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    Say(std::string("cannot listen: ") + strerror(errno), 1);
    Ready(readyFd, "error cannot listen\n");
    return 1;
  }
  const int port = ntohs(addr.sin_port);

  struct sigaction sa{};
  sa.sa_handler = OnSignal;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);  // a file that may not grow (no room) fails its write, told above
  const pid_t parent = getppid();

  // Every connection is served at once, none waits for another: the library's threads poll
  // them all, a connection that makes no progress for kIdleSeconds is closed, and up to
  // `limit` are open at a time; a client beyond them waits in the listening queue until one
  // is closed.  Every client comes from 127.0.0.1, so a limit per address would be this one.
  const unsigned limit = ConnectionLimit();
  // The state file is written anew for this run (its process and port) before anything is
  // served: a start that cannot write it is no start, since the file would name an earlier
  // server.
  if (Refusal refusal; !WriteState("running", port, s.name, s.root, &refusal)) {
    Say("the state file cannot be written (" + refusal.why + "), so nothing is shared", -1);
    Ready(readyFd, NoStore(refusal, "the state file cannot be written"));
    close(ls);
    return 1;
  }
  // The service store is where everyone reads whether the server runs: a start it cannot
  // record is no start (the sharing window would show the service stopped while it serves).
  Refusal refusal;
  if (!MarkService(service, SERVICE_RUNNING, &refusal)) {
    Say("the service " + service + " cannot be marked running in the service store (" + refusal.why +
            "), so nothing is shared",
        -1);
    WriteState("stopped", 0, s.name, s.root);
    Ready(readyFd, NoStore(refusal, "the service state cannot be stored"));
    close(ls);
    return 1;
  }
  MHD_Daemon* d = MHD_start_daemon(
      MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL, 0, nullptr, nullptr, &Serve, &s, MHD_OPTION_LISTEN_SOCKET,
      ls, MHD_OPTION_THREAD_POOL_SIZE, kThreads, MHD_OPTION_CONNECTION_LIMIT, limit,
      MHD_OPTION_CONNECTION_TIMEOUT, IdleSeconds(), MHD_OPTION_UNESCAPE_CALLBACK, &KeepEscapes, nullptr,
      MHD_OPTION_END);
  if (!d) {
    Say("the server could not be started", 1);
    StopService(service);
    WriteState("stopped", 0, s.name, s.root);
    Ready(readyFd, "error cannot serve\n");
    close(ls);
    return 1;
  }

  Say("sharing " + s.root + " as \"" + s.name + "\" on 127.0.0.1:" + std::to_string(port) + ", up to " +
      std::to_string(limit) + " connections at a time");
  Ready(readyFd, "ok " + std::to_string(port) + "\n");

  // Serves until stopped, until the program that started it is gone, or until the folder has
  // been removed: nothing is left to share then.
  while (!g_stop && getppid() == parent) {
    struct timespec ts = {0, 250 * 1000 * 1000};
    nanosleep(&ts, nullptr);
    if (fstat(s.folder.get(), &st) == 0 && st.st_nlink == 0) {
      Say("the folder " + s.root + " has been removed, so nothing is shared", -1);
      break;
    }
  }
  MHD_stop_daemon(d);  // closes the listening socket too
  const bool recorded = StopService(service);
  WriteState("stopped", 0, s.name, s.root);
  Say(recorded ? "stopped" : "stopped; the stop is not recorded");
  return recorded ? 0 : 3;
}
