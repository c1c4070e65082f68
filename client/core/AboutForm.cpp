// TFormAbout: the About window.
#include "AboutForm.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "MainFormInternal.h"
#include "MessageBoxForm.h"
#include "PageControls.h"
#include "ResourceForm.h"
#include "VoCommon.h"
#include "winapi_ext.h"

TFormAbout* FormAbout = nullptr;

namespace {

// A right-aligned caption label whose right edge lies at `right`: it sizes itself to its
// text and grows to the left.
TLabel* MakeRightLabel(TFormAbout* owner, TWinControl* parent, const char* name, int right, int top) {
  TLabel* l = NewTextLabel(owner, parent, name, right, top);
  l->SetAlignment(taRightJustify);
  l->SetWidth(0);
  return l;
}

TGroupBox* MakeGroup(TFormAbout* owner, const char* name, int left, int top, int width, int height) {
  auto* g = new TGroupBox(owner);
  g->SetName(name);
  g->SetParent(owner);
  g->SetBounds(left, top, width, height);
  return g;
}

bool IsWebAddress(const std::string& s) {
  auto starts = [&s](const char* p) { return strncasecmp(s.c_str(), p, strlen(p)) == 0; };
  return starts("http://") || starts("https://");
}

// Shown when the site address is refused or the shell cannot open it.
const char kWebSiteFailure[] = "Can't open the Corvane website. Please check your internet.";

}  // namespace

TFormAbout::TFormAbout(TComponent* AOwner) : TFormBase(AOwner) {
  SysBtnClose = NewVoPushButton(this, this, "SysBtnClose", 375, 8, 15, 15);
  CloseControl = SysBtnClose;  // the desktop's close runs the window's own
  SysBtnClose->OnClick = [this](TObject* s) { SysBtnCloseClick(s); };

  ImgCorvane = NewImageButton(this, this, "ImgCorvane", 36, 172);
  ImgCorvane->OnClick = [this](TObject* s) { ImgCorvaneClick(s); };

  grpBoxVersion = MakeGroup(this, "grpBoxVersion", 36, 55, 332, 84);
  // Name labels are right-aligned to end at x 74 and x 225, and their values start at x 99 and x
  // 250, in four rows at tops 12, 28, 46 and 63.
  lblUtilityVersionText = MakeRightLabel(this, grpBoxVersion, "lblUtilityVersionText", 74, 12);
  lblDriverVersionText = MakeRightLabel(this, grpBoxVersion, "lblDriverVersionText", 74, 28);
  lblSDKVersionText = MakeRightLabel(this, grpBoxVersion, "lblSDKVersionText", 74, 46);
  lblFirmwareVersionText = MakeRightLabel(this, grpBoxVersion, "lblFirmwareVersionText", 74, 63);
  lblUtilityVersion = NewTextLabel(this, grpBoxVersion, "lblUtilityVersion", 99, 12);
  lblDriverVersion = NewTextLabel(this, grpBoxVersion, "lblDriverVersion", 99, 28);
  lblSDKVersion = NewTextLabel(this, grpBoxVersion, "lblSDKVersion", 99, 46);
  lblFirmwareVersion = NewTextLabel(this, grpBoxVersion, "lblFirmwareVersion", 99, 63);
  lblUtilityDateText = MakeRightLabel(this, grpBoxVersion, "lblUtilityDateText", 225, 12);
  lblDriverDateText = MakeRightLabel(this, grpBoxVersion, "lblDriverDateText", 225, 28);
  lblSDKDateText = MakeRightLabel(this, grpBoxVersion, "lblSDKDateText", 225, 46);
  lblEEPROMVersionText = MakeRightLabel(this, grpBoxVersion, "lblEEPROMVersionText", 225, 63);
  lblUtilityDate = NewTextLabel(this, grpBoxVersion, "lblUtilityDate", 250, 12);
  lblDriverDate = NewTextLabel(this, grpBoxVersion, "lblDriverDate", 250, 28);
  lblSDKDate = NewTextLabel(this, grpBoxVersion, "lblSDKDate", 250, 46);
  lblEEPROMVersion = NewTextLabel(this, grpBoxVersion, "lblEEPROMVersion", 250, 63);
  grpBoxMAC = MakeGroup(this, "grpBoxMAC", 36, 142, 332, 25);
  lblMAC = NewTextLabel(this, grpBoxMAC, "lblMAC", 110, 9);
  lblNotice1 = NewTextLabel(this, this, "lblNotice1", 146, 174);
  lblNotice2 = NewTextLabel(this, this, "lblNotice2", 146, 193);

  // Captions from the text table; the value labels start empty.
  const CUISTR& t = MainTexts();
  grpBoxVersion->SetText(t.STR_VERSION);
  grpBoxMAC->SetText(t.STR_MAC);
  lblUtilityVersionText->SetText(t.STR_UTILITY);
  lblDriverVersionText->SetText(t.STR_DRIVER);
  lblSDKVersionText->SetText(t.STR_DLL);
  lblFirmwareVersionText->SetText(t.STR_FIRMWARE);
  lblUtilityDateText->SetText(t.STR_DATE);
  lblDriverDateText->SetText(t.STR_DATE);
  lblSDKDateText->SetText(t.STR_DATE);
  lblEEPROMVersionText->SetText(t.STR_EEPROM);
  lblNotice1->SetText(t.STR_COPYRIGHT);
  lblNotice2->SetText(t.STR_COPYRIGHTRESERVED);
  if (FormResource && FormResource->ImgCorvaneWebSite)
    ImgCorvane->GetPicture()->Assign(FormResource->ImgCorvaneWebSite->GetPicture());
  // This hint is set again in FormCreate, and cleared there when the link flag is off.
  ImgCorvane->SetHint(VOWLAPI.szCompanyWebSite);

  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
}

