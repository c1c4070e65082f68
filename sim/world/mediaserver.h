// The media server beside the simulated driver: the library installs its service, keeps the
// friendly name and the shared folder, starts the server program "VoMediaServer.exe" of the
// library's folder as a child process and stops it again.
#pragma once

#include <string>

#include "world.h"

namespace vosim {

// The service the server runs as ([Service] ServiceName of "VoMediaServer.ini" beside the
// library, default "VoMediaServer").
std::string MediaServiceName();
// The server program beside the library; empty when it is not there.
std::string MediaServerProgram();
// Registers the service (stopped, started on demand) when the program is there and the
// service store does not know it yet; records a stop an earlier run could not.
void MediaServerInstall(World& w);
// The name peers see: 1..63 bytes of printable text within the 64-byte buffer.
int MediaSetFriendlyName(World& w, const char* name64);
// The shared folder: an existing folder named by an absolute path within the 256-byte
// buffer; a running server moves to it, unless it shares that folder under the name set
// already (called without the world's lock, as MediaStart).
int MediaSetFolder(World& w, const char* folder256);
// Start, stop and the move to a new folder take the world's lock themselves (never while
// they wait for the server): call them without it.  A start is refused while the service
// store cannot record it (VOWL_ERROR_STORE_FULL when it has no room, else 0).
int MediaStart(World& w);
int MediaStop(World& w);
// The server as this library knows it: SERVICE_RUNNING while one lives, else SERVICE_STOPPED;
// *unrecorded (may be null) tells that the service store still says it runs.
int MediaState(World& w, BOOL* unrecorded);
// The folder the server this library started shares, at its path now (it follows the folder
// renamed or moved while it runs): VOWL_ERROR_SUCCESS with the path in folder (size bytes
// with its terminating zero); 0 when none runs, its folder has been removed, or the path does
// not fit.
int MediaFolder(World& w, char* folder, DWORD size);
int MediaSetStartupType(World& w, bool automatic);
// A running child of this library is stopped (reset, unload; with the world's lock held).
void MediaServerReset(World& w);

}  // namespace vosim
