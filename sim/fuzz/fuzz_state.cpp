// Fuzz target: the state file parser answers any text with a state or an error.
#include <cstdint>
#include <string>

#include "world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vosim::Stored stored;
  std::string error;
  (void)vosim::ParseState(std::string(reinterpret_cast<const char*>(data), size), stored, error);
  return 0;
}
