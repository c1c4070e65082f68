// Objects of a simulated library that code run at its unload may reach: the unload itself
// (ShutdownWorldOnUnload, world.cpp) and the jobs it waits for.  At the end of a process the
// C++ exit handlers destroy namespace-scope and function-local objects before the library's
// destructor functions run, so such an object must not be an ordinary one.  A Lasting<T> is
// made on first use in storage of its own, which no exit handler touches, and is ended by
// EndLastingObjects, the last thing the library's unload does (after its world has stopped).
// Declare one at namespace scope with constinit: it then needs no initialiser at load either.
#pragma once

#include <mutex>
#include <new>
#include <type_traits>

namespace vosim {

struct LastingEntry {
  void (*end)(void*) = nullptr;
  void* object = nullptr;
  LastingEntry* next = nullptr;
};

// Records a made object (any thread).
void KeepLasting(LastingEntry& entry);
// Ends every recorded object, the last made first.  Only the unload calls it: nothing of the
// library runs afterwards.
void EndLastingObjects();

template <class T>
class Lasting {
 public:
  constexpr Lasting() = default;
  Lasting(const Lasting&) = delete;
  Lasting& operator=(const Lasting&) = delete;

  // The object, made on first use by make() (a T made with no arguments when none is given).
  template <class Make>
  T& Get(Make&& make) {
    std::call_once(once_, [&] {
      entry_.object = new (storage_) T(make());
      entry_.end = [](void* p) { static_cast<T*>(p)->~T(); };
      KeepLasting(entry_);
    });
    return *std::launder(reinterpret_cast<T*>(storage_));
  }
  T& Get() {
    return Get([] { return T(); });
  }
  T& operator*() { return Get(); }
  T* operator->() { return &Get(); }

 private:
  std::once_flag once_;
  LastingEntry entry_;
  alignas(T) unsigned char storage_[sizeof(T)] = {};
};

// Nothing of a Lasting is destroyed by the exit handlers.
static_assert(std::is_trivially_destructible_v<std::once_flag>);
static_assert(std::is_trivially_destructible_v<LastingEntry>);
static_assert(std::is_trivially_destructible_v<Lasting<int>>);

}  // namespace vosim
