// TFormAdvanced (global FormAdvanced): the advanced-settings window.  A strip of image tabs
// over six pages: wireless, certificate management, CCX, WMM, test and Wi-Fi Direct.  Which
// tabs exist is decided each time the window is shown (ini switches, adapter type, the
// driver's mode, region, operation mode and radio); visible tabs are packed from the left.
// A one-second timer keeps the Wi-Fi Direct tab in step with the driver while the window
// is open, and the window hands the driver's Wi-Fi Direct events (message 1039) to its
// Wi-Fi Direct page and acknowledges each one.
#pragma once

#include <cstdint>

#include "AdvancedCCXFrame.h"
#include "AdvancedCertManagementFrame.h"
#include "AdvancedTestFrame.h"
#include "AdvancedWMMFrame.h"
#include "AdvancedWiFiDirectFrame.h"
#include "AdvancedWirelessFrame.h"
#include "FormBase.h"
#include "VoImage.h"
#include "VoWlLib.h"
#include "vcl.h"

// Tab keys: they name a tab in the strip.
enum TAdvancedTabKey : int32_t {
  tabKeyNone = 0,
  tabKeyWireless = 1,
  tabKeyCertCenter = 2,
  tabKeyCCX = 3,
  tabKeyWMM = 4,
  tabKeyTest = 5,
  tabKeyWiFiDirect = 6,
};

// One placed tab of the strip.
struct TTabSlot {
  int32_t nLeft = 0;
  int32_t nWidth = 0;
  int32_t nKey = tabKeyNone;
};

class TFormAdvanced : public TFormBase {
 public:
  using ThisClass = TFormAdvanced;
  static constexpr int kTabSlots = 6;
  explicit TFormAdvanced(TComponent* AOwner);
  ~TFormAdvanced() override;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  // Disables TimerCheckWiFiDirect, closes the management-frame-protection test and
  // 802.11n windows and closes this window.
  void SysBtnCloseClick(TObject* Sender);
  void TabBtnWirelessClick(TObject* Sender);
  void TabBtnWMMClick(TObject* Sender);
  void TabBtnCCXClick(TObject* Sender);
  void TabBtnCertCenterClick(TObject* Sender);
  void TabBtnTestClick(TObject* Sender);
  void TabBtnWiFiDirectClick(TObject* Sender);
  void TimerShoworHideWiFiDirectLabelTimer(TObject* Sender);
  // MSG_WIFIDIRECT_EVENET (1039): the Wi-Fi Direct page reads the driver's status, then the
  // event is acknowledged to the driver with SET_P2P_EVENT_READY.
  void OnWiFiDirectEvent(TMessage& Message);
  // Enables or disables the Wi-Fi Direct tab and its page with it: a disabled page takes no
  // input, and the window leaves it for the wireless page.
  void EnableWiFiDirectTab(bool enabled);
  // Places (bAdd 1) or removes (bAdd 0) one tab; 0 when the strip is full.
  int ArrangeTabButton(int bAdd, TVoImage* tab, int32_t key);

  TVoImage* SysBtnClose;
  TVoImage* TabBtnWireless;
  TVoImage* TabBtnCertCenter;
  TVoImage* TabBtnCCX;
  TVoImage* TabBtnWMM;
  TVoImage* TabBtnTest;
  TVoImage* TabBtnWiFiDirect;
  TFrameAdvancedWMM* FrameAdvancedWMM;
  TFrameAdvancedCCX* FrameAdvancedCCX;
  TFrameAdvancedCertManagement* FrameAdvancedCertManagement;
  TFrameAdvancedTest* FrameAdvancedTest;
  TFrameAdvancedWiFiDirect* FrameAdvancedWiFiDirect;
  TFrameAdvancedWireless* FrameAdvancedWireless;
  TTimer* TimerCheckWiFiDirect;

  TTabSlot m_TabSlots[kTabSlots];
  int32_t m_nLastTabSlot = -1;
  // 1 keeps the Wi-Fi Direct tab hidden (written by the main window's card initialisation).
  int32_t m_bHideWiFiDirectButton = 0;

 private:
  // The tab of a key, null for none.
  TVoImage* TabOfKey(int32_t key) const;
  // Shows a tab and places it; a refused placement hides it again.
  void ShowAndAdd(TVoImage* tab, int32_t key);
  // The Wi-Fi Direct rule of showing (bShowing) and of every timer tick.
  void CheckWiFiDirectTab(bool bShowing);
  // Presses `tab` and releases the others, then switches to `page`.
  void SelectTab(TVoImage* tab, TFrameBase* page);
};

extern TFormAdvanced* FormAdvanced;
