// The WPS status table: progress steps, texts, actions and the rules for unlisted codes.
#include <gtest/gtest.h>

#include "VoWLAPI.h"
#include "WpsStatusTable.h"

namespace {

// Every text is set to its own key name, so an expected string names the key it came from. Only
// the two method prefixes get readable values, so a test can see which prefix was put in front.
CUISTR Texts() {
  CUISTR t;
  for (int i = 0; i < CUISTR::Count; ++i) t.Text(i) = CUISTR::KeyName(i);
  t.STR_WPS_STATUS_PIN = "PIN - ";
  t.STR_WPS_STATUS_PBC = "PBC - ";
  return t;
}

// Progress -1 means the code leaves the shown progress as it was. Code 0x205 has an empty text, so
// only the prefix is shown for it.
TEST(WpsStatusTable, PollCodes) {
  const CUISTR t = Texts();
  struct Case { uint32_t code; int progress; bool stop; const char* text; WpsAction action; };
  const Case cases[] = {
      {0, -1, false, "STR_WPS_STATUS_NOT_USED", WpsAction::NotUsed},
      {1, -1, false, "STR_WPS_STATUS_WPS_IDLE", WpsAction::NextTry},
      {3, 15, false, "STR_WPS_STATUS_START_ASSOC", WpsAction::None},
      {6, 30, false, "STR_WPS_STATUS_EAP_RSP_ID_SENT", WpsAction::None},
      {15, 100, false, "STR_WPS_STATUS_GET_PROFILE", WpsAction::Credentials},
      {18, 40, false, "STR_WPS_STATUS_EAP_M1_SENT", WpsAction::None},
      {34, 40, false, "STR_WPS_STATUS_EAP_M1_RECEIVED", WpsAction::None},
      {26, 85, false, "STR_WPS_STATUS_EAP_M8_RECEIVED", WpsAction::None},
      {42, 85, false, "STR_WPS_STATUS_EAP_M8_SENT", WpsAction::None},
      {27, 90, false, "STR_WPS_STATUS_EAP_RSP_DONE_SENT", WpsAction::None},
      {43, 90, false, "STR_WPS_STATUS_EAP_REQ_DONE_RECEIVED", WpsAction::None},
      {0x101, 0, true, "STR_WPS_STATUS_PBC_TOO_MANY_AP", WpsAction::None},
      {0x102, 0, true, "STR_WPS_STATUS_PBC_NO_AP", WpsAction::None},
      {0x104, -1, false, "STR_WPS_STATUS_EAP_NONCE_MISMATCH", WpsAction::NonceMismatch},
      {0x106, -1, false, "STR_WPS_STATUS_PASSWORD_MISMATCH", WpsAction::NextTry},
      {0x201, 0, true, "STR_WPS_STATUS_INVALID_SSID", WpsAction::NextTry},
      {0x204, 0, true, "STR_WPS_STATUS_EAP_FAILED", WpsAction::Failed},
      {0x205, -1, false, "", WpsAction::NextTryAfterStop},
  };
  // For each code, WpsPollRow is checked for progress, stop and action. WpsPollText is checked
  // twice: the bare code must give the "PBC - " prefix, and the same code with WPS_METHOD_PIN set
  // must give "PIN - ".
  for (const Case& c : cases) {
    WpsStatusRow r = WpsPollRow(c.code);
    EXPECT_EQ(r.progress, c.progress) << c.code;
    EXPECT_EQ(r.stopRoutine, c.stop) << c.code;
    EXPECT_EQ(r.action, c.action) << c.code;
    EXPECT_EQ(WpsPollText(t, c.code), std::string("PBC - ") + c.text) << c.code;
    EXPECT_EQ(WpsPollText(t, WPS_METHOD_PIN | c.code), std::string("PIN - ") + c.text) << c.code;
  }
}

// The unlisted codes are drawn from gaps between listed ones and from far beyond them (0xFFFFFF).
// Each must give a neutral row: progress -1, no stop, action None. Its text must be the method
// prefix and nothing more.
TEST(WpsStatusTable, UnlistedCodesShowThePrefixAloneAndKeepTheProgress) {
  const CUISTR t = Texts();
  for (uint32_t code : {8u, 10u, 14u, 16u, 28u, 33u, 0x107u, 0x108u, 0x206u, 0xFFFFFFu}) {
    WpsStatusRow r = WpsPollRow(code);
    EXPECT_EQ(r.progress, -1) << code;
    EXPECT_FALSE(r.stopRoutine) << code;
    EXPECT_EQ(r.action, WpsAction::None) << code;
    EXPECT_EQ(WpsPollText(t, WPS_METHOD_PIN | code), "PIN - ") << code;
  }
  // The callback's code 209 and codes outside 201..214 have no row either.
  EXPECT_EQ(WpsCallbackRow(209).text, nullptr);
  // 208 is the external registrar's success code, and it leads to ExtregDone.
  EXPECT_EQ(WpsCallbackRow(208).action, WpsAction::ExtregDone);
  // The callback row is chosen by the low byte. 0x100 | 214 is 470, whose low byte is 214, so it
  // must map to the same ExtregFailed row as plain 214.
  EXPECT_EQ(WpsCallbackRow(0x100 | 214).action, WpsAction::ExtregFailed);  // low 8 bits only
}

}  // namespace
