// Last error, the handle table and small process facts.
#include "internal.h"

#include <dirent.h>
#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <unordered_map>

extern "C" int __cxa_atexit(void (*fn)(void*), void* arg, void* dso);

namespace vo {
namespace {
thread_local DWORD t_lastError = 0;

// The singletons to free at an unload, in the order made: storage of the library's own that
// no exit handler touches.
struct Kept {
  void* object;
  void (*free)(void*);
};
constexpr size_t kMaxKept = 64;
Kept g_kept[kMaxKept];
size_t g_keptCount = 0;
pthread_mutex_t g_keptMutex = PTHREAD_MUTEX_INITIALIZER;

// The threads of the process (its entries in /proc/self/task); -1 when they cannot be counted.
int ThreadCount() {
  DIR* d = opendir("/proc/self/task");
  if (!d) return -1;
  int n = 0;
  while (dirent* e = readdir(d))
    if (e->d_name[0] != '.') ++n;
  closedir(d);
  return n;
}

// Loaded with the program (the program, or a library it links, needs this one): it is never
// unloaded, and its end is the process's.
bool g_withTheProgram = false;

// Posted by the C library's exit handlers when the process ends: the handler is the C
// library's own function and belongs to no library (dso 0), so it stays valid after this
// library is unloaded and runs only at the end of the process (before the destructors of a
// library loaded later than the program, which is the only kind that looks at it).  The
// semaphore lives as long as the process, in a page of its own that nothing unmaps (no heap
// block to be taken for lost).
sem_t* g_processEnds = nullptr;
__attribute__((constructor)) void WatchForTheEnd() {
  // A library loaded with the program is in the program's (global) scope by the time its
  // constructor runs; one loaded later by a library's dlopen (RTLD_LOCAL) is not.
  if (void* program = dlopen(nullptr, RTLD_NOW)) {
    g_withTheProgram = dlsym(program, "VoClock_Now") == reinterpret_cast<void*>(&VoClock_Now);
    dlclose(program);
  }
  if (g_withTheProgram) return;
  void* page = mmap(nullptr, sizeof(sem_t), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (page == MAP_FAILED) return;  // an unload cannot be told from the end: nothing is freed
  g_processEnds = static_cast<sem_t*>(page);
  sem_init(g_processEnds, 0, 0);
  // sem_post as an exit handler: it takes the one pointer it is given.
  __cxa_atexit(reinterpret_cast<void (*)(void*)>(reinterpret_cast<void (*)()>(&sem_post)), g_processEnds, nullptr);
}

// Runs when the library is unloaded, and at the end of a process after the exit handlers.
// At the end of a process everything is kept (other threads may still be at work, and the
// process's memory goes with it).  At an unload it is freed when nothing could reach it
// afterwards: the clock's worker has ended and the calling thread is the process's only one.
__attribute__((destructor)) void FreeOnUnload() {
  int ended = 0;
  if (g_withTheProgram || !g_processEnds || sem_getvalue(g_processEnds, &ended) != 0 || ended > 0) return;
  if (!StopClockWorker(5000) || ThreadCount() != 1) return;
  pthread_mutex_lock(&g_keptMutex);
  while (g_keptCount > 0) {
    const Kept k = g_kept[--g_keptCount];
    k.free(k.object);
  }
  pthread_mutex_unlock(&g_keptMutex);
}

struct HandleTable {
  std::mutex m;
  std::unordered_map<uintptr_t, ObjectPtr> map;
  uintptr_t next = 0x1000;
};
HandleTable& Table() {
  static HandleTable* t = KeptForUnload(new HandleTable);  // freed only by an unload (FreeOnUnload)
  return *t;
}
}  // namespace

void KeepForUnload(void* object, void (*free)(void*)) {
  pthread_mutex_lock(&g_keptMutex);
  // Past the room (never, with the singletons there are): kept for the life of the process.
  if (g_keptCount < kMaxKept) g_kept[g_keptCount++] = {object, free};
  pthread_mutex_unlock(&g_keptMutex);
}

HANDLE AddHandle(ObjectPtr obj) {
  HandleTable& t = Table();
  std::lock_guard<std::mutex> lk(t.m);
  uintptr_t v = t.next;
  t.next += 4;
  t.map.emplace(v, std::move(obj));
  return reinterpret_cast<HANDLE>(v);
}

ObjectPtr GetObject(HANDLE h) {
  HandleTable& t = Table();
  std::lock_guard<std::mutex> lk(t.m);
  auto it = t.map.find(reinterpret_cast<uintptr_t>(h));
  return it == t.map.end() ? nullptr : it->second;
}

bool RemoveHandle(HANDLE h) {
  ObjectPtr doomed;  // released after the table lock
  HandleTable& t = Table();
  std::lock_guard<std::mutex> lk(t.m);
  auto it = t.map.find(reinterpret_cast<uintptr_t>(h));
  if (it == t.map.end()) return false;
  doomed = std::move(it->second);
  t.map.erase(it);
  return true;
}

long CurrentTid() {
  static thread_local long tid = static_cast<long>(syscall(SYS_gettid));
  return tid;
}

bool TestMode() {
  const char* v = getenv("VO_TEST");
  return v && *v && strcmp(v, "0") != 0;
}

}  // namespace vo

using namespace vo;

VO_EXTERN_C DWORD GetLastError(void) { return t_lastError; }
VO_EXTERN_C void SetLastError(DWORD dwErrCode) { t_lastError = dwErrCode; }

VO_EXTERN_C BOOL CloseHandle(HANDLE hObject) {
  if (hObject == GetCurrentProcess()) return TRUE;
  if (!RemoveHandle(hObject)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

VO_EXTERN_C DWORD GetCurrentProcessId(void) { return static_cast<DWORD>(getpid()); }

VO_EXTERN_C BOOL GetComputerNameA(LPSTR buf, LPDWORD size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0 || !host[0]) strcpy(host, "localhost");
  std::string name(host, strcspn(host, "."));
  if (name.size() > MAX_COMPUTERNAME_LENGTH) name.resize(MAX_COMPUTERNAME_LENGTH);
  if (!buf || *size <= name.size()) {
    *size = static_cast<DWORD>(name.size() + 1);
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return FALSE;
  }
  memcpy(buf, name.c_str(), name.size() + 1);
  *size = static_cast<DWORD>(name.size());
  return TRUE;
}
VO_EXTERN_C DWORD GetCurrentThreadId(void) { return static_cast<DWORD>(CurrentTid()); }
VO_EXTERN_C HANDLE GetCurrentProcess(void) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)); }

