/*
 * Shared helpers for the windows: the message-box queue and its caller, a digit test, conversions
 * between wireless-mode values and band indexes, the 40 MHz extension-channel code, and skin
 * layout readers. ShowSystemMessageBox passes its owner to the queue's callback through
 * g_boxOwner, set just before Show and cleared just after.
 */
#include "ApCommon.h"

#include <cstdio>
#include <cstring>

#include "ApLib.h"
#include "ApResourceForm.h"
#include "VoCommonVcl.h"
#include "winapi_ext.h"

namespace {
// The owner of the box on screen now (a box that waited has the application's window).
HWND g_boxOwner = nullptr;
}  // namespace

TBoxQueue& ApBoxes() {
  static TBoxQueue queue("[Brimmar]", [](const String& text, const String& caption, int style, bool) {
    HWND owner = g_boxOwner ? g_boxOwner : (Application ? Application->GetHandle() : nullptr);
    // Cleared once it has been read, so a box shown later from the queue falls back to the
    // application window.
    g_boxOwner = nullptr;
    return MessageBoxA(owner, text.c_str(), caption.c_str(), (UINT)style);
  });
  return queue;
}

int ShowSystemMessageBox(std::string text, HWND owner, std::string caption, UINT style) {
  // A box that asks (anything but OK alone) needs its answer now.
  const bool question = (style & 0xF) != MB_OK;
  g_boxOwner = owner;
  const int answer = ApBoxes().Show(text, question, (int)style, caption);
  g_boxOwner = nullptr;
  return answer;
}

int IsDecimalString(std::string text) {
  for (char c : text)
    if (c < '0' || c > '9') return 0;
  return 1;
}

std::string GetWirelessModeText(int32_t mode) {
  const bool n = VOAPAPI.VOAP_Is80211NSupport() != 0;
  // With 802.11n, mode 8 gives 5 GHz and any other value 2.4 GHz; without it, mode 2 gives 5 GHz.
  const bool fiveGHz = n ? mode == 8 : mode == 2;
  if (!FormResource) return std::string();
  return fiveGHz ? FormResource->m_UIStr.STR_5G : FormResource->m_UIStr.STR_24G;
}

int32_t WirelessModeToBand(int32_t mode) {
  if (VOAPAPI.VOAP_Is80211NSupport()) return mode == 8 ? 1 : 0;
  return mode == 2 ? 1 : 0;
}

int32_t BandToWirelessMode(int32_t band) {
  if (VOAPAPI.VOAP_Is80211NSupport()) {
    if (band == 0) return 9;
    if (band == 1) return 8;
    return 0;
  }
  return band == 1 ? 2 : 0;
}

int32_t GetExtChannel(int32_t bBW40, int32_t channel, int32_t partner) {
  if (bBW40 == 0) return 0;
  if (partner == -1) return 0;
  // With the flag set, channel 36 and partner 40 give 1, and 40 with 36 gives 3; equal channels
  // give 0.
  if (channel < partner) return 1;
  if (channel > partner) return 3;
  return 0;
}

int32_t GetVisPosVisible(std::string layout) {
  char buffer[32] = {};
  std::strncpy(buffer, layout.c_str(), sizeof(buffer) - 1);
  int visible = 1, left = 0, top = 0;
  // A value that does not parse keeps the defaults: "0,12,40" gives 0 and "" gives 1.
  std::sscanf(buffer, "%d,%d,%d", &visible, &left, &top);
  return visible;
}

std::string ApSkinLayout(const char* section, const char* key) {
  char value[64];
  memset(value, 0, sizeof(value));
  GetPrivateProfileStringA(section, key, "1,0,0", value, sizeof(value), TFormResource::SkinFilePath().c_str());
  return value;
}

void ApApplySkinLayout(const char* section, std::initializer_list<std::pair<const char*, TControl*>> rows) {
  const VoProfileBatch batch;  // one look at the skin file for all the rows
  for (const auto& row : rows) ApplyVisPos(row.second, ApSkinLayout(section, row.first));
}
