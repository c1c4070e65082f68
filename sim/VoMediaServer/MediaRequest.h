// The media server's reading of one HTTP request head (outside input from any local program).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct MediaRequest {
  int status = 0;        // 0: to be served; else the HTTP status of the refusal
  bool head = false;     // HEAD: the answer without its body
  std::string target;    // the path as the request wrote it, without query or fragment
  std::string path;      // decoded, relative to the shared folder (no leading '/'); "" = the folder
};

// The request line of head: GET or HEAD (else 405) of a path that starts with '/' or of an
// absolute "http://" address with a valid host (its path taken, "/" when it has none), whose
// escapes are valid and decode to no NUL (else 400), and none of whose segments is ".."
// (else 403).  A line that holds a raw control byte (a NUL, a CR not followed by LF, any
// other byte below 0x20 or 0x7F) is refused (400), never cut at it.
MediaRequest ParseMediaRequest(const std::string& head);

// Whether a request head, as the HTTP library leaves it in its buffer, was taken whole: the
// library cuts the request line and the header lines into fields in place (each ended by a
// NUL, blank space around values left out), and a field ends at a raw NUL byte sent inside
// it, the rest of it left behind in the buffer.  True when every byte of head outside the
// given fields (which lie in head) is a NUL, a space or a tab, and no field holds a control
// byte (a byte below 0x20 other than a tab, or 0x7F: a bare CR included).
bool HeadTakenWhole(std::string_view head, std::vector<std::string_view> fields);

// Whether value (blank space around it left out) is a valid Host field: a registered name
// (possibly empty) or an address literal in brackets, then an optional ":" and digits.  No
// user part, no path, no blank space inside.
bool ValidHost(const char* value);

// What a Range header asks of a file of `size` bytes.
struct ByteRange {
  enum Kind { Whole, Part, Unsatisfiable } kind = Whole;
  uint64_t first = 0, last = 0;  // Part: the bytes first to last, both included (last < size)
};

// A single range of the unit "bytes" (the unit in any case): "A-B" (B past the end stops at
// the end), "A-", or "-N" (the last N bytes, the whole file when it is shorter).  One whose
// first byte lies at or past the end, and "-0", cannot be satisfied; "-N" of an empty file is
// the whole (empty) file.  No header, another unit, several ranges and a header of any other
// form (a last byte before the first, a sign, a space inside a range) ask for the whole file.
ByteRange ParseByteRange(const char* header, uint64_t size);
