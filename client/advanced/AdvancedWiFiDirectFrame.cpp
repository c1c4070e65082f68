/*
 * Builds the Wi-Fi Direct page's progress timer (disabled, one second interval), its on and off
 * images and its hint label. Its behaviour covers switching Wi-Fi Direct off and resetting the
 * page's role.
 */
#include "AdvancedWiFiDirectFrame.h"

#include "VoDebug.h"

TFrameAdvancedWiFiDirect::TFrameAdvancedWiFiDirect(TComponent* AOwner) : TFrameBase(AOwner) {
  SetName("FrameAdvancedWiFiDirect");
  SetBounds(0, 46, 400, 334);
  TimerShowProgressBar = new TTimer(this);
  TimerShowProgressBar->SetName("TimerShowProgressBar");
  TimerShowProgressBar->SetEnabled(false);
  TimerShowProgressBar->SetInterval(1000);
  ImgWiFiDirectOff = new TImage(this);
  ImgWiFiDirectOff->SetName("ImgWiFiDirectOff");
  ImgWiFiDirectOff->SetParent(this);
  ImgWiFiDirectOn = new TImage(this);
  ImgWiFiDirectOn->SetName("ImgWiFiDirectOn");
  ImgWiFiDirectOn->SetParent(this);
  lblHintToEnable = new TLabel(this);
  lblHintToEnable->SetName("lblHintToEnable");
  lblHintToEnable->SetParent(this);
}

void TFrameAdvancedWiFiDirect::EnableOrDisableWiFiDirect(BOOL bWiFiDirect, BOOL bReadWiFiDirectFlag,
                                                         BOOL bPopDeviceName, BOOL bWriteWiFiDirectFlag) {
  DebugPrint(3, "[Stelvon] --> TFrameAdvancedWiFiDirect::EnableOrDisableWiFiDirect(%d, %d, %d, %d)\n", bWiFiDirect,
             bReadWiFiDirectFlag, bPopDeviceName, bWriteWiFiDirectFlag);
  // A call with bWiFiDirect true returns after logging. Only a switch-off with bReadWiFiDirectFlag
  // false stops the progress timer, writes the driver's flag off when bWriteWiFiDirectFlag is set,
  // and resets the page. bPopDeviceName is only logged.
  if (bWiFiDirect) return;
  if (!bReadWiFiDirectFlag) {
    TimerShowProgressBar->SetEnabled(false);
    if (bWriteWiFiDirectFlag) VOWLAPI.VOWL_WriteWifiDirectFlag(FALSE);
    InitializeVariablesAndStatus(0);
  }
}

// The reset clears only the role, back to 0.
void TFrameAdvancedWiFiDirect::InitializeVariablesAndStatus(int32_t) { m_ulMyRule = 0; }

void TFrameAdvancedWiFiDirect::StartWiFiDirectProgress(BOOL bStart, int32_t) {
  // Only a stop has an effect: it disables the progress timer.
  if (!bStart) TimerShowProgressBar->SetEnabled(false);
}

void TFrameAdvancedWiFiDirect::GetWiFiDirectWpseStatus() {}
