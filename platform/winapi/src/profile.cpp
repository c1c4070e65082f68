// Profile (ini) files with the Windows rules: names without regard to case, first
// occurrence wins, blanks trimmed, one pair of enclosing quotes removed, ';' comment lines,
// UTF-8 or UTF-16 with a byte-order mark.  Writes keep every other line and replace the
// file atomically, in the file's own encoding.
#include "internal.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace vo {
namespace {

enum class Enc { Utf8, Utf8Bom, Utf16LE, Utf16BE };

struct Ini {
  Enc enc = Enc::Utf8;
  std::vector<std::string> lines;
  std::string eol = "\r\n";
  bool finalEol = true;
};

enum class LineKind { Blank, Comment, Section, Key, Other };

struct Parsed {
  LineKind kind;
  std::string name;   // section or key name
  std::string value;  // key value (trimmed, unquoted)
};

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n\v\f");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n\v\f");
  return s.substr(b, e - b + 1);
}

std::string TrimRight(const std::string& s) {
  size_t e = s.find_last_not_of(" \t\r\n\v\f");
  return e == std::string::npos ? "" : s.substr(0, e + 1);
}

Parsed ParseLine(const std::string& line) {
  std::string t = Trim(line);
  if (t.empty()) return {LineKind::Blank, "", ""};
  if (t[0] == ';') return {LineKind::Comment, "", ""};
  if (t[0] == '[') {
    size_t close = t.find(']');
    return {LineKind::Section, Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1)), ""};
  }
  size_t eq = t.find('=');
  if (eq == std::string::npos) return {LineKind::Other, "", ""};
  std::string v = Trim(t.substr(eq + 1));
  if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) v = v.substr(1, v.size() - 2);
  return {LineKind::Key, Trim(t.substr(0, eq)), v};
}

std::u16string Bytes16(const std::string& raw, size_t from, bool le) {
  std::u16string w;
  for (size_t i = from; i + 1 < raw.size(); i += 2) {
    unsigned char a = static_cast<unsigned char>(raw[i]), b = static_cast<unsigned char>(raw[i + 1]);
    w += static_cast<char16_t>(le ? (a | (b << 8)) : ((a << 8) | b));
  }
  return w;
}

void Decode(const std::string& raw, Ini* ini) {
  std::string text;
  if (raw.size() >= 2 && static_cast<unsigned char>(raw[0]) == 0xFF && static_cast<unsigned char>(raw[1]) == 0xFE) {
    ini->enc = Enc::Utf16LE;
    text = Utf16ToUtf8(Bytes16(raw, 2, true));
  } else if (raw.size() >= 2 && static_cast<unsigned char>(raw[0]) == 0xFE &&
             static_cast<unsigned char>(raw[1]) == 0xFF) {
    ini->enc = Enc::Utf16BE;
    text = Utf16ToUtf8(Bytes16(raw, 2, false));
  } else if (raw.size() >= 3 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    ini->enc = Enc::Utf8Bom;
    text = raw.substr(3);
  } else {
    ini->enc = Enc::Utf8;
    text = raw;
  }
  ini->eol = text.find("\r\n") != std::string::npos ? "\r\n" : (text.find('\n') != std::string::npos ? "\n" : "\r\n");
  ini->lines.clear();
  size_t i = 0;
  while (i < text.size()) {
    size_t j = text.find('\n', i);
    if (j == std::string::npos) j = text.size();
    std::string l = text.substr(i, j - i);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    ini->lines.push_back(l);
    i = j + 1;
  }
  ini->finalEol = text.empty() || text.back() == '\n';
}

std::string Encode(const Ini& ini) {
  std::string text;
  for (size_t i = 0; i < ini.lines.size(); ++i) {
    text += ini.lines[i];
    if (i + 1 < ini.lines.size() || ini.finalEol) text += ini.eol;
  }
  switch (ini.enc) {
    case Enc::Utf8:
      return text;
    case Enc::Utf8Bom:
      return "\xEF\xBB\xBF" + text;
    case Enc::Utf16LE:
    case Enc::Utf16BE: {
      bool le = ini.enc == Enc::Utf16LE;
      std::string out = le ? "\xFF\xFE" : "\xFE\xFF";
      for (char16_t c : Utf8ToUtf16(text)) {
        char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
        out += le ? lo : hi;
        out += le ? hi : lo;
      }
      return out;
    }
  }
  return text;
}

bool Load(const char* file, Ini* ini, std::string* path) {
  *path = NativePath(file);
  std::string raw;
  if (!ReadWholeFile(*path, &raw)) return false;
  Decode(raw, ini);
  return true;
}

// First section header with this name; -1 when missing.
long FindSection(const Ini& ini, const std::string& name) {
  for (size_t i = 0; i < ini.lines.size(); ++i) {
    Parsed p = ParseLine(ini.lines[i]);
    if (p.kind == LineKind::Section && IEquals(p.name, name)) return static_cast<long>(i);
  }
  return -1;
}

