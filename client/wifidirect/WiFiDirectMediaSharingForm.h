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

 private:
  void ShowStatus(bool running);
  // While a server runs, the folder field shows the folder it shares, at its path now (the
  // server follows it when it is renamed or moved): always (a start, a refused start, the
  // window shown again), or, at the second's check, only while the field still shows it, so
  // that a folder the user has chosen since stays.  Otherwise the field is left as it is.
  void ShowSharedFolder(bool always);
  // The folder field's text when it last showed the folder a server shares (empty while none
  // runs).
  std::string m_strSharedFolder;
};

extern TFormWiFiDirectMediaSharing* FormWiFiDirectMediaSharing;

// Stops the media server and its start with the system (the window's Stop, Wi-Fi Direct
// switched off); true when the server has ended.  A stop the service store could not record
// is told as NoteMediaStopUnrecorded does.
bool StopMediaSharing();
// Whether the media server has ended while the service store could not record its stop: the
// user is told once (a posted box), whoever stopped it, and again only for a later stop once
// this one is recorded (unrecorded false).
void NoteMediaStopUnrecorded(bool unrecorded);

// The user's home folder (the user profile of this system), without a trailing '/'; empty
// when there is none.
std::string MediaHomeFolder();
// True when path names an existing folder strictly below the home folder (links resolved).
bool MediaFolderUnderHome(const std::string& path);
// The folder offered when none is set: "Documents/Media Sharing" in the home folder when it
// has "Documents", else "Media Sharing" in it.
std::string DefaultMediaFolder();
// Why path cannot be shared, as a sentence for the user (empty when it can): it must name an
// existing folder strictly below the home folder (links resolved) that the user may read and
// search (the server lists it and opens what lies in it), that no other user could change
// (VoFile_OpenToOthers, the server's own check), and whose path fits the library's 256-byte
// buffer with its terminating zero.
std::string MediaFolderRefusal(const std::string& path);
// Why name cannot be the server name, as a sentence (empty when it can): it must fit the
// library's 64-byte buffer with its terminating zero.  An empty name has the language
// file's own message.
std::string MediaServerNameRefusal(const std::string& name);
