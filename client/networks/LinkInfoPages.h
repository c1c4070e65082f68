// The three pages of the link-information window: wireless (link status, extra
// information, security, network type, central channel, AP status), throughput (link
// quality, three signal bars, transmit and receive speed and throughput) and statistics
// (frame counters with a reset button).  The pages hold the controls and their fixed
// texts; the window's timer writes the live values.
#pragma once

#include "FrameBase.h"
#include "VoImage.h"
#include "vcl.h"

class TFrameLinkInfoWireless : public TFrameBase {
 public:
  using ThisClass = TFrameLinkInfoWireless;
  explicit TFrameLinkInfoWireless(TComponent* AOwner);

  TLabel* lblStatusText;
  TLabel* lblStatus;
  TLabel* lblExtraInfoText;
  TLabel* lblExtraInfo;
  TLabel* lblAuthenText;
  TLabel* lblAuthen;
  TLabel* lblEncryptText;
  TLabel* lblEncrypt;
  TLabel* lblNetworkTypeText;
  TLabel* lblNetworkType;
  TLabel* lblCentralChannelText;
  TLabel* lblCentralChannel;
  TLabel* lblAPStatusText;
  TLabel* lblStatus2;
};

class TFrameLinkInfoThroughput : public TFrameBase {
 public:
  using ThisClass = TFrameLinkInfoThroughput;
  explicit TFrameLinkInfoThroughput(TComponent* AOwner);

  TLabel* lblLinkQualityTxt;
  TLabel* lblSignalStrength1Txt;
  TLabel* lblSignalStrength2Txt;
  TLabel* lblSignalStrength3Txt;
  TImage* ImgLinkQualityBG;
  TImage* ImgSignalStrength1BG;
  TImage* ImgSignalStrength2BG;
  TImage* ImgSignalStrength3BG;
  TImage* ImgLinkQuality;
  TImage* ImgSignalStrength1;
  TImage* ImgSignalStrength2;
  TImage* ImgSignalStrength3;
  TLabel* lblLinkQuality;
  TLabel* lblSignalStrength1;
  TLabel* lblSignalStrength2;
  TLabel* lblSignalStrength3;
  TGroupBox* gbxTransmit;
  TLabel* lblTxLinkSpeedTxt;
  TLabel* lblTxThroughputTxt;
  TLabel* lblTxLinkSpeed;
  TLabel* lblTxThroughput;
  TGroupBox* gbxReceive;
  TLabel* lblRxLinkSpeedTxt;
  TLabel* lblRxThroughputTxt;
  TLabel* lblRxLinkSpeed;
  TLabel* lblRxThroughput;
};

class TFrameLinkInfoStatistic : public TFrameBase {
 public:
  using ThisClass = TFrameLinkInfoStatistic;
  explicit TFrameLinkInfoStatistic(TComponent* AOwner);

  // Every entry starts on the transmit counters.
  void OnEnterPage() override;
  bool OnLeavePage() override;
  void rBtnTransmitClick(TObject* Sender);
  void rBtnReceiveClick(TObject* Sender);
  // Shows "0" in the seven counters and asks the library to restart its frame counters.
  void btnResetCounterClick(TObject* Sender);

  TRadioButton* rBtnTransmit;
  TRadioButton* rBtnReceive;
  TVoImage* btnResetCounter;
  TPanel* panelTransmit;
  TPanel* panelReceive;
  TLabel* lblTxOKTxt;
  TLabel* lblTxRetryOKTxt;
  TLabel* lblTxAllRetryOKTxt;
  TLabel* lblRxOKTxt;
  TLabel* lblRxCRCTxt;
  TLabel* lblRxDropTxt;
  TLabel* lblRxDuplicateTxt;
  TLabel* lblEqualSign1;
  TLabel* lblEqualSign2;
  TLabel* lblEqualSign3;
  TLabel* lblEqualSign4;
  TLabel* lblEqualSign5;
  TLabel* lblEqualSign6;
  TLabel* lblEqualSign7;
  TLabel* lblTxOK;
  TLabel* lblTxRetryOK;
  TLabel* lblTxAllRetryOK;
  TLabel* lblRxOK;
  TLabel* lblRxCRC;
  TLabel* lblRxDrop;
  TLabel* lblRxDuplicate;
};
