// Fuzz target: the scenario parser answers any text with a world or an error.
#include <cstdint>
#include <string>

#include "world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vosim::Scenario scenario;
  std::string error;
  (void)vosim::ParseScenario(std::string(reinterpret_cast<const char*>(data), size), scenario, error);
  return 0;
}
