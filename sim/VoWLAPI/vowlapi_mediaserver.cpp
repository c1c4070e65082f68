// The simulated client driver library: the media-server exports (friendly name, shared
// folder, start, stop, start type, the server's state and the folder it shares).  The server
// is a real program, "VoMediaServer.exe" of the library's folder (mediaserver.cpp).
#include <string>

#include "VoWLAPI.h"
#include "export_entry.h"
#include "mediaserver.h"

using vosim::Fmt;

namespace {
std::string Arg(const char* s, size_t size) { return s ? std::string(s, strnlen(s, size)) : std::string("null"); }
}  // namespace

extern "C" {

int VOWL_SetMediaServerFriendlyName(const char* name64) {
  VOSIM_ENTER(Arg(name64, 64));
  return vosim::MediaSetFriendlyName(w, name64);
}

// These three wait for the server (its answer, its end) without the world's lock: the
// entry (log, forced failures, due work) is made under it, the rest takes it as it needs.
int VOWL_StartAndSetMediaFolder(const char* folder256) {
  {
    VOSIM_ENTER(Arg(folder256, 256));
  }
  return vosim::MediaSetFolder(vosim::World::Get(), folder256);
}

int VOWL_StartMediaServer(void) {
  {
    VOSIM_ENTER("");
  }
  return vosim::MediaStart(vosim::World::Get());
}

int VOWL_StopMediaServer(void) {
  {
    VOSIM_ENTER("");
  }
  return vosim::MediaStop(vosim::World::Get());
}

int VOWL_QueryMediaServerState(BOOL* unrecorded) {
  {
    VOSIM_ENTER_NO_PUMP("");
  }
  return vosim::MediaState(vosim::World::Get(), unrecorded);
}

int VOWL_QueryMediaServerFolder(char* folder, DWORD size) {
  {
    VOSIM_ENTER_NO_PUMP(Fmt("%u", static_cast<unsigned>(size)));
  }
  return vosim::MediaFolder(vosim::World::Get(), folder, size);
}

int VOWL_SetMediaServerStartupType(BOOL automatic) {
  VOSIM_ENTER(Fmt("%d", automatic));
  return vosim::MediaSetStartupType(w, automatic != 0);
}

}  // extern "C"
