// TFormAdvanced (global FormAdvanced): the advanced-settings window with its wireless and
// Wi-Fi Direct pages, created hidden by the entry point before the main window.
#pragma once

#include <cstdint>

#include "FormBase.h"
#include "VoImage.h"
#include "VoWlLib.h"
#include "vcl.h"

class TFrameAdvancedWireless : public TFrameBase {
 public:
  using ThisClass = TFrameAdvancedWireless;
  explicit TFrameAdvancedWireless(TComponent* AOwner);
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
  // Reads the Wi-Fi Direct state from the driver.
  void GetWiFiDirectWpseStatus();

  TTimer* TimerShowProgressBar;
  TImage* ImgWiFiDirectOff;
  TImage* ImgWiFiDirectOn;
  TLabel* lblHintToEnable;
  // 2 is the client role.
  uint32_t m_ulMyRule = 0;
  // Set while the program shuts down: the Wi-Fi Direct profile and media-sharing windows
  // are left open.
  int32_t m_bClosing = 0;
};

class TFormAdvanced : public TFormBase {
 public:
  using ThisClass = TFormAdvanced;
  explicit TFormAdvanced(TComponent* AOwner);

  // Disables TimerCheckWiFiDirect, closes the management-frame-protection test and
  // 802.11n windows and closes this window.
  void SysBtnCloseClick(TObject* Sender);

  TFrameAdvancedWireless* FrameAdvancedWireless;
  TFrameAdvancedWiFiDirect* FrameAdvancedWiFiDirect;
  TVoImage* TabBtnWiFiDirect;
  TVoImage* TabBtnWMM;
  TVoImage* TabBtnCCX;
  TTimer* TimerCheckWiFiDirect;
  // 1 hides the Wi-Fi Direct tab button when the window is shown.
  int32_t m_bHideWiFiDirectButton = 0;
};

extern TFormAdvanced* FormAdvanced;