void TFormAbout::FormCreate(TObject* Sender) {
  TFormResource* r = FormResource;
  if (r && r->ImgAboutFormBG) ImgBackground->GetPicture()->Assign(r->ImgAboutFormBG->GetPicture());
  TFormBase::FormCreate(Sender);
  if (r) {
    if (r->ImgCorvaneWebSite) {
      ImgCorvane->GetPicture()->Assign(r->ImgCorvaneWebSite->GetPicture());
      ImgCorvane->SetImage0(r->ImgCorvaneWebSite);
    }
    if (r->ImgBtnAboutFormClose_Normal) {
      SysBtnClose->SetImage0(r->ImgBtnAboutFormClose_Normal);
      SysBtnClose->SetImage(1, r->ImgBtnAboutFormClose_Down);
    }
  }
  const CUISTR& t = MainTexts();
  lblCaptionText->SetText(t.STR_BtnHintAbout);
  SysBtnClose->SetHint(t.STR_BtnHintClose);
  // The link flag alone decides whether the image is clickable; with the flag off it is disabled
  // and shows no hint.
  if (VOWLAPI.bCompanyWebSiteLink) {
    ImgCorvane->SetHint(VOWLAPI.szCompanyWebSite);
    ImgCorvane->SetEnabled(true);
  } else {
    ImgCorvane->SetHint("");
    ImgCorvane->SetEnabled(false);
  }
}

