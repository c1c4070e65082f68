// The library's profile export file: one stored profile in a small versioned text file.
//
//   [VoProfile]
//   Version=1
//   Profile=<the 5984-byte record as hexadecimal digits>
//
// The file is outside input: it is read strictly (the header first, known keys only, one
// version, the record exactly its size and within the limits of its fields).
#pragma once

#include <string>

#include "VoWLAPI.h"

namespace vosim {

// Largest export file read (a record takes 11968 digits).
constexpr size_t kMaxProfileFile = 64u * 1024;

std::string EncodeProfileFile(const WLANPROFILE& profile);

enum class ProfileFileResult { Ok, NoProfile, MoreThanOne, Bad };
// Reads the text of an export file; on Bad, why names the fault.
ProfileFileResult DecodeProfileFile(const std::string& text, WLANPROFILE& out, std::string& why);

}  // namespace vosim
