// The media server's request reading under libFuzzer: any bytes give a status, never a fault,
// a request line that holds a raw control byte (a NUL, a bare CR) is refused, and a path to be
// served never climbs out of the shared folder; any bytes as a Range header give a part that
// lies inside the file, for an empty file too.  Its dictionary (tools/fuzz) holds the control
// bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "MediaRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const uint64_t fileSize : {uint64_t{0}, uint64_t{1}, uint64_t{100}, uint64_t{size}, UINT64_MAX - 1}) {
    const ByteRange b = ParseByteRange(text.c_str(), fileSize);
    if (b.kind == ByteRange::Part && (b.first > b.last || b.last >= fileSize)) abort();
  }
  (void)ValidHost(text.c_str());  // any Host value gives an answer, never a fault
  const MediaRequest r = ParseMediaRequest(text);
  if (r.status != 0 && r.status != 400 && r.status != 403 && r.status != 405) abort();
  if (r.status != 0) return 0;
  // Taken: the request line up to its CR LF or LF held no control byte.
  const size_t end = text.find('\n');
  if (end == std::string::npos) abort();
  for (size_t i = 0; i < end; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (((c < 0x20 && c != '\t') || c == 0x7F) && !(c == '\r' && i + 1 == end)) abort();
  }
  const std::string& p = r.path;
  // Only '/' separates names: a backslash is a character of a name, as on the share's disk.
  if ((!p.empty() && p[0] == '/') || p.find('\0') != std::string::npos) abort();
  size_t i = 0;
  while (i <= p.size()) {
    size_t j = p.find('/', i);
    if (j == std::string::npos) j = p.size();
    if (p.compare(i, j - i, "..") == 0 && j - i == 2) abort();
    i = j + 1;
  }
  return 0;
}
