/*
 * Fills the associated-stations window from the access point's station table, once on showing and
 * then every 2 seconds from a timer until the close button stops it. UpdateList picks the table
 * type from the adapter model, queries that table from the library and adds one row per entry, at
 * most MAC_TABLE_MAX_ENTRIES. Rows from the 802.11n table get a status column built by
 * ApStationRateText. That function splits the HTSetting word into rate index, bandwidth, guard
 * interval and mode. It uses fixed tables for the two older modes and the CHTTable filled in the
 * constructor for the 802.11n modes.
 */
#include "ApAssociateListForm.h"

#include <cstdio>
#include <cstring>

#include "ApCommon.h"
#include "ApResourceForm.h"
#include "VoCommon.h"
#include "VoCommonVcl.h"

TFormAssociateList* FormAssociateList = nullptr;

namespace {

// Rate indexes 0 to 3 and 8 to 11 give the same four rates; any other index gives 0.
double CckRate(unsigned mcs) {
  switch (mcs) {
    case 0: case 8: return 1.0;
    case 1: case 9: return 2.0;
    case 2: case 10: return 5.5;
    case 3: case 11: return 11.0;
    default: return 0.0;
  }
}

// Indexes 0 to 7 select 6 to 54; from 8 upward the rate is 0.
double OfdmRate(unsigned mcs) {
  static const double rates[] = {6, 9, 12, 18, 24, 36, 48, 54};
  return mcs < 8 ? rates[mcs] : 0.0;
}

std::string RatePart(double rate) {
  char text[48];
  // Prints two decimals, so 5.5 becomes "Rate = 5.50".
  snprintf(text, sizeof(text), "Rate = %.2f", rate);
  return text;
}

// Adds one row: the dashed address as caption, then the aid, power save as yes or no, and the
// status only when one is given.
void AddRow(TListView* view, const UCHAR* addr, UCHAR aid, UCHAR psm, const std::string* status) {
  TListItem* item = view->GetItems()->Add();
  item->SetCaption(FormatMacDashes(addr));
  char text[8];
  // Any aid up to 255 fits the 8-byte buffer.
  snprintf(text, sizeof(text), "%d", aid);
  item->GetSubItems()->Add(text);
  item->GetSubItems()->Add(psm ? ApTexts().STR_ASSOCLIST_YES : ApTexts().STR_ASSOCLIST_NO);
  if (status) item->GetSubItems()->Add(*status);
}

}  // namespace

std::string ApStationRateText(uint16_t htSetting, CHTTable& table) {
  // Bits 0 to 6 give the rate index, bit 7 the 40 MHz bandwidth, bit 8 the short guard interval,
  // and bits 14 to 15 the mode.
  const unsigned mcs = htSetting & 0x7F;
  const int bw40 = (htSetting >> 7) & 1;
  const int shortGI = (htSetting >> 8) & 1;
  const unsigned mode = (htSetting >> 14) & 3;
  if (mode == 0) {
    DebugPrint(3, "[ApCfg] MODE_CCK\n");
    // For example, htSetting 0x0003 gives mode 0 and index 3, so the text is "B: Rate = 11.00".
    return "B: " + RatePart(CckRate(mcs));
  }
  if (mode == 1) {
    DebugPrint(3, "[ApCfg] MODE_OFDM\n");
    return RatePart(OfdmRate(mcs));
  }
  DebugPrint(3, "[ApCfg] MODE_HTMIX or MODE_HTGREENFIELD\n");
  double rate = 0;
  // A failed table lookup shows rate 0.
  if (!table.GetHTRate(bw40, shortGI, static_cast<int>(mcs), &rate)) rate = 0;
  char text[64];
  snprintf(text, sizeof(text), "N: MCS = %d, %s%s", static_cast<int>(mcs), bw40 ? "BW = 40, " : "BW = 20, ",
           shortGI ? "GI = 400, " : "GI = 800, ");
  // For example, 0x8187 gives mode 2, 40 MHz, short guard interval and MCS 7, so the text is "N:
  // MCS = 7, BW = 40, GI = 400, " followed by the table's rate.
  return text + RatePart(rate);
}

