// The advanced-settings window on the main window's fixture: the settings that decide its
// tabs, texts that tell the three wireless modes apart, and the library's own exports.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "AdvancedForm.h"
#include "timers_window_fixture.h"

class AdvancedTest : public MainWindowTest {
 protected:
  // Starts with the main window's scenario; `adapterKeys` go into its adapter section.
  void StartWith(const std::string& adapterKeys = "", int os = 12) {
    Start(os);
    if (!adapterKeys.empty()) {
      std::string s = Scenario(1, os);
      s.insert(s.find("[Network0]"), adapterKeys);
      ASSERT_EQ(sim.LoadScenarioText(s.c_str()), 1);
    }
    CUISTR& t = Texts();
    t.STR_24GHZ = "2.4 GHz";
    t.STR_5GHZ = "5 GHz";
    t.STR_24GHZ5GHZ = "2.4 GHz + 5 GHz";
    t.STR_AUTO = "Auto";
    t.STR_INVALID_DBM = "Threshold out of range";
    VOWLAPI.bSupportCCX = VOWLAPI.bSupportWMM = VOWLAPI.bShowTestDialog = 0;
    VOWLAPI.bSupportWiFiDirect = 0;
  }

  // The visible tabs from left to right: name and left.
  std::vector<std::pair<std::string, int>> Strip() {
    std::vector<std::pair<std::string, int>> out;
    for (TVoImage* t : {FormAdvanced->TabBtnWireless, FormAdvanced->TabBtnCertCenter, FormAdvanced->TabBtnCCX,
                        FormAdvanced->TabBtnWMM, FormAdvanced->TabBtnTest, FormAdvanced->TabBtnWiFiDirect})
      if (t->GetVisible()) out.emplace_back(t->GetName(), t->GetLeft());
    std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.second < b.second; });
    return out;
  }

  // Moves the virtual clock and handles what became due.
  void Tick(DWORD ms) {
    VoClock_Advance(ms);
    Pump();
  }

  // The driver's radio setting, as another program would change it.
  void SetRadio(ULONG phy, ULONG region24, ULONG region5) {
    ADVANCE_OID o{};
    o.phyMode.PhyMode = phy;
    o.KXphyMode = phy;
    o.CountryRegIndex11BG = region24;
    o.CountryRegIndex11A = region5;
    Export<int (*)(ADVANCE_OID)>("VOWL_SetAdvanceSetting")(o);
  }

  TFrameAdvancedWireless* Page() { return FormAdvanced->FrameAdvancedWireless; }
};
