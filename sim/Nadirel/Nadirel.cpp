// Nadirel.exe: the simulated adapter selector.
//
//   Nadirel.exe ICS_DOWN
//
// reads the WAN adapter recorded by the client ("Nadirel.ini" of this directory, section
// WANcomboBox, key HWIDForWAN) and answers that connection sharing on it is down: one line
// "ICS_DOWN <adapter>" on standard output (the adapter is "-" when none is recorded), at the
// trace level 3 and above (VO_DEBUG_LEVEL, as the starting program gives it; all when unset).
// Exit code 0; 2 for any other argument.
#include <cstdio>
#include <cstring>
#include <string>

#include "windows.h"
#include "winapi_ext.h"

int main(int argc, char** argv) {
  if (argc != 2 || strcmp(argv[1], "ICS_DOWN") != 0) {
    fprintf(stderr, "usage: Nadirel.exe ICS_DOWN\n");
    return 2;
  }
  char path[MAX_PATH + 1];
  memset(path, 0, sizeof(path));
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  const std::string ini = std::string(path, VoPath_AfterLastSeparator(path)) + "Nadirel.ini";
  char hwid[256];
  memset(hwid, 0, sizeof(hwid));
  GetPrivateProfileStringA("WANcomboBox", "HWIDForWAN", "", hwid, sizeof(hwid), ini.c_str());
  const std::string adapter = hwid[0] ? hwid : "-";
  VoTraceA(3, ("[Nadirel] connection sharing down on " + adapter + "\n").c_str());
  // The answer is a trace of the starting program's: it shares that program's output, and at
  // a lower level than traces (DebugMode 0) nothing is written there but what the user must
  // be told.  Run alone, with no level given, every line is written.
  if (VoTrace_Level() >= 3) printf("ICS_DOWN %s\n", adapter.c_str());
  return 0;
}
