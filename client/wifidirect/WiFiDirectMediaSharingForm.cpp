#include "WiFiDirectMediaSharingForm.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "AdvancedForm.h"
#include "AdvancedWiFiDirectFrame.h"
#include "MainFormInternal.h"
#include "MessageBoxForm.h"
#include "PageControls.h"
#include "ResourceForm.h"
#include "VoCommon.h"
#include "VoCommonVcl.h"
#include "VoDebug.h"
#include "winapi_ext.h"

TFormWiFiDirectMediaSharing* FormWiFiDirectMediaSharing = nullptr;

namespace {

// The library reads NUL-terminated text from buffers of these sizes.
constexpr size_t kNameBuffer = 64, kFolderBuffer = 256;

const char* const kMediaStopNotRecorded =
    "The media server has stopped, but its stop could not be recorded (the disk may be full). It is recorded as "
    "soon as the disk takes it.";

const char* const kMediaServerNotStarted =
    "The media server did not start, so the folder is not shared. Why is written to the program's standard "
    "error output.";

const char* const kMediaServerStoreFull =
    "The media server did not start, so the folder is not shared: the disk is full, and the server's state "
    "cannot be recorded. Free some space and start it again.";

// The user has been told that the server ended while its stop could not be recorded; told
// again only for a later stop, once this one is recorded.
bool g_stopUnrecordedTold = false;

bool IsFolder(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Resolved(const std::string& path) {
  char buf[PATH_MAX];
  return realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

TLabel* Label(TFormWiFiDirectMediaSharing* f, const char* name, int left, int top, const std::string& text = "") {
  return NewTextLabel(f, f, name, left, top, text);
}

TEdit* Edit(TFormWiFiDirectMediaSharing* f, const char* name, int left, int top, int width) {
  auto* e = new TEdit(f);
  e->SetName(name);
  e->SetParent(f);
  e->SetBounds(left, top, width, 21);
  return e;
}

}  // namespace

std::string MediaHomeFolder() {
  std::string home;
  if (const char* h = getenv("HOME"); h && h[0] == '/') home = h;
  else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') home = pw->pw_dir;
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  return home;
}

bool MediaFolderUnderHome(const std::string& path) {
  const std::string home = Resolved(MediaHomeFolder());
  const std::string folder = Resolved(path);
  if (home.empty() || folder.empty() || !IsFolder(folder)) return false;
  const std::string prefix = home == "/" ? home : home + "/";
  return folder.size() > prefix.size() && folder.compare(0, prefix.size(), prefix) == 0;
}

std::string MediaFolderRefusal(const std::string& path) {
  const std::string start = "The folder " + path + " cannot be shared: ";
  if (path.size() >= kFolderBuffer)
    return start + "its path takes " + std::to_string(path.size()) + " bytes, and at most " +
           std::to_string(kFolderBuffer - 1) + " fit.";
  if (!IsFolder(path)) return start + "it does not exist or is not a folder.";
  const std::string home = MediaHomeFolder();
  const std::string realHome = Resolved(home);
  if (realHome.empty()) return start + "no home folder is known, and only a folder below it can be shared.";
  if (MediaFolderUnderHome(path)) {
    // The server lists the folder and opens what lies in it: the user must be allowed both.
    if (access(path.c_str(), R_OK | X_OK) != 0) {
      const int err = errno;
      if (err == EACCES || err == EPERM) return start + "you are not allowed to read it.";
      return start + "it cannot be read (" + strerror(err) + ").";
    }
    // The server refuses a folder that another user could change or put something else in
    // the place of, by the same check.
    if (const std::string why = VoFolderOpenToOthers(Resolved(path)); !why.empty()) return start + "it " + why + ".";
    return "";
  }
  const std::string real = Resolved(path);
  if (real == realHome) return start + "it is your home folder itself. Choose a folder below it.";
  const std::string prefix = home == "/" ? home : home + "/";
  if (path.compare(0, prefix.size(), prefix) == 0)
    return start + "it leads to " + real + ", outside your home folder " + home + ".";
  return start + "only a folder below your home folder " + home + " can be shared.";
}

std::string MediaServerNameRefusal(const std::string& name) {
  if (name.size() >= kNameBuffer)
    return "The server name takes " + std::to_string(name.size()) + " bytes, and at most " +
           std::to_string(kNameBuffer - 1) + " fit. Please shorten it.";
  // The server takes printable text only: a control byte would end its start with no word.
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7F) {
      char hex[8];
      snprintf(hex, sizeof hex, "0x%02X", c);
      return "The server name holds a control character (byte " + std::string(hex) + " at byte " +
             std::to_string(i + 1) + "), which a server name cannot hold. Please remove it.";
    }
  }
  return "";
}

