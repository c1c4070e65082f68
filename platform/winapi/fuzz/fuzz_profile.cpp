// Fuzz target: the profile (ini) reader and writer over any file contents, as UTF-8 or (built
// with VO_FUZZ_UTF16=1) as UTF-16 after its byte-order mark.  Every answer stays inside the
// caller's buffer; nothing crashes.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "windows.h"

#ifndef VO_FUZZ_UTF16
#define VO_FUZZ_UTF16 0
#endif

namespace {
// The file the inputs are written to: in the current directory (the fuzz run's work
// directory), removed when the run ends.
struct InputFile {
  std::string path;
  InputFile() {
    char t[] = "vo-fuzz-profile-XXXXXX";
    int fd = mkstemp(t);
    if (fd >= 0) close(fd);
    path = t;
  }
  ~InputFile() { unlink(path.c_str()); }
};
const std::string& Path() {
  static const InputFile file;
  return file.path;
}
void WriteAll(const std::string& path, const std::string& bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  ssize_t r = write(fd, bytes.data(), bytes.size());
  (void)r;
  close(fd);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes = VO_FUZZ_UTF16 ? std::string("\xFF\xFE", 2) : std::string();
  bytes.append(reinterpret_cast<const char*>(data), size);
  const char* file = Path().c_str();
  WriteAll(Path(), bytes);

  // Every section, every key of it and its value, through small and large buffers.
  std::vector<char> sections(4096);
  DWORD n = GetPrivateProfileStringA(nullptr, nullptr, "", sections.data(), (DWORD)sections.size(), file);
  for (size_t i = 0; i < n && sections[i]; i += strlen(&sections[i]) + 1) {
    const char* app = &sections[i];
    std::vector<char> keys(4096);
    DWORD k = GetPrivateProfileStringA(app, nullptr, "", keys.data(), (DWORD)keys.size(), file);
    for (size_t j = 0; j < k && keys[j]; j += strlen(&keys[j]) + 1) {
      char small[4], value[512];
      GetPrivateProfileStringA(app, &keys[j], "d", small, sizeof small, file);
      GetPrivateProfileStringA(app, &keys[j], "d", value, sizeof value, file);
      (void)GetPrivateProfileIntA(app, &keys[j], 7, file);
    }
    char section[1024];
    GetPrivateProfileSectionA(app, section, sizeof section, file);
  }
  WCHAR wide[64];
  std::u16string wfile(Path().begin(), Path().end());  // the temporary name is ASCII
  const WCHAR app[] = u"Settings", key[] = u"Language", def[] = u"";
  GetPrivateProfileStringW(app, key, def, wide, 64, wfile.c_str());
  GetPrivateProfileStringW(app, key, def, wide, 1, wfile.c_str());
  // A write keeps the other lines; reading it back finds the value.
  WritePrivateProfileStringA("Fuzz", "Key", "value", file);
  char back[16];
  GetPrivateProfileStringA("Fuzz", "Key", "", back, sizeof back, file);
  return 0;
}
