// One bound export of a driver library (both programs): a function pointer with the export's name.
//
// Code calls it like the pointer itself (VOWLAPI.VOWL_GetWinOS()) and tests it like a
// pointer (if (VOWLAPI.VOWL_GetWinOS), == nullptr).  Calling an export that the library does
// not provide does not crash: the call logs at level 1 and returns the failure result 0
// (null for a pointer result, nothing for void): 0 is neither VOWL_ERROR_SUCCESS nor a
// "yes" of the yes/no queries.
#pragma once

#include <type_traits>

#include "VoDebug.h"

void VoExportMissing(const char* name);

template <class Fn>
class VoExport;

template <class R, class... A>
class VoExport<R (*)(A...)> {
 public:
  using Pointer = R (*)(A...);

  constexpr explicit VoExport(const char* exportName) : name(exportName) {}
  VoExport(const VoExport&) = delete;
  VoExport& operator=(const VoExport&) = delete;

  VoExport& operator=(Pointer p) {
    fn = p;
    return *this;
  }
  VoExport& operator=(std::nullptr_t) {
    fn = nullptr;
    return *this;
  }

  // Takes the export's own parameter types, so that 0, NULL and records convert as they
  // would for the pointer itself.
  R operator()(A... args) const {
    Pointer p = fn;
    if (p) return p(args...);
    VoExportMissing(name);
    if constexpr (std::is_void_v<R>) return;
    else return R{};
  }

  explicit operator bool() const { return fn != nullptr; }
  Pointer get() const { return fn; }
  friend bool operator==(const VoExport& e, std::nullptr_t) { return e.fn == nullptr; }

  const char* const name;

 private:
  Pointer fn = nullptr;
};

inline void VoExportMissing(const char* name) {
  DebugPrint(1, "%s %s is not exported by the driver library; call skipped\n", VoDebug_ProgramTag(), name);
}
