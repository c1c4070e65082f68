#include "ApAboutForm.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "ApCommon.h"
#include "ApLib.h"
#include "ApResourceForm.h"
#include "VoCommon.h"
#include "VoCommonVcl.h"
#include "winapi_ext.h"

TFormAbout* FormAbout = nullptr;

namespace {

TLabel* MakeLabel(TWinControl* parent, const char* name, int left, int top, const std::string& text) {
  return NewTextLabel(parent, parent, name, left, top, text);
}

// The owner is also the parent, so the button appears inside the form or frame that creates it.
// Every button made here is a push-button image with hints switched on.
TVoImage* MakeImageButton(TWinControl* owner, const char* name, int left, int top, int width, int height) {
  auto* b = new TVoImage(owner);
  b->SetName(name);
  b->SetParent(owner);
  b->SetBounds(left, top, width, height);
  b->ImageStyle = gsPushButton;
  b->ImageSource = gsrcImage;
  b->SetShowHint(true);
  return b;
}

void CopyPicture(TImage* to, TImage* from) {
  // Either side may be null, for instance a missing skin picture; nothing is copied then.
  if (to && from) to->GetPicture()->Assign(from->GetPicture());
}

bool IsWebAddress(const std::string& s) {
  auto starts = [&s](const char* p) { return strncasecmp(s.c_str(), p, strlen(p)) == 0; };
  return starts("http://") || starts("https://");
}

}  // namespace

