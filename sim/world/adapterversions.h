// The simulated adapter's firmware and EEPROM versions: the same adapter answers both
// driver libraries alike.
#pragma once

#include <cstdint>

#include "world.h"

namespace vosim {

// Firmware version bytes (byte 0 minor, byte 1 major: 0.17).
inline void AdapterFirmwareVersion(const Adapter&, uint8_t out[2]) {
  out[0] = 17;
  out[1] = 0;
}
// EEPROM version bytes (byte 0 major, byte 1 minor: 1.3).
inline void AdapterEepromVersion(const Adapter&, uint8_t out[2]) {
  out[0] = 1;
  out[1] = 3;
}

}  // namespace vosim
