#include "ProgressMsgForm.h"

#include <algorithm>

#include "ResourceForm.h"
#include "VoDebug.h"

TFormProgressMsg* FormProgressMsg = nullptr;

TFormProgressMsg::~TFormProgressMsg() {
  if (FormProgressMsg == this) FormProgressMsg = nullptr;
}

TFormProgressMsg::TFormProgressMsg(TComponent* AOwner) : TFormBase(AOwner) {
  SetName("FormProgressMsg");
  SetClientWidth(280);
  SetClientHeight(80);
  lblCaptionText->SetWidth(280 - 2 * lblCaptionText->GetLeft());  // the narrow box keeps its caption inside

  lblMessageText = new TLabel(this);
  lblMessageText->SetName("lblMessageText");
  lblMessageText->SetParent(this);
  lblMessageText->SetAutoSize(false);
  lblMessageText->SetBounds(96, 14, 177, 30);
  lblMessageText->SetTransparent(true);
  lblMessageText->SetWordWrap(true);

  ImgSandGlass = new TImage(this);
  ImgSandGlass->SetName("ImgSandGlass");
  ImgSandGlass->SetParent(this);
  ImgSandGlass->SetBounds(22, 18, 32, 32);
  ImgSandGlass->SetAutoSize(true);

  ImgProgressBar = new TImage(this);
  ImgProgressBar->SetName("ImgProgressBar");
  ImgProgressBar->SetParent(this);
  ImgProgressBar->SetBounds(96, 47, 140, 22);

  TimerProgress = new TTimer(this);
  TimerProgress->SetName("TimerProgress");
  TimerProgress->SetEnabled(false);
  TimerProgress->SetInterval(1000);
  TimerProgress->OnTimer = [this](TObject* s) { TimerProgressTimer(s); };

  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
}

void TFormProgressMsg::FormCreate(TObject* Sender) {
  SetPosition(poDesktopCenter);
  if (FormResource) ImgBackground->GetPicture()->Assign(FormResource->ImgProgressMsgBox->GetPicture());
  TFormBase::FormCreate(Sender);
  if (FormResource) {
    ImgSandGlass->GetPicture()->Assign(FormResource->ImgSG01->GetPicture());
    ImgProgressBar->GetPicture()->Assign(FormResource->ImgProgressBar->GetPicture());
    TImage* frames[10] = {FormResource->ImgSG01, FormResource->ImgSG02, FormResource->ImgSG03,
                          FormResource->ImgSG04, FormResource->ImgSG05, FormResource->ImgSG06,
                          FormResource->ImgSG07, FormResource->ImgSG08, FormResource->ImgSG09,
                          FormResource->ImgSG10};
    for (int i = 0; i < 10; ++i) m_pSandGlass[i] = frames[i]->GetPicture();
  }
  m_nBarWidth = ImgProgressBar->GetWidth();
  m_strMessage.clear();
  m_strPercent.clear();
  m_strSuffix.clear();
  m_nSandGlassIndex = 0;
  m_nStep = 0;
  m_nDuration = 0;
  m_bSuccess = 0;
}

void TFormProgressMsg::ShowLabel(bool withSuffix) {
  String text = m_strMessage + "\n" + m_strPercent;
  if (withSuffix && !m_strSuffix.empty()) text += "   " + m_strSuffix;
  lblMessageText->SetText(text);
  FitToText();
}

namespace {
// The layout: the label at 96, 14 (177 x 30: the message and the percentage), the bar at 96, 47,
// the box 280 x 80 as its background picture.
constexpr int kLabelHeight = 30, kBarTop = 47, kBoxHeight = 80;
}  // namespace

