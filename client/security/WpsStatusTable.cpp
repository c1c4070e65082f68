// The WPS status table.
#include "WpsStatusTable.h"

#include "VoWLAPI.h"

namespace {

using A = WpsAction;
using S = std::string CUISTR::*;

// progress -1 leaves the bar as it is. Stop rows instead set progress 0 and ask for the routine to
// stop.
WpsStatusRow Row(int progress, S text, A action = A::None) { return WpsStatusRow{progress, false, text, action}; }
WpsStatusRow Stop(S text, A action) { return WpsStatusRow{0, true, text, action}; }

}  // namespace

// Any code not listed falls to the default row: progress -1, no text and action None, so that poll
// changes nothing and WpsPollText shows only the method's prefix.
WpsStatusRow WpsPollRow(uint32_t code) {
  switch (code) {
    // Codes 0 and 1 keep the bar. NotUsed stops the status timer, and NextTry applies the next-try
    // rule.
    case 0: return Row(-1, &CUISTR::STR_WPS_STATUS_NOT_USED, A::NotUsed);
    case 1: return Row(-1, &CUISTR::STR_WPS_STATUS_WPS_IDLE, A::NextTry);
    // Codes 2 to 27 follow the enrollee's exchange, and the bar rises from 10 to 90 in order.
    case 2: return Row(10, &CUISTR::STR_WPS_STATUS_SCAN_AP);
    case 3: return Row(15, &CUISTR::STR_WPS_STATUS_START_ASSOC);
    case 4: return Row(20, &CUISTR::STR_WPS_STATUS_LINK_UP);
    case 5: return Row(25, &CUISTR::STR_WPS_STATUS_EAPOL_START_SENT);
    case 6: return Row(30, &CUISTR::STR_WPS_STATUS_EAP_RSP_ID_SENT);
    case 7: return Row(-1, &CUISTR::STR_WPS_STATUS_EAP_RSP_ACK_SENT);
    case 9: return Row(-1, &CUISTR::STR_WPS_STATUS_EAP_REQ_NACK_RECEIVED);
    // Code 15 fills the bar and hands the received credentials on.
    case 15: return Row(100, &CUISTR::STR_WPS_STATUS_GET_PROFILE, A::Credentials);
    case 17: return Row(35, &CUISTR::STR_WPS_STATUS_EAP_REQ_START_RECEIVED);
    case 18: return Row(40, &CUISTR::STR_WPS_STATUS_EAP_M1_SENT);
    case 19: return Row(45, &CUISTR::STR_WPS_STATUS_EAP_M2_RECEIVED);
    case 20: return Row(50, &CUISTR::STR_WPS_STATUS_EAP_M2D_RECEIVED);
    case 21: return Row(60, &CUISTR::STR_WPS_STATUS_EAP_M3_SENT);
    case 22: return Row(65, &CUISTR::STR_WPS_STATUS_EAP_M4_RECEIVED);
    case 23: return Row(70, &CUISTR::STR_WPS_STATUS_EAP_M5_SENT);
    case 24: return Row(75, &CUISTR::STR_WPS_STATUS_EAP_M6_RECEIVED);
    case 25: return Row(80, &CUISTR::STR_WPS_STATUS_EAP_M7_SENT);
    case 26: return Row(85, &CUISTR::STR_WPS_STATUS_EAP_M8_RECEIVED);
    case 27: return Row(90, &CUISTR::STR_WPS_STATUS_EAP_RSP_DONE_SENT);
    // Codes 34 to 43 mirror codes 18 to 27 with sent and received swapped, and they use the same
    // percentages. For example, M1 is at 40 whether it is sent (18) or received (34).
    case 34: return Row(40, &CUISTR::STR_WPS_STATUS_EAP_M1_RECEIVED);
    case 35: return Row(45, &CUISTR::STR_WPS_STATUS_EAP_M2_SENT);
    case 36: return Row(50, &CUISTR::STR_WPS_STATUS_EAP_M2D_SENT);
    case 37: return Row(60, &CUISTR::STR_WPS_STATUS_EAP_M3_RECEIVED);
    case 38: return Row(65, &CUISTR::STR_WPS_STATUS_EAP_M4_SENT);
    case 39: return Row(70, &CUISTR::STR_WPS_STATUS_EAP_M5_RECEIVED);
    case 40: return Row(75, &CUISTR::STR_WPS_STATUS_EAP_M6_SENT);
    case 41: return Row(80, &CUISTR::STR_WPS_STATUS_EAP_M7_RECEIVED);
    case 42: return Row(85, &CUISTR::STR_WPS_STATUS_EAP_M8_SENT);
    case 43: return Row(90, &CUISTR::STR_WPS_STATUS_EAP_REQ_DONE_RECEIVED);
    case 44: return Row(-1, &CUISTR::STR_WPS_STATUS_EXTREG_SCAN_ENROLLEE);
    case 45: return Row(-1, &CUISTR::STR_WPS_STATUS_EXTREG_SCAN_ONE_ENROLLEE);
    // The push-button run is over: more than one access point pressed their button (the
    // sessions overlap), or none did within the walk time.
    case 0x101: return Stop(&CUISTR::STR_WPS_STATUS_PBC_TOO_MANY_AP, A::None);
    case 0x102: return Stop(&CUISTR::STR_WPS_STATUS_PBC_NO_AP, A::None);
    // Codes 0x103 to 0x106 keep the bar where it is. All of them go to the next try except the
    // nonce mismatch, which has its own action.
    case 0x103: return Row(-1, &CUISTR::STR_WPS_STATUS_EAP_FAIL_RECEIVED, A::NextTry);
    case 0x104: return Row(-1, &CUISTR::STR_WPS_STATUS_EAP_NONCE_MISMATCH, A::NonceMismatch);
    case 0x105: return Row(-1, &CUISTR::STR_WPS_STATUS_EAP_INVALID_DATA, A::NextTry);
    case 0x106: return Row(-1, &CUISTR::STR_WPS_STATUS_PASSWORD_MISMATCH, A::NextTry);
    case 0x109: return Row(-1, &CUISTR::STR_WPS_STATUS_EXTREG_PBC_TOO_MANY_ENROLLEE);
    case 0x10A: return Row(-1, &CUISTR::STR_WPS_STATUS_EXTREG_PBC_NO_ENROLLEE);
    // Codes 0x201 to 0x204 also stop the routine, which sets the bar to 0.
    case 0x201: return Stop(&CUISTR::STR_WPS_STATUS_INVALID_SSID, A::NextTry);
    case 0x202: return Stop(&CUISTR::STR_WPS_STATUS_EAP_REQ_WRONG_SMI, A::NextTry);
    case 0x203: return Stop(&CUISTR::STR_WPS_STATUS_EAP_REQ_WRONG_VENDOR_TYPE, A::NextTry);
    case 0x204: return Stop(&CUISTR::STR_WPS_STATUS_EAP_FAILED, A::Failed);
    // Code 0x205 has no text, so its line shows the prefix alone. The run is stopped just before
    // the next try.
    case 0x205: return Row(-1, nullptr, A::NextTryAfterStop);
    default: return WpsStatusRow{};
  }
}

