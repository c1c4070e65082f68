// TFormLinkInfo (global FormLinkInfo), created hidden by the entry point: the
// link-information window with its wireless, throughput and statistics pages.  Its 2-second
// timer runs from creation to exit, shown or hidden: every tick queries the link status
// once and writes it into the three pages and into the main window's link values (network
// name, rate, channel, addresses, key picture, signal bar).
#pragma once

#include <cstdint>
#include <string>

#include "FormBase.h"
#include "LinkInfoPages.h"
#include "VoImage.h"
#include "VoWlLib.h"
#include "vcl.h"

// One row of the link-state text table: the driver's state code and its text.
struct LINK_STATE_TEXT {
  uint32_t code;
  char text[64];  // zero-terminated; a longer language text is cut at a character boundary
};

class TFormLinkInfo : public TFormBase {
 public:
  using ThisClass = TFormLinkInfo;
  explicit TFormLinkInfo(TComponent* AOwner);

  // Background picture, window shape, caption, hints; enables TimerLinkInfo.
  void FormCreate(TObject* Sender);
  // Enables TimerLinkInfo (it is never disabled) and starts on the wireless page.
  void FormShow(TObject* Sender);
  // Hides the window; the timer keeps running.
  void SysBtnCloseClick(TObject* Sender);
  void TabBtnWirelessMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void TabBtnThroughputMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void TabBtnStatisticMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  // The status tick: see LinkInfoForm.cpp.
  void TimerLinkInfoTimer(TObject* Sender);

  // The network name of a status record: the first ssidLength bytes of ssid (at most 32),
  // ending earlier at a zero byte.
  static std::string NetworkName(const WLAN_STATUS& status);
  // "%u (%d MHz)" of the channel and the frequency in MHz, or "" when the frequency is 0 or
  // maps to no channel.
  static std::string ChannelText(ULONG frequencyKHz);
  // The link-quality percentage text: "100 %" above 100, else the value and " %".
  static std::string LinkQualityText(ULONG quality);
  // The main window's bar width for a quality: fifths of the full width (20 % steps),
  // the full width above 80.
  static int LinkQualityBarWidth(int fullWidth, ULONG quality);
  // Texts of the wireless page.
  static std::string NetworkTypeText(ULONG networkType);
  static std::string AuthModeText(ULONG authMode);
  // The encryption text; mfp: bit 26 of the CCX word read on an older system.
  static std::string EncryptionText(ULONG encryption, bool mfp);
  static std::string TxPowerText(ULONG txPower);
  // "%.3f Mbps" from 1 Mbit/s on, else "%.3f Kbps", of a byte count in one 2-second tick.
  static std::string ThroughputText(uint32_t bytesInTick);

  TVoImage* SysBtnClose;
  TVoImage* TabBtnWireless;
  TVoImage* TabBtnThroughput;
  TVoImage* TabBtnStatistic;
  TFrameLinkInfoWireless* FrameLinkInfoWireless;
  TFrameLinkInfoThroughput* FrameLinkInfoThroughput;
  TFrameLinkInfoStatistic* FrameLinkInfoStatistic;
  TTimer* TimerLinkInfo;

  static constexpr int LinkStateCount = 11;
  LINK_STATE_TEXT m_aryLinkState[LinkStateCount];

  // The texts of the last tick that wrote them.
  std::string m_strLinkState;
  std::string m_strStatus;
  std::string m_strAPStatus;
  std::string m_strNetworkType;
  std::string m_strAuthen;
  std::string m_strEncrypt;
  std::string m_strIPAddress;
  std::string m_strIPMask;
  std::string m_strChannel;
  std::string m_strTxLinkSpeed;
  std::string m_strRxLinkSpeed;
  std::string m_strTxThroughput;
  std::string m_strRxThroughput;
  std::string m_strTxOK, m_strTxRetryOK, m_strTxAllRetryOK, m_strRxOK, m_strRxCRC, m_strRxDrop, m_strRxDuplicate;
  // Byte counters of the previous connected tick.
  uint32_t m_lTxCount = 0;
  uint32_t m_lRxCount = 0;
  bool m_bFirstCount = true;
  // Full widths of the bars, captured the first time each is sized with a picture in place
  // (0 until then).
  int m_nMainLinkQualityWidth = 0;
  int m_nLinkQualityWidth = 0;
  int m_nSignalWidth[3] = {0, 0, 0};

 private:
  // Step 3 of the tick: the state text for the code; true when the code says the hardware
  // radio is off.
  bool UpdateLinkState(ULONG stateCode);
  void ShowConnected(const WLAN_STATUS& st);
  void ShowStatusLine(const WLAN_STATUS& st);
  void ShowSecurity(const WLAN_STATUS& st);
  void ShowCentralChannel(const WLAN_STATUS& st);
  void ShowThroughput(const WLAN_STATUS& st);
  void ShowLinkQuality(ULONG quality);
  void ShowSignalRows(const WLAN_STATUS& st);
  // The second query (signal selector only) decides whether rows 2 and 3 are shown.
  void UpdateSignalRowVisibility();
  void ShowCounters(const WLAN_STATUS& st);
  // The not-connected view: whether the driver answered at all and whether the hardware
  // radio is off choose the pages' status text; the main window's values are emptied.
  void ShowNotConnected(bool bDriverReady, bool bHwRadioOff);
  void SelectTab(TVoImage* tab, TFrameBase* page);
};

extern TFormLinkInfo* FormLinkInfo;
