// A program that loads the simulated libraries at run time, calls them and unloads them,
// and links neither them nor the platform library: once they are unloaded, nothing of them
// may be left in memory (the leak checker of the sanitizer build reports what is), also once
// the clock's worker thread has run work for them.  Run by
// SimUnloadAtExit.UnloadedLibrariesLeaveNothingBehind with VO_BIN_DIR and a state folder.
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "VoAPAPI.h"
#include "VoCertMgr.h"
#include "VoWLAPI.h"

namespace {

std::string g_bin;

void* Load(const char* file) {
  void* h = dlopen((g_bin + "/" + file).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) fprintf(stderr, "%s\n", dlerror());
  return h;
}

template <class F>
F Sym(void* h, const char* name) {
  return reinterpret_cast<F>(dlsym(h, name));
}

void OnScanDone() {}

// The events the library delivers from its clock's worker thread.
std::atomic<int> g_events{0};
void OnEvent(DWORD, void*, char*) { ++g_events; }

// Until the clock's worker has run a job (the adapter's first event): an unload must undo a
// worker that has done work, not only one that waited.
bool WorkerHasRun() {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (g_events.load() == 0) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace

int main() {
  const char* bin = getenv("VO_BIN_DIR");
  if (!bin) return 2;
  g_bin = bin;
  // Twice: a second load after an unload starts afresh and is freed again.
  for (int round = 0; round < 2; ++round) {
    void* client = Load("VoWLAPI.dll");
    void* ap = Load("VoAPAPI.dll");
    void* certs = Load("VoCertMgr.dll");
    if (!client || !ap || !certs) return 3;
    if (Sym<PFN_VOWL_Initial>(client, "VOWL_Initial")("Corvane", nullptr) != VOWL_ERROR_SUCCESS) return 4;
    std::vector<uint8_t> buf(ADAPTER_LIST_BYTES(1));
    auto* list = reinterpret_cast<ADAPTER_LIST*>(buf.data());
    if (Sym<PFN_VOWL_GetAvailableAdapters>(client, "VOWL_GetAvailableAdapters")(list, 1) != VOWL_ERROR_SUCCESS)
      return 5;
    g_events = 0;
    Sym<PFN_VOWL_AdapterSelect>(client, "VOWL_AdapterSelect")(&list->Adapter[0], OnEvent, nullptr);
    if (!WorkerHasRun()) {
      fprintf(stderr, "the library's worker delivered no event\n");
      return 7;
    }
    int count = 0;
    Sym<PFN_VOWL_ReadProfileList>(client, "VOWL_ReadProfileList")(nullptr, &count);
    // Work left on the clock, and a damaged store whose report waits for a message loop.
    Sym<PFN_VOWL_SiteSurveyScan>(client, "VOWL_SiteSurveyScan")(OnScanDone);
    Sym<PFN_VOAP_Initial>(ap, "VOAP_Initial")("Corvane", nullptr);
    WAPI_CERT_STORE* store = new WAPI_CERT_STORE();
    Sym<PFN_VoCertMgr_GetCert>(certs, "VoCertMgr_GetCert")(store);
    delete store;
    dlclose(certs);
    dlclose(ap);
    dlclose(client);
  }
  // Everything went with the libraries.
  void* left = dlopen((g_bin + "/libwinapi.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (left) {
    fprintf(stderr, "the platform library stayed loaded\n");
    return 6;
  }
  return 0;
}