TFormAssociateList::TFormAssociateList(TComponent* AOwner) : TFormBase(AOwner) {
  SetName("FormAssociateList");
  // The rate table is filled once here and reused on every refresh.
  m_HTTable.InitTables();
  SetClientWidth(400);
  SetClientHeight(380);
  lblTitle->SetWidth(353);

  SysBtnClose = new TVoImage(this);
  CloseControl = SysBtnClose;  // the desktop's close runs the window's own
  SysBtnClose->SetName("SysBtnClose");
  SysBtnClose->SetParent(this);
  SysBtnClose->SetBounds(370, 8, 16, 16);
  SysBtnClose->ImageStyle = gsPushButton;
  SysBtnClose->ImageSource = gsrcImage;
  SysBtnClose->SetCursor(crHandPoint);
  SysBtnClose->SetShowHint(true);
  SysBtnClose->OnClick = [this](TObject* s) { SysBtnCloseClick(s); };

  lvAssocList = new TListView(this);
  lvAssocList->SetName("lvAssocList");
  lvAssocList->SetParent(this);
  lvAssocList->SetBounds(13, 52, 376, 320);
  lvAssocList->SetViewStyle(vsReport);
  lvAssocList->SetBorderStyle(bsNone);
  lvAssocList->SetGridLines(true);
  lvAssocList->SetReadOnly(true);
  // Creates four columns, the fourth for the status text.
  const int widths[] = {120, 65, 65, 330};
  for (int w : widths) lvAssocList->GetColumns()->Add()->SetWidth(w);

  Timer_UpdateList = new TTimer(this);
  Timer_UpdateList->SetName("Timer_UpdateList");
  Timer_UpdateList->SetEnabled(false);
  // The timer stays off until FormShow has filled the list once.
  Timer_UpdateList->SetInterval(2000);
  Timer_UpdateList->OnTimer = [this](TObject* s) { TimerUpdateList(s); };

  // 1.
  if (TFormResource* r = FormResource) {
    if (r->ImgAssociateListFormBG) ImgBackground->GetPicture()->Assign(r->ImgAssociateListFormBG->GetPicture());
    if (r->ImgBtnAssociateListFormClose_Normal) SysBtnClose->SetImage0(r->ImgBtnAssociateListFormClose_Normal);
    SysBtnClose->SetImage(1, r->ImgBtnAssociateListFormClose_Down);
  }
  const CUISTR& t = ApTexts();
  SysBtnClose->SetHint(t.STR_BtnHintClose);
  // 2.
  ApApplySkinLayout("AssociateListForm",
                    {{"SysBtnCloseVisPos", SysBtnClose}, {"ListAssociateListVisPos", lvAssocList}});
  // 3.
  lblTitle->SetText(t.STR_BtnHintAssociateList);
  const std::string* captions[] = {&t.STR_ASSOCLIST_MacAddress, &t.STR_AID, &t.STR_PowerSaveMode,
                                   &t.STR_ASSOCLIST_Status};
  // The captions are set only after all four columns exist.
  for (int i = 0; i < 4; ++i) lvAssocList->GetColumns()->GetItem(i)->SetCaption(*captions[i]);

  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
}

void TFormAssociateList::FormCreate(TObject* Sender) {
  TFormBase::FormCreate(Sender);
  DebugPrint(3, "[ApCfg] Enable Timer_UpdateList, 2sec\n");
}

void TFormAssociateList::FormShow(TObject*) {
  UpdateList();
  // The first fill happens at once; the timer then refreshes every 2 seconds.
  Timer_UpdateList->SetEnabled(true);
}

void TFormAssociateList::TimerUpdateList(TObject*) { UpdateList(); }

void TFormAssociateList::SysBtnCloseClick(TObject*) {
  // The timer is stopped before closing, so no refresh runs on a hidden window.
  Timer_UpdateList->SetEnabled(false);
  Close();
}

void TFormAssociateList::UpdateList() {
  DebugPrint(4, "[ApCfg] --> TFormAssociateList::UpdateList\n");
  // 1.
  if (m_bUpdatingList) {
    DebugPrint(2, "[ApCfg] Check m_bUpdatingList is TRUE\n");
    return;
  }
  m_bUpdatingList = 1;
  // 2.
  lvAssocList->GetItems()->Clear();
  MAC_TABLE_HT tableHT;
  MAC_TABLE table;
  memset(&tableHT, 0, sizeof(tableHT));
  memset(&table, 0, sizeof(table));
  // 3.
  ULONG model = 0;
  if (!VOAPAPI.VOAP_GetCurrentDeviceModel(&model)) {
    DebugPrint(1, "[ApCfg] VOAP_GetCurrentDeviceModel() return FALSE\n");
    m_bUpdatingList = 0;
    return;
  }
  bool ht = false;
  // Models 2 and 3 read the table without 802.11n fields, and 4 to 8 read the 802.11n table. Any
  // other model queries neither, and the zeroed table adds no rows.
  if (model == 2 || model == 3) {
    // 4.
    if ((VOAPAPI.VOAP_QueryMacTableNOT_11N(&table) & 0xFF) == 0) {
      DebugPrint(1, "[ApCfg] VOAP_QueryMacTableNOT_11N() return FALSE\n");
      m_bUpdatingList = 0;
      return;
    }
  } else if (model >= 4 && model <= 8) {
    // 5.
    DebugPrint(4, "[ApCfg] After call VOAP_GetCurrentDeviceModel(), set bIs11nMACTableType as TRUE\n");
    if ((VOAPAPI.VOAP_QueryMacTable(&tableHT) & 0xFF) == 0) {
      DebugPrint(1, "[ApCfg] VOAP_QueryMacTable() return FALSE\n");
      m_bUpdatingList = 0;
      return;
    }
    ht = true;
  }
  // 7. The count comes from the library: never more rows than the table has entries.
  if (ht) {
    const ULONG n = tableHT.Num < MAC_TABLE_MAX_ENTRIES ? tableHT.Num : MAC_TABLE_MAX_ENTRIES;
    for (ULONG i = 0; i < n; ++i) {
      const MAC_TABLE_ENTRY_HT& e = tableHT.Entry[i];
      const std::string status = ApStationRateText(e.HTSetting, m_HTTable);
      AddRow(lvAssocList, e.Addr, e.Aid, e.Psm, &status);
    }
  } else {
    const ULONG n = table.Num < MAC_TABLE_MAX_ENTRIES ? table.Num : MAC_TABLE_MAX_ENTRIES;
    for (ULONG i = 0; i < n; ++i) AddRow(lvAssocList, table.Entry[i].Addr, table.Entry[i].Aid, table.Entry[i].Psm, nullptr);
  }
  // 8.
  m_bUpdatingList = 0;
  DebugPrint(4, "[ApCfg] <-- TFormAssociateList::UpdateList\n");
}
