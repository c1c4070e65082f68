// TFormMain: Brimmar's main window and the supervisor of the access point.  Its creation
// loads the driver library, checks the user's rights, initialises the library and selects
// the adapter; a second start of Brimmar and the tray's open command show it.
#pragma once

#include <cstdint>

#include "ApFormBase.h"
#include "ApLib.h"
#include "VoImage.h"
#include "vcl.h"

// The title the main window gives itself; a second start finds the window by it.
extern const char* const VO_AP_MAIN_TITLE;

class TFormMain : public TFormBase {
 public:
  using ThisClass = TFormMain;
  explicit TFormMain(TComponent* AOwner);
  ~TFormMain() override;

  void FormCreate(TObject* Sender);
  // Reads the adapter list, lets the user choose when there are several and selects the
  // chosen adapter in the library.  Runs at creation and again from the card check.
  void DetectAdapter();
  // The tray's open command and message 0x501: shows the window when the adapter is there.
  void OnTrayLaunch(TObject* Sender);
  void OnShowMainMessage(TMessage& Message);
  void BtnAboutClick(TObject* Sender);
  // Closes the satellite windows, then hides the main window.
  void SysBtnCloseClick(TObject* Sender);

  TVoImage* SysBtnClose;
  TVoImage* BtnAbout;

  // The shared records of FormHide.
  AP_WLAN_STATUS* pApWlanStatus = nullptr;
  AP_CONFIG_EXTRA* pApConfigExtra = nullptr;
  AP_CONFIG_DATA* pApConfigData = nullptr;

  // 1 when the selected adapter is present (set by the creation handler).
  int32_t m_bDeviceExist = 0;
  // The library answered VOAP_Initial: VOAP_DeInitial ends its use at destruction.
  bool m_bLibraryInitialized = false;
};

extern TFormMain* FormMain;
