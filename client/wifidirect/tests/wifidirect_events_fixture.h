// The Wi-Fi Direct page ready for driver events: switched on with the texts its events show,
// the progress box present, and helpers that deliver events and let the virtual clock run
// until the status channel is quiet.
#pragma once

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "MainForm.h"
#include "ProgressMsgForm.h"
#include "vcl_test.h"
#include "wifidirect_fixture.h"

class WiFiDirectEvents : public WiFiDirectTest {
 protected:
  void TearDown() override {
    WiFiDirectTest::TearDown();
    FormProgressMsg = nullptr;
  }

  void Ready(const std::string& peers = "") {
    if (peers.empty())
      Begin();
    else
      Begin(peers);
    Application->CreateForm(FormProgressMsg);
    // The progress box runs modally; here it closes at once, so that the events keep the
    // test's own pace (a test of the box registers its own answer).
    VclTest::OnModal("TFormProgressMsg", [](TForm* f) { f->Close(); });
    CUISTR& t = Texts();
    t.STR_MSG_ERRCODE_BOTHINTENT15 = "Both want to own the group";
    t.STR_MSG_ERRCODE_CHANNELDISMATCH = "Channel %s does not match";
    t.STR_MSG_ERRCODE_WPSNACK = "WPS 100% %n %s refused";
    t.STR_MSG_ERRCODE_NOCONFIGMETHOD = "The peer lacks %S";
    t.STR_MSG_ERRCODE_ERRCODE_REJECTBYUSER = "Rejected";
    t.STR_PBC = "Push Button";
    t.STR_WPS_TYPE_REGPIN = "Display PIN";
    t.STR_WPS_TYPE_USERPIN = "Enter PIN";
    t.STR_TRAY_WIFIDIRECT_CONNECT_REQ = "%s asks to connect.%SNAccept?";
    t.STR_TRAY_WIFIDIRECT_MSG_TITLE = "Wi-Fi Direct";
    t.STR_WIFIDIRECT_CONNECT_WAIT = "Connecting";
    t.STR_WIFIDIRECT_CLIENT = "Client";
    t.STR_WIFIDIRECT_RULE = "Role";
    FormMain->ModifyTrayIcon(3);
    EnableAs("Desk");
    Settle();
    ClearLog();
  }

  // Acknowledged events so far (the advanced window acknowledges each one it handled).
  size_t Acks() {
    size_t n = 0;
    for (const auto& c : CallsOf("VOWL_OIDSetInfo"))
      if (c.find(", 1, 4)") != std::string::npos) ++n;
    return n;
  }
  // Pumps until the status channel has been quiet for a few rounds: the main window's
  // waiting thread posts each event to the user-interface thread.
  void Settle() {
    size_t seen = Acks(), quiet = 0;
    for (int i = 0; i < 2000 && quiet < 20; ++i) {
      Pump();
      std::this_thread::yield();
      const size_t now = Acks();
      quiet = now == seen ? quiet + 1 : 0;
      seen = now;
    }
  }
  void Deliver(const WIFIDIRECT_STATUS& st) {
    const size_t before = Acks();
    Export<void (*)(const WIFIDIRECT_STATUS*)>("SIM_QueueWifiDirectStatus")(&st);
    for (int i = 0; i < 5000 && Acks() == before; ++i) {
      Pump();
      std::this_thread::yield();
    }
    ASSERT_GT(Acks(), before) << "event " << (int)st.WifiDirectStatus << " not handled";
  }
  void Advance(DWORD ms) {
    VoClock_Advance(ms);
    Settle();
  }

  static WIFIDIRECT_STATUS Event(uint8_t code) {
    WIFIDIRECT_STATUS st;
    memset(&st, 0, sizeof st);
    st.WifiDirectStatus = code;
    return st;
  }
  static void Put32(WIFIDIRECT_STATUS& st, size_t at, uint32_t v) { memcpy(reinterpret_cast<uint8_t*>(&st) + at, &v, 4); }
  static void Put16(WIFIDIRECT_STATUS& st, size_t at, uint16_t v) { memcpy(reinterpret_cast<uint8_t*>(&st) + at, &v, 2); }
  static WIFIDIRECT_STATUS Error(uint32_t code, uint32_t param = 0, uint16_t method = 0) {
    WIFIDIRECT_STATUS st = Event(21);
    Put32(st, WFD_ERROR_CODE, code);
    Put32(st, WFD_ERROR_PARAM, param);
    Put16(st, WFD_ERROR_CONFIGMETHOD, method);
    return st;
  }
  static WIFIDIRECT_STATUS Request(const std::string& name, uint8_t last, uint32_t len = 0) {
    WIFIDIRECT_STATUS st = Event(11);
    memcpy(reinterpret_cast<uint8_t*>(&st) + WFD_CONNREQ_NAME, name.data(), std::min<size_t>(name.size(), 32));
    Put32(st, WFD_CONNREQ_NAMELEN, len ? len : (uint32_t)name.size());
    const uint8_t mac[6] = {0x02, 0x11, 0x22, 0x33, 0x44, last};
    memcpy(reinterpret_cast<uint8_t*>(&st) + WFD_CONNREQ_MAC, mac, 6);
    Put16(st, WFD_CONNREQ_CONFIGMETHOD, 0x0080);
    return st;
  }
  std::string Read(const std::string& file) {
    std::ifstream in(std::filesystem::path(dir_) / file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void NoMessage() {
    VclTest::OnModal("TFormMessageBox", [](TForm* f) {
      ADD_FAILURE() << "unexpected message " << static_cast<TFormMessageBox*>(f)->m_strMessage;
      f->SetModalResult(mrOk);
    });
  }
};