void TFormProgressMsg::FitToText() {
  const int width = lblMessageText->GetWidth();
  lblMessageText->SetAutoSize(true);  // a wrapped label keeps its width and takes its text's height
  const int need = lblMessageText->GetHeight();
  lblMessageText->SetAutoSize(false);
  lblMessageText->SetWidth(width);
  const int room = std::max(0, Screen->WorkAreaFor(this).Height() - kBoxHeight - 40);
  const int grown = std::clamp(need - kLabelHeight, 0, room);
  lblMessageText->SetHeight(kLabelHeight + grown);
  if (grown == m_nGrown) return;
  m_nGrown = grown;
  ImgProgressBar->SetTop(kBarTop + grown);
  // The background stretches over the grown box, which is then a plain rectangle; back at the
  // layout's size it takes the picture's shape again.
  ImgBackground->SetAutoSize(grown == 0);
  ImgBackground->SetStretch(grown > 0);
  ImgBackground->SetBounds(0, 0, GetClientWidth(), kBoxHeight + grown);
  SetClientHeight(kBoxHeight + grown);
  if (grown > 0) SetWindowRgn(GetHandle(), nullptr, TRUE);
  else ShapeWindow(ReadColorKey());
}

void TFormProgressMsg::NextSandGlass() {
  if (TPicture* frame = m_pSandGlass[m_nSandGlassIndex]) ImgSandGlass->GetPicture()->Assign(frame);
  m_nSandGlassIndex = (m_nSandGlassIndex + 1) % 10;
}

void TFormProgressMsg::FormShow(TObject*) {
  lblMessageText->SetText(m_strMessage);
  FitToText();
  m_nSandGlassIndex = 0;
  m_nStep = 0;
  m_strPercent = Format("%d%%", 0);
  ImgProgressBar->SetWidth(0);
  ImgProgressBar->SetVisible(true);
  if (m_bTimed) {
    TimerProgress->SetInterval(m_nDuration / 10);
    TimerProgress->SetEnabled(true);
    m_nStep = 1;
    m_strPercent = Format("%d%%", 10);
    ShowLabel(true);
    ImgProgressBar->SetWidth(m_nStep * 14);  // the bar shows the 10 % that the text reads
  } else {
    SetProgress(0);
  }
}

void TFormProgressMsg::TimerProgressTimer(TObject*) {
  m_strPercent = Format("%d%%", m_nStep * 10);
  ShowLabel(true);
  if (TPicture* frame = m_pSandGlass[m_nSandGlassIndex]) ImgSandGlass->GetPicture()->Assign(frame);
  if (m_bSuccess) {
    const unsigned interval = TimerProgress->GetInterval();
    // A tenth of a short interval never drops to 0: a timer of interval 0 stops, and the
    // box would stay in the middle of its steps although the operation has finished.
    const unsigned hurried = interval >= 100 ? 100 : interval / 10;
    TimerProgress->SetInterval(hurried > 0 ? hurried : 1);
    DebugPrint(3, "[Stelvon] TimerProgressTimer: m_bSuccess!! TimerProgress->Interval = %d msec\n",
               static_cast<int>(TimerProgress->GetInterval()));
  }
  m_nSandGlassIndex = (m_nSandGlassIndex + 1) % 10;
  ImgProgressBar->SetWidth(m_nStep * 14);
  if (++m_nStep >= 11) {
    m_nStep = 0;
    m_bSuccess = 0;
    Close();
  }
}

void TFormProgressMsg::SetProgress(int percent) {
  m_strPercent = Format("%d%%", percent);
  ShowLabel(false);
  NextSandGlass();
  // The bar stays within its laid-out width whatever the caller passes.
  int width = m_nBarWidth * percent / 100;
  ImgProgressBar->SetWidth(width < 0 ? 0 : width > m_nBarWidth ? m_nBarWidth : width);
  if (percent == 100) {
    m_nStep = 0;
    Close();
  }
}

void TFormProgressMsg::FormClose(TObject*, TCloseAction&) {
  TimerProgress->SetEnabled(false);
  m_bSuccess = 0;
  m_strSuffix.clear();
}
