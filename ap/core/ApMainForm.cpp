#include "ApMainForm.h"

#include <cstdlib>
#include <cstring>

#include "ApAboutForm.h"
#include "ApCommon.h"
#include "ApHideForm.h"
#include "ApNadirelForm.h"
#include "ApNeighbourForms.h"
#include "ApResourceForm.h"
#include "VoCommon.h"

TFormMain* FormMain = nullptr;
const char* const VO_AP_MAIN_TITLE = "Corvane SoftAP Utility";

namespace {

// Largest adapter count believed from the library.
constexpr ULONG kMaxAdapters = 256;
// Attempts to read the adapter list while adapters keep arriving between the calls.
constexpr int kAdapterListAttempts = 4;

const CUISTR& Texts() {
  static const CUISTR empty;
  return FormResource ? FormResource->m_UIStr : empty;
}

TVoImage* MakeButton(TFormMain* form, const char* name, int left, int top, int size) {
  auto* b = new TVoImage(form);
  b->SetName(name);
  b->SetParent(form);
  b->SetBounds(left, top, size, size);
  b->ImageStyle = gsPushButton;
  b->ImageSource = gsrcImage;
  b->SetCursor(crHandPoint);
  b->SetShowHint(true);
  return b;
}

void SetButtonImages(TVoImage* button, TImage* normal, TImage* down, TImage* disabled) {
  if (normal) button->SetImage0(normal);
  button->SetImage(1, down);
  button->SetImage(3, disabled);
}

}  // namespace

TFormMain::TFormMain(TComponent* AOwner) : TFormBase(AOwner) {
  SetName("FormMain");
  if (FormHide) {
    pApWlanStatus = FormHide->pApWlanStatus;
    pApConfigExtra = FormHide->pApConfigExtra;
    pApConfigData = FormHide->pApConfigData;
  }
  SetClientWidth(400);
  SetClientHeight(162);
  SetPosition(poDesktopCenter);
  lblTitle->SetLeft(23);

  SysBtnClose = MakeButton(this, "SysBtnClose", 373, 30, 16);
  SysBtnClose->OnClick = [this](TObject* s) { SysBtnCloseClick(s); };
  BtnAbout = MakeButton(this, "BtnAbout", 312, 25, 25);
  BtnAbout->OnClick = [this](TObject* s) { BtnAboutClick(s); };

  if (TFormResource* r = FormResource) {
    if (r->ImgMainFormBG) ImgBackground->GetPicture()->Assign(r->ImgMainFormBG->GetPicture());
    SetButtonImages(SysBtnClose, r->ImgBtnMainFormClose_Normal, r->ImgBtnMainFormClose_Down, nullptr);
    SetButtonImages(BtnAbout, r->ImgBtnAbout_Normal, r->ImgBtnAbout_Down, r->ImgBtnAbout_Disabled);
  }
  SysBtnClose->SetHint(Texts().STR_BtnHintClose);
  BtnAbout->SetHint(Texts().STR_BtnHintAbout);

  OnCreate = [this](TObject* s) { FormCreate(s); };
  AddMessageHandler(MSG_AP_SHOW_MAIN, [this](TMessage& m) { OnShowMainMessage(m); });
}

TFormMain::~TFormMain() {
  if (m_bLibraryInitialized) {
    VOAPAPI.VOAP_DeInitial();
    m_bLibraryInitialized = false;
  }
  if (FormMain == this) FormMain = nullptr;
}

void TFormMain::FormCreate(TObject* Sender) {
  DebugPrint(3, "[ApCfg] --> TFormMain::FormCreate\n");
  SetText(VO_AP_MAIN_TITLE);
  lblTitle->SetText(Texts().STR_BRIMMAR_MESSAGE);

  // The program directory at its full length: a cut path could name another directory.
  const std::string path = VoExeDir() + "VoAPAPI.dll";
  if (VoExeDir().empty() || !VOAPAPI.LoadDll(path.c_str())) {
    DebugPrint(1, "[ApCfg] TFormMain::FormCreate: Load dll fail: %s\n", path.c_str());
    ShowSystemMessageBox("Load dll fail", Application->GetHandle(), Texts().STR_BRIMMAR_MESSAGE, 0);
    Application->Terminate();
    TFormBase::FormCreate(Sender);
    return;
  }
  if (VOAPAPI.VOAP_DetectUserAdmin() == 0) {
    DebugPrint(1, "[ApCfg] TFormMain::FormCreate: the user is not an administrator\n");
    ShowSystemMessageBox("Soft AP user's account must have 'Administrator' privilege.", Application->GetHandle(),
                         Texts().STR_BRIMMAR_MESSAGE, 0);
    Application->Terminate();
    TFormBase::FormCreate(Sender);
    return;
  }
  const int init = VOAPAPI.VOAP_Initial("Corvane", GetHandle());
  m_bLibraryInitialized = true;
  if (init != 1) DebugPrint(1, "[ApCfg] VOAP_Initial() return %d\n", init);
  DetectAdapter();
  m_bDeviceExist = VOAPAPI.VOAP_IsDeviceExist(&VOAPAPI.AdapterInfo) ? 1 : 0;
  DebugPrint(3, "[ApCfg] m_bDeviceExist = %d\n", m_bDeviceExist);
  TFormBase::FormCreate(Sender);
  DebugPrint(3, "[ApCfg] <-- TFormMain::FormCreate\n");
}

