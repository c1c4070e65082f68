// What the scan-list walk needs of the rest of the client when it is built alone for the
// fuzzer: no debug output, a fixed clock, and buffers cleared by writing zeros.
#include <cstring>

#include "VoDebug.h"
#include "winapi_ext.h"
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
BOOL VoMemory_GiveBackPages(void*, size_t, void**, void**) { return FALSE; }
VO_END_C
