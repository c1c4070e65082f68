// Reading the WAPI certificate store from the state directory: a damaged line is set aside
// alone (the world keeps it beside the store and tells the user), a file that cannot be read
// at all is set aside whole.  Apart from the store's parser, so that the parser builds alone.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "wapicerts.h"
#include "winapi_ext.h"
#include "world.h"

namespace vosim {

int WapiCerts::Load() {
  error.clear();
  unread = false;
  const std::string path = Path();
  std::vector<Entry> got;
  uint32_t next = 0;
  std::string text;
  World& w = World::Get();
  // Anything but the user's own file at the name is kept whole for the user; the store is
  // empty, and the file is never read or written through.
  const int r = w.ReadStored(path, kMaxStoreBytes, text, "WAPI certificates of the simulated adapter",
                             "the store starts empty");
  if (r == VOSTORE_FAILED) {
    // Unread for a passing reason: the store holds what was last read, Save stores nothing
    // over the file and every change is refused (read again at the next call).
    unread = true;
    error = w.lastError;
    return 0;
  }
  entries.clear();
  nextId = 1;
  unkept.clear();
  if (r == VOSTORE_NONE) return 2;
  if (r != VOSTORE_READ) {
    error = w.lastError;
    return 0;
  }
  DamagedLines damaged;
  Read(text, got, next, damaged);
  int result = 1;
  if (!damaged.empty()) {
    // A damaged line costs itself alone: set aside beside the store and taken out of it.
    error = "certificate store " + path + " has damaged entries: " + DamagedEntriesText(damaged);
    auto check = [](const std::string& t) {
      std::vector<Entry> e;
      uint32_t n = 0;
      DamagedLines d;
      Read(t, e, n, d);
      return d;
    };
    w.SetAsideDamaged(path, "WAPI certificates", check, text, kMaxStoreBytes);
    damaged.clear();
    Read(text, got, next, damaged);
    result = 0;
  }
  // The damaged lines that no name beside the file took stay in it: Save writes them back.
  for (const DamagedLine& d : damaged) unkept.push_back(d.text);
  entries = std::move(got);
  // Keys stay unique: the next one is past every key in use.
  uint32_t highest = 0;
  for (const Entry& en : entries) {
    highest = std::max({highest, en.user.id, en.as.id});
    for (const Held& h : en.extra) highest = std::max(highest, h.id);
  }
  nextId = std::max(next, highest + 1);
  if (nextId == 0) nextId = 1;
  return result;
}

}  // namespace vosim
