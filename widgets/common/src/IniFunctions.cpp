// The application ini file of both programs and the one ini writer.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "VoCommon.h"
#include "winapi_ext.h"

std::string VoExePath() {
  char first[4096];  // room for nearly every path: the longer buffer only when it is not
  DWORD n = GetModuleFileNameA(nullptr, first, static_cast<DWORD>(sizeof first));
  if (n == 0) return std::string();
  if (n < sizeof first - 1) return std::string(first, n);
  std::vector<char> buf(sizeof first * 2);
  for (;;) {
    n = GetModuleFileNameA(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return std::string();
    if (n < buf.size() - 1) return std::string(buf.data(), n);
    if (buf.size() >= (1u << 20)) return std::string();  // never a cut path
    buf.resize(buf.size() * 2);
  }
}

std::string VoExeDir() {
  std::string path = VoExePath();
  return path.substr(0, VoPath_AfterLastSeparator(path.c_str()));
}

namespace {

// The executable's path with its extension replaced by ext (appended when it has none);
// empty when the program's path cannot be read.
std::string IniPathFor(const std::string& ext) {
  std::string path = VoExePath();
  if (path.empty()) return path;
  // (VoPath_AfterLastSeparator, searched from the end: the name is at the end of the path.)
  const size_t sep = path.find_last_of("\\/");
  const size_t nameStart = sep == std::string::npos ? 0 : sep + 1;
  size_t dot = path.find_last_of('.');
  if (dot != std::string::npos && dot >= nameStart) path.erase(dot);
  path += ext;
  return path;
}

}  // namespace

std::string ReadIniStringIn(const std::string& section, const std::string& key, const std::string& def,
                            const std::string& file) {
  if (file.empty()) return def;  // no program path: every key takes its default
  char first[2048];
  DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), def.c_str(), first, static_cast<DWORD>(sizeof first),
                                     file.c_str());
  if (n < sizeof first - 1) return std::string(first, n);
  std::vector<char> buf(sizeof first * 2);
  for (;;) {
    DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), def.c_str(), buf.data(),
                                       static_cast<DWORD>(buf.size()), file.c_str());
    if (n < buf.size() - 1 || buf.size() >= (1u << 20)) return std::string(buf.data(), n);
    buf.resize(buf.size() * 2);
  }
}

bool VoParseIniInteger(const std::string& text, int32_t* value) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int base = 10;
  if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= text.size()) return false;
  unsigned long long magnitude = 0;
  for (; i < text.size(); ++i) {
    int d = HexDigitValue(text[i]);
    if (d >= base) return false;
    magnitude = magnitude * base + static_cast<unsigned>(d);
    if (magnitude > 0xFFFFFFFFull) return false;
  }
  int32_t v;
  if (base == 16) {
    // Hexadecimal values fill the 32 bits (0xFFFFFFFF is -1).
    uint32_t bits = static_cast<uint32_t>(magnitude);
    v = static_cast<int32_t>(negative ? 0u - bits : bits);
  } else {
    long long s = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    if (s > INT32_MAX || s < INT32_MIN) return false;
    v = static_cast<int32_t>(s);
  }
  if (value) *value = v;
  return true;
}

std::string ReadIniString(const std::string& section, const std::string& key, const std::string& def,
                          const std::string& ext) {
  return ReadIniStringIn(section, key, def, IniPathFor(ext));
}

int32_t ReadIniInteger(const std::string& section, const std::string& key, int32_t def, const std::string& ext) {
  // A key that is missing gives the empty default, which does not read as a number.
  std::string text = ReadIniStringIn(section, key, "", IniPathFor(ext));
  int32_t v = def;
  if (!VoParseIniInteger(text, &v)) return def;
  return v;
}

bool ReadIniBool(const std::string& section, const std::string& key, bool def, const std::string& ext) {
  return ReadIniInteger(section, key, def ? 1 : 0, ext) != 0;
}

BOOL WriteINIStr(const std::string& section, const std::string& key, const std::string& value,
                 const std::string& ext, const std::string& fileName) {
  std::string path = VoExePath();
  if (path.empty()) {
    // Never a file in the current folder.
    DebugPrintAlways("%s WriteINIStr: the program's path cannot be read", VoDebug_ProgramTag());
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  if (!fileName.empty()) {
    path = path.substr(0, VoPath_AfterLastSeparator(path.c_str())) + fileName;
  } else {
    size_t nameStart = VoPath_AfterLastSeparator(path.c_str());
    size_t dot = path.find_last_of('.');
    if (dot != std::string::npos && dot >= nameStart) path.erase(dot + 1);
    else path += '.';
    path += ext;
  }
  const char* tag = VoDebug_ProgramTag();
  DebugPrintAlways("%s WriteINIStr: szINIPath = %s", tag, path.c_str());
  DebugPrintAlways("%s WriteINIStr: Write szIniStr = %s", tag, value.c_str());
  return WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), path.c_str());
}
