// Failing one file call of this process at a time (see faultfs.cpp).
#pragma once

#include <string>

namespace faultfs {

// From now on the calls open, read, write, fsync and rename (with their variants) on files
// inside dir are counted, and the target-th of them (1 for the first; 0: none) fails with err.
void Arm(const std::string& dir, long target, int err);
// Calls work again.  The number of calls counted; *failed tells whether one was failed.
long Disarm(bool* failed = nullptr);

}  // namespace faultfs
