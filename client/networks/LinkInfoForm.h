// TFormLinkInfo (global FormLinkInfo), created hidden by the entry point: the
// link-information window.  Its 2-second timer runs from creation to exit, shown or hidden:
// every tick queries the link status once and writes it into the main window's link values
// (network name, rate, channel, addresses, key picture, signal bar).
#pragma once

#include <cstdint>
#include <string>

#include "FormBase.h"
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

  // Background picture, window shape, caption; enables TimerLinkInfo.
  void FormCreate(TObject* Sender);
  // Enables TimerLinkInfo (it is never disabled).
  void FormShow(TObject* Sender);
  // Hides the window; the timer keeps running.
  void SysBtnCloseClick(TObject* Sender);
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

  TTimer* TimerLinkInfo;

  static constexpr int LinkStateCount = 11;
  LINK_STATE_TEXT m_aryLinkState[LinkStateCount];

  // The texts of the last tick that wrote them.
  std::string m_strLinkState;
  std::string m_strIPAddress;
  std::string m_strIPMask;
  std::string m_strChannel;
  std::string m_strTxLinkSpeed;
  // The main window's link-quality bar at full width, captured the first time the bar is
  // sized with a picture in place (0 until then).
  int m_nMainLinkQualityWidth = 0;

 private:
  // Step 3 of the tick: the state text for the code; true when the code says the hardware
  // radio is off.
  bool UpdateLinkState(ULONG stateCode);
  void ShowConnected(const WLAN_STATUS& st);
  void ShowMainLinkQuality(ULONG quality);
  // The not-connected view: whether the driver answered at all and whether the hardware
  // radio is off choose the pages' status text; the main window's values are emptied.
  void ShowNotConnected(bool bDriverReady, bool bHwRadioOff);
};

extern TFormLinkInfo* FormLinkInfo;
