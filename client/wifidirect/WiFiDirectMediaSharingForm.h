// TFormWiFiDirectMediaSharing (global FormWiFiDirectMediaSharing): the folder shared with
// Wi-Fi Direct peers through the media server, the name the peers see, and the server's
// service state; the server is started and stopped from here.
#pragma once

#include <cstdint>
#include <string>

#include "FormBase.h"
#include "VoImage.h"
#include "VoWlLib.h"
#include "vcl.h"

class TFormWiFiDirectMediaSharing : public TFormBase {
 public:
  using ThisClass = TFormWiFiDirectMediaSharing;
  explicit TFormWiFiDirectMediaSharing(TComponent* AOwner);
  // Tells the Wi-Fi Direct page that the window is gone.
  ~TFormWiFiDirectMediaSharing() override;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void ArrangeResource();
  void BtnSharingFolderBrowseClick(TObject* Sender);
  void BtnMediaSharingStartClick(TObject* Sender);
  void BtnMediaSharingCancelClick(TObject* Sender);
  void SysBtnCloseClick(TObject* Sender);
  void TimerCheckStatusTimer(TObject* Sender);

  TEdit* editSharingFolder;
  TEdit* editServerName;
  TVoImage* BtnSharingFolderBrowse;
  TVoImage* BtnMediaSharingStart;
  TVoImage* BtnMediaSharingCancel;
  TVoImage* SysBtnClose;
  TLabel* lblSharingFolder;
  TLabel* lblServiceStatusText;
  TLabel* lblServiceStatus;
  TLabel* lblServerName;
  TTimer* TimerCheckStatus;

  std::string m_strFolderPath;
};

extern TFormWiFiDirectMediaSharing* FormWiFiDirectMediaSharing;

// The user's home folder (the user profile of this system), without a trailing '/'; empty
// when there is none.
std::string MediaHomeFolder();
// True when path names an existing folder strictly below the home folder (links resolved).
bool MediaFolderUnderHome(const std::string& path);
// The folder offered when none is set: "Documents/Media Sharing" in the home folder when it
// has "Documents", else "Media Sharing" in it.
std::string DefaultMediaFolder();
