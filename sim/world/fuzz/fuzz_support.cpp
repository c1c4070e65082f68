// What the store's parser needs of the world and the platform, for the fuzz build only.
#include <cstring>
#include <string>
#include <vector>

#include "windows.h"

namespace vosim {
std::string StateDir() { return "/nonexistent"; }
bool UsableStateDir(std::string&, std::string& why) {
  why = "not in the fuzz build";
  return false;
}
bool WriteFileAtomic(const std::string&, const std::string&, std::string& error) {
  error = "not in the fuzz build";
  return false;
}
}  // namespace vosim

extern "C" LPSTR lstrcpynA(LPSTR dst, LPCSTR src, int max) {
  if (max <= 0) return dst;
  strncpy(dst, src, (size_t)max - 1);
  dst[max - 1] = 0;
  return dst;
}
