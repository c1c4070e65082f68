// TFormAbout (global FormAbout), created hidden by the entry point: the versions and dates of
// the client, the driver library and the adapter's driver file, the adapter's EEPROM and
// firmware versions and hardware address, and a picture that opens the vendor's web site.
// Every showing reads the values afresh.
#pragma once

#include <cstdint>
#include <string>

#include "FormBase.h"
#include "VoImage.h"
#include "VoWlLib.h"
#include "vcl.h"

class TFormAbout : public TFormBase {
 public:
  using ThisClass = TFormAbout;
  explicit TFormAbout(TComponent* AOwner);

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  // Closes (hides) the window.
  void SysBtnCloseClick(TObject* Sender);
  // Opens the web-site address (http and https only); a failure is shown in a system box.
  void ImgCorvaneClick(TObject* Sender);

  TVoImage* SysBtnClose;
  TVoImage* ImgCorvane;
  TGroupBox* grpBoxVersion;
  TLabel* lblUtilityVersionText;
  TLabel* lblDriverVersionText;
  TLabel* lblSDKVersionText;
  TLabel* lblFirmwareVersionText;
  TLabel* lblUtilityVersion;
  TLabel* lblDriverVersion;
  TLabel* lblSDKVersion;
  TLabel* lblFirmwareVersion;
  TLabel* lblUtilityDateText;
  TLabel* lblDriverDateText;
  TLabel* lblSDKDateText;
  TLabel* lblEEPROMVersionText;
  TLabel* lblUtilityDate;
  TLabel* lblDriverDate;
  TLabel* lblSDKDate;
  TLabel* lblEEPROMVersion;
  TGroupBox* grpBoxMAC;
  TLabel* lblMAC;
  TLabel* lblNotice1;
  TLabel* lblNotice2;

  // The texts formatted last.
  std::string m_strUtilityVersion;
  std::string m_strSDKVersion;
  std::string m_strEEPROMVersion;
  std::string m_strFirmwareVersion;
  std::string m_strMAC;
};

extern TFormAbout* FormAbout;