void TFormMain::DetectAdapter() {
  DebugPrint(3, "[ApCfg] --> TFormMain::DetectAdapter\n");
  ULONG capacity = 1;
  ADAPTER_LIST* list = static_cast<ADAPTER_LIST*>(calloc(1, ADAPTER_LIST_BYTES(capacity)));
  int result = list ? VOAPAPI.VOAP_GetAvailableAdapters(list, capacity) : 0;
  for (int attempt = 0; list && result == VOWL_ERROR_BUFFER_TOO_SMALL && attempt < kAdapterListAttempts; ++attempt) {
    const ULONG wanted = list->count;
    if (wanted == 0 || wanted > kMaxAdapters) break;
    free(list);
    capacity = wanted;
    list = static_cast<ADAPTER_LIST*>(calloc(1, ADAPTER_LIST_BYTES(capacity)));
    result = list ? VOAPAPI.VOAP_GetAvailableAdapters(list, capacity) : 0;
  }
  // Only the entries the buffer holds are read.
  const ULONG count = (list && result != VOWL_ERROR_BUFFER_TOO_SMALL) ? (list->count < capacity ? list->count : capacity) : 0;
  if (list) list->count = count;
  DebugPrint(3, "[ApCfg] DetectAdapter: %d adapter(s)\n", static_cast<int>(count));

  if (count == 0) {
    memset(VOAPAPI.AdapterInfo.chDescription, 0, sizeof(VOAPAPI.AdapterInfo.chDescription));
    memset(VOAPAPI.AdapterInfo.chHardwareID, 0, sizeof(VOAPAPI.AdapterInfo.chHardwareID));
    memset(VOAPAPI.AdapterInfo.chText4, 0, sizeof(VOAPAPI.AdapterInfo.chText4));
    memset(VOAPAPI.AdapterInfo.chText3, 0, sizeof(VOAPAPI.AdapterInfo.chText3));
    free(list);
    DebugPrint(3, "[ApCfg] <-- TFormMain::DetectAdapter\n");
    return;
  }
  ULONG chosen = 0;
  if (count == 1) {
    const ADAPTER_INFO& only = list->Adapter[0];
    const size_t n = sizeof(only.chDescription);
    const bool none = strnlen(VOAPAPI.AdapterInfo.chDescription, n) == 0;
    const bool same = strncmp(VOAPAPI.AdapterInfo.chDescription, only.chDescription, n) == 0;
    if (!none && !same) {
      // The adapter selected before is gone and another one is there: it is taken all
      // the same, as there is nothing to choose.
      DebugPrint(2, "[ApCfg] DetectAdapter: another adapter than the one selected before\n");
    }
  } else if (FormNadirel) {
    FormNadirel->m_pAdapterList = list;
    FormNadirel->ShowModal();
    FormNadirel->m_pAdapterList = nullptr;
    const int index = FormNadirel->m_nSelectedIndex;
    chosen = (index >= 0 && static_cast<ULONG>(index) < count) ? static_cast<ULONG>(index) : 0;
  }
  memcpy(&VOAPAPI.AdapterInfo, &VoAdapterListEntry(list, chosen), sizeof(ADAPTER_INFO));
  VOAPAPI.VOAP_AdapterSelect(&VOAPAPI.AdapterInfo, nullptr, Application->GetHandle());
  free(list);
  DebugPrint(3, "[ApCfg] <-- TFormMain::DetectAdapter\n");
}

void TFormMain::OnTrayLaunch(TObject*) {
  if (!VOAPAPI.hDll || !VOAPAPI.VOAP_IsDeviceExist(&VOAPAPI.AdapterInfo)) return;
  Application->Restore();
  Show();
  SetForegroundWindow(GetHandle());
  Application->BringToFront();
}

void TFormMain::OnShowMainMessage(TMessage&) {
  DebugPrint(4, "[ApCfg] TFormMain: message 0x501\n");
  OnTrayLaunch(this);
}

void TFormMain::BtnAboutClick(TObject*) {
  if (!FormAbout) return;
  FormAbout->SetTop(GetTop() + GetHeight());
  FormAbout->SetLeft(GetLeft());
  FormAbout->Show();
}

void TFormMain::SysBtnCloseClick(TObject*) {
  for (TForm* f : {static_cast<TForm*>(FormConfigAP), static_cast<TForm*>(FormAdvanced),
                   static_cast<TForm*>(FormAccessControl), static_cast<TForm*>(FormAssociateList)})
    if (f) f->Close();
  if (FormAbout) FormAbout->SysBtnCloseClick(this);
  Hide();
}
