// The EAP-FAST PAC store: each stored profile may own a list of PAC entries (the records
// the client exchanges with VOWL_ReadPACList and VOWL_WritePACList).  The lists live in the
// shared state file as "PACList=<hex name>,<hex entries>" lines.
#include <string>
#include <vector>

#include "world.h"

namespace vosim {

std::vector<std::string> PacStateValues(const Stored& s) {
  std::vector<std::string> out;
  for (const auto& [name, entries] : s.pacLists) {
    std::string data;
    for (const auto& e : entries) data += HexEncode(e.data(), e.size());
    out.push_back(HexEncode(name.data(), name.size()) + "," + data);
  }
  return out;
}

bool ParsePacStateValue(const std::string& value, Stored& s) {
  const size_t comma = value.find(',');
  if (comma == std::string::npos) return false;
  std::vector<uint8_t> name, data;
  if (!HexDecode(value.substr(0, comma), name) || name.empty() || name.size() > 127) return false;
  if (!HexDecode(value.substr(comma + 1), data) || data.size() % PAC_FILE_ENTRY_SIZE != 0) return false;
  std::vector<std::vector<uint8_t>> entries;
  for (size_t at = 0; at < data.size(); at += PAC_FILE_ENTRY_SIZE)
    entries.emplace_back(data.begin() + at, data.begin() + at + PAC_FILE_ENTRY_SIZE);
  s.pacLists[std::string(name.begin(), name.end())] = std::move(entries);
  return true;
}

void RenamePacList(Stored& s, const std::string& from, const std::string& to) {
  if (from == to) return;
  auto it = s.pacLists.find(from);
  if (it == s.pacLists.end()) return;
  auto entries = std::move(it->second);
  s.pacLists.erase(it);
  s.pacLists[to] = std::move(entries);
}

void ForgetPacList(Stored& s, const std::string& name) { s.pacLists.erase(name); }

}  // namespace vosim
