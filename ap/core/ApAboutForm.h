// TFormAbout: Brimmar's About window.  Its version page shows the versions and dates of
// the utility, the driver library and the adapter's driver file, the firmware and EEPROM
// versions and the MAC address, read afresh every time the window is shown.
#pragma once

#include <string>

#include "ApFormBase.h"
#include "FrameBase.h"
#include "VoImage.h"
#include "vcl.h"

class TFrameAboutVersion : public TFrameBase {
 public:
  using ThisClass = TFrameAboutVersion;
  explicit TFrameAboutVersion(TComponent* AOwner);
  void OnEnterPage() override;
  bool OnLeavePage() override { return true; }
  void ImgWebSiteLinkClick(TObject* Sender);

  TLabel* lblUtilityVersionTxt;
  TLabel* lblDriverVersionTxt;
  TLabel* lblDllVersionTxt;
  TLabel* lblFirmwareVersionTxt;
  TLabel* lblEEPROMVersionTxt;
  TLabel* lblUtilityVersion;
  TLabel* lblDriverVersion;
  TLabel* lblDllVersion;
  TLabel* lblFirmwareVersion;
  TLabel* lblEEPROMVersion;
  TLabel* lblUtilityDateTxt;
  TLabel* lblDriverDateTxt;
  TLabel* lblDllDateTxt;
  TLabel* lblUtilityDate;
  TLabel* lblDriverDate;
  TLabel* lblDllDate;
  TLabel* lblMACAddressTxt;
  TLabel* lblMACAddress;
  TLabel* lblCopyrightTxt;
  TVoImage* ImgWebSiteLink;
  TLabel* lblCopyrightReservedTxt;

  // The texts formatted last.
  std::string m_strUtilityVersion;
  std::string m_strDllVersion;
  std::string m_strEEPROMVersion;
  std::string m_strFirmwareVersion;
  std::string m_strMACAddress;
};

class TFrameAboutCopyright : public TFrameBase {
 public:
  using ThisClass = TFrameAboutCopyright;
  explicit TFrameAboutCopyright(TComponent* AOwner);
  void OnEnterPage() override {}
  bool OnLeavePage() override { return true; }
  void ImgWebSiteLinkClick(TObject* Sender);

  TLabel* lblCopyrightTxt;
  TVoImage* ImgWebSiteLink;
};

class TFormAbout : public TFormBase {
 public:
  using ThisClass = TFormAbout;
  explicit TFormAbout(TComponent* AOwner);

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  // Closes (hides) the window.
  void SysBtnCloseClick(TObject* Sender);
  void TabBtnVersionClick(TObject* Sender);
  void TabBtnCopyrightClick(TObject* Sender);

  TVoImage* SysBtnClose;
  TVoImage* TabBtnVersion;
  TVoImage* TabBtnCopyright;
  TFrameAboutVersion* FrameAboutVersion;
  TFrameAboutCopyright* FrameAboutCopyright;
};

// Opens the text STR_URL (http and https addresses only); a failure shows
// STR_OpenHTTPLinkError.
void VoApOpenWebSite();

extern TFormAbout* FormAbout;