std::string DefaultMediaFolder() {
  const std::string home = MediaHomeFolder();
  if (home.empty()) return "";
  return IsFolder(home + "/Documents") ? home + "/Documents/Media Sharing" : home + "/Media Sharing";
}

TFormWiFiDirectMediaSharing::TFormWiFiDirectMediaSharing(TComponent* AOwner) : TFormBase(AOwner) {
  SetName("FormWiFiDirectMediaSharing");
  SetClientWidth(400);
  SetClientHeight(218);
  SetVisible(false);
  SysBtnClose = NewImageButton(this, this, "SysBtnClose", 375, 7);
  CloseControl = SysBtnClose;  // the desktop's close runs the window's own
  SysBtnClose->OnClick = [this](TObject* s) { SysBtnCloseClick(s); };
  lblSharingFolder = Label(this, "lblSharingFolder", 20, 50);
  editSharingFolder = Edit(this, "editSharingFolder", 20, 68, 322);
  BtnSharingFolderBrowse = NewImageButton(this, this, "BtnSharingFolderBrowse", 352, 66);
  BtnSharingFolderBrowse->OnClick = [this](TObject* s) { BtnSharingFolderBrowseClick(s); };
  lblServerName = Label(this, "lblServerName", 20, 102, "Server Name");
  editServerName = Edit(this, "editServerName", 20, 120, 220);
  // The limit counts what the library's buffer holds (bytes, cut at a character boundary),
  // so that every name the field takes can be sent whole.
  editServerName->SetMaxLength(static_cast<int>(kNameBuffer - 1));
  lblServiceStatusText = Label(this, "lblServiceStatusText", 20, 160);
  lblServiceStatus = Label(this, "lblServiceStatus", 140, 160);
  BtnMediaSharingStart = NewImageButton(this, this, "BtnMediaSharingStart", 327, 180);
  BtnMediaSharingStart->OnClick = [this](TObject* s) { BtnMediaSharingStartClick(s); };
  BtnMediaSharingCancel = NewImageButton(this, this, "BtnMediaSharingCancel", 357, 180);
  BtnMediaSharingCancel->OnClick = [this](TObject* s) { BtnMediaSharingCancelClick(s); };
  TimerCheckStatus = new TTimer(this);
  TimerCheckStatus->SetName("TimerCheckStatus");
  TimerCheckStatus->SetInterval(1000);
  TimerCheckStatus->SetEnabled(true);
  TimerCheckStatus->OnTimer = [this](TObject* s) { TimerCheckStatusTimer(s); };
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
}

TFormWiFiDirectMediaSharing::~TFormWiFiDirectMediaSharing() {
  if (FormAdvanced && FormAdvanced->FrameAdvancedWiFiDirect) FormAdvanced->FrameAdvancedWiFiDirect->m_bFormsDestroyed = 1;
  if (FormWiFiDirectMediaSharing == this) FormWiFiDirectMediaSharing = nullptr;
}

