// WPS PIN rules.
#include <gtest/gtest.h>

#include <set>

#include "VoCommon.h"
#include "WpsPin.h"

namespace {

// Each case runs CheckWpsPinText on the text for the given WPS version. Only an Ok result has its
// value compared, so other results are checked by their code alone. For example, "12345670" passes
// because its last digit matches the checksum of 1234567, while "12345671" has the same first
// seven digits and fails as WrongChecksum.
TEST(WpsPin, TypedPins) {
  struct Case { const char* text; uint32_t version; WpsPinCheck result; uint32_t value; };
  const Case cases[] = {
      {"12345670", 0x10, WpsPinCheck::Ok, 12345670},
      {"12345671", 0x10, WpsPinCheck::WrongChecksum, 0},
      {"00000000", 0x20, WpsPinCheck::Ok, 0},
      {"1234", 0x10, WpsPinCheck::Invalid, 0},  // four digits need WPS 2.0
      {"1234", 0x20, WpsPinCheck::Ok, 1234},    // no checksum on four digits
      {"", 0x20, WpsPinCheck::Invalid, 0},
      {"1234567", 0x20, WpsPinCheck::Invalid, 0},
      {"1234567a", 0x20, WpsPinCheck::Invalid, 0},
      {"12 4", 0x20, WpsPinCheck::Invalid, 0},
  };
  for (const Case& c : cases) {
    uint32_t v = 0;
    EXPECT_EQ(CheckWpsPinText(c.text, c.version, v), c.result) << c.text;
    if (c.result == WpsPinCheck::Ok) { EXPECT_EQ(v, c.value) << c.text; }
  }
}

// As these cases show, 1234567 is padded to "01234567" and 42 becomes "0042", so a leading zero is
// never dropped from the shown PIN.
TEST(WpsPin, DisplayKeepsLeadingZeros) {
  EXPECT_EQ(WpsPinText(1234567), "01234567");
  EXPECT_EQ(WpsPinText(12345670), "12345670");
  EXPECT_EQ(WpsPinText(42), "0042");
}

// Each of the 50 default PINs must stay below 100000000 and end in the checksum of its first seven
// digits.
TEST(WpsPin, GeneratedPinsCarryTheirChecksumAndDiffer) {
  std::set<uint32_t> pins;
  for (int i = 0; i < 50; ++i) {
    UINT p = 0;
    GenerateDefaultPin(&p);
    ASSERT_LT(p, 100000000u);
    EXPECT_EQ(p % 10, WpsPinChecksum(p / 10));
    pins.insert(p);
    EXPECT_LT(GenerateFourDigitPin(), 10000u);
  }
  // More than 45 distinct values out of 50 means at most four repeats are tolerated.
  EXPECT_GT(pins.size(), 45u);  // no repeats from a clock-seeded generator
  // The registrar key must be 64 uppercase hex characters, and two draws must differ.
  const std::string a = GenerateRegistrarKey(), b = GenerateRegistrarKey();
  EXPECT_EQ(a.size(), 64u);
  EXPECT_EQ(a.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  EXPECT_NE(a, b);
}

}  // namespace
