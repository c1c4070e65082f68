// Bytes as upper-case hexadecimal text and back (the state files keep records this way).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vosim {

std::string HexEncode(const void* p, size_t n);
// The same appended to out.
void HexAppend(std::string& out, const void* p, size_t n);
// Either case; false on an odd length or a character that is no hexadecimal digit.
bool HexDecode(const std::string& s, std::vector<uint8_t>& out);

}  // namespace vosim
