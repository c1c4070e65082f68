// The associated-station window: the rate texts of each transmit mode, and the table the
// device model asks for.
#include "ApAssociateListForm.h"
#include "ap_mainform_fixture.h"

namespace {

TEST(ApStationRate, TextsByModeRateIndexWidthAndGuardInterval) {
  CHTTable table;
  table.InitTables();
  double rate20 = 0, rate40s = 0;
  // The N-mode texts use rates read from the table, so the expected strings follow whatever the
  // table holds.
  ASSERT_EQ(table.GetHTRate(0, 0, 7, &rate20), 1);
  ASSERT_EQ(table.GetHTRate(1, 1, 15, &rate40s), 1);
  char n20[64], n40[64];
  snprintf(n20, sizeof(n20), "N: MCS = 7, BW = 20, GI = 800, Rate = %.2f", rate20);
  snprintf(n40, sizeof(n40), "N: MCS = 15, BW = 40, GI = 400, Rate = %.2f", rate40s);
  // Bits are packed as MCS from bit 0, width at bit 7, guard interval at bit 8 and mode from bit
  // 14. Example: ht(3, 15, 1, 1) = 15 + 128 + 256 + 49152 = 49551.
  auto ht = [](unsigned mode, unsigned mcs, unsigned bw, unsigned gi) {
    return static_cast<uint16_t>(mcs | (bw << 7) | (gi << 8) | (mode << 14));
  };
  const struct {
    uint16_t setting;
    std::string text;
  } cases[] = {
      {ht(0, 2, 0, 0), "B: Rate = 5.50"},
      {ht(0, 11, 0, 0), "B: Rate = 11.00"},
      {ht(0, 4, 0, 0), "B: Rate = 0.00"},
      {ht(1, 7, 0, 0), "Rate = 54.00"},
      {ht(1, 9, 0, 0), "Rate = 0.00"},
      {ht(2, 7, 0, 0), n20},
      {ht(3, 15, 1, 1), n40},
      {ht(2, 32, 0, 0), "N: MCS = 32, BW = 20, GI = 800, Rate = 0.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(ApStationRateText(c.setting, table), c.text) << c.setting;
}

using ApAssociateList = ApMainForm;

TEST_F(ApAssociateList, TheDeviceModelChoosesTheTable) {
  LoadScenario(1, true, "",
               "[Station0]\nMAC=00:1E:58:A1:00:01\nAID=9\nMode=1\nMCS=7\n");
  CreateWindows();
  Run(1000);
  const struct {
    ULONG model;
    int rows;
    bool status;
  } cases[] = {{5, 1, true}, {2, 1, false}, {1, 0, false}, {9, 0, false}};
  for (const auto& c : cases) {
    Sim<decltype(&SIM_SetDeviceModel)>("SIM_SetDeviceModel")(c.model);
    FormAssociateList->UpdateList();
    TListItems* rows = FormAssociateList->lvAssocList->GetItems();
    ASSERT_EQ(rows->GetCount(), c.rows) << c.model;
    if (!c.rows) continue;
    // The first sub-item shows the station's AID, 9 in this scenario.
    EXPECT_EQ(rows->GetItem(0)->GetSubItems()->Get(0), "9");
    EXPECT_EQ(rows->GetItem(0)->GetSubItems()->Get(1), "STR_ASSOCLIST_NO");
    EXPECT_EQ(rows->GetItem(0)->GetSubItems()->GetCount(), c.status ? 3 : 2) << c.model;
  }
  // Showing starts the 2-second refresh, closing stops it.
  FormMain->BtnAssociateListClick(nullptr);
  // Showing the window must start the refresh timer; closing must stop it and hide the window.
  EXPECT_TRUE(FormAssociateList->Timer_UpdateList->GetEnabled());
  FormAssociateList->SysBtnCloseClick(nullptr);
  EXPECT_FALSE(FormAssociateList->Timer_UpdateList->GetEnabled());
  EXPECT_FALSE(FormAssociateList->GetVisible());
}

}  // namespace