size_t SectionEnd(const Ini& ini, size_t header) {
  size_t i = header + 1;
  while (i < ini.lines.size() && ParseLine(ini.lines[i]).kind != LineKind::Section) ++i;
  return i;
}

long FindKey(const Ini& ini, long sec, const std::string& key, Parsed* out) {
  if (sec < 0) return -1;
  size_t end = SectionEnd(ini, static_cast<size_t>(sec));
  for (size_t i = static_cast<size_t>(sec) + 1; i < end; ++i) {
    Parsed p = ParseLine(ini.lines[i]);
    if (p.kind == LineKind::Key && IEquals(p.name, key)) {
      if (out) *out = p;
      return static_cast<long>(i);
    }
  }
  return -1;
}

// The outcome of a read: a value, or a list of names (double-null-terminated on output).
struct ReadResult {
  bool list = false;
  std::vector<std::string> items;
  std::string value;
};

ReadResult Read(const char* app, const char* key, const char* def, const char* file) {
  ReadResult r;
  Ini ini;
  std::string path;
  bool loaded = file && Load(file, &ini, &path);
  if (!app || !key) {
    r.list = true;
    if (!loaded) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return r;
    }
    if (!app) {
      for (auto& l : ini.lines) {
        Parsed p = ParseLine(l);
        if (p.kind != LineKind::Section) continue;
        bool dup = false;
        for (auto& it : r.items) dup = dup || IEquals(it, p.name);
        if (!dup) r.items.push_back(p.name);
      }
    } else {
      long sec = FindSection(ini, app);
      if (sec >= 0) {
        size_t end = SectionEnd(ini, static_cast<size_t>(sec));
        for (size_t i = static_cast<size_t>(sec) + 1; i < end; ++i) {
          Parsed p = ParseLine(ini.lines[i]);
          if (p.kind != LineKind::Key) continue;
          bool dup = false;
          for (auto& it : r.items) dup = dup || IEquals(it, p.name);
          if (!dup) r.items.push_back(p.name);
        }
      }
    }
    SetLastError(ERROR_SUCCESS);
    return r;
  }
  Parsed p;
  if (loaded && FindKey(ini, FindSection(ini, app), key, &p) >= 0) {
    r.value = p.value;
    SetLastError(ERROR_SUCCESS);
  } else {
    r.value = TrimRight(def ? def : "");
    SetLastError(ERROR_FILE_NOT_FOUND);
  }
  return r;
}

// Copy a result out in units of T (char or WCHAR) with the Windows truncation rules.
template <class T>
DWORD CopyResult(const ReadResult& r, T* buf, DWORD n, std::basic_string<T> (*conv)(const std::string&),
                 size_t (*cut)(const T*, size_t, size_t)) {
  if (!buf || n == 0) return 0;
  if (!r.list) {
    std::basic_string<T> v = conv(r.value);
    size_t k = cut(v.data(), v.size(), n - 1);
    memcpy(buf, v.data(), k * sizeof(T));
    buf[k] = 0;
    return static_cast<DWORD>(k);
  }
  std::basic_string<T> all;
  for (auto& it : r.items) {
    all += conv(it);
    all += T(0);
  }
  if (all.size() + 1 <= n) {
    memcpy(buf, all.data(), all.size() * sizeof(T));
    buf[all.size()] = 0;
    if (all.empty() && n > 1) buf[1] = 0;
    return static_cast<DWORD>(all.size());
  }
  if (n < 2) {
    buf[0] = 0;
    return 0;
  }
  memcpy(buf, all.data(), (n - 2) * sizeof(T));
  buf[n - 2] = 0;
  buf[n - 1] = 0;
  return n - 2;
}

std::string Same8(const std::string& s) { return s; }
std::u16string To16(const std::string& s) { return Utf8ToUtf16(s); }
size_t Cut8(const char* s, size_t len, size_t max) { return Utf8CutLen(s, len, max); }
size_t Cut16(const WCHAR* s, size_t len, size_t max) {
  if (len <= max) return len;
  size_t k = max;
  if (k > 0 && s[k - 1] >= 0xD800 && s[k - 1] <= 0xDBFF) --k;
  return k;
}

std::mutex& WriteMutex() {
  static std::mutex* m = new std::mutex;
  return *m;
}

bool HasLineBreak(const char* s) { return s && strpbrk(s, "\r\n") != nullptr; }

}  // namespace
}  // namespace vo

using namespace vo;

VO_EXTERN_C DWORD GetPrivateProfileStringA(LPCSTR app, LPCSTR key, LPCSTR def, LPSTR buf, DWORD n, LPCSTR file) {
  ReadResult r = Read(app, key, def, file);
  DWORD err = GetLastError();
  DWORD k = CopyResult<char>(r, buf, n, Same8, Cut8);
  SetLastError(err);
  return k;
}

