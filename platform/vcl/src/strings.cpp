// String and file-name functions, TObject basics.
#include <cxxabi.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <typeinfo>
#include <unordered_map>

#include "winapi_ext.h"

#include "vcl_core.h"

namespace {
// Fast path: decimal digits giving a length, then an identifier. It is used only if the identifier
// has exactly that length, ends the string and does not start with a digit. "9TFormMain" gives 9
// and "TFormMain". Anything else, such as a nested or template name, goes through the demangler.
String Demangle(const char* name) {
  // A class at namespace scope, not a template, is its name's length and the name
  // ("9TFormMain"): read directly.
  if (name[0] >= '1' && name[0] <= '9') {
    size_t len = 0, i = 0;
    while (name[i] >= '0' && name[i] <= '9' && len < 4096) len = len * 10 + (size_t)(name[i++] - '0');
    const char* id = name + i;
    size_t n = 0;
    auto word = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; };
    while (word(id[n])) ++n;
    if (n == len && !id[n] && !(id[0] >= '0' && id[0] <= '9')) return String(id, n);
  }
  int status = 0;
  char* d = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  // If demangling fails, the mangled text is used as it is.
  String r = (status == 0 && d) ? d : name;
  std::free(d);
  // The class's own name, without namespaces ("TFormMain", as the window class).
  int depth = 0;
  size_t cut = 0;
  for (size_t i = 0; i < r.size(); ++i) {
    char c = r[i];
    if (c == '<' || c == '(') ++depth;
    else if ((c == '>' || c == ')') && depth > 0) --depth;
    else if (depth == 0 && c == ':' && i + 1 < r.size() && r[i + 1] == ':') cut = i + 2;
  }
  return r.substr(cut);
}
bool IsSep(char c) { return c == '/' || c == '\\'; }
}  // namespace

// The cache is keyed by the pointer returned by typeid's name(). The mutex guards the shared map,
// and callers get a copy of the cached name.
String TObject::ClassName() const {
  // Each class's name is worked out once (a form asks for its own at every window it makes).
  static std::mutex m;
  static auto* names = new std::unordered_map<const char*, String>;
  const char* mangled = typeid(*this).name();
  std::lock_guard<std::mutex> lock(m);
  auto it = names->find(mangled);
  if (it == names->end()) it = names->emplace(mangled, Demangle(mangled)).first;
  return it->second;
}
// Exception class names are worked out at each call and not cached.
String Exception::ClassName() const { return Demangle(typeid(*this).name()); }

// Runs BeforeDestruction and then deletes, so it may only be called on an object created with new.
void TObject::Free() {
  BeforeDestruction();
  delete this;
}

[[noreturn]] void Abort() { throw EAbort("Operation aborted"); }

String IntToHex(int64_t v, int digits) {
  char buf[32];
  // The digit count is clamped to 0..16. The value is printed as unsigned 64-bit, so v = -1 with 4
  // digits gives sixteen 'F's.
  std::snprintf(buf, sizeof buf, "%0*llX", digits < 0 ? 0 : (digits > 16 ? 16 : digits), (unsigned long long)v);
  return buf;
}

// Accepts leading spaces or tabs, a sign, then '$' or "0x" for hexadecimal. Trailing characters of
// any kind fail, and so does a prefix with no digits, such as "0x".
bool TryStrToInt64(const String& s, int64_t& value) {
  size_t i = 0, n = s.size();
  while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool neg = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  int base = 10;
  if (i < n && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < n && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= n) return false;
  unsigned long long acc = 0;
  for (; i < n; ++i) {
    int d;
    char c = s[i];
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    acc = acc * base + d;
    // After each digit the accumulator is kept at or below the maximum divided by 16, so the next
    // multiply and add cannot wrap.
    if (acc > 0xFFFFFFFFFFFFFFFFull / 16) return false;
  }
  if (base == 10) {
    // The negative side admits one more than INT64_MAX, the magnitude of INT64_MIN.
    if (neg ? acc > (unsigned long long)INT64_MAX + 1 : acc > (unsigned long long)INT64_MAX) return false;
    value = neg ? (int64_t)(0 - acc) : (int64_t)acc;
  } else {
    value = neg ? -(int64_t)acc : (int64_t)acc;
  }
  return true;
}

bool TryStrToInt(const String& s, int& value) {
  int64_t v;
  if (!TryStrToInt64(s, v)) return false;
  // Hexadecimal texts may give the full 32-bit pattern ("$FFFFFFFF" is -1).
  bool hex = s.find_first_of("$xX") != String::npos;
  if (hex && v >= 0 && v <= 0xFFFFFFFFll) {
    value = (int)(uint32_t)v;
    return true;
  }
  if (v < INT_MIN || v > INT_MAX) return false;
  value = (int)v;
  return true;
}

