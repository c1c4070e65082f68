#include "MessageBoxForm.h"

#include <algorithm>

#include "ResourceForm.h"
#include "VoDebug.h"

TFormMessageBox* FormMessageBox = nullptr;

TBoxQueue& ClientBoxes() {
  static TBoxQueue queue(
      "[Stelvon]",
      [](const String& text, const String&, int kind, bool okCancel) {
        TFormMessageBox* box = FormMessageBox;
        if (!box) {
          DebugPrint(1, "[Stelvon] ShowMessageBox: the message box does not exist; not shown: %s\n", text.c_str());
          return 0;
        }
        box->m_strMessage = text;
        box->m_bOkCancel = okCancel ? 1 : 0;
        box->m_nIcon = kind == mbiWarning ? mbiWarning : mbiInformation;
        return box->ShowModal();
      },
      [] { return FormMessageBox && FormMessageBox->GetVisible(); });
  return queue;
}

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
  ClientBoxes().Attach(this);
}

TFormMessageBox::~TFormMessageBox() {
  if (ClientBoxes().Window() == this) {
    ClientBoxes().Attach(nullptr);
    ClientBoxes().Clear();
  }
  if (FormMessageBox == this) FormMessageBox = nullptr;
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
  FitToText();
  PanelOK->SetVisible(false);
  PanelOkCancel->SetVisible(false);
  if (m_bOkCancel) PanelOkCancel->SetVisible(true);
  else PanelOK->SetVisible(true);
}

namespace {
// The box as laid out for a short text: the label at 60, 24 (213 x 41, three lines), the
// buttons' panel below it at 78, the client area 314 x 121.
constexpr int kLabelLeft = 60, kLabelTop = 24, kLabelWidth = 213, kLabelHeight = 41;
constexpr int kPanelTop = 78, kBoxWidth = 314, kBoxHeight = 121;
// A text of more lines than this at the label's width is given a wider box.
constexpr int kLinesBeforeWidening = 6;
}  // namespace

int TFormMessageBox::MeasuredTextHeight(int width) {
  lblMessageText->SetWidth(width);
  lblMessageText->SetAutoSize(true);  // a wrapped label keeps its width and takes its text's height
  const int h = lblMessageText->GetHeight();
  lblMessageText->SetAutoSize(false);
  return h;
}

// The label takes the height its whole text needs, so that no line is cut: the box keeps its
// width and grows downwards, and a long text gets more width first, each within a limit taken
// from the work area of the user's monitor.  The buttons stay below the text, centred under
// it, and the box stays centred in that work area.
void TFormMessageBox::FitToText() {
  // The work area of the monitor the user works on (the window the box belongs to).
  const TRect area = Screen->WorkAreaFor(this);
  // Room for the frame and title bar besides the client area.
  constexpr int kFrame = 40;
  const int maxWidth = std::max(kLabelWidth, area.Width() * 2 / 3 - (kBoxWidth - kLabelWidth));
  const int maxHeight = std::max(kLabelHeight, area.Height() - kFrame - (kBoxHeight - kLabelHeight));
  const String text = lblMessageText->GetText();
  lblMessageText->SetText("X");
  const int line = std::max(1, MeasuredTextHeight(kLabelWidth));
  lblMessageText->SetText(text);
  int width = kLabelWidth;
  int height = MeasuredTextHeight(width);
  while (height > kLinesBeforeWidening * line && width < maxWidth) {
    width = std::min(maxWidth, width + 80);
    height = MeasuredTextHeight(width);
  }
  height = std::clamp(height, kLabelHeight, maxHeight);
  const int grownX = width - kLabelWidth, grownY = height - kLabelHeight;
  lblMessageText->SetBounds(kLabelLeft, kLabelTop, width, height);
  PanelOK->SetBounds(kLabelLeft + grownX / 2, kPanelTop + grownY, PanelOK->GetWidth(), PanelOK->GetHeight());
  PanelOkCancel->SetBounds(kLabelLeft + grownX / 2, kPanelTop + grownY, PanelOkCancel->GetWidth(),
                           PanelOkCancel->GetHeight());
  SetClientWidth(kBoxWidth + grownX);
  SetClientHeight(kBoxHeight + grownY);
  SetBounds(std::max(area.Left, area.Left + (area.Width() - GetWidth()) / 2),
            std::max(area.Top, area.Top + (area.Height() - GetHeight()) / 2), GetWidth(), GetHeight());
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
  return ClientBoxes().Show(text, bOkCancel != 0, icon);
}

TBoxFreeSection::TBoxFreeSection() { ClientBoxes().EnterSection(); }

TBoxFreeSection::~TBoxFreeSection() { ClientBoxes().LeaveSection(); }

bool InBoxFreeSection() { return ClientBoxes().InSection(); }

void PostMessageBox(const String& text, TMessageBoxIcon icon) {
  if (!FormMessageBox) {
    ShowMessageBox(text, 0, icon);  // logs that it cannot be shown
    return;
  }
  ClientBoxes().Post(text, icon);
}
