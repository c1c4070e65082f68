// Fuzz target: the state file reader answers any text with a state and the lines it could not
// take in; the text without those lines reads again with none left over.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  vosim::Stored stored;
  std::string error;
  (void)vosim::ParseState(text, stored, error);
  vosim::DamagedLines damaged;
  vosim::ReadStateText(text, stored, damaged);
  if (!damaged.empty()) {
    vosim::DamagedLines again;
    vosim::ReadStateText(vosim::WithoutLines(text, damaged), stored, again);
    if (!again.empty()) abort();
  }
  return 0;
}
