// The store's text (see registry_text.h).
#include "registry_text.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "internal.h"
#include "winapi_ext.h"

namespace vo::regstore {
namespace {

std::string Esc(const std::string& s) {
  std::string o;
  for (unsigned char c : s) {
    // A NUL byte too: the reader takes a line with one for damage.
    if (c == '%' || c == '\t' || c == '\n' || c == '\r' || c == '\0') {
      char b[4];
      snprintf(b, sizeof b, "%%%02X", c);
      o += b;
    } else {
      o += static_cast<char>(c);
    }
  }
  return o;
}
std::string Hex(const std::string& d) {
  static const char* x = "0123456789abcdef";
  std::string o;
  for (unsigned char c : d) {
    o += x[c >> 4];
    o += x[c & 15];
  }
  return o;
}
// Hexadecimal data as the store writes it: pairs of hexadecimal digits; false for anything else.
bool Unhex(const std::string& h, std::string* out) {
  if (h.size() % 2) return false;
  out->clear();
  for (size_t i = 0; i < h.size(); i += 2) {
    if (!isxdigit(static_cast<unsigned char>(h[i])) || !isxdigit(static_cast<unsigned char>(h[i + 1]))) return false;
    out->push_back(static_cast<char>(strtol(h.substr(i, 2).c_str(), nullptr, 16)));
  }
  return true;
}
// A number the store writes (a type, a state, a start type): decimal digits of a DWORD.
bool Number(const std::string& v, DWORD* out) {
  if (v.empty() || v.size() > 10 || v.find_first_not_of("0123456789") != std::string::npos) return false;
  const unsigned long long n = strtoull(v.c_str(), nullptr, 10);
  if (n > 0xFFFFFFFFull) return false;
  *out = static_cast<DWORD>(n);
  return true;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> f;
  size_t i = 0;
  while (true) {
    size_t j = line.find('\t', i);
    f.push_back(PercentDecoded(line.substr(i, j == std::string::npos ? std::string::npos : j - i)));
    if (j == std::string::npos) break;
    i = j + 1;
  }
  return f;
}

// What a damaged line held: its kind and line, and its name when that is text.
std::string DamagedEntry(const std::vector<std::string>& f, int n) {
  const std::string at = " (line " + std::to_string(n) + ")";
  const std::string name = f.size() > 1 ? VoShownName(f[1], 64) : std::string();
  if (f[0] == "K") return name.empty() ? "a key" + at : "the key " + name + at;
  if (f[0] == "V") {
    if (name.empty()) return "a value" + at;
    const std::string value = f.size() > 2 ? VoShownName(f[2]) : std::string();
    return (value.empty() ? "a value of " : "the value \"" + value + "\" of ") + name + at;
  }
  if (f[0] == "S") return name.empty() ? "a service" + at : "the service " + name + at;
  return "line " + std::to_string(n);
}

}  // namespace

// The store's text into s; a damaged line costs itself alone and is listed.
std::vector<Damaged> ReadStoreText(const std::string& text, Store& s) {
  std::vector<Damaged> damaged;
  VoForEachLine(text, [&](const std::string& line, int n, size_t, size_t) {
    if (line.empty()) return;
    const auto f = Fields(line);
    Value v;
    Service sv;
    bool good = false;
    if (line.find('\0') != std::string::npos) {
      // A NUL byte (a crash in the middle of a write, a disk's damage): never part of a name.
    } else if (f[0] == "K") {
      good = f.size() == 2 && !f[1].empty();
      if (good) s.keys.push_back(f[1]);
    } else if (f[0] == "V") {
      good = f.size() == 5 && !f[1].empty() && Number(f[3], &v.type) && Unhex(f[4], &v.data);
      if (good) s.values.push_back({f[1], f[2], v.type, v.data});
    } else if (f[0] == "S") {
      good = f.size() == 4 && !f[1].empty() && Number(f[2], &sv.state) && Number(f[3], &sv.start);
      if (good) s.services.push_back({f[1], sv.state, sv.start});
    }
    if (!good) damaged.push_back({n, line, DamagedEntry(f, n)});
  });
  return damaged;
}

std::string StoreText(const Store& s) {
  std::string t;
  for (auto& k : s.keys) t += "K\t" + Esc(k) + "\n";
  for (auto& v : s.values)
    t += "V\t" + Esc(v.key) + "\t" + Esc(v.name) + "\t" + std::to_string(v.type) + "\t" + Hex(v.data) + "\n";
  for (auto& v : s.services)
    t += "S\t" + Esc(v.name) + "\t" + std::to_string(v.state) + "\t" + std::to_string(v.start) + "\n";
  for (auto& l : s.unkept) t += l + "\n";
  return t;
}

}  // namespace vo::regstore
