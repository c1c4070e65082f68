// The Wi-Fi Direct page and its wizard on the main window's fixture: a scenario with peers
// around, the message box present, and helpers that answer the wizard.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "AdvancedWiFiDirectFrame.h"
#include "MessageBoxForm.h"
#include "WiFiDirectSettingForm.h"
#include "timers_window_fixture.h"

class WiFiDirectTest : public MainWindowTest {
 protected:
  void TearDown() override {
    MainWindowTest::TearDown();
    FormMessageBox = nullptr;
  }

  // Starts with a phone and a printer running a group around, or the given peers.
  void Begin(const std::string& peers = "[Peer0]\nName=Phone\nMAC=02:11:22:33:44:01\nIntent=3\nConfigMethods=0x0080\n"
                                        "[Peer1]\nName=Printer\nMAC=02:11:22:33:44:02\nOwner=1\n") {
    StartWith(Scenario(1) + peers);
    Application->CreateForm(FormMessageBox);
    CUISTR& t = Texts();
    t.STR_WIFIDIRECT_MYDEVICEINFO = "My device:";
    t.STR_WIFIDIRECT_CONNECT = "Connect";
    t.STR_WIFIDIRECT_PROVISION = "Provision";
    t.STR_WIFIDIRECT_DEVICENUM = "%d devices";
    t.STR_WIFIDIRECT_OFF_MSG = "Switch off?";
    t.STR_MSG_WARNING_CONFIG_GO = "Invite %s?";
    t.STR_MSGWPA2PSKKEYINVALID = "bad key";
    t.STR_MSG_INTENTINDEXINVALID = "bad intent";
    t.STR_DEVICE_NAME_LENGTH = "bad name";
    t.STR_ADHOCINPUTSSID = "no SSID";
    VOWLAPI.bSupportAdvanceSettings = 0;
    VOWLAPI.nUseDefaultRegPIN = 0;
    Page()->BuildMyPopupMenu(TFrameAdvancedWiFiDirect::menuInitial);
    Page()->BuildDevicePopupMenu();
    ClearLog();
  }

  TFrameAdvancedWiFiDirect* Page() { return FormAdvanced->FrameAdvancedWiFiDirect; }
  TFormWiFiDirectSetting* Wizard() { return FormWiFiDirectSetting; }

  // The next run of the wizard is answered by fn (after its show).
  void AnswerWizard(std::function<void(TFormWiFiDirectSetting*)> fn) {
    VclTest::OnModal("TFormWiFiDirectSetting", [fn](TForm* f) {
      fn(static_cast<TFormWiFiDirectSetting*>(f));
      // An answer that failed half-way leaves no wizard waiting for a user who never comes.
      if (::testing::Test::HasFatalFailure() && f->GetModalResult() == mrNone) f->SetModalResult(mrCancel);
    });
  }
  // The next message box is answered with OK (true) or Cancel; its text is kept.
  void AnswerMessage(bool ok) {
    VclTest::OnModal("TFormMessageBox", [this, ok](TForm* f) {
      shownMessage_ = static_cast<TFormMessageBox*>(f)->m_strMessage;
      f->SetModalResult(ok ? mrOk : mrCancel);
    });
  }

  // Switches Wi-Fi Direct on through the off icon, naming the device.
  void EnableAs(const std::string& name) {
    AnswerWizard([name](TFormWiFiDirectSetting* w) {
      w->FrameWiFiDirectSettingDeviceName->rGrpDeviceName->SetItemIndex(1);
      w->FrameWiFiDirectSettingDeviceName->editDeviceName->SetText(name);
      w->BtnWiFiDirectNextClick(nullptr);
    });
    Page()->ImgWiFiDirectOffDblClick(nullptr);
    Pump();
  }

  // Captions of a menu from top to bottom; a disabled item ends in " (off)".
  static std::vector<std::string> Items(TPopupMenu* menu) {
    std::vector<std::string> out;
    for (int i = 0; i < menu->GetItems()->GetCount(); ++i) {
      TMenuItem* it = menu->GetItems()->GetItem(i);
      out.push_back(it->GetCaption() + (it->GetEnabled() ? "" : " (off)"));
    }
    return out;
  }

  void Tick(DWORD ms) {
    VoClock_Advance(ms);
    Pump();
  }

  std::string shownMessage_;
};