void TFormWiFiDirectMediaSharing::FormCreate(TObject* Sender) {
  ArrangeResource();
  TFormBase::FormCreate(Sender);
  if (lblCaptionText) lblCaptionText->SetText(MainTexts().STR_WIFIDIRECT_MEDIA_SHARING);
}

void TFormWiFiDirectMediaSharing::ArrangeResource() {
  const CUISTR& t = MainTexts();
  m_strFolderPath.clear();
  if (TFormResource* r = FormResource) {
    if (r->ImgWiFiDirectMediaSharingForm && ImgBackground)
      ImgBackground->GetPicture()->Assign(r->ImgWiFiDirectMediaSharingForm->GetPicture());
    SetImageButtonSlots(SysBtnClose, r->ImgBtnWiFiDirectSettingFromClose_Normal, r->ImgBtnWiFiDirectSettingFromClose_Down);
    SetImageButtonSlots(BtnSharingFolderBrowse, r->ImgBtnBrowser_Normal, r->ImgBtnBrowser_Down);
    SetImageButtonSlots(BtnMediaSharingStart, r->ImgBtnMediaSharingStart_Normal, r->ImgBtnMediaSharingStart_Down,
                        r->ImgBtnMediaSharingStart_Disabled);
    SetImageButtonSlots(BtnMediaSharingCancel, r->ImgBtnMediaSharingStop_Normal, r->ImgBtnMediaSharingStop_Down,
                        r->ImgBtnMediaSharingStop_Disabled);
  }
  lblSharingFolder->SetText(t.STR_WIFIDIRECT_SHARING_FOLDER);
  lblServiceStatusText->SetText(t.STR_SERVICE_STATUS);
  lblServiceStatus->SetText("");
  BtnSharingFolderBrowse->SetHint(t.STR_BROWSE);
  SysBtnClose->SetHint(t.STR_BtnHintClose);
  BtnMediaSharingStart->SetHint(t.STR_MEDIASHARING_START);
  BtnMediaSharingCancel->SetHint(t.STR_MEDIASHARING_STOP);
  const VoProfileBatch batch;  // one look at the skin file for all the places
  const TIniFile skin(TFormResource::SkinFilePath());
  ApplyVisPos(BtnSharingFolderBrowse, skin.ReadString("WiFiDirectSettingForm", "BtnSharingFolderBrowsePos", "1,0,0"));
  ApplyVisPos(BtnMediaSharingStart, skin.ReadString("WiFiDirectSettingForm", "BtnMediaSharingStartPos", "1,0,0"));
  ApplyVisPos(BtnMediaSharingCancel, skin.ReadString("WiFiDirectSettingForm", "BtnMediaSharingCancelPos", "1,0,0"));
  editSharingFolder->SetReadOnly(true);
}

void TFormWiFiDirectMediaSharing::FormShow(TObject*) {
  const TIniFile ini(VoExeDir() + "VoMediaServer.ini");
  std::string folder = ini.ReadString("Device", "SharedFolder", "");
  // Only a folder below the user's home folder is offered; anything else gives the default.
  if (!folder.empty() && IsFolder(folder) && !MediaFolderUnderHome(folder)) {
    DebugPrint(1, "[Stelvon] the shared folder of VoMediaServer.ini is not below the home folder; the default serves\n");
    folder.clear();
  }
  if (folder.empty() || !IsFolder(folder)) folder = DefaultMediaFolder();
  if (!folder.empty() && !IsFolder(folder) && mkdir(folder.c_str(), 0700) != 0)
    DebugPrint(1, "[Stelvon] the folder %s cannot be created (%d)\n", folder.c_str(), errno);
  editSharingFolder->SetText(folder);
  ShowSharedFolder(true);  // a server that runs shows the folder it shares
  VOWLAPI.ReadMediaServerSettings();
  editServerName->SetText(VOWLAPI.strMediaFriendlyName);
  TimerCheckStatus->SetEnabled(true);
}

