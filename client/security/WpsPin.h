// WPS PINs: the checksum digit of an eight-digit PIN, the generated PINs (from the
// system's random source, digits without bias), their display, the check of a typed PIN,
// and the random key of a network the client hands an access point as registrar.
#pragma once

#include <cstdint>
#include <string>

// Four random digits (the eight-digit PIN and its checksum are GenerateDefaultPin and
// WpsPinChecksum of the common functions).
uint32_t GenerateFourDigitPin();
// "%08u" when the PIN has 5 to 8 digits, else "%04u".
std::string WpsPinText(uint32_t pin);

enum class WpsPinCheck { Ok, Invalid, WrongChecksum };
// A typed PIN: 8 digits with a good checksum, or (from WPS 2.0 on) 4 digits.  Anything but
// digits, or another length, is invalid.
WpsPinCheck CheckWpsPinText(const std::string& text, uint32_t wpsVersion, uint32_t& value);
// 64 upper-case hexadecimal digits of 32 random bytes.
std::string GenerateRegistrarKey();
