// The pages of the link-information window.
#include "LinkInfoPages.h"

#include "MainFormInternal.h"
#include "PageControls.h"
#include "ResourceForm.h"
#include "VoWlLib.h"

namespace {

// A right-aligned caption whose right edge lies at its designed left plus its width: it
// grows to the left with its text.
TLabel* RightLabel(TComponent* owner, TWinControl* parent, const char* name, int left, int top,
                   const std::string& text) {
  // NewTextLabel puts the label at the designed left and top; the alignment set here only decides
  // where the text sits within the label's width.
  TLabel* l = NewTextLabel(owner, parent, name, left, top, text);
  l->SetAlignment(taRightJustify);
  return l;
}

// A fixed-size value label.
TLabel* FixedLabel(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width,
                   int height, TAlignment alignment) {
  // AutoSize is turned off before SetBounds so that the given width and height hold instead of
  // following the text. The caller's alignment then places the text inside that fixed box. For
  // example, a 45-wide right-aligned label at left 320 puts its text's end at 365.
  TLabel* l = NewTextLabel(owner, parent, name, left, top);
  l->SetAutoSize(false);
  l->SetBounds(left, top, width, height);
  l->SetAlignment(alignment);
  return l;
}

// Every bar is 186 by 10. When a picture is given, its graphic is assigned into this image's own
// picture. Without one, the bar is created empty.
TImage* Bar(TComponent* owner, TWinControl* parent, const char* name, int left, int top, TImage* picture) {
  auto* i = new TImage(owner);
  i->SetName(name);
  i->SetParent(parent);
  i->SetBounds(left, top, 186, 10);
  if (picture) i->GetPicture()->Assign(picture->GetPicture());
  return i;
}

// The panel has no outer bevel and no caption, takes its parent's colour and is 368 by 110 at left
// 16. The statistics page stacks two of them at almost the same top and shows one at a time.
TPanel* Panel(TComponent* owner, TWinControl* parent, const char* name, int top) {
  auto* p = new TPanel(owner);
  p->SetName(name);
  p->SetParent(parent);
  p->SetBounds(16, top, 368, 110);
  p->BevelOuter = bvNone;
  p->SetText("");
  p->SetParentColor(true);
  return p;
}

// Each of the three pages gets the same 400 by 172 area, 46 down from its parent's top.
void PageSetup(TFrameBase* page, const char* name) {
  page->SetName(name);
  page->SetBounds(0, 46, 400, 172);
}

}  // namespace

// ---------------------------------------------------------------------------------------
TFrameLinkInfoWireless::TFrameLinkInfoWireless(TComponent* AOwner) : TFrameBase(AOwner) {
  // Each caption is a right-aligned label, and its value sits to the right of it at about left
  // 121.
  PageSetup(this, "FrameLinkInfoWireless");
  const CUISTR& t = MainTexts();
  lblStatusText = RightLabel(this, this, "lblStatusText", 75, 21, t.STR_LINK_STATUS);
  lblStatus = FixedLabel(this, this, "lblStatus", 121, 21, 248, 13, taLeftJustify);
  // A status longer than 248 pixels is cut with an ellipsis at its end, and the hint can carry the
  // whole text. With accelerator characters off, an '&' in a status prints as it is.
  lblStatus->SetEllipsisPosition(epEndEllipsis);
  lblStatus->SetShowHint(true);
  lblStatus->SetShowAccelChar(false);
  lblExtraInfoText = RightLabel(this, this, "lblExtraInfoText", 57, 40, t.STR_EXTRA_INFO);
  lblExtraInfo = NewTextLabel(this, this, "lblExtraInfo", 122, 40);
  lblAuthenText = RightLabel(this, this, "lblAuthenText", 36, 59, t.STR_AUTHENTICATION);
  lblAuthen = NewTextLabel(this, this, "lblAuthen", 122, 59);
  lblEncryptText = RightLabel(this, this, "lblEncryptText", 55, 78, t.STR_ENCRYPTION);
  lblEncrypt = NewTextLabel(this, this, "lblEncrypt", 121, 78);
  lblNetworkTypeText = RightLabel(this, this, "lblNetworkTypeText", 39, 97, t.STR_NETWORK_TYPE);
  lblNetworkType = NewTextLabel(this, this, "lblNetworkType", 121, 97);
  lblCentralChannelText = RightLabel(this, this, "lblCentralChannelText", 29, 116, t.STR_CENTRAL_CHANNEL);
  lblCentralChannel = NewTextLabel(this, this, "lblCentralChannel", 121, 116);
  lblAPStatusText = RightLabel(this, this, "lblAPStatusText", 59, 135, t.STR_AP_STATUS);
  lblStatus2 = FixedLabel(this, this, "lblStatus2", 121, 135, 140, 13, taLeftJustify);
  lblStatus2->SetShowHint(true);
  // The central channel and AP status rows start hidden, and nothing on this page shows them
  // again.
  for (TLabel* l : {lblCentralChannelText, lblCentralChannel, lblAPStatusText, lblStatus2}) l->SetVisible(false);
}