void TFormWiFiDirectMediaSharing::BtnSharingFolderBrowseClick(TObject*) {
  String dir = editSharingFolder->GetText();
  if (SelectDirectory(MainTexts().STR_WIFIDIRECT_SELECT_SHARING_FOLDER, "", dir))
    editSharingFolder->SetText(dir);
  else
    DebugPrint(3, "[Stelvon] no sharing folder chosen (%d)\n", static_cast<int>(GetLastError()));
}

void TFormWiFiDirectMediaSharing::BtnMediaSharingStartClick(TObject*) {
  const CUISTR& t = MainTexts();
  // Every refusal is a warning.
  m_strFolderPath = editSharingFolder->GetText();
  // A refused start leaves a running server as it was: the window shows the folder it shares.
  if (m_strFolderPath.empty()) {
    ShowSharedFolder(true);
    ShowMessageBox(t.STR_WIFIDIRECT_SELECT_SHARING_FOLDER, 0, mbiWarning);
    return;
  }
  const std::string name = editServerName->GetText();
  if (name.empty()) {
    ShowSharedFolder(true);
    ShowMessageBox(t.STR_WIFIDIRECT_SERVER_FRIENDLY_NAME_REQUIRED, 0, mbiWarning);
    return;
  }
  // A folder is shared only below the home folder, only when the user may read it, and only
  // whole: a path or a name that does not fit the library's buffer is refused, never cut.
  // Each refusal says why.
  if (const std::string why = MediaFolderRefusal(m_strFolderPath); !why.empty()) {
    DebugPrint(2, "[Stelvon] %s\n", why.c_str());
    ShowSharedFolder(true);
    ShowMessageBox(why, 0, mbiWarning);
    return;
  }
  if (std::string why = MediaServerNameRefusal(name); !why.empty()) {
    // A name as the settings file gives it: the box names the setting and the file.
    if (name == VOWLAPI.strMediaFriendlyName)
      why += " The name is FriendlyName of " + VoExeDir() + "VoMediaServer.ini.";
    DebugPrint(2, "[Stelvon] %s\n", why.c_str());
    ShowSharedFolder(true);
    ShowMessageBox(why, 0, mbiWarning);
    return;
  }
  char nameBuf[kNameBuffer] = {};
  memcpy(nameBuf, name.data(), name.size());
  char folderBuf[kFolderBuffer] = {};
  memcpy(folderBuf, m_strFolderPath.data(), m_strFolderPath.size());
  DebugPrint(3, "[Stelvon] VOWL_SetMediaServerFriendlyName = %d\n", VOWLAPI.VOWL_SetMediaServerFriendlyName(nameBuf));
  const int folder = VOWLAPI.VOWL_StartAndSetMediaFolder(folderBuf);
  DebugPrint(3, "[Stelvon] VOWL_StartAndSetMediaFolder = %d\n", folder);
  const int started = VOWLAPI.VOWL_StartMediaServer();
  DebugPrint(3, "[Stelvon] VOWL_StartMediaServer = %d\n", started);
  DebugPrint(3, "[Stelvon] VOWL_SetMediaServerStartupType(1) = %d\n", VOWLAPI.VOWL_SetMediaServerStartupType(TRUE));
  TimerCheckStatus->SetEnabled(true);
  // The folder shared from now on: this one when the library took it and a server runs; the
  // one before when the library refused it and kept its server.
  ShowSharedFolder(true);
  // A server that did not start (its state could not be recorded, it could not serve) is
  // told, with the cause when it is a full disk: the status line alone would look as if Start
  // had not been pressed.
  if (folder != VOWL_ERROR_SUCCESS || started != VOWL_ERROR_SUCCESS) {
    DebugPrint(1, "[Stelvon] the media server did not start (%d, %d)\n", folder, started);
    const bool full = folder == VOWL_ERROR_STORE_FULL || started == VOWL_ERROR_STORE_FULL;
    ShowMessageBox(full ? kMediaServerStoreFull : kMediaServerNotStarted, 0, mbiWarning);
  }
}

