#include "MessageBoxForm.h"

#include <deque>
#include <utility>

#include "ResourceForm.h"
#include "VoDebug.h"

TFormMessageBox* FormMessageBox = nullptr;

namespace {

// The texts PostMessageBox keeps until the box may open (user-interface thread only).
struct WaitingBox {
  String text;
  TMessageBoxIcon icon;
};
std::deque<WaitingBox> g_waitingBoxes;
int g_boxFreeSections = 0;
bool g_showPosted = false;
// The waiting text on screen now (a later equal one is not told again).
String g_waitingTextShown;

bool BoxMayOpen() { return g_boxFreeSections == 0 && FormMessageBox && !FormMessageBox->GetVisible(); }

// Asks the message loop to show the waiting texts (once, however often it is asked).
void PostShowWaiting() {
  if (g_showPosted || g_waitingBoxes.empty() || !FormMessageBox) return;
  if (PostMessageA(FormMessageBox->GetHandle(), WM_VO_SHOW_WAITING_BOXES, 0, 0)) g_showPosted = true;
}

void ShowWaitingBoxes() {
  while (!g_waitingBoxes.empty() && BoxMayOpen()) {
    WaitingBox next = std::move(g_waitingBoxes.front());
    g_waitingBoxes.pop_front();
    g_waitingTextShown = next.text;
    ShowMessageBox(next.text, 0, next.icon);
    g_waitingTextShown.clear();
  }
}

}  // namespace

TFormMessageBox::TFormMessageBox(TComponent* AOwner) : TForm(AOwner) {
  SetName("FormMessageBox");
  SetBorderStyle(bsSingle);
  SetBorderIcons(TBorderIcons{biSystemMenu});
  SetFormStyle(fsStayOnTop);
  SetPosition(poDesktopCenter);
  SetClientWidth(314);
  SetClientHeight(121);
  GetFont()->SetName("Tahoma");
  GetFont()->SetSize(8);

  ImgMessageIcon = new TImage(this);
  ImgMessageIcon->SetName("ImgMessageIcon");
  ImgMessageIcon->SetParent(this);
  ImgMessageIcon->SetBounds(12, 16, 32, 32);
  ImgMessageIcon->SetAutoSize(true);

  lblMessageText = new TLabel(this);
  lblMessageText->SetName("lblMessageText");
  lblMessageText->SetParent(this);
  lblMessageText->SetAutoSize(false);
  lblMessageText->SetBounds(60, 24, 213, 41);
  lblMessageText->SetWordWrap(true);
  lblMessageText->SetTransparent(true);

  PanelOK = new TPanel(this);
  PanelOK->SetName("PanelOK");
  PanelOK->SetParent(this);
  PanelOK->SetBounds(60, 78, 213, 35);
  PanelOK->BevelOuter = bvNone;
  BtnOK = new TButton(this);
  BtnOK->SetName("BtnOK");
  BtnOK->SetParent(PanelOK);
  BtnOK->SetBounds(62, 4, 75, 25);
  BtnOK->SetText("OK");
  BtnOK->Default = true;

  PanelOkCancel = new TPanel(this);
  PanelOkCancel->SetName("PanelOkCancel");
  PanelOkCancel->SetParent(this);
  PanelOkCancel->SetBounds(60, 78, 213, 41);
  PanelOkCancel->BevelOuter = bvNone;
  BtnOK1 = new TButton(this);
  BtnOK1->SetName("BtnOK1");
  BtnOK1->SetParent(PanelOkCancel);
  BtnOK1->SetBounds(20, 4, 75, 25);
  BtnOK1->SetText("OK");
  BtnOK1->Default = true;
  BtnCancel = new TButton(this);
  BtnCancel->SetName("BtnCancel");
  BtnCancel->SetParent(PanelOkCancel);
  BtnCancel->SetBounds(120, 4, 75, 25);
  BtnCancel->SetText("Cancel");
  BtnCancel->Cancel = true;

  BtnOK->OnClick = [this](TObject* s) { BtnOKClick(s); };
  BtnOK1->OnClick = [this](TObject* s) { BtnOKClick(s); };
  BtnCancel->OnClick = [this](TObject* s) { BtnCancelClick(s); };
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  AddMessageHandler(WM_VO_SHOW_WAITING_BOXES, [](TMessage&) {
    g_showPosted = false;
    ShowWaitingBoxes();
  });
}

TFormMessageBox::~TFormMessageBox() {
  g_waitingBoxes.clear();
  g_showPosted = false;
  g_waitingTextShown.clear();
}

void TFormMessageBox::FormCreate(TObject*) {
  if (FormResource) {
    SetText(FormResource->UI_Str.STR_STELVON_MESSAGE);
    ImgMessageIcon->GetPicture()->Assign(FormResource->ImgMessageBoxIcon->GetPicture());
    BtnOK->SetText(FormResource->UI_Str.STR_OK);
  }
  SetPosition(poDesktopCenter);
  lblMessageText->SetWordWrap(true);
  lblMessageText->SetAutoSize(false);
  lblMessageText->SetText("");
  PanelOK->SetVisible(false);
  PanelOkCancel->SetVisible(false);
  m_bOkCancel = 0;
}

void TFormMessageBox::FormShow(TObject*) {
  if (FormResource) {
    TImage* picture = m_nIcon == mbiWarning ? FormResource->ImgMessageBoxWarningIcon : FormResource->ImgMessageBoxIcon;
    ImgMessageIcon->GetPicture()->Assign(picture->GetPicture());
  }
  lblMessageText->SetText(m_strMessage);
  PanelOK->SetVisible(false);
  PanelOkCancel->SetVisible(false);
  if (m_bOkCancel) PanelOkCancel->SetVisible(true);
  else PanelOK->SetVisible(true);
}

void TFormMessageBox::BtnOKClick(TObject*) { SetModalResult(mrOk); }

void TFormMessageBox::BtnCancelClick(TObject*) {
  SetModalResult(mrCancel);
  Close();
}

int ShowMessageBox(const String& text, int bOkCancel, TMessageBoxIcon icon) {
  if (!FormMessageBox) {
    DebugPrint(1, "[Stelvon] ShowMessageBox: the message box does not exist; not shown: %s\n", text.c_str());
    return 0;
  }
  FormMessageBox->m_strMessage = text;
  FormMessageBox->m_bOkCancel = bOkCancel ? 1 : 0;
  FormMessageBox->m_nIcon = icon;
  if (FormMessageBox->GetVisible()) return 0;
  const int result = FormMessageBox->ShowModal();
  // Texts that came while this box was open follow it.
  PostShowWaiting();
  return result;
}

TBoxFreeSection::TBoxFreeSection() { ++g_boxFreeSections; }

TBoxFreeSection::~TBoxFreeSection() {
  if (--g_boxFreeSections == 0) PostShowWaiting();
}

bool InBoxFreeSection() { return g_boxFreeSections > 0; }

void PostMessageBox(const String& text, TMessageBoxIcon icon) {
  if (!FormMessageBox) {
    ShowMessageBox(text, 0, icon);  // logs that it cannot be shown
    return;
  }
  if (text == g_waitingTextShown) return;
  for (const WaitingBox& w : g_waitingBoxes)
    if (w.text == text) return;
  g_waitingBoxes.push_back(WaitingBox{text, icon});
  if (BoxMayOpen() && !g_showPosted) {
    ShowWaitingBoxes();
    return;
  }
  DebugPrint(3, "[Stelvon] message box waits: %s\n", text.c_str());
  PostShowWaiting();
}