void TFormAbout::FormShow(TObject*) {
  // 1. The program.
  const std::string program = VoExePath();  // full length; empty when it cannot be read
  // With no program path, or no version text for it, both the program row and the library row keep
  // their earlier text.
  m_strUtilityVersion = program.empty() ? std::string() : GetFileVersionText(program);
  if (!m_strUtilityVersion.empty()) {
    lblUtilityVersion->SetText(m_strUtilityVersion);
    lblUtilityDate->SetText(GetFileDateText(program));
    // 2. The driver library beside it.
    const std::string library = program.substr(0, VoPath_AfterLastSeparator(program.c_str())) + "VoWLAPI.dll";
    m_strSDKVersion = GetFileVersionText(library);
    lblSDKVersion->SetText(m_strSDKVersion);
    lblSDKDate->SetText(GetFileDateText(library));
  }
  // 3. The adapter's driver file in the system directory.
  char driverName[261];
  memset(driverName, 0, sizeof(driverName));
  VOWLAPI.VOWL_ReadDriverName(driverName);
  // The last byte is forced to zero after the read, so the name stays terminated even if the
  // library fills all 261 bytes.
  driverName[260] = 0;
  char systemDir[MAX_PATH + 1];
  memset(systemDir, 0, sizeof(systemDir));
  GetSystemDirectoryA(systemDir, MAX_PATH);
  const std::string driver = std::string(systemDir) + "\\" + driverName;
  const int os = VOWLAPI.VOWL_GetWinOS();
  // Under WOW64 on these OS numbers, redirection is left disabled. The read of the driver file
  // below then reaches the system directory without redirection.
  if (VOWLAPI.VOWL_IsWow64() && (os >= 10 || os == 8)) {
    EnableFsRedirection();
    DisableFsRedirection();
  }
  // An empty driver name skips the lookup; with no version text, the driver labels keep their
  // earlier text.
  const std::string driverVersion = driverName[0] ? GetFileVersionText(driver) : std::string();
  if (!driverVersion.empty()) {
    lblDriverVersion->SetText(driverVersion);
    lblDriverDate->SetText(GetFileDateText(driver));
  }
  // 4. EEPROM.
  BYTE eeprom[2] = {0, 0};
  if (VOWLAPI.VOWL_QueryEEPROMVersion(eeprom)) {
    char b[16];
    // The two bytes print in order, so {1, 2} shows "1.2". A failed query hides both EEPROM
    // labels.
    snprintf(b, sizeof(b), "%d.%d", eeprom[0], eeprom[1]);
    m_strEEPROMVersion = b;
    lblEEPROMVersion->SetText(m_strEEPROMVersion);
  } else {
    lblEEPROMVersionText->SetVisible(false);
    lblEEPROMVersion->SetVisible(false);
  }
  // 5. Address.
  BYTE mac[6];
  memset(mac, 0, sizeof(mac));
  VOWLAPI.VOWL_QueryMacAddrs(mac);
  m_strMAC = FormatMacDashes(mac);
  lblMAC->SetText(m_strMAC);
  // 6. Firmware, for the device models that have one.
  ULONG model = 0;
  // Only device models 2 to 8 have a firmware row filled; for other models the labels are left as
  // they were.
  if (VOWLAPI.VOWL_GetCurrentDeviceModel(&model) && model >= 2 && model <= 8) {
    BYTE fw[2] = {0, 0};
    if (VOWLAPI.VOWL_QueryFWVersion(fw)) {
      char b[16];
      // Firmware bytes print in reverse order, so {3, 5} shows "5.3".
      snprintf(b, sizeof(b), "%d.%d", fw[1], fw[0]);
      m_strFirmwareVersion = b;
      lblFirmwareVersion->SetText(m_strFirmwareVersion);
    } else {
      lblFirmwareVersionText->SetVisible(false);
      lblFirmwareVersion->SetVisible(false);
    }
  }
}

void TFormAbout::SysBtnCloseClick(TObject*) { Close(); }

void TFormAbout::ImgCorvaneClick(TObject*) {
  const std::string site = VOWLAPI.szCompanyWebSite;
  bool opened = false;
  if (IsWebAddress(site)) {
    HINSTANCE r = ShellExecuteA(nullptr, "open", site.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // A ShellExecute result above 32 means the open succeeded; any lower value leaves the box to
    // be shown.
    opened = reinterpret_cast<intptr_t>(r) > 32;
  } else {
    // An address that is not http or https is only logged and counts as not opened, so the warning
    // still appears.
    DebugPrint(1, "[Stelvon] TFormAbout: '%s' is not an http or https address; not opened\n", site.c_str());
  }
  // Told in the program's one box (its answer changes nothing): while another box is open,
  // it waits for it.
  if (!opened) ShowMessageBox(kWebSiteFailure, 0, mbiWarning);
}
