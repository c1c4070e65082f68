// Failing the file calls of this process for the fault-injection test (see faultfs.cpp).
#pragma once

#include <map>
#include <string>

namespace faultfs {

// The kinds of calls: opening (and making a temporary), reading, writing, syncing, renaming.
enum Kind : unsigned { kOpen = 1, kRead = 2, kWrite = 4, kSync = 8, kRename = 16, kAny = 31 };

// From now on the calls on files inside dir made by the calling thread are counted per store,
// and the target-th call on the store named (1 for the first; 0: none) fails with err.  A
// store is a file of the folder with its temporaries and set-aside copies: the calls on
// ".vowlapi.state.Ab12Cd" and "vowlapi.state.bad.2" count as calls on "vowlapi.state".  The
// calls of other threads are neither counted nor failed, so the Nth call is the same call in
// every run of a script.
void Arm(const std::string& dir, const std::string& store, long target, int err);
// From now on every call of the kinds given on the store inside dir fails with err, whatever
// thread makes it, until Disarm; the calls are counted as Arm counts them, of every thread.
void Hold(const std::string& dir, const std::string& store, unsigned kinds, int err);
// The calls counted since Arm or Hold, per store, of the kinds given.
std::map<std::string, long> Counts(unsigned kinds = kAny);
// Calls work again.  The number of calls counted; *failed tells whether one was failed.
long Disarm(bool* failed = nullptr);

}  // namespace faultfs
