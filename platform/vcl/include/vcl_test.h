// Test support: modal responders, popup and dialog responders, message-box log, reset.
//
// Modal rule: when a form becomes modal (ShowModal, MessageBoxA, ShowMessage) the responder
// registered for its class name runs once, after OnShow.  It may set ModalResult, click
// buttons, or leave the form open for its own timers.  The modal loop then handles messages;
// under the virtual clock it advances the clock to the next due timer.  When nothing is
// waiting and no timer is due, or the loop has advanced the clock by ModalTimeLimit without
// an answer, the form is hidden and VclTest::EModalNotAnswered is raised, naming the form's
// class ("Modal form TFormX was not answered").  The same holds for popup menus and file
// dialogs only in that an unanswered one fails likewise (popups: none chosen is an answer).
#pragma once

#include "vcl_view.h"

namespace VclTest {

class EModalNotAnswered : public Exception {
 public:
  EModalNotAnswered(const String& className)
      : Exception("Modal form " + className + " was not answered"), FormClass(className) {}
  String FormClass;
};

using ModalResponder = std::function<void(TForm* Form)>;
// Registers (or with an empty function removes) the responder for a form class.
void OnModal(const String& FormClass, ModalResponder Responder);
// Message boxes ("TMessageForm"): the responder gets text, caption, type and returns the
// answer (IDOK, IDYES, ...).
void OnMessageBox(std::function<int(const String& Text, const String& Caption, UINT Type)> Responder);
// Popup menus: the responder returns the item to choose (null: none).
void OnPopup(std::function<TMenuItem*(TPopupMenu* Menu)> Responder);
// File dialogs: set Dialog->FileName and return true to confirm.
void OnFileDialog(std::function<bool(TOpenDialog* Dialog)> Responder);
// Folder dialog: set Directory and return true to confirm.
void OnFolderDialog(std::function<bool(const String& Caption, String& Directory)> Responder);
void ClearResponders();

struct MessageBoxRecord {
  String Text;
  String Caption;
  UINT Type = 0;
  int Result = 0;
};
// Every message box shown since the last reset.
const std::vector<MessageBoxRecord>& MessageBoxes();
// Class names of the forms that became modal, in order.
const std::vector<String>& ModalLog();
// The popup menus shown (with their positions).
struct PopupRecord {
  TPopupMenu* Menu;
  int X, Y;
};
const std::vector<PopupRecord>& Popups();

// Virtual time an unanswered modal loop may advance before it fails (default 10 minutes).
void SetModalTimeLimit(DWORD Ms);
// Depth of nested modal loops now running.
int ModalDepth();

// Back to a fresh start: destroys every form (last created first), resets the application
// (no main form, not terminated, empty title), removes responders, logs, tray icons and the
// view, and installs the platform hooks again.
void Reset();

// A desktop of the given monitors (the primary first) for the time the object lives: it is
// the model's view meanwhile and has nothing else of a view's.
class Desktop : public IVclView {
 public:
  explicit Desktop(std::vector<TVclMonitor> list) : list_(std::move(list)) { VclSetView(this); }
  ~Desktop() override {
    if (VclView() == this) VclSetView(nullptr);
  }
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;
  bool Monitors(std::vector<TVclMonitor>& list) override { return list = list_, true; }
  bool ScreenSize(int& w, int& h) override {
    w = list_.front().Bounds.Width();
    h = list_.front().Bounds.Height();
    return true;
  }
  bool WorkArea(TRect& area) override { return area = list_.front().WorkArea, true; }

 private:
  std::vector<TVclMonitor> list_;
};

}  // namespace VclTest
