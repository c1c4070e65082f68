// TFrameAdvancedWiFiDirect: the Wi-Fi Direct page of the advanced-settings window.  So far
// it has the members the main window and the advanced-settings window use and the least
// behaviour behind them: switching Wi-Fi Direct off and resetting the page.
#pragma once

#include <cstdint>

#include "FrameBase.h"
#include "VoWlLib.h"
#include "vcl.h"

// Status bit of a Wi-Fi Direct device entry: the device is ready as group owner.
constexpr uint8_t ENTRYSTATUS_GOREADY = 0x04;

// One Wi-Fi Direct device as the Wi-Fi Direct page keeps it.
struct _DEVICE_ENTRY {
  BOOL bConnectToMe = 0;
  char chDeviceName[32] = {};  // not terminated
  uint32_t ulStringLen = 0;    // valid bytes of chDeviceName, 0..32
  BYTE nPrimaryDeviceType[8] = {};
  BYTE MacAddr[6] = {};
  int32_t nRule = 0;  // 1 group owner, 2 client of a group, 3 client under a discovered owner
  uint16_t ConfigMethod = 0;
  uint8_t WiFiDirectFlags = 0;
  BYTE IpAddrs[4] = {};
  int8_t chDbm = 0;
  int32_t nNumOfSubMember = 0;
  uint8_t EntryStatus = 0;  // status bits from the library
};

class TFrameAdvancedWiFiDirect : public TFrameBase {
 public:
  using ThisClass = TFrameAdvancedWiFiDirect;
  explicit TFrameAdvancedWiFiDirect(TComponent* AOwner);

  // Switches Wi-Fi Direct on or off.
  void EnableOrDisableWiFiDirect(BOOL bWiFiDirect, BOOL bReadWiFiDirectFlag, BOOL bPopDeviceName,
                                 BOOL bWriteWiFiDirectFlag);
  // Resets the page's state, captions and menus.
  void InitializeVariablesAndStatus(int32_t nReserved);
  // Starts (bStart) or stops the progress box.
  void StartWiFiDirectProgress(BOOL bStart, int32_t nDurationMs);
  // Reads the Wi-Fi Direct state from the driver and follows the event.
  void GetWiFiDirectWpseStatus();

  TTimer* TimerShowProgressBar;
  TImage* ImgWiFiDirectOff;
  TImage* ImgWiFiDirectOn;
  TLabel* lblHintToEnable;
  // 2 is the client role.
  uint32_t m_ulMyRule = 0;
  // The own device's entry.
  _DEVICE_ENTRY MyDeviceData{};
  // Set while the program shuts down: the Wi-Fi Direct profile and media-sharing windows
  // are left open.
  int32_t m_bClosing = 0;
};
