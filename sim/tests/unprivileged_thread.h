// Tests of what a user may not read.  Root reads every folder whatever its mode, so a test
// run as root lets the calling thread act as the user nobody for a while; run as any other
// user, a folder of mode 000 already shows it.
#pragma once

#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

// While it lives, the calling thread acts as the user and group nobody (65534) when the test
// runs as root, and nothing changes otherwise.  Only the calling thread changes: the kernel
// keeps the ids per thread, and the raw calls do not hand the change to the process's other
// threads as the C library's calls would.  The saved id stays root's, so the thread becomes
// root again at the end.  A program the thread starts meanwhile runs as nobody too.
class UnprivilegedThread {
 public:
  static constexpr uid_t kNobody = 65534;

  UnprivilegedThread() {
    if (geteuid() != 0) {
      ok_ = true;
      return;
    }
    if (syscall(SYS_setresgid, kNobody, kNobody, 0) != 0) return;
    if (syscall(SYS_setresuid, kNobody, kNobody, 0) != 0) {
      syscall(SYS_setresgid, 0, 0, 0);
      return;
    }
    dropped_ = ok_ = true;
  }
  ~UnprivilegedThread() {
    if (!dropped_) return;
    syscall(SYS_setresuid, 0, 0, 0);  // root's rights come back with the user id
    syscall(SYS_setresgid, 0, 0, 0);
  }
  UnprivilegedThread(const UnprivilegedThread&) = delete;
  UnprivilegedThread& operator=(const UnprivilegedThread&) = delete;

  // False when root could not give its rights up (the system has no user nobody); the test
  // then cannot show what a user may not read.
  bool ok() const { return ok_; }
  // True when the thread gave root's rights up: folders on its way must let others pass.
  bool dropped() const { return dropped_; }

 private:
  bool ok_ = false;
  bool dropped_ = false;
};
