// TFormWiFiDirectSetting (global FormWiFiDirectSetting): the Wi-Fi Direct settings wizard.
// Every Wi-Fi Direct operation that needs the user's input runs through it: the caller sets
// the action, shows it, and reads the Wi-Fi Direct page's m_bOK afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FormBase.h"
#include "VoImage.h"
#include "VoWlLib.h"
#include "WiFiDirectRecords.h"
#include "WiFiDirectSettingPages.h"
#include "vcl.h"

class TFrameAdvancedWiFiDirect;

class TFormWiFiDirectSetting : public TFormBase {
 public:
  using ThisClass = TFormWiFiDirectSetting;
  explicit TFormWiFiDirectSetting(TComponent* AOwner);
  ~TFormWiFiDirectSetting() override;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void BtnWiFiDirectNextClick(TObject* Sender);
  void BtnWiFiDirectBackClick(TObject* Sender);
  void BtnWiFiDirectCancelClick(TObject* Sender);
  void SysBtnCloseClick(TObject* Sender);
  void TimerPopupSettingTimeOutTimer(TObject* Sender);
  // Applies the record with CONFIG_MODE_APPLY_PROFILE.
  void SetWifiDirectWpseConfig();
  // Fills the combo box with the listen (bListen) or operating channels and selects the
  // channel named by text: 1 when found, -1 otherwise (the first item is then selected).
  int FillChannelList(const std::string& text, TComboBox* combo, BOOL bListen);
  std::string MakeGoSsid();
  void ArrangeResource();

  TVoImage* BtnWiFiDirectCancel;
  TVoImage* BtnWiFiDirectBack;
  TVoImage* BtnWiFiDirectNext;
  TVoImage* SysBtnClose;
  TFrameWiFiDirectSettingDeviceName* FrameWiFiDirectSettingDeviceName;
  TFrameWiFiDirectSettingWPS* FrameWiFiDirectSettingWPS;
  TFrameWiFiDirectSettingAdvanced* FrameWiFiDirectSettingAdvanced;
  TFrameWiFiDirectSettingSaveProfile* FrameWiFiDirectSettingSaveProfile;
  TFrameWiFiDirectSettingAutonomousGO* FrameWiFiDirectSettingAutonomousGO;
  TTimer* TimerPopupSettingTimeOut;

  std::string m_strDeviceName;
  int32_t m_enumActionTpye = 0;
  // The registrar PIN offered by the display-PIN and group-WPS runs: the fixed PIN the user
  // configured ([WiFiDirect] UseDefaultRegPIN, read as the device-name page is entered), else
  // 0.  A PIN drawn for a request ends with it and is never kept here, so a later request
  // never shows or announces a PIN withdrawn from an earlier one.
  uint32_t m_ulWiFiDirectDefPin = 0;
  WIFIDIRECT_WPSE_PROFILE m_data_WIFIDIRECT_WPSE_Profile{};
  std::string m_strGoSsid;
  uint32_t m_lDefPin = 0;
  std::string m_strProfileName;
  // The device whose request the page answers (the PIN page, action 4, and the connect page
  // of a request, action 5), as its request named it; empty when it named none.
  std::string m_strAsker;
  // The address of that device (all zero when its request named none): the PIN shown is for
  // it alone.
  BYTE m_AskerMac[6]{};
  // Requests that wait behind the one on the screen (the page says so).
  size_t m_nRequestsWaiting = 0;

 private:
  // The PIN page (shown beside its opener, not modally) holds the main window and the
  // advanced window while it is open, as the connect page does by its modal run: to the
  // desktop it is their dialog, so that a click on either brings it back, minimised or not,
  // on any desktop.  Released when it hides.
  void HoldOthers(bool hold);
  std::vector<TForm*> held_;
  void ProposeOperatingChannel(int opMode);
  void LeaveAdvancedForward();
  bool Move(TFrameBase* from, TFrameBase* to);
  void Finish();
};

extern TFormWiFiDirectSetting* FormWiFiDirectSetting;

// The Wi-Fi Direct page the wizard works for (null without the advanced window).
TFrameAdvancedWiFiDirect* WiFiDirectPage();
// The registrar PIN setting when it is a usable 8-digit PIN (1..99999999), else 0.
uint32_t UsableRegistrarPin(int32_t setting);
