/*
 * Checks the debug output end to end: a Capture installs a sink that records each emitted line for
 * as long as it lives, and a LevelBinding points the level gate at an integer it owns, unbinding
 * both on destruction. Tests build the binding, then the capture, then print through DebugPrint or
 * DebugPrintAlways and compare the recorded lines. Fmt covers the format conversions directly, and
 * the remaining tests cover the 511-byte cut and the program tag.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VoDebug.h"
#include "winapi_ext.h"

namespace {

struct Capture {
  std::vector<std::string> lines;
  // The sink is a plain function taking a context pointer; the context is the Capture registered
  // in the constructor, which casts it back.
  static void Sink(const char* line, void* ctx) { static_cast<Capture*>(ctx)->lines.emplace_back(line); }
  Capture() { VoDebug_SetSink(&Sink, this); }
  // Clearing the sink keeps later prints from writing into a destroyed Capture.
  ~Capture() { VoDebug_SetSink(nullptr, nullptr); }
};

struct LevelBinding {
  // Only the address is bound, so the gate sees later writes to this field, and the binding must
  // outlive every DebugPrint that reads it.
  volatile int32_t level;
  explicit LevelBinding(int32_t l) : level(l) { VoDebug_BindLevel(&level); }
  ~LevelBinding() { VoDebug_BindLevel(nullptr); }
};

// The 512-byte buffer means a result longer than 511 bytes would come back cut, as the VoFormat
// check below shows.
std::string Fmt(const char* format, ...) {
  char buf[512];
  va_list args;
  va_start(args, format);
  VoFormatV(buf, sizeof(buf), format, args);
  va_end(args);
  return buf;
}

}  // namespace

TEST(DebugPrint, LevelGate) {
  struct Case {
    int32_t mode;
    std::vector<int> emitted;
  };
  // Zero and negative modes emit nothing; mode n emits levels 1 to n, so 9 gives the same five
  // lines as 5, because only levels 1 to 5 are printed.
  const Case cases[] = {{0, {}}, {-1, {}}, {1, {1}}, {3, {1, 2, 3}}, {5, {1, 2, 3, 4, 5}}, {9, {1, 2, 3, 4, 5}}};
  for (const Case& c : cases) {
    LevelBinding binding(c.mode);
    Capture cap;
    for (int level = 1; level <= 5; ++level) DebugPrint(level, "[Stelvon] level %d\n", level);
    std::vector<std::string> expected;
    for (int level : c.emitted) expected.push_back("[Stelvon] level " + std::to_string(level) + "\n");
    EXPECT_EQ(cap.lines, expected) << "DebugMode " << c.mode;
  }
}

// With no level bound, DebugPrint drops its line while DebugPrintAlways ignores the gate, and an
// empty result still arrives as a line of its own, giving two lines.
TEST(DebugPrint, UnboundLevelPrintsNothingButAlwaysPrints) {
  VoDebug_BindLevel(nullptr);
  Capture cap;
  DebugPrint(1, "[Stelvon] hidden\n");
  DebugPrintAlways("[Stelvon] WinExec: %s\n", "RaZiza.exe ON");
  DebugPrintAlways("%s", "");
  ASSERT_EQ(cap.lines.size(), 2u);
  EXPECT_EQ(cap.lines[0], "[Stelvon] WinExec: RaZiza.exe ON\n");
  EXPECT_EQ(cap.lines[1], "");
}

// "a" is dropped at level 0 and "b" passes once the field is 5, which shows the bound value is
// read on each call and not copied at binding.
TEST(DebugPrint, LevelIsReadAtEachCall) {
  LevelBinding binding(0);
  Capture cap;
  DebugPrint(5, "a");
  binding.level = 5;
  DebugPrint(5, "b");
  EXPECT_EQ(cap.lines, std::vector<std::string>{"b"});
}

// Wide strings (%S, %ls) come out as UTF-8, so U+00E9 becomes the two bytes C3 A9; a null %s
// prints "(null)", %p gives 16 zero-padded hex digits, and a lone trailing % is copied.
TEST(DebugPrint, Conversions) {
  const WCHAR wide[] = u"Lang_USA \u00e9";
  EXPECT_EQ(Fmt("%S", wide), "Lang_USA \xc3\xa9");
  EXPECT_EQ(Fmt("%ls|%hs", wide, "n"), "Lang_USA \xc3\xa9|n");
  EXPECT_EQ(Fmt("%d %u %x %X", -42, 4000000000u, 255, 255), "-42 4000000000 ff FF");
  EXPECT_EQ(Fmt("%02X:%02X:%02X", 0, 0xa, 0xff), "00:0A:FF");
  EXPECT_EQ(Fmt("%08x|%5d|%-5d|%.3d", 0xbeef, 7, 7, 7), "0000beef|    7|7    |007");
  EXPECT_EQ(Fmt("%s %s", "x", static_cast<const char*>(nullptr)), "x (null)");
  EXPECT_EQ(Fmt("%c%c %%", 'A', 'b'), "Ab %");
  EXPECT_EQ(Fmt("%I64d %lld", 1LL << 40, -(1LL << 40)), "1099511627776 -1099511627776");
  EXPECT_EQ(Fmt("%#x", 0x1F), "0x1f");
  EXPECT_EQ(Fmt("%p", reinterpret_cast<void*>(0x1234)), "0000000000001234");
  EXPECT_EQ(Fmt("trailing %"), "trailing %");
}

TEST(DebugPrint, LongLineIsCutAt511Bytes) {
  LevelBinding binding(1);
  Capture cap;
  std::string big(600, 'x');
  DebugPrint(1, "%s", big.c_str());
  ASSERT_EQ(cap.lines.size(), 1u);
  EXPECT_EQ(cap.lines[0], std::string(511, 'x'));

  // A multi-byte character that would straddle the cut is left out whole.
  std::string text(510, 'y');
  // 510 bytes plus a 2-byte character need 512, one more than fits, so the character is dropped
  // whole and 510 is returned.
  text += "\xc3\xa9";
  char buf[512];
  EXPECT_EQ(VoFormat(buf, sizeof(buf), "%s", text.c_str()), 510u);
  EXPECT_EQ(std::string(buf), std::string(510, 'y'));

  // DebugPrintAlways has no limit.
  DebugPrintAlways("%s", big.c_str());
  EXPECT_EQ(cap.lines.back().size(), 600u);
}

// Restoring the tag keeps the "[Stelvon]" prefix expected by the other tests' lines.
TEST(DebugPrint, ProgramTag) {
  EXPECT_STREQ(VoDebug_ProgramTag(), "[Stelvon]");
  VoDebug_SetProgramTag("[ApCfg]");
  EXPECT_STREQ(VoDebug_ProgramTag(), "[ApCfg]");
  VoDebug_SetProgramTag("[Stelvon]");
}
