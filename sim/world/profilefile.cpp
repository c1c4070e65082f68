// The profile export file (see profilefile.h).
#include "profilefile.h"

#include <cstring>
#include <vector>

#include "hex.h"

namespace vosim {

namespace {

// The first non-blank line of a file must equal this text exactly, after trimming.
constexpr const char* kHeader = "[VoProfile]";

// Strips spaces, tabs and carriage returns from both ends, so files with CRLF line endings read
// the same as LF ones; an all-blank line becomes empty.
std::string TrimLine(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
  return s.substr(a, b - a);
}

// The fields whose sizes a record states itself must fit their room.
bool RecordFits(const WLANPROFILE& p, std::string& why) {
  // strnlen is bounded by the array size, so a name with no terminating zero is measured without
  // reading past the field.
  const size_t nameLen = strnlen(p.strProfileName, sizeof p.strProfileName);
  if (nameLen == 0) { why = "the profile has no name"; return false; }
  // A length equal to the array size means no zero byte was found anywhere in the name.
  if (nameLen == sizeof p.strProfileName) { why = "the profile name is not terminated"; return false; }
  if (p.SSID.SsidLength > sizeof p.SSID.Ssid) { why = "the SSID length is beyond 32"; return false; }
  if (p.nPskKeyLen > sizeof p.chPskKey) { why = "the key length is beyond 64"; return false; }
  if (p.dwLenEapFastConfigBlob > sizeof p.pEapFastConfigBlob) { why = "the EAP-FAST blob is too long"; return false; }
  if (p.CA_cert.BlobLength > sizeof p.CA_cert.BlobData || p.user_cert.BlobLength > sizeof p.user_cert.BlobData) {
    why = "a certificate blob is too long";
    return false;
  }
  if (p.enumNetworkType > 2 || p.enumAuthenMode > 14 || p.enumEncryStatus > 11) {
    why = "a network type, authentication or encryption out of range";
    return false;
  }
  return true;
}

}  // namespace

// The whole record, padding included, becomes one hex line of 2 * sizeof(WLANPROFILE) characters,
// the exact length DecodeProfileFile requires.
std::string EncodeProfileFile(const WLANPROFILE& profile) {
  std::string s = std::string(kHeader) + "\nVersion=1\nProfile=";
  s += HexEncode(&profile, sizeof profile);
  s += "\n";
  return s;
}

// On Bad, why is set, and out may already hold the first record's bytes; on NoProfile, out is left
// untouched.
ProfileFileResult DecodeProfileFile(const std::string& text, WLANPROFILE& out, std::string& why) {
  if (text.size() > kMaxProfileFile) { why = "the file is too large"; return ProfileFileResult::Bad; }
  if (text.find('\0') != std::string::npos) { why = "the file holds a zero byte"; return ProfileFileResult::Bad; }
  bool header = false, version = false;
  int records = 0;
  size_t at = 0, lineNo = 0;
  // Using <= reads a final line that has no newline; text ending in a newline yields one extra
  // empty line, which is skipped.
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = TrimLine(text.substr(at, end - at));
    at = end + 1;
    ++lineNo;
    if (line.empty()) continue;
    if (!header) {
      if (line != kHeader) { why = "not a profile file"; return ProfileFileResult::Bad; }
      header = true;
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string::npos) { why = "line " + std::to_string(lineNo) + ": no value"; return ProfileFileResult::Bad; }
    const std::string key = TrimLine(line.substr(0, eq)), value = TrimLine(line.substr(eq + 1));
    if (key == "Version") {
      // A second Version line is rejected just like a wrong value.
      if (version || value != "1") { why = "unknown version"; return ProfileFileResult::Bad; }
      version = true;
    } else if (key == "Profile") {
      // Only the first Profile line is decoded; later ones are just counted, so a damaged second
      // record still gives MoreThanOne.
      if (++records > 1) continue;
      std::vector<uint8_t> b;
      // The length is checked before decoding, so a value one character short fails without a
      // decode attempt.
      if (value.size() != 2 * sizeof(WLANPROFILE) || !HexDecode(value, b) || b.size() != sizeof(WLANPROFILE)) {
        why = "line " + std::to_string(lineNo) + ": the record is damaged";
        return ProfileFileResult::Bad;
      }
      memcpy(&out, b.data(), sizeof out);
    } else {
      why = "line " + std::to_string(lineNo) + ": unknown key";
      return ProfileFileResult::Bad;
    }
  }
  if (!header || !version) { why = header ? "no version" : "not a profile file"; return ProfileFileResult::Bad; }
  if (records == 0) return ProfileFileResult::NoProfile;
  if (records > 1) return ProfileFileResult::MoreThanOne;
  // The size and range checks run only once a single record has been copied into out.
  if (!RecordFits(out, why)) return ProfileFileResult::Bad;
  return ProfileFileResult::Ok;
}

}  // namespace vosim
