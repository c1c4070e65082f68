// TFormExtendedAPIdPwd: the soft-access-point credentials dialog.
#include "ExtendedAPIdPwdForm.h"

#include <cstdio>
#include <cstring>

#include "ExtAPRecords.h"
#include "MainFormInternal.h"
#include "MessageBoxForm.h"
#include "VoDebug.h"

TFormExtendedAPIdPwd* FormExtendedAPIdPwd = nullptr;

TFormExtendedAPIdPwd::TFormExtendedAPIdPwd(TComponent* AOwner) : TForm(AOwner) {
  SetName("FormExtendedAPIdPwd");
  SetVisible(false);
  SetClientWidth(391);
  SetClientHeight(148);
  SetColor(clWindow);
  GetFont()->SetName("Tahoma");
  GetFont()->SetSize(8);
  SetBorderIcons(TBorderIcons{biSystemMenu});
  SetPosition(poDesktopCenter);
  const CUISTR& t = MainTexts();
  SetText(t.STR_STELVON_MESSAGE);
  auto label = [this](const char* name, int left, int top, int width, const std::string& text) {
    auto* l = new TLabel(this);
    l->SetName(name);
    l->SetParent(this);
    l->SetAutoSize(false);
    l->SetWordWrap(true);
    l->SetBounds(left, top, width, 28);
    l->SetText(text);
    return l;
  };
  auto edit = [this](const char* name, int top, int maxLength) {
    auto* e = new TEdit(this);
    e->SetName(name);
    e->SetParent(this);
    e->SetBounds(130, top, 240, 21);
    e->SetMaxLength(maxLength);
    e->SetText("");
    return e;
  };
  lblDescriptionText = label("lblDescriptionText", 16, 10, 360, t.STR_EXTAP_DEFAULTVALUE);
  lblSSIDText = label("lblSSIDText", 16, 50, 110, t.STR_SSID);
  lblPSKKeyText = label("lblPSKKeyText", 16, 80, 110, t.STR_KEY_MATERIAL);
  editSSID = edit("editSSID", 46, 32);
  editPSKKey = edit("editPSKKey", 76, 64);
  editPSKKey->SetPasswordChar('*');
  BtnOK = new TButton(this);
  BtnOK->SetName("BtnOK");
  BtnOK->SetParent(this);
  BtnOK->SetBounds(296, 112, 75, 25);
  BtnOK->SetText(t.STR_OK);
  BtnOK->Default = true;  // Return in either edit stores the entry, as a click on OK does
  BtnOK->OnClick = [this](TObject* s) { BtnOKClick(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
}

void TFormExtendedAPIdPwd::SetExtAPConfig(_EXTAP_CONFIG config) {
  memset(&m_ExtAPConfig, 0, sizeof m_ExtAPConfig);
  m_ExtAPConfig = config;
}

void TFormExtendedAPIdPwd::FormShow(TObject*) {
  BYTE mac[6] = {};
  if (VOWLAPI.VOWL_QueryMacAddrs) VOWLAPI.VOWL_QueryMacAddrs(mac);
  char name[16];
  snprintf(name, sizeof name, "SoftAP-%02X", static_cast<unsigned>(static_cast<uint8_t>(mac[5] + 1)));
  editSSID->SetText(name);
}

bool TFormExtendedAPIdPwd::CheckCredentials() {
  m_strSSID = editSSID->GetText();
  m_strKey = editPSKKey->GetText();
  return ExtApCheckNameAndKey(m_strSSID, m_strKey);
}

void TFormExtendedAPIdPwd::BtnOKClick(TObject*) {
  if (!CheckCredentials()) return;
  ExtApSetSsid(m_ExtAPConfig, m_strSSID);
  ExtApSetKey(m_ExtAPConfig, m_strKey);
  m_ExtAPConfig.dwMaxClients = 20;
  const int r = VOWLAPI.VOWL_WriteExtAPConfig(m_ExtAPConfig);
  DebugPrint(3, "[Stelvon] VOWL_WriteExtAPConfig return %d\n", r);
  SetModalResult(mrOk);
}
