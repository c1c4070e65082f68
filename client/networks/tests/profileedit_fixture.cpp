/*
 * Builds the profile-editor fixture on the simulated library. Start writes a scenario with one
 * world, one adapter and two networks (an open one and a WPA2-PSK one), loads it, creates the
 * windows and pumps events. The other helpers then work on that state: they fill the wrapper's
 * scan repository from a site survey query, read a combo box's rows and attached values, and store
 * a profile through the library.
 */
#include "profileedit_fixture.h"

#include <cstring>
#include <sstream>

#include "ProfileForm.h"

void ProfileEditTest::SetUp() { MainFormTest::SetUp(); }

// extraScenario is appended after Network1, so the sections it adds follow the two fixed networks.
void ProfileEditTest::Start(int os, int adapterType, const std::string& extraScenario) {
  std::ostringstream s;
  s << "[World]\nOSCode=" << os << "\nAdmin=1\nConnectDelayMs=2000\n"
    << "[Adapter0]\nDescription=Corvane Adapter 0\nHardwareID=USB\\VID_1A3C&PID_3070\nType=" << adapterType
    << "\nMAC=00:0C:43:30:72:00\n"
    << "[Network0]\nSSID=CorvaneOpen\nBSSID=00:1C:F0:10:00:01\nChannel=1\nSignal=-48\nSecurity=Open\n"
    << "[Network1]\nSSID=CorvaneHome\nBSSID=00:1C:F0:10:00:03\nChannel=11\nSignal=-41\nSecurity=WPA2PSK\n"
    << "Cipher=AES\nKey=corvane-home\nWPS=1\n"
    << extraScenario;
  // An ASSERT in a void method returns at once on failure, so no windows are created on a scenario
  // that did not load.
  ASSERT_EQ(sim.LoadScenarioText(s.str().c_str()), 1);
  CreateWindows();
  ASSERT_NE(FormProfileEdit, nullptr);
  Pump();
}

void ProfileEditTest::FillRepository() {
  // The query starts with the repository's full size and writes straight into the wrapper's own
  // buffer.
  ULONG size = VOWLAPI.nRepositBssidListSize;
  ASSERT_EQ(VOWLAPI.VOWL_SiteSurveyQuery(reinterpret_cast<NDIS_802_11_BSSID_LIST_EX*>(VOWLAPI.pRepositBssidList),
                                         &size),
            VOWL_ERROR_SUCCESS);
}

std::vector<std::string> ProfileEditTest::Rows(TComboBox* c) {
  std::vector<std::string> out;
  for (int i = 0; i < c->GetItems()->GetCount(); ++i) out.push_back(c->GetItems()->Get(i));
  return out;
}

std::vector<int> ProfileEditTest::Values(TComboBox* c) {
  std::vector<int> out;
  for (int i = 0; i < c->GetItems()->GetCount(); ++i) {
    // v starts at -99, so a row whose value ComboItemData leaves unset shows as -99 rather than as
    // an undefined value.
    int32_t v = -99;
    ComboItemData(c, i, &v);
    out.push_back(v);
  }
  return out;
}

void ProfileEditTest::Store(const WLANPROFILE& p) {
  char name[128] = {};
  // The buffer is zero-filled and strncpy copies at most 127 bytes, so the name stays
  // zero-terminated even when the profile's name fills its field.
  strncpy(name, p.strProfileName, sizeof(name) - 1);
  ASSERT_EQ(VOWLAPI.VOWL_WriteProfile(name, &p), VOWL_ERROR_SUCCESS);
}
