#include "MediaRequest.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

// The request path decoded; false for a bad escape or a NUL.
bool UrlDecode(const std::string& in, std::string& out) {
  out.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '%') {
      if (in[i] == '\0') return false;
      out += in[i];
      continue;
    }
    if (i + 2 >= in.size() || !isxdigit(static_cast<unsigned char>(in[i + 1])) ||
        !isxdigit(static_cast<unsigned char>(in[i + 2])))
      return false;
    const char c = static_cast<char>(strtol(in.substr(i + 1, 2).c_str(), nullptr, 16));
    if (c == '\0') return false;
    out += c;
    i += 2;
  }
  return true;
}

// The decimal number s[i..j); false for no digits or another character.  A number too large
// for 64 bits is the largest one (past the end of any file).
bool Number(const std::string& s, size_t i, size_t j, uint64_t& n) {
  if (i >= j) return false;
  n = 0;
  for (; i < j; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    const uint64_t d = static_cast<uint64_t>(s[i] - '0');
    n = n > (UINT64_MAX - d) / 10 ? UINT64_MAX : n * 10 + d;
  }
  return true;
}

// A byte no field of a request may hold: a control byte other than a tab.
bool Control(unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; }

}  // namespace

bool HeadTakenWhole(std::string_view head, std::vector<std::string_view> fields) {
  std::sort(fields.begin(), fields.end(),
            [](std::string_view a, std::string_view b) { return std::less<const char*>()(a.data(), b.data()); });
  const char* at = head.data();
  const char* const end = head.data() + head.size();
  auto blank = [](const char* from, const char* to) {
    return std::all_of(from, to, [](char c) { return c == '\0' || c == ' ' || c == '\t'; });
  };
  for (std::string_view f : fields) {
    if (f.empty()) continue;
    if (f.data() < head.data() || f.data() + f.size() > end) return false;  // not where it was read
    if (std::any_of(f.begin(), f.end(), [](char c) { return Control(static_cast<unsigned char>(c)); })) return false;
    if (f.data() > at && !blank(at, f.data())) return false;  // something left between fields
    at = std::max(at, f.data() + f.size());
  }
  return blank(at, end);
}

ByteRange ParseByteRange(const char* header, uint64_t size) {
  ByteRange whole;
  if (!header) return whole;
  const std::string h = header;
  const size_t eq = h.find('=');
  if (eq != 5 || strncasecmp(h.c_str(), "bytes", 5) != 0) return whole;
  // The list's elements, blank space around them and empty ones left out: exactly one range.
  std::string spec;
  size_t i = eq + 1;
  while (i <= h.size()) {
    size_t j = h.find(',', i);
    if (j == std::string::npos) j = h.size();
    size_t a = i, b = j;
    while (a < b && (h[a] == ' ' || h[a] == '\t')) ++a;
    while (b > a && (h[b - 1] == ' ' || h[b - 1] == '\t')) --b;
    if (b > a) {
      if (!spec.empty()) return whole;  // several ranges: the whole file
      spec = h.substr(a, b - a);
    }
    i = j + 1;
  }
  const size_t dash = spec.find('-');
  if (dash == std::string::npos) return whole;
  ByteRange r;
  uint64_t first = 0, last = 0;
  if (dash == 0) {  // the last N bytes
    if (!Number(spec, 1, spec.size(), last)) return whole;
    if (last == 0) {
      r.kind = ByteRange::Unsatisfiable;
      return r;
    }
    if (size == 0) return whole;
    r.kind = ByteRange::Part;
    r.first = size - std::min(last, size);
    r.last = size - 1;
    return r;
  }
  if (!Number(spec, 0, dash, first)) return whole;
  if (dash + 1 == spec.size()) last = UINT64_MAX;
  else if (!Number(spec, dash + 1, spec.size(), last) || last < first) return whole;
  if (first >= size) {
    r.kind = ByteRange::Unsatisfiable;
    return r;
  }
  r.kind = ByteRange::Part;
  r.first = first;
  r.last = std::min(last, size - 1);
  return r;
}

