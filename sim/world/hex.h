// Bytes as upper-case hexadecimal text and back (the state files keep records this way).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vosim {

std::string HexEncode(const void* p, size_t n);
// The same appended to out.
void HexAppend(std::string& out, const void* p, size_t n);
// Either case; false on an odd length or a character that is no hexadecimal digit.
bool HexDecode(std::string_view s, std::vector<uint8_t>& out);
// The same into the n bytes at out, for a text of exactly 2n digits.  False for any other
// text: out is left as it was on a wrong length, and holds nothing of use after a character
// that is no digit (decode into a record of its own, and keep it only on success).
bool HexDecodeTo(std::string_view s, void* out, size_t n);

}  // namespace vosim