// ---------------------------------------------------------------------------------------
TFrameLinkInfoThroughput::TFrameLinkInfoThroughput(TComponent* AOwner) : TFrameBase(AOwner) {
  PageSetup(this, "FrameLinkInfoThroughput");
  const CUISTR& t = MainTexts();
  TFormResource* r = FormResource;
  // Without the resource form, both bar pictures are null, so every bar is created without a
  // picture.
  TImage* bg = r ? r->ImgLinkInfoSignalBar_BG : nullptr;
  TImage* bar = r ? r->ImgLinkInfoSignalBar : nullptr;
  lblLinkQualityTxt = NewTextLabel(this, this, "lblLinkQualityTxt", 36, 18, t.STR_LINK_STRENGTH);
  lblSignalStrength1Txt = NewTextLabel(this, this, "lblSignalStrength1Txt", 36, 35, t.STR_STRENGTH1);
  lblSignalStrength2Txt = NewTextLabel(this, this, "lblSignalStrength2Txt", 36, 53, t.STR_STRENGTH2);
  lblSignalStrength3Txt = NewTextLabel(this, this, "lblSignalStrength3Txt", 36, 70, t.STR_STRENGTH3);
  // The four backgrounds are created before the four foregrounds at the same places. Among sibling
  // graphic controls, the later one paints on top, so each foreground bar covers its background.
  ImgLinkQualityBG = Bar(this, this, "ImgLinkQualityBG", 124, 20, bg);
  ImgSignalStrength1BG = Bar(this, this, "ImgSignalStrength1BG", 124, 37, bg);
  ImgSignalStrength2BG = Bar(this, this, "ImgSignalStrength2BG", 124, 54, bg);
  ImgSignalStrength3BG = Bar(this, this, "ImgSignalStrength3BG", 124, 72, bg);
  ImgLinkQuality = Bar(this, this, "ImgLinkQuality", 124, 20, bar);
  ImgSignalStrength1 = Bar(this, this, "ImgSignalStrength1", 124, 37, bar);
  ImgSignalStrength2 = Bar(this, this, "ImgSignalStrength2", 124, 54, bar);
  ImgSignalStrength3 = Bar(this, this, "ImgSignalStrength3", 124, 72, bar);
  // The foreground bars start hidden, so only the backgrounds show until live values arrive.
  for (TImage* i : {ImgLinkQuality, ImgSignalStrength1, ImgSignalStrength2, ImgSignalStrength3}) {
    i->SetShowHint(true);
    i->SetVisible(false);
  }
  // The values are right-aligned in fixed boxes so that numbers of any length end at the same
  // edge: 355 for link quality and 365 for the three signals.
  lblLinkQuality = FixedLabel(this, this, "lblLinkQuality", 323, 17, 32, 13, taRightJustify);
  lblSignalStrength1 = FixedLabel(this, this, "lblSignalStrength1", 320, 34, 45, 13, taRightJustify);
  lblSignalStrength2 = FixedLabel(this, this, "lblSignalStrength2", 320, 51, 45, 13, taRightJustify);
  lblSignalStrength3 = FixedLabel(this, this, "lblSignalStrength3", 320, 69, 45, 13, taRightJustify);
  // The speed and throughput labels are parented to their group box, so their left and top are
  // measured inside the box, not the page.
  gbxTransmit = NewPageGroup(this, this, "gbxTransmit", 28, 88, 169, 62, t.STR_TRANSMIT);
  lblTxLinkSpeedTxt = NewTextLabel(this, gbxTransmit, "lblTxLinkSpeedTxt", 23, 16, t.STR_LINK_SPEED);
  lblTxThroughputTxt = NewTextLabel(this, gbxTransmit, "lblTxThroughputTxt", 23, 39, t.STR_TX_THROUGHPUT);
  lblTxLinkSpeed = NewTextLabel(this, gbxTransmit, "lblTxLinkSpeed", 96, 16);
  lblTxThroughput = NewTextLabel(this, gbxTransmit, "lblTxThroughput", 96, 39);
  gbxReceive = NewPageGroup(this, this, "gbxReceive", 203, 88, 174, 62, t.STR_RECEIVE);
  lblRxLinkSpeedTxt = NewTextLabel(this, gbxReceive, "lblRxLinkSpeedTxt", 21, 16, t.STR_LINK_SPEED);
  lblRxThroughputTxt = NewTextLabel(this, gbxReceive, "lblRxThroughputTxt", 21, 39, t.STR_RX_THROUGHPUT);
  lblRxLinkSpeed = NewTextLabel(this, gbxReceive, "lblRxLinkSpeed", 96, 16);
  lblRxThroughput = NewTextLabel(this, gbxReceive, "lblRxThroughput", 96, 39);
}

