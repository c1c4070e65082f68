// Every window of the entry point as real windows under a virtual X server with a window
// manager (openbox when installed), on the simulated library and the virtual clock, with the
// shipped language texts: for tests that play a user's part with real input (xdotool).  The
// test binary's main is VoXvfb::Main; each test runs in an inner process of its own
// (VoXvfb::RunInner).
#pragma once

#include <QAbstractItemView>
#include <QComboBox>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "ClientCommon.h"
#include "MessageBoxForm.h"
#include "timers_window_fixture.h"
#include "xvfb_inner.h"

class MainWindowXvfbTest : public MainWindowTest {
 protected:
  void SetUp() override {
    if (!VoXvfb::Inner()) GTEST_SKIP() << "runs under xvfb-run only";
    ASSERT_TRUE(wm_.Start()) << "openbox did not start";
    MainWindowTest::SetUp();
    namespace fs = std::filesystem;
    const char* bin = getenv("VO_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    fs::copy_file(fs::path(bin) / "Languages" / "Lang_USA.ini", fs::path(dir_) / "Languages" / "Lang_USA.ini",
                  fs::copy_options::overwrite_existing);
    VoQtInstallView();
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    FormMessageBox = nullptr;
    wm_.Stop();
  }

  // The windows on this scenario (its networks replace the fixture's), with the message box;
  // the start-up's delayed reconnection has run and the main window is shown.
  void StartOn(const std::string& networks, int os = 12) {
    const std::string s = Scenario(1, os);
    StartWith(s.substr(0, s.find("[Network0]")) + networks);
    Application->CreateForm(FormMessageBox);
    Tick(4000);
    FormMain->Show();
  }

  // The virtual clock moves with Qt's loop: timers tick, scans and connections complete.
  void Tick(DWORD ms = 250) {
    VoClock_Advance(ms);
    Pump();
  }
  // Ticks in steps of `step` until cond holds, at most `virtualMs` of the virtual clock; the
  // virtual time it took in *took.
  bool TickUntil(const std::function<bool()>& cond, DWORD virtualMs, DWORD* took = nullptr, DWORD step = 250) {
    DWORD t = 0;
    VoXvfb::SpinUntil(
        [&] {
          if (cond() || t >= virtualMs) return true;
          Tick(step);
          t += step;
          return false;
        },
        120000);
    if (took) *took = t;
    return cond();
  }
  // The network the adapter is linked to ("" when none).
  static std::string Linked() {
    const WLAN_STATUS st = QueryLinkStatus({1});
    return st.status == VoStatus_Connected ? std::string(reinterpret_cast<const char*>(st.ssid), st.ssidLength) : "";
  }
  // A click with the X server's pointer at a screen point.
  static void ClickAt(const QPoint& at) {
    VoXvfb::Shell("xdotool mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " click 1");
  }
  // Clicks the control once it is at rest on the screen and waits for done (VoXvfb::ClickOnce).
  static bool Press(TControl* control, const std::function<bool()>& done) {
    return VoXvfb::ClickOnce(VoQtWidget(control), done);
  }
  // Opens the drop-down list with a click and clicks its item, as a user does once the list
  // shows: when the list's window is on the screen and at rest (a click given before the X
  // server has it lands on the window below, which closes the list) and the double-click time
  // since the opening press is over (the list takes no release that soon after it opened as a
  // choice).  True once the box shows the item and the list has closed.  A click that did not
  // reach the list is given again (the list opened again when it closed); one the list took
  // without the item following fails, and standard error says where the presses went.
  static bool ChooseItem(TComboBox* box, int index) {
    auto* combo = qobject_cast<QComboBox*>(VoQtWidget(box));
    if (!combo || index < 0 || index >= combo->count()) return false;
    QAbstractItemView* list = combo->view();
    const auto chosen = [&] {
      return box->GetItemIndex() == index && combo->currentIndex() == index && !list->isVisible() &&
             combo->currentText() == combo->itemText(index);
    };
    for (int sent = 1; sent <= 3 && !chosen(); ++sent) {
      if (!list->isVisible() && !Press(box, [&] { return list->isVisible(); })) return false;
      if (!VoXvfb::SpinUntil([&] { return VoXvfb::AtRest(list->viewport()); })) {
        fprintf(stderr, "ChooseItem: the list is not at rest on the screen to be clicked\n");
        return false;
      }
      const QModelIndex item = list->model()->index(index, combo->modelColumn(), combo->rootModelIndex());
      list->scrollTo(item);
      VoXvfb::PressClock::Get().WaitOut();
      VoXvfb::PressesSeen presses;
      const QPoint at = list->viewport()->mapToGlobal(list->visualRect(item).center());
      ClickAt(at);
      if (VoXvfb::SpinUntil(chosen, 5000)) return true;
      if (presses.count > 0) {
        fprintf(stderr, "ChooseItem: the click on item %d at %d,%d reached the program's %s without choosing it\n%s",
                index, at.x(), at.y(), presses.last.c_str(), presses.trace.c_str());
        return false;
      }
      fprintf(stderr, "ChooseItem: the click on item %d at %d,%d did not reach the program%s\n", index, at.x(), at.y(),
              sent < 3 ? ": given again" : "");
    }
    return chosen();
  }

  VoXvfb::WindowManager wm_;
};