VO_EXTERN_C DWORD GetPrivateProfileStringW(LPCWSTR app, LPCWSTR key, LPCWSTR def, LPWSTR buf, DWORD n,
                                           LPCWSTR file) {
  std::string a = Utf16ToUtf8(app), k = Utf16ToUtf8(key), d = Utf16ToUtf8(def), f = Utf16ToUtf8(file);
  ReadResult r = Read(app ? a.c_str() : nullptr, key ? k.c_str() : nullptr, def ? d.c_str() : nullptr,
                      file ? f.c_str() : nullptr);
  DWORD err = GetLastError();
  DWORD got = CopyResult<WCHAR>(r, buf, n, To16, Cut16);
  SetLastError(err);
  return got;
}

VO_EXTERN_C UINT GetPrivateProfileIntA(LPCSTR app, LPCSTR key, INT nDefault, LPCSTR file) {
  if (!app || !key) return static_cast<UINT>(nDefault);
  ReadResult r = Read(app, key, "", file);
  const std::string& v = r.value;
  if (v.empty()) return static_cast<UINT>(nDefault);
  size_t i = 0;
  bool neg = false;
  if (v[i] == '-' || v[i] == '+') neg = v[i++] == '-';
  int base = 10;
  if (i + 1 < v.size() && v[i] == '0' && (v[i + 1] == 'x' || v[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  unsigned long long acc = 0;
  for (; i < v.size(); ++i) {
    int d;
    char c = v[i];
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else break;
    acc = acc * static_cast<unsigned>(base) + static_cast<unsigned>(d);
    if (acc > 0xFFFFFFFFull) acc &= 0xFFFFFFFFull;  // wraps like the 32-bit result
  }
  UINT u = static_cast<UINT>(acc);
  return neg ? static_cast<UINT>(0u - u) : u;
}

VO_EXTERN_C DWORD GetPrivateProfileSectionA(LPCSTR app, LPSTR buf, DWORD n, LPCSTR file) {
  ReadResult r;
  r.list = true;
  Ini ini;
  std::string path;
  if (app && file && Load(file, &ini, &path)) {
    long sec = FindSection(ini, app);
    if (sec >= 0) {
      size_t end = SectionEnd(ini, static_cast<size_t>(sec));
      for (size_t i = static_cast<size_t>(sec) + 1; i < end; ++i) {
        LineKind k = ParseLine(ini.lines[i]).kind;
        if (k == LineKind::Key || k == LineKind::Other) r.items.push_back(Trim(ini.lines[i]));
      }
    }
  }
  return CopyResult<char>(r, buf, n, Same8, Cut8);
}

VO_EXTERN_C BOOL WritePrivateProfileStringA(LPCSTR app, LPCSTR key, LPCSTR value, LPCSTR file) {
  if (!app) {
    if (!key && !value) return TRUE;  // flushing: nothing is cached
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!file || !*file) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A line break, a ']' in a section name or a '=' in a key would change the file's
  // structure instead of setting one value.
  if (HasLineBreak(app) || strchr(app, ']') || HasLineBreak(key) || (key && strchr(key, '=')) ||
      HasLineBreak(value)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> lk(WriteMutex());
  Ini ini;
  std::string path;
  if (!Load(file, &ini, &path)) {
    if (errno != ENOENT) {
      SetLastError(errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_INVALID_DATA);
      return FALSE;
    }
    if (!key || !value) return TRUE;  // nothing to delete
    ini = Ini{};
  }
  long sec = FindSection(ini, app);
  if (!key) {
    while (sec >= 0) {
      size_t end = SectionEnd(ini, static_cast<size_t>(sec));
      ini.lines.erase(ini.lines.begin() + sec, ini.lines.begin() + static_cast<long>(end));
      sec = FindSection(ini, app);
    }
  } else if (!value) {
    long k;
    while ((k = FindKey(ini, sec, key, nullptr)) >= 0) ini.lines.erase(ini.lines.begin() + k);
  } else {
    Parsed p;
    long k = FindKey(ini, sec, key, &p);
    if (k >= 0) {
      ini.lines[static_cast<size_t>(k)] = p.name + "=" + value;
    } else if (sec >= 0) {
      size_t end = SectionEnd(ini, static_cast<size_t>(sec));
      size_t at = static_cast<size_t>(sec) + 1;
      for (size_t i = at; i < end; ++i)
        if (ParseLine(ini.lines[i]).kind != LineKind::Blank) at = i + 1;
      ini.lines.insert(ini.lines.begin() + static_cast<long>(at), std::string(key) + "=" + value);
      if (at == ini.lines.size() - 1) ini.finalEol = true;
    } else {
      if (!ini.lines.empty() && ini.lines.back().empty() && !ini.finalEol) ini.lines.pop_back();
      ini.lines.push_back("[" + std::string(app) + "]");
      ini.lines.push_back(std::string(key) + "=" + value);
      ini.finalEol = true;
    }
  }
  if (!WriteFileAtomic(path, Encode(ini), 0644)) {
    int e = errno;
    SetLastError(e == ENOENT || e == ENOTDIR ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED);
    return FALSE;
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}