int StrToInt(const String& s) {
  int v;
  if (!TryStrToInt(s, v)) throw EConvertError("'" + s + "' is not a valid integer value");
  return v;
}
int StrToIntDef(const String& s, int def) {
  int v;
  return TryStrToInt(s, v) ? v : def;
}
int64_t StrToInt64(const String& s) {
  int64_t v;
  if (!TryStrToInt64(s, v)) throw EConvertError("'" + s + "' is not a valid integer value");
  return v;
}
int64_t StrToInt64Def(const String& s, int64_t def) {
  int64_t v;
  return TryStrToInt64(s, v) ? v : def;
}

String FloatToStr(double v) {
  char buf[64];
  // 15 significant digits, so 0.1 prints as "0.1".
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}
double StrToFloat(const String& s) {
  String t = Trim(s);
  char* end = nullptr;
  double v = std::strtod(t.c_str(), &end);
  // The whole trimmed text must be consumed: "1.5x" and empty text throw.
  if (t.empty() || !end || *end) throw EConvertError("'" + s + "' is not a valid floating point value");
  return v;
}
String BoolToStr(bool b, bool useStrs) { return useStrs ? (b ? "True" : "False") : (b ? "-1" : "0"); }

String TrimLeft(const String& s) {
  size_t i = 0;
  while (i < s.size() && (unsigned char)s[i] <= ' ') ++i;
  return s.substr(i);
}
String TrimRight(const String& s) {
  size_t n = s.size();
  while (n > 0 && (unsigned char)s[n - 1] <= ' ') --n;
  return s.substr(0, n);
}
String Trim(const String& s) { return TrimRight(TrimLeft(s)); }
String UpperCase(const String& s) {
  String r = s;
  // ASCII letters only; other bytes are left unchanged.
  for (auto& c : r) if (c >= 'a' && c <= 'z') c = char(c - 32);
  return r;
}
String LowerCase(const String& s) {
  String r = s;
  for (auto& c : r) if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return r;
}
String AnsiUpperCase(const String& s) { return UpperCase(s); }
String AnsiLowerCase(const String& s) { return LowerCase(s); }
// The result is always -1, 0 or 1, whatever compare returns.
int CompareStr(const String& a, const String& b) { return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1); }
int AnsiCompareText(const String& a, const String& b) { return CompareText(a, b); }
int AnsiCompareStr(const String& a, const String& b) { return CompareStr(a, b); }
// Unequal lengths fail before the comparison is made.
bool SameText(const String& a, const String& b) { return a.size() == b.size() && CompareText(a, b) == 0; }
bool AnsiSameText(const String& a, const String& b) { return CompareText(a, b) == 0; }
bool AnsiSameStr(const String& a, const String& b) { return a == b; }

// With rfIgnoreCase, the search runs on uppercased copies but text is copied from the original, so
// the parts outside matches keep their case. Positions line up because uppercasing here keeps the
// length. An empty pattern returns s unchanged.
String StringReplace(const String& s, const String& oldP, const String& newP, TReplaceFlags flags) {
  if (oldP.empty()) return s;
  bool all = flags.Contains(rfReplaceAll), icase = flags.Contains(rfIgnoreCase);
  String hay = icase ? UpperCase(s) : s, needle = icase ? UpperCase(oldP) : oldP;
  String out;
  size_t pos = 0;
  while (true) {
    size_t f = hay.find(needle, pos);
    if (f == String::npos) break;
    out.append(s, pos, f - pos);
    out += newP;
    pos = f + oldP.size();
    if (!all) break;
  }
  out.append(s, pos, String::npos);
  return out;
}

// The result is 1-based, with 0 for not found or an empty pattern.
int Pos(const String& sub, const String& s) {
  if (sub.empty()) return 0;
  size_t f = s.find(sub);
  return f == String::npos ? 0 : (int)f + 1;
}
int AnsiPos(const String& sub, const String& s) { return Pos(sub, s); }
// Index is 1-based, and values below 1 are treated as 1: SubString("abc", 0, 2) gives "ab".
String SubString(const String& s, int index, int count) {
  if (index < 1) index = 1;
  if (count <= 0 || (size_t)index > s.size()) return String();
  return s.substr((size_t)index - 1, (size_t)count);
}
// Inner quotes are doubled: it's becomes 'it''s'.
String QuotedStr(const String& s) { return "'" + StringReplace(s, "'", "''", TReplaceFlags{rfReplaceAll}) + "'"; }
String StringOfChar(char c, int n) { return n > 0 ? String((size_t)n, c) : String(); }