VO_EXTERN_C BOOL IsWow64Process(HANDLE hProcess, PBOOL Wow64Process) {
  if (!Wow64Process) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *Wow64Process = FALSE;  // a native process
  return TRUE;
}

// Security descriptors: accepted, granting nothing beyond the current user.
VO_EXTERN_C BOOL InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR pSecurityDescriptor, DWORD dwRevision) {
  if (!pSecurityDescriptor || dwRevision != SECURITY_DESCRIPTOR_REVISION) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}
VO_EXTERN_C BOOL SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR pSecurityDescriptor, BOOL bDaclPresent, PVOID pDacl,
                                           BOOL bDaclDefaulted) {
  if (!pSecurityDescriptor) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}
VO_EXTERN_C BOOL ConvertStringSecurityDescriptorToSecurityDescriptorA(LPCSTR StringSecurityDescriptor,
                                                                      DWORD StringSDRevision,
                                                                      PSECURITY_DESCRIPTOR* SecurityDescriptor,
                                                                      PULONG SecurityDescriptorSize) {
  if (!StringSecurityDescriptor || !SecurityDescriptor || StringSDRevision != SDDL_REVISION_1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  void* sd = calloc(1, SECURITY_DESCRIPTOR_MIN_LENGTH);
  if (!sd) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  *SecurityDescriptor = sd;
  if (SecurityDescriptorSize) *SecurityDescriptorSize = SECURITY_DESCRIPTOR_MIN_LENGTH;
  return TRUE;
}
// Frees only what this library handed out (security descriptors).
VO_EXTERN_C HLOCAL LocalFree(HLOCAL hMem) {
  free(hMem);
  return nullptr;
}

VO_EXTERN_C BOOL ProcessIdToSessionId(DWORD dwProcessId, DWORD* pSessionId) {
  if (!pSessionId) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *pSessionId = 1;  // every process of the user runs in the console session
  return TRUE;
}