bool ValidHost(const char* value) {
  if (!value) return false;
  std::string v = value;
  const size_t a = v.find_first_not_of(" \t"), b = v.find_last_not_of(" \t");
  v = a == std::string::npos ? std::string() : v.substr(a, b - a + 1);
  size_t end = v.size();  // where the host ends and ":port" begins
  if (!v.empty() && v[0] == '[') {  // an address literal: "[" hex digits, ':' and '.' "]"
    end = v.find(']');
    if (end == std::string::npos || end == 1) return false;
    for (size_t i = 1; i < end; ++i)
      if (!isxdigit(static_cast<unsigned char>(v[i])) && v[i] != ':' && v[i] != '.') return false;
    ++end;
    if (end < v.size() && v[end] != ':') return false;
  } else {
    end = std::min(v.find(':'), v.size());
    for (size_t i = 0; i < end; ++i) {
      const unsigned char c = static_cast<unsigned char>(v[i]);
      // A registered name: unreserved characters, escapes and sub-delimiters.
      if (!isalnum(c) && !strchr("-._~%!$&'()*+,;=", c)) return false;
    }
  }
  for (size_t i = end + 1; i < v.size(); ++i)  // the port: digits only (may be empty)
    if (!isdigit(static_cast<unsigned char>(v[i]))) return false;
  return true;
}

MediaRequest ParseMediaRequest(const std::string& head) {
  MediaRequest r;
  const std::string line = head.substr(0, head.find_first_of("\r\n"));
  // The line ends in CR LF or LF; a raw control byte in it is refused, never cut at.
  const bool ended = line.size() < head.size() && (head[line.size()] == '\n' || head.compare(line.size(), 2, "\r\n") == 0);
  if (!ended || std::any_of(line.begin(), line.end(), [](char c) { return Control(static_cast<unsigned char>(c)); })) {
    r.status = 400;
    return r;
  }
  const size_t a = line.find(' ');
  const size_t b = a == std::string::npos ? a : line.find(' ', a + 1);
  if (b == std::string::npos) {
    r.status = 400;
    return r;
  }
  const std::string method = line.substr(0, a);
  r.head = method == "HEAD";
  if (method != "GET" && !r.head) {
    r.status = 405;
    return r;
  }
  r.target = line.substr(a + 1, b - a - 1);
  if (const size_t q = r.target.find_first_of("?#"); q != std::string::npos) r.target.resize(q);
  // The absolute form ("http://host:port/path", as a client speaking to a proxy writes it)
  // names the same resource as its path: its authority must be a host (no user part, not
  // empty); an empty path is the folder itself.
  if (r.target.size() >= 7 && strncasecmp(r.target.c_str(), "http://", 7) == 0) {
    const size_t slash = r.target.find('/', 7);
    const std::string authority = r.target.substr(7, slash == std::string::npos ? std::string::npos : slash - 7);
    if (authority.empty() || authority[0] == ':' || !ValidHost(authority.c_str())) {
      r.status = 400;
      return r;
    }
    r.target = slash == std::string::npos ? "/" : r.target.substr(slash);
  }
  std::string path;
  if (r.target.empty() || r.target[0] != '/' || !UrlDecode(r.target, path)) {
    r.status = 400;
    return r;
  }
  // No segment may climb: "..", also when it was escaped, is refused before the file system
  // is asked.  Every other name is a file's name as the share holds it: only '/' separates
  // (a backslash, a percent sign, "..." or "a..b" are characters of a name).
  size_t i = 1;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    const std::string seg = path.substr(i, j - i);
    if (seg == "..") {
      r.status = 403;
      return r;
    }
    i = j + 1;
  }
  const size_t first = path.find_first_not_of('/');
  r.path = first == std::string::npos ? std::string() : path.substr(first);
  return r;
}