// Returns the position just after the last '/', '\' or ':', or 0 if there is none: "C:\a\b.txt"
// gives 5.
static size_t AfterLastSep(const String& f) {
  for (size_t i = f.size(); i > 0; --i)
    if (IsSep(f[i - 1]) || f[i - 1] == ':') return i;
  return 0;
}
String ExtractFilePath(const String& f) { return f.substr(0, AfterLastSep(f)); }
String ExtractFileDir(const String& f) {
  size_t n = AfterLastSep(f);
  // The trailing separator is dropped unless it is the first character, so "/x" gives "/" and
  // "/a/b" gives "/a".
  if (n > 1 && IsSep(f[n - 1])) --n;
  return f.substr(0, n);
}
String ExtractFileName(const String& f) { return f.substr(AfterLastSep(f)); }
String ExtractFileExt(const String& f) {
  size_t start = AfterLastSep(f);
  // A dot only counts if it comes after the last separator: "dir.d/file" has no extension.
  size_t dot = f.rfind('.');
  if (dot == String::npos || dot < start) return String();
  return f.substr(dot);
}
String ChangeFileExt(const String& f, const String& ext) {
  size_t start = AfterLastSep(f);
  size_t dot = f.rfind('.');
  if (dot == String::npos || dot < start) return f + ext;
  return f.substr(0, dot) + ext;
}
String IncludeTrailingPathDelimiter(const String& s) {
  if (!s.empty() && IsSep(s.back())) return s;
  return s + "/";
}
String ExcludeTrailingPathDelimiter(const String& s) {
  // A lone separator is kept.
  if (s.size() > 1 && IsSep(s.back())) return s.substr(0, s.size() - 1);
  return s;
}
bool FileExists(const String& f) {
  DWORD a = GetFileAttributesA(f.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}
bool DirectoryExists(const String& d) {
  DWORD a = GetFileAttributesA(d.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}
bool DeleteFile(const String& f) { return DeleteFileA(f.c_str()) != 0; }
String GetCurrentDir() {
  char buf[4096];
  return getcwd(buf, sizeof buf) ? String(buf) : String();
}

std::vector<uint8_t> ReadFileBytes(const String& fileName) {
  // Only a regular file within the limit: a FIFO, a device or a huge file is refused.
  constexpr size_t kMaxFileBytes = 64u << 20;
  char* data = nullptr;
  size_t size = 0;
  if (!VoFile_ReadAll(fileName.c_str(), kMaxFileBytes, &data, &size)) {
    if (errno == ENOENT || errno == ENOTDIR)
      throw EFOpenError("Cannot open file \"" + fileName + "\". The system cannot find the file specified");
    throw EFOpenError("Cannot open file \"" + fileName + "\": " + VoFile_RefusalText(errno));
  }
  // The bytes are copied into the vector and the read buffer is released with free.
  std::vector<uint8_t> out(data, data + size);
  free(data);
  return out;
}

WideString Utf8ToWide(const String& s) {
  if (s.empty()) return WideString();
  // The first call only measures the result; the second one fills it.
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), (int)s.size(), nullptr, 0);
  WideString w((size_t)std::max(n, 0), u'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, s.data(), (int)s.size(), w.data(), n);
  return w;
}
String WideToUtf8(const WideString& w) {
  if (w.empty()) return String();
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), (int)w.size(), nullptr, 0, nullptr, nullptr);
  String s((size_t)std::max(n, 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, w.data(), (int)w.size(), s.data(), n, nullptr, nullptr);
  return s;
}

// ---------------------------------------------------------------------------------------
// The c_str() texts of the properties that are members of their owner.
namespace {
// A text is identified by the property's address together with a kind pointer; the hash combines
// both.
struct PropertyTextKey {
  const void* prop;
  const void* kind;
  bool operator==(const PropertyTextKey&) const = default;
};
struct PropertyTextHash {
  size_t operator()(const PropertyTextKey& k) const noexcept {
    return std::hash<const void*>()(k.prop) * 31 + std::hash<const void*>()(k.kind);
  }
};
struct PropertyTexts {
  std::mutex mutex;
  // Nodes do not move: a text handed out stays where it is until its property asks again.
  std::unordered_map<PropertyTextKey, std::string, PropertyTextHash> texts;
};
std::atomic<bool> g_anyPropertyText{false};
// Made at first use and never destroyed: properties of objects that outlive the others at
// exit may still take their text out.
PropertyTexts& ThePropertyTexts() {
  static PropertyTexts* t = new PropertyTexts;
  return *t;
}
}  // namespace

// Replaces any earlier text under the same key. The returned pointer stays valid until the next
// Keep or Forget for that key.
const char* vcl_detail::KeepPropertyText(const void* prop, const void* kind, std::string text) {
  PropertyTexts& t = ThePropertyTexts();
  std::lock_guard<std::mutex> lock(t.mutex);
  std::string& kept = t.texts[PropertyTextKey{prop, kind}];
  kept = std::move(text);
  g_anyPropertyText.store(true, std::memory_order_relaxed);
  return kept.c_str();
}

void vcl_detail::ForgetPropertyText(const void* prop, const void* kind) noexcept {
  // The lock is skipped entirely while no text has ever been kept.
  if (!g_anyPropertyText.load(std::memory_order_relaxed)) return;
  PropertyTexts& t = ThePropertyTexts();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.texts.erase(PropertyTextKey{prop, kind});
}
