// The advanced settings window: the range checks on Apply, the write keeping every other
// stored field, and a failed read refusing to write.
#include <fstream>

#include "ApAdvancedForm.h"
#include "ap_mainform_fixture.h"

namespace {

class ApAdvanced : public ApMainForm {
 protected:
  void Open() {
    LoadScenario(1);
    VclTest::OnMessageBox([this](const String& text, const String&, UINT) {
      boxes.push_back(text);
      return IDOK;
    });
    CreateWindows();
    Run(3000);
    FormMain->BtnAdvancedClick(nullptr);
    ASSERT_TRUE(FormAdvanced->GetVisible());
  }
  static AP_CONFIG_DATA Stored() {
    AP_CONFIG_DATA c;
    memset(&c, 0, sizeof c);
    VOAPAPI.VOAP_ReadConfigData(&c);
    return c;
  }
  std::vector<std::string> boxes;
};

TEST_F(ApAdvanced, ApplyChecksRangesAndKeepsTheRest) {
  Open();
  TFrameAdvanced* p = FormAdvanced->FrameAdvanced;
  EXPECT_EQ(p->editBeaconInterval->GetText(), "100");
  EXPECT_EQ(p->editIdleTime->GetText(), "300");
  const struct {
    const char *beacon, *idle;
    int messages;
  } cases[] = {
      {"19", "300", 1}, {"20", "300", 0}, {"1000", "300", 0}, {"1001", "300", 1},
      {"100", "59", 1}, {"100", "60", 0}, {"100", "3600", 0}, {"100", "3601", 1},
      {"", "300", 1},  // an emptied box fails although the field holds 100
  };
  for (const auto& c : cases) {
    boxes.clear();
    p->editBeaconInterval->SetText(c.beacon);
    p->editIdleTime->SetText(c.idle);
    p->OnClickApply(nullptr);
    EXPECT_EQ(static_cast<int>(boxes.size()), c.messages) << c.beacon << "/" << c.idle;
  }
  const AP_CONFIG_DATA before = Stored();
  p->editBeaconInterval->SetText("250");
  p->editIdleTime->SetText("600");
  p->chBoxNoForward->Toggle();
  p->cbBoxTxPower->UserSelect(3);
  p->OnClickApply(nullptr);
  const AP_CONFIG_DATA after = Stored();
  EXPECT_EQ(after.BeaconPeriod, 250u);
  EXPECT_EQ(after.IdleTime, 600u);
  EXPECT_EQ(after.lTxPower, 3u);
  EXPECT_EQ(after.bNoForwarding, before.bNoForwarding ? 0u : 1u);
  EXPECT_EQ(memcmp(after.Ssid, before.Ssid, sizeof after.Ssid), 0);
  EXPECT_EQ(after.RekeyInterval, before.RekeyInterval);
  EXPECT_EQ(FormHide->pApConfigExtra->RekeyInterval, 0u);
  EXPECT_EQ(FormHide->pApConfigExtra->IdleTime, 600);
}

TEST_F(ApAdvanced, AFailedReadNeverWrites) {
  Open();
  TFrameAdvanced* p = FormAdvanced->FrameAdvanced;
  const AP_CONFIG_DATA before = Stored();
  p->editBeaconInterval->SetText("300");
  Sim<decltype(&SIM_FailExport)>("SIM_FailExport")("VOAP_ReadConfigData", 0);
  ClearCallLog();
  p->OnClickApply(nullptr);
  Sim<decltype(&SIM_ClearFailures)>("SIM_ClearFailures")();
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(Count(CallLog(), "VOAP_WriteandSetConfigData"), 0u);
  const AP_CONFIG_DATA after = Stored();
  EXPECT_EQ(memcmp(&before, &after, sizeof before), 0);
}

}  // namespace

namespace {
// The main window near the bottom of the work area: the advanced window, which opens below
// it, opens above it (where it fits); moved up, the main window takes it along, and below it
// once there is room there again (the window stays docked below, its place derived anew).
TEST_F(ApAdvanced, OpensAboveTheMainWindowWhereBelowIsOffTheScreen) {
  LoadScenario(1);
  CreateWindows();
  Run(3000);
  VclTest::Desktop desktop({{TRect(0, 0, 1280, 1024), TRect(0, 0, 1280, 1000)}});
  const int mainH = FormMain->GetHeight(), h = FormAdvanced->GetHeight();
  FormMain->SetBounds(300, 1000 - mainH - 21, FormMain->GetWidth(), mainH);
  FormMain->BtnAdvancedClick(nullptr);
  EXPECT_EQ(FormAdvanced->GetLeft(), 300);
  EXPECT_EQ(FormAdvanced->GetTop(), 1000 - mainH - 21 - h);
  VclInput::MoveForm(FormMain, 320, 400);
  EXPECT_EQ(FormAdvanced->GetLeft(), 320);
  ASSERT_LE(400 + mainH + h, 1000);
  EXPECT_EQ(FormAdvanced->GetTop(), 400 + mainH);
}
}  // namespace