// ---------------------------------------------------------------------------------------
TFrameLinkInfoStatistic::TFrameLinkInfoStatistic(TComponent* AOwner) : TFrameBase(AOwner) {
  PageSetup(this, "FrameLinkInfoStatistic");
  const CUISTR& t = MainTexts();
  rBtnTransmit = new TRadioButton(this);
  rBtnTransmit->SetName("rBtnTransmit");
  rBtnTransmit->SetParent(this);
  rBtnTransmit->SetBounds(33, 16, 101, 17);
  rBtnTransmit->SetText(t.STR_TX_TRANSMIT);
  // The lambdas capture this. The page owns the buttons, so the handlers cannot outlive the page
  // they call.
  rBtnTransmit->OnClick = [this](TObject* s) { rBtnTransmitClick(s); };
  rBtnReceive = new TRadioButton(this);
  rBtnReceive->SetName("rBtnReceive");
  rBtnReceive->SetParent(this);
  rBtnReceive->SetBounds(132, 16, 103, 17);
  rBtnReceive->SetText(t.STR_RX_RECEIVE);
  rBtnReceive->OnClick = [this](TObject* s) { rBtnReceiveClick(s); };

  btnResetCounter = NewImageButton(this, this, "btnResetCounter", 304, 12);
  btnResetCounter->SetHint(t.STR_RESETCOUNTER);
  // Without the resource form, the reset button keeps no pictures but still has its hint and click
  // handler.
  if (TFormResource* r = FormResource)
    SetImageButtonSlots(btnResetCounter, r->ImgBtnLinkInfoStatisticResetCounter_Normal,
                        r->ImgBtnLinkInfoStatisticResetCounter_Down);
  btnResetCounter->OnClick = [this](TObject* s) { btnResetCounterClick(s); };

  // The receive panel lies under the transmit panel.
  panelReceive = Panel(this, this, "panelReceive", 48);
  // panelTransmit is created second, so it paints over panelReceive where the two overlap.
  panelTransmit = Panel(this, this, "panelTransmit", 47);
  // text is a reference to a member of the texts returned by MainTexts(), and the rows live only
  // inside this constructor. Each captionLabel, equalLabel or valueLabel points at a member of
  // this page, so the loop fills those members.
  struct Row {
    TPanel* panel;
    int top;
    const char* caption;
    const char* equal;
    const char* value;
    const std::string& text;
    TLabel** captionLabel;
    TLabel** equalLabel;
    TLabel** valueLabel;
  };
  const Row rows[] = {
      {panelTransmit, 12, "lblTxOKTxt", "lblEqualSign1", "lblTxOK", t.STR_TXOK, &lblTxOKTxt, &lblEqualSign1, &lblTxOK},
      {panelTransmit, 38, "lblTxRetryOKTxt", "lblEqualSign2", "lblTxRetryOK", t.STR_TXOKRETRY, &lblTxRetryOKTxt,
       &lblEqualSign2, &lblTxRetryOK},
      {panelTransmit, 63, "lblTxAllRetryOKTxt", "lblEqualSign3", "lblTxAllRetryOK", t.STR_TXOKALLRETRY,
       &lblTxAllRetryOKTxt, &lblEqualSign3, &lblTxAllRetryOK},
      {panelReceive, 11, "lblRxOKTxt", "lblEqualSign4", "lblRxOK", t.STR_RXOK, &lblRxOKTxt, &lblEqualSign4, &lblRxOK},
      {panelReceive, 37, "lblRxCRCTxt", "lblEqualSign5", "lblRxCRC", t.STR_RXCRC, &lblRxCRCTxt, &lblEqualSign5,
       &lblRxCRC},
      {panelReceive, 62, "lblRxDropTxt", "lblEqualSign6", "lblRxDrop", t.STR_RXDROP, &lblRxDropTxt, &lblEqualSign6,
       &lblRxDrop},
      {panelReceive, 88, "lblRxDuplicateTxt", "lblEqualSign7", "lblRxDuplicate", t.STR_RXDUPLI, &lblRxDuplicateTxt,
       &lblEqualSign7, &lblRxDuplicate},
  };
  // Each row puts its caption at 17, an "=" at 219 and a 100-wide right-aligned value box from 234
  // to 334, all on the same top.
  for (const Row& row : rows) {
    *row.captionLabel = NewTextLabel(this, row.panel, row.caption, 17, row.top, row.text);
    *row.equalLabel = NewTextLabel(this, row.panel, row.equal, 219, row.top, "=");
    // Right to left: the number ends at the panel's right part.
    *row.valueLabel = FixedLabel(this, row.panel, row.value, 234, row.top, 100, 13, taRightJustify);
  }
}

