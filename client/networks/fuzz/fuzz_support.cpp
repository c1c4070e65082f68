// What the scan-list walk needs of the rest of the client when it is built alone for the
// fuzzer: no debug output and a fixed clock.
#include <cstring>

#include "VoDebug.h"
#include "windows.h"

int32_t VoDebug_Level() { return 0; }
const char* VoDebug_ProgramTag() { return "[Stelvon]"; }
void DebugPrint(int, const char*, ...) {}

VO_BEGIN_C
void GetSystemTime(LPSYSTEMTIME t) { memset(t, 0, sizeof *t); }
void GetSystemTimeAsFileTime(LPFILETIME t) { memset(t, 0, sizeof *t); }
BOOL SystemTimeToFileTime(const SYSTEMTIME*, LPFILETIME t) {
  memset(t, 0, sizeof *t);
  return TRUE;
}
VO_END_C
