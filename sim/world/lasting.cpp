// The list of a library's Lasting objects (lasting.h), ended by its unload.
#include "lasting.h"

#include <atomic>

namespace vosim {
namespace {
constinit std::atomic<LastingEntry*> g_lasting{nullptr};
}  // namespace

void KeepLasting(LastingEntry& entry) {
  entry.next = g_lasting.load(std::memory_order_relaxed);
  while (!g_lasting.compare_exchange_weak(entry.next, &entry, std::memory_order_release, std::memory_order_relaxed)) {
  }
}

void EndLastingObjects() {
  for (LastingEntry* e = g_lasting.exchange(nullptr, std::memory_order_acquire); e; e = e->next) e->end(e->object);
}

}  // namespace vosim
