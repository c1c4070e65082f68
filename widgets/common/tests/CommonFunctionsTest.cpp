#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "VoCommon.h"
#include "winapi_ext.h"

TEST(HexText, IsHexStringAndDigits) {
  EXPECT_EQ(IsHexString(""), 1);
  EXPECT_EQ(IsHexString("0A1b"), 1);
  EXPECT_EQ(IsHexString("0G"), 0);
  EXPECT_EQ(IsHexString("abcdef0123456789ABCDEF"), 1);
  EXPECT_EQ(IsHexString(std::string("0\0" "1", 3)), 0);  // every character is examined
  EXPECT_EQ(HexDigitValue('0'), 0);
  EXPECT_EQ(HexDigitValue('f'), 15);
  EXPECT_EQ(HexDigitValue('F'), 15);
  EXPECT_EQ(HexDigitValue('g'), 255);
  EXPECT_EQ(HexDigitValue(' '), 255);
}

TEST(HexText, HexStringToBytes) {
  BYTE out[3] = {1, 2, 3};
  HexStringToBytes("a0Ff", out, 2);
  EXPECT_EQ(out[0], 0xA0);
  EXPECT_EQ(out[1], 0xFF);
  EXPECT_EQ(out[2], 3);  // no terminator written

  // A text shorter than 2n: nothing is read past its end (exact-size heap copy for ASan).
  const char text[] = "1";
  auto exact = std::make_unique<char[]>(sizeof(text));
  memcpy(exact.get(), text, sizeof(text));
  BYTE shortOut[3] = {9, 9, 9};
  HexStringToBytes(exact.get(), shortOut, 3);
  EXPECT_EQ(shortOut[0], 0x10);
  EXPECT_EQ(shortOut[1], 0);
  EXPECT_EQ(shortOut[2], 0);

  HexStringToBytes("ff", out, 0);
  HexStringToBytes("ff", out, -4);
  EXPECT_EQ(out[0], 0xA0);
}

TEST(MacText, UpperCaseHexPairsJoinedByDashes) {
  struct {
    BYTE mac[6];
    const char* text;
  } cases[] = {
      {{0, 0, 0, 0, 0, 0}, "00-00-00-00-00-00"},
      {{0x00, 0x1C, 0xF0, 0xAB, 0x0D, 0x07}, "00-1C-F0-AB-0D-07"},
      {{0xFF, 0xFE, 0x0A, 0xa0, 0x01, 0x10}, "FF-FE-0A-A0-01-10"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatMacDashes(c.mac), c.text) << c.text;
}

TEST(Utf8Text, CutAtCharBoundaryNeverSplitsACharacter) {
  struct {
    std::string text;
    size_t max;
    std::string cut;
  } cases[] = {
      {"", 0, ""},
      {"abc", 0, ""},
      {"abc", 2, "ab"},
      {"abc", 3, "abc"},
      {"abc", 8, "abc"},
      {"a\xC3\xA9", 2, "a"},                          // two-byte character cut after its lead
      {"a\xC3\xA9z", 3, "a\xC3\xA9"},                 // cut right after a whole character
      {"ab\xE2\x82\xAC", 4, "ab"},                     // three-byte character cut in its middle
      {"\xF0\x9F\x98\x80x", 3, ""},                    // a four-byte character alone does not fit
      {"\xF0\x9F\x98\x80x", 4, "\xF0\x9F\x98\x80"},
      {std::string(31, 'x') + "\xC3\xA9z", 32, std::string(31, 'x')},
      {"\x80\x80\x80", 2, ""},                          // stray continuation bytes only
  };
  for (const auto& c : cases) EXPECT_EQ(CutAtCharBoundary(c.text, c.max), c.cut) << c.text << " / " << c.max;
}

TEST(WpsPin, Checksum) {
  const struct {
    UINT v, digit;
  } cases[] = {{0, 0}, {1234567, 0}, {1, 7}, {9999999, 5}, {1000000, 7}};
  for (const auto& c : cases) {
    EXPECT_EQ(WpsPinChecksum(c.v), c.digit) << c.v;
  }
  // Every PIN from GenerateDefaultPin satisfies the standard check: the weighted sum of all
  // eight digits (3,1,3,1,3,1,3,1) is a multiple of 10.
  std::set<UINT> seen;
  for (int i = 0; i < 200; ++i) {
    UINT pin = 0;
    EXPECT_EQ(GenerateDefaultPin(&pin), 1);
    EXPECT_LT(pin, 100000000u);
    UINT sum = 0, p = pin;
    for (int d = 0; d < 8; ++d) {
      sum += (d % 2 == 0) ? p % 10 : 3 * (p % 10);
      p /= 10;
    }
    EXPECT_EQ(sum % 10, 0u) << pin;
    seen.insert(pin);
  }
  // Drawn from the system's random source: calls in the same second differ.
  EXPECT_GT(seen.size(), 190u);
}

TEST(RandomValues, RandomTextStaysInsideItsBufferAndAlphabet) {
  char buf[10];
  memset(buf, '#', sizeof(buf));
  EXPECT_EQ(RandomText(buf, 8, "%s%d", "abc", 7), 1);
  for (int i = 0; i < 8; ++i) EXPECT_NE(strchr("abc7", buf[i]), nullptr) << i;
  EXPECT_EQ(buf[8], '#');  // no terminator written
  EXPECT_EQ(buf[9], '#');

  // An empty alphabet gives an empty text.
  memset(buf, '#', sizeof(buf));
  EXPECT_EQ(RandomText(buf, 4, "%s", ""), 0);
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(buf[3], 0);
  EXPECT_EQ(buf[4], '#');

  BYTE bytes[64] = {};
  EXPECT_EQ(RandomBytes(bytes, sizeof(bytes)), 1);
  int nonZero = 0;
  for (BYTE b : bytes) nonZero += b != 0;
  EXPECT_GT(nonZero, 40);
}

TEST(PopupPlacement, Cases) {
  const RECT desktop{0, 0, 1920, 1080};
  struct Case {
    const char* what;
    RECT anchor;
    LONG w, h;
    LONG left, top;
  };
  const Case cases[] = {
      {"inside, room below", {100, 100, 400, 400}, 300, 200, 100, 400},
      {"inside, no room below", {100, 800, 400, 1000}, 300, 200, 100, 600},
      {"past the right edge, tops aligned", {1700, 100, 2000, 400}, 300, 200, 1400, 100},
      {"past the right edge, no room down", {1700, 950, 2000, 1050}, 300, 200, 1400, 750},
      {"left edge negative", {-50, 100, 250, 400}, 300, 200, 250, 100},
      {"left and top negative", {-50, -50, 250, 250}, 300, 200, 250, 250},
      {"exactly at the bottom edge stays below", {100, 100, 400, 880}, 300, 200, 100, 880},
  };
  for (const Case& c : cases) {
    RECT popup{0, 0, c.w, c.h};
    PlacePopupWindowIn(desktop, c.anchor, popup);
    EXPECT_EQ(popup.left, c.left) << c.what;
    EXPECT_EQ(popup.top, c.top) << c.what;
  }
}
