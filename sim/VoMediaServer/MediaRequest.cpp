#include "MediaRequest.h"

#include <cctype>
#include <cstdlib>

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

}  // namespace

MediaRequest ParseMediaRequest(const std::string& head) {
  MediaRequest r;
  const std::string line = head.substr(0, head.find_first_of("\r\n"));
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
