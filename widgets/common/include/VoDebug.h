// Debug output of both programs: level-gated lines to the debugger-output channel.
//
// DebugPrint(level, format, ...) prints only when level <= the bound trace level (the
// program binds its wrapper's nDebugMode with VoDebug_BindLevel; unbound means 0, nothing
// printed).  Formatting follows the wvsprintfA rules (%d %i %u %x %X %p %c %s %S, flags
// "-", "0", "#", width, precision, size prefixes h l ll I64 z); %S and %ls take a WCHAR text
// (UTF-16) and print it as UTF-8.  A line is cut at 511 bytes (at a character boundary).
// Nothing is added to the caller's text.
//
// DebugPrintAlways(format, ...) formats with the C runtime printf rules, without a length
// limit, and always prints.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

#include "windows.h"

// Binds the trace level that DebugPrint compares with (a plain 32-bit value that only the
// user-interface thread writes).  Null unbinds it (level 0).
void VoDebug_BindLevel(const volatile int32_t* level);
// The trace level now in force.
int32_t VoDebug_Level();

// The program's product tag without its trailing blank ("[Stelvon]" by default, "[ApCfg]"
// in the access-point utility).  The shared functions put it in front of their own lines.
// The text must stay valid for the life of the process (pass a literal).
void VoDebug_SetProgramTag(const char* tag);
const char* VoDebug_ProgramTag();

void DebugPrint(int level, const char* format, ...);
void DebugPrintAlways(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The wvsprintfA-style formatter behind DebugPrint: writes at most capacity-1 bytes and a
// terminator (cut at a UTF-8 character boundary); returns the number of bytes written
// without the terminator.  capacity 0 writes nothing.
size_t VoFormatV(char* buffer, size_t capacity, const char* format, va_list args);
size_t VoFormat(char* buffer, size_t capacity, const char* format, ...);

// UTF-16 to UTF-8 (the system's ANSI code page); unpaired surrogates become U+FFFD.
std::string VoWideToAnsi(const WCHAR* text);