// Whichever radio button was chosen before, every entry resets the page to the transmit counters,
// with only the transmit panel visible.
void TFrameLinkInfoStatistic::OnEnterPage() {
  rBtnTransmit->SetChecked(true);
  panelTransmit->SetVisible(true);
  panelReceive->SetVisible(false);
}

// The page sets no condition of its own: it returns true in every case.
bool TFrameLinkInfoStatistic::OnLeavePage() { return true; }

// Each handler reads the button's checked state rather than assuming it. Afterwards exactly one of
// the two panels is visible, the one matching the checked button.
void TFrameLinkInfoStatistic::rBtnTransmitClick(TObject*) {
  const bool tx = rBtnTransmit->GetChecked();
  panelTransmit->SetVisible(tx);
  panelReceive->SetVisible(!tx);
}

void TFrameLinkInfoStatistic::rBtnReceiveClick(TObject*) {
  const bool rx = rBtnReceive->GetChecked();
  panelReceive->SetVisible(rx);
  panelTransmit->SetVisible(!rx);
}

// The seven value labels show "0" right away. The library call's result is not examined, so the
// labels show whatever counters the window writes after that.
void TFrameLinkInfoStatistic::btnResetCounterClick(TObject*) {
  DebugPrint(5, "[Stelvon] TFrameLinkInfoStatistic::btnResetCounterClick\n");
  for (TLabel* l : {lblTxOK, lblTxRetryOK, lblTxAllRetryOK, lblRxOK, lblRxCRC, lblRxDrop, lblRxDuplicate})
    l->SetText("0");
  VOWLAPI.VOWL_ResetCounter();
}