void TFormWiFiDirectMediaSharing::BtnMediaSharingCancelClick(TObject*) {
  if (StopMediaSharing()) ShowStatus(false);  // ended, though the store may still say it runs
  TimerCheckStatus->SetEnabled(true);
}

void TFormWiFiDirectMediaSharing::ShowSharedFolder(bool always) {
  char folder[PATH_MAX] = "";
  if (VOWLAPI.VOWL_QueryMediaServerFolder(folder, sizeof folder) != VOWL_ERROR_SUCCESS) {
    m_strSharedFolder.clear();
    return;
  }
  if (!always && editSharingFolder->GetText() != m_strSharedFolder) return;  // another folder chosen
  editSharingFolder->SetText(folder);
  m_strSharedFolder = folder;
}

void TFormWiFiDirectMediaSharing::ShowStatus(bool running) {
  const CUISTR& t = MainTexts();
  BtnMediaSharingCancel->SetEnabled(running);
  lblServiceStatus->SetText(running ? t.STR_SERVICE_START : t.STR_SERVICE_STOP);
}

void TFormWiFiDirectMediaSharing::SysBtnCloseClick(TObject*) { Close(); }

// The server can end at any time (by itself, or ended from outside), so the state is read
// every second while the window is shown, not only after the window's own steps.  The service
// store can be behind the server (a stop it could not record, the disk full): the library that
// runs the server answers what it does, and a stop the store has not recorded is told once.
void TFormWiFiDirectMediaSharing::TimerCheckStatusTimer(TObject*) {
  VOWLAPI.ReadMediaServerSettings();
  int32_t s = GetServiceStatus(VOWLAPI.strMediaServiceName);
  if (s == SERVICE_STOPPED || s == SERVICE_START_PENDING || s == SERVICE_STOP_PENDING || s == SERVICE_RUNNING) {
    BOOL unrecorded = FALSE;
    const int server = VOWLAPI.VOWL_QueryMediaServerState(&unrecorded);
    if (server == SERVICE_RUNNING || server == SERVICE_STOPPED) {
      s = server;
      NoteMediaStopUnrecorded(unrecorded != FALSE);
    }
  }
  if (s == SERVICE_STOPPED || s == SERVICE_STOP_PENDING) {
    ShowStatus(false);
  } else if (s == SERVICE_START_PENDING || s == SERVICE_RUNNING) {
    ShowStatus(true);
    ShowSharedFolder(false);  // renamed or moved meanwhile, the folder is shared there
  } else {
    DebugPrint(3, "[Stelvon] media server state %d\n", static_cast<int>(s));
  }
  TimerCheckStatus->SetEnabled(GetVisible());
}

void NoteMediaStopUnrecorded(bool unrecorded) {
  // Marked before the box is posted: a check that runs while the box is on the screen tells
  // nothing again.
  const bool tell = unrecorded && !g_stopUnrecordedTold;
  g_stopUnrecordedTold = unrecorded;
  if (!tell) return;
  DebugPrint(1, "[Stelvon] the media server has ended; its stop is not recorded yet\n");
  PostMessageBox(kMediaStopNotRecorded, mbiWarning);
}

bool StopMediaSharing() {
  const int stopped = VOWLAPI.VOWL_StopMediaServer();
  DebugPrint(3, "[Stelvon] VOWL_StopMediaServer = %d\n", stopped);
  DebugPrint(3, "[Stelvon] VOWL_SetMediaServerStartupType(0) = %d\n", VOWLAPI.VOWL_SetMediaServerStartupType(FALSE));
  // The server has ended, but the service store still says it runs until the library can
  // record the stop: the user hears it once.
  if (stopped == VOWL_ERROR_NOT_STORED) NoteMediaStopUnrecorded(true);
  return stopped == VOWL_ERROR_SUCCESS || stopped == VOWL_ERROR_NOT_STORED;
}