WpsStatusRow WpsCallbackRow(uint32_t code) {
  // Only the low byte is matched, so 0x1D0 reads as 208 and its bits above the low byte are
  // ignored.
  switch (code & 0xFF) {
    case 201: return Row(-1, &CUISTR::STR_WPS_STATUS_UPNP_M1_RECEIVED);
    case 202: return Row(-1, &CUISTR::STR_WPS_STATUS_UPNP_M2_SENT_OK);
    case 203: return Row(-1, &CUISTR::STR_WPS_STATUS_UPNP_M3_RECEIVED);
    case 204: return Row(-1, &CUISTR::STR_WPS_STATUS_UPNP_M4_SENT_OK);
    case 205: return Row(-1, &CUISTR::STR_WPS_STATUS_UPNP_M5_RECEIVED);
    case 206: return Row(-1, &CUISTR::STR_WPS_STATUS_UPNP_M6_SENT_OK);
    case 207: return Row(-1, &CUISTR::STR_WPS_STATUS_UPNP_M7_RECEIVED);
    // Code 208 completes the bar. Codes 210 and 214 set it to 0 without stopRoutine.
    case 208: return Row(100, &CUISTR::STR_WPS_STATUS_UPNP_M8_SENT_OK, A::ExtregDone);
    case 210: return Row(0, &CUISTR::STR_WPS_STATUS_EXTREG_CONFIG_STA_FAIL, A::ExtregFailed);
    case 211: return Row(-1, &CUISTR::STR_WPS_STATUS_EAP_M3_NOT_RECEIVED);
    case 212: return Row(-1, &CUISTR::STR_WPS_STATUS_EAP_M5_NOT_RECEIVED);
    case 213: return Row(-1, &CUISTR::STR_WPS_STATUS_EAP_M7_NOT_RECEIVED);
    case 214: return Row(0, &CUISTR::STR_WPS_STATUS_UPNP_DEVICE_NOT_FOUND, A::ExtregFailed);
    default: return WpsStatusRow{};
  }
}

std::string WpsPollText(const CUISTR& t, uint32_t status) {
  // The WPS_METHOD_PIN bit chooses the prefix. The top four bits are cleared before the lookup, so
  // flags held there never change the row.
  std::string s = status & WPS_METHOD_PIN ? t.STR_WPS_STATUS_PIN : t.STR_WPS_STATUS_PBC;
  WpsStatusRow r = WpsPollRow(status & 0x0FFFFFFF);
  // The pointer to member picks the row's string out of t. A null text adds nothing.
  if (r.text) s += t.*r.text;
  return s;
}