void VoApOpenWebSite() {
  const std::string url = ApTexts().STR_URL;
  bool opened = false;
  // Anything that is not an http or https address is refused before the shell is asked to open it.
  if (IsWebAddress(url)) {
    HINSTANCE r = ShellExecuteA(nullptr, "open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // ShellExecute reports success with a value above 32; 32 or less is an error code and leads to
    // the error box below.
    opened = reinterpret_cast<intptr_t>(r) > 32;
  } else {
    DebugPrint(1, "[ApCfg] '%s' is not an http or https address; not opened\n", url.c_str());
  }
  // One error box covers both a refused address and a failed open. It goes through
  // ShowSystemMessageBox, so it may wait in the box queue.
  if (!opened)
    ShowSystemMessageBox(ApTexts().STR_OpenHTTPLinkError, Application->GetHandle(), ApTexts().STR_BRIMMAR_MESSAGE, 0);
}

// ---------------------------------------------------------------------------------------
// Version page
// ---------------------------------------------------------------------------------------
TFrameAboutVersion::TFrameAboutVersion(TComponent* AOwner) : TFrameBase(AOwner) {
  // The page sits below the title strip: top 46 plus height 172 ends at 218, the About window's
  // client height.
  SetName("FrameAboutVersion");
  SetBounds(0, 46, 409, 172);
  const CUISTR& t = ApTexts();
  // These positions are only defaults; the skin rows below may move or hide each control, and
  // captions are set after that layout pass.
  lblUtilityVersionTxt = MakeLabel(this, "lblUtilityVersionTxt", 36, 14, "");
  lblDriverVersionTxt = MakeLabel(this, "lblDriverVersionTxt", 36, 34, "");
  lblDllVersionTxt = MakeLabel(this, "lblDllVersionTxt", 36, 54, "");
  lblFirmwareVersionTxt = MakeLabel(this, "lblFirmwareVersionTxt", 36, 74, "");
  lblEEPROMVersionTxt = MakeLabel(this, "lblEEPROMVersionTxt", 216, 74, "");
  lblUtilityVersion = MakeLabel(this, "lblUtilityVersion", 130, 14, "");
  lblDriverVersion = MakeLabel(this, "lblDriverVersion", 130, 34, "");
  lblDllVersion = MakeLabel(this, "lblDllVersion", 130, 54, "");
  lblFirmwareVersion = MakeLabel(this, "lblFirmwareVersion", 130, 74, "");
  lblEEPROMVersion = MakeLabel(this, "lblEEPROMVersion", 310, 74, "");
  lblUtilityDateTxt = MakeLabel(this, "lblUtilityDateTxt", 216, 14, "");
  lblDriverDateTxt = MakeLabel(this, "lblDriverDateTxt", 216, 34, "");
  lblDllDateTxt = MakeLabel(this, "lblDllDateTxt", 216, 54, "");
  lblUtilityDate = MakeLabel(this, "lblUtilityDate", 310, 14, "");
  lblDriverDate = MakeLabel(this, "lblDriverDate", 310, 34, "");
  lblDllDate = MakeLabel(this, "lblDllDate", 310, 54, "");
  lblMACAddressTxt = MakeLabel(this, "lblMACAddressTxt", 36, 98, "");
  lblMACAddress = MakeLabel(this, "lblMACAddress", 130, 98, "");
  lblCopyrightTxt = MakeLabel(this, "lblCopyrightTxt", 140, 128, "");
  ImgWebSiteLink = MakeImageButton(this, "ImgWebSiteLink", 36, 124, 92, 32);
  ImgWebSiteLink->SetEnabled(false);  // laid out disabled: shown, but not a link
  ImgWebSiteLink->OnClick = [this](TObject* s) { ImgWebSiteLinkClick(s); };
  lblCopyrightReservedTxt = MakeLabel(this, "lblCopyrightReservedTxt", 140, 144, "");

  // 2. Pictures and hint.
  if (TFormResource* r = FormResource) {
    // ImgBackground comes from the frame base and receives the page background; the hint below is
    // set even when no resource form exists.
    CopyPicture(ImgWebSiteLink, r->ImgWebSiteLink);
    CopyPicture(ImgBackground, r->ImgAboutFrameBG);
  }
  ImgWebSiteLink->SetHint(t.STR_URL);
  // 3. Layout keys of the skin file.
  TIniFile skin(TFormResource::SkinFilePath());
  // Each row pairs a key of section AboutFrame with its control; a missing key gives "1,0,0",
  // which ApplyVisPos applies like any other value.
  const struct {
    const char* key;
    TControl* control;
  } layout[] = {
      {"LabelUIVerNameVisPos", lblUtilityVersionTxt},     {"LabelUIVerValueVisPos", lblUtilityVersion},
      {"LabelUIDateNameVisPos", lblUtilityDateTxt},       {"LabelUIDateValueVisPos", lblUtilityDate},
      {"LabelDriverVerNameVisPos", lblDriverVersionTxt},  {"LabelDriverVerValueVisPos", lblDriverVersion},
      {"LabelDriverDateNameVisPos", lblDriverDateTxt},    {"LabelDriverDateValueVisPos", lblDriverDate},
      {"LabelDllVerNameVisPos", lblDllVersionTxt},        {"LabelDllVerValueVisPos", lblDllVersion},
      {"LabelDllDateNameVisPos", lblDllDateTxt},          {"LabelDllDateValueVisPos", lblDllDate},
      {"LabelFWVerNameVisPos", lblFirmwareVersionTxt},    {"LabelFWVerValueVisPos", lblFirmwareVersion},
      {"LabelMacAddrNameVisPos", lblMACAddressTxt},       {"LabelMacAddrValueVisPos", lblMACAddress},
      {"LabelEEPROMVerNameVisPos", lblEEPROMVersionTxt},  {"LabelEEPROMVerValueVisPos", lblEEPROMVersion},
      {"ImgWebSiteLinkVisPos", ImgWebSiteLink},           {"LabelCopyRightVisPos", lblCopyrightTxt},
  };
  const VoProfileBatch batch;  // one look at the skin file for all the rows
  // lblCopyrightReservedTxt has no row, so it keeps 140,144 whatever the skin file says.
  for (const auto& row : layout) ApplyVisPos(row.control, skin.ReadString("AboutFrame", row.key, "1,0,0"));
  // 4. Captions.
  lblUtilityVersionTxt->SetText(t.STR_UI_Version);
  lblDriverVersionTxt->SetText(t.STR_Driver_Version);
  lblDllVersionTxt->SetText(t.STR_DLL_Version);
  lblFirmwareVersionTxt->SetText(t.STR_Firmware_Version);
  lblEEPROMVersionTxt->SetText(t.STR_EEPROM_Version);
  // The three date name labels share one caption.
  lblUtilityDateTxt->SetText(t.STR_ABOUT_Date);
  lblDriverDateTxt->SetText(t.STR_ABOUT_Date);
  lblDllDateTxt->SetText(t.STR_ABOUT_Date);
  lblMACAddressTxt->SetText(t.STR_ABOUT_MAC_Address);
  lblCopyrightTxt->SetText(t.STR_Copyright);
  lblCopyrightReservedTxt->SetText(t.STR_CopyrightReserved);
  // 5. Values start empty.
  for (TLabel* l : {lblUtilityVersion, lblDriverVersion, lblDllVersion, lblFirmwareVersion, lblEEPROMVersion,
                    lblUtilityDate, lblDriverDate, lblDllDate, lblMACAddress})
    l->SetText("");
}

// Runs every time the page is entered. A value that cannot be read leaves its label as it was, so
// a failed read after a successful one keeps showing the older text.
void TFrameAboutVersion::OnEnterPage() {
  // 1. The utility and the library beside it, at the program path's full length.
  const std::string program = VoExePath();
  DWORD handle = 0;
  // When the program file has no version resource, neither the utility row nor the library row is
  // filled, since both sit inside this block.
  if (!program.empty() && GetFileVersionInfoSizeA(program.c_str(), &handle) != 0) {
    const std::string version = GetFileVersionText(program);
    if (!version.empty()) {
      m_strUtilityVersion = version;
      lblUtilityVersion->SetText(m_strUtilityVersion);
    }
    // The date is set even when the version text came back empty.
    lblUtilityDate->SetText(GetFileDateText(program));
    // The library is looked for by a fixed file name in the executable's folder.
    const std::string library = VoExeDir() + "VoAPAPI.dll";
    const std::string libraryVersion = GetFileVersionText(library);
    if (!libraryVersion.empty()) {
      m_strDllVersion = libraryVersion;
      lblDllVersion->SetText(m_strDllVersion);
    }
    lblDllDate->SetText(GetFileDateText(library));
  }
  // 2. The driver file.
  char driver[MAX_PATH + 1];
  // Zero-filled so that a call writing nothing leaves an empty path, which skips step 4.
  memset(driver, 0, sizeof(driver));
  VOAPAPI.VOAP_GetDriverPath(&VOAPAPI.AdapterInfo, driver);
  // Forces a terminator into the last of the MAX_PATH+1 bytes, whatever the library wrote.
  driver[MAX_PATH] = 0;
  // 3. Redirection off while the driver file is read, and back on afterwards.
  const int os = VOAPAPI.VOAP_GetWinOS();
  // Applies only when VOAP_GetWinOS gives 8 or a value of 10 and above and the process runs under
  // WOW64; otherwise the path is read as it stands.
  const bool redirect = (os >= 10 || os == 8) && VOAPAPI.VOAP_IsWow64() != 0;
  if (redirect) {
    EnableFsRedirection();
    DisableFsRedirection();
  }
  // 4.
  if (driver[0] && GetFileVersionInfoSizeA(driver, &handle) != 0) {
    lblDriverVersion->SetText(GetFileVersionText(driver));
    lblDriverDate->SetText(GetFileDateText(driver));
  }
  // Uses the same condition as above and runs before any later library call.
  if (redirect) EnableFsRedirection();
  // 5. Firmware: byte 1, then byte 0.
  BYTE fw[2] = {0, 0};
  // A nonzero return means the two bytes hold the version: fw {3, 2} gives "2.3". On zero, both
  // firmware labels are hidden, and nothing here shows them again on a later entry.
  if (VOAPAPI.VOAP_GetFirmwareVer(fw) != 0) {
    char b[16];
    // Even 255.255 fits the 16-byte buffer.
    snprintf(b, sizeof(b), "%d.%d", fw[1], fw[0]);
    m_strFirmwareVersion = b;
    lblFirmwareVersion->SetText(m_strFirmwareVersion);
  } else {
    lblFirmwareVersionTxt->SetVisible(false);
    lblFirmwareVersion->SetVisible(false);
  }
  // 6. EEPROM: byte 0, then byte 1.
  BYTE ee[2] = {0, 0};
  // Only the low byte of the return is tested, so a return of 0x100 counts as failure. ee {1, 4}
  // gives "1.4", the reverse byte order of the firmware.
  if ((VOAPAPI.VOAP_GetEEPROMVer(ee) & 0xFF) != 0) {
    char b[16];
    snprintf(b, sizeof(b), "%d.%d", ee[0], ee[1]);
    m_strEEPROMVersion = b;
    lblEEPROMVersion->SetText(m_strEEPROMVersion);
  } else {
    lblEEPROMVersionTxt->SetVisible(false);
    lblEEPROMVersion->SetVisible(false);
  }
  // 7. MAC address.
  BYTE mac[6];
  memset(mac, 0, sizeof(mac));
  // The return value is ignored; if the call writes nothing, the zeroed buffer is what gets
  // formatted.
  VOAPAPI.VOAP_GetMacAddrs(mac);
  m_strMACAddress = FormatMacDashes(mac);
  lblMACAddress->SetText(m_strMACAddress);
}

void TFrameAboutVersion::ImgWebSiteLinkClick(TObject*) { VoApOpenWebSite(); }

// ---------------------------------------------------------------------------------------
// Copyright page
// ---------------------------------------------------------------------------------------
TFrameAboutCopyright::TFrameAboutCopyright(TComponent* AOwner) : TFrameBase(AOwner) {
  SetName("FrameAboutCopyright");
  SetBounds(0, 46, 400, 172);
  lblCopyrightTxt = MakeLabel(this, "lblCopyrightTxt", 36, 40, "Copyright (C) Corvane. All rights reserved.");
  ImgWebSiteLink = MakeImageButton(this, "ImgWebSiteLink", 36, 80, 92, 32);
  // Unlike the version page's link, this one is left enabled and shows a hand cursor.
  ImgWebSiteLink->SetCursor(crHandPoint);
  ImgWebSiteLink->OnClick = [this](TObject* s) { ImgWebSiteLinkClick(s); };
  // Both copies are skipped when no resource form exists.
  if (FormResource) {
    CopyPicture(ImgWebSiteLink, FormResource->ImgWebSiteLink);
    CopyPicture(ImgBackground, FormResource->ImgAboutFrameBG);
  }
  ImgWebSiteLink->SetHint(ApTexts().STR_URL);
}

void TFrameAboutCopyright::ImgWebSiteLinkClick(TObject*) { VoApOpenWebSite(); }

// ---------------------------------------------------------------------------------------
// The window
// ---------------------------------------------------------------------------------------
TFormAbout::TFormAbout(TComponent* AOwner) : TFormBase(AOwner) {
  SetName("FormAbout");
  // 409 by 218 holds the pages, which start at top 46 with height 172.
  SetClientWidth(409);
  SetClientHeight(218);
  // The title, starting at left 11 from the base, ends at 370, left of the close button at 376.
  lblTitle->SetTop(10);
  lblTitle->SetWidth(359);

  SysBtnClose = MakeImageButton(this, "SysBtnClose", 376, 10, 16, 16);
  CloseControl = SysBtnClose;  // the desktop's close runs the window's own
  SysBtnClose->OnClick = [this](TObject* s) { SysBtnCloseClick(s); };
  TabBtnVersion = MakeImageButton(this, "TabBtnVersion", 8, 25, 24, 26);
  TabBtnVersion->ImageStyle = gsTabButton;
  // Both tab buttons are hidden, so the user only ever sees the version page unless other code
  // shows them.
  TabBtnVersion->SetVisible(false);
  TabBtnVersion->OnClick = [this](TObject* s) { TabBtnVersionClick(s); };
  TabBtnCopyright = MakeImageButton(this, "TabBtnCopyright", 29, 25, 24, 26);
  TabBtnCopyright->ImageStyle = gsTabButton;
  TabBtnCopyright->SetVisible(false);
  TabBtnCopyright->OnClick = [this](TObject* s) { TabBtnCopyrightClick(s); };
  FrameAboutVersion = new TFrameAboutVersion(this);
  FrameAboutVersion->SetParent(this);
  FrameAboutCopyright = new TFrameAboutCopyright(this);
  FrameAboutCopyright->SetParent(this);
  FrameAboutCopyright->SetVisible(false);  // reached only through the (hidden) tab buttons

  const CUISTR& t = ApTexts();
  if (TFormResource* r = FormResource) {
    // Image 0 is the normal picture and image 1 the pressed one; the two tabs borrow
    // ImgBtnConfigAPCancel's pictures.
    SysBtnClose->SetImage0(r->ImgBtnAboutFormClose_Normal);
    SysBtnClose->SetImage(1, r->ImgBtnAboutFormClose_Down);
    TabBtnVersion->SetImage0(r->ImgBtnConfigAPCancel_Normal);
    TabBtnVersion->SetImage(1, r->ImgBtnConfigAPCancel_Down);
    TabBtnCopyright->SetImage0(r->ImgBtnConfigAPCancel_Normal);
    TabBtnCopyright->SetImage(1, r->ImgBtnConfigAPCancel_Down);
    // 2.
    CopyPicture(ImgBackground, r->ImgAboutFormBG);
  }
  // 3.-6.
  SysBtnClose->SetHint(t.STR_BtnHintClose);
  TIniFile skin(TFormResource::SkinFilePath());
  // The close button is the only control here placed from the skin file.
  ApplyVisPos(SysBtnClose, skin.ReadString("AboutForm", "SysBtnCloseVisPos", "1,0,0"));
  lblTitle->SetText(t.STR_BtnHintAbout);
  TabBtnVersion->SetHint(t.STR_BtnHintVersion);
  TabBtnCopyright->SetHint(t.STR_BtnHintCopyright);

  // FormCreate shapes the window from ImgBackground, which must already hold ImgAboutFormBG,
  // copied above.
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
}

void TFormAbout::FormCreate(TObject* Sender) { TFormBase::FormCreate(Sender); }

void TFormAbout::FormShow(TObject*) {
  TabBtnVersion->SetImageIndex(1);
  TabBtnCopyright->SetImageIndex(0);
  if (pCurFrame && pCurFrame != FrameAboutVersion) pCurFrame->SetVisible(false);
  // A null current page skips OnLeavePage; SwitchPage then enters the version page, which reads
  // every value again.
  SwitchPage(nullptr, FrameAboutVersion);
}

void TFormAbout::SysBtnCloseClick(TObject*) { Close(); }

void TFormAbout::TabBtnVersionClick(TObject*) {
  // Only the other tab's picture is reset here.
  TabBtnCopyright->SetImageIndex(0);
  // SwitchPage returns 0 only if the current page refuses to leave, and both pages always agree to
  // leave.
  SwitchPage(pCurFrame, FrameAboutVersion);
}

void TFormAbout::TabBtnCopyrightClick(TObject*) {
  TabBtnVersion->SetImageIndex(0);
  SwitchPage(pCurFrame, FrameAboutCopyright);
}
